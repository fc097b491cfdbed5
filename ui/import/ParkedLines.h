#pragma once

#include "controls/list/TypedListGridModel.h"
#include "controls/list/TypedListGridSource.h"
#include "core/Currency.h"

#include <QDate>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <array>
#include <deque>
#include <functional>
#include <vector>

// The parked lines (ImpTrans) one list of the import page shows: the lines' keys in the order
// the page lists them, each line's row read from the book as it comes into view. A list of
// 800,000 parked lines thus holds 8 bytes a line and the pages in view, not the statement a
// second time.
class ParkedLines : public TypedListGridSource
{
public:
    // The Known list's rows carry the pop-up of the chart's accounts (`choices`) and the Filter
    // box; the "Unknown" list's show the posting account as text. `failed` is told, after the
    // painting that met it, when a page of lines could not be read.
    ParkedLines(bool known, QStringList choices, std::function<void()> failed);

    // The statement that reads a page of lines: a key a "?", as many as the list reads at a time.
    static QString PageQuery();
    static constexpr int kPageKeys = TypedListGridModel::kPageRows;

    // A line of the list, in order, with what may make its row the widest (its month, 1 to 12,
    // 0 when not known), and whether it had a posting account when read.
    void Add(qint64 key, Currency amount, int month, bool posted);
    // The line just added is the first met of its account: its id may show widest, and the
    // ids a list measures tell it how to show every one. A few hundred accounts are kept.
    void AddAccountRow();
    qint64 Key(int row) const { return row >= 0 && size_t(row) < m_keys.size() ? m_keys[size_t(row)] : -1; }
    // The rows whose line had a posting account when the list was read, in order: the only
    // rows besides those picked since that can be posted.
    const std::vector<int>& PostedRows() const { return m_posted; }
    // The rows of the lines of those keys, in order.
    std::vector<int> RowsOf(const QSet<qint64>& keys) const;
    // The lines of those rows (in order) leave the list; the rows after them move up. False
    // when one of them stood for what may show widest: the list is then to be read again.
    bool Remove(const std::vector<int>& rows);

    int Rows() const override { return int(m_keys.size()); }
    void Fill(int first, int count, SpecialListbox::Filler& fill) override;
    QVector<int> WidestRows() const override;

private:
    bool m_known;
    QStringList m_choices;
    std::function<void()> m_failed;
    bool m_toldFailed = false;
    // Grown a block at a time, none moved: a list of unknown length read at once neither copies
    // what it holds nor asks the system for fresh pages twice over as it grows.
    std::deque<qint64> m_keys;
    std::vector<int> m_posted;
    // The rows of the largest and the smallest amounts, and a row of each month met: the
    // amounts and dates that may show widest.
    int m_largest = -1;
    int m_smallest = -1;
    Currency m_largestAmount;
    Currency m_smallestAmount;
    std::array<int, 12> m_monthRows;
    std::vector<int> m_accountRows;
};
