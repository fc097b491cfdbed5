// A list showing a source's rows that loses rows (lines posted): every change the list made
// moves with its row, whichever pages were held, read or let go when the rows left, and the
// list then shows what a list made afresh over the rows left, with the same changes, shows.
#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridFiller.h"
#include "controls/list/TypedListGridModel.h"
#include "controls/list/TypedListGridSource.h"
#include "support/SourceList.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <variant>
#include <vector>

namespace {

constexpr int kPage = TypedListGridModel::kPageRows;
constexpr int kHeld = TypedListGridModel::kHeldPages;

// Rows named by keys the source holds, each row's cells made from its key; rows leave it as
// posted lines leave the book.
class Keyed : public TypedListGridSource
{
public:
    explicit Keyed(std::vector<int> keys) : keys(std::move(keys)) {}
    int Rows() const override { return int(keys.size()); }
    void Fill(int first, int count, SpecialListbox::Filler& fill) override
    {
        for (int r = first; r < first + count && r < Rows(); ++r) {
            const int key = keys[size_t(r)];
            fill.AddRow();
            fill.Tag(qint64(key));
            fill.Date(0, QDate(2024, 1, 1).addDays(key % 366));
            fill.Text(1, QStringLiteral("C%1").arg(key));
            fill.Text(2, QStringLiteral("PAYEE %1").arg(key));
            fill.Amount(3, Currency::FromRaw(qint64(key % 1000 - 500) * 100));
            fill.Choices(4, Choices(), key % 3 ? QStringLiteral("SALES") : QString());
            fill.Boolean(5, key % 7 == 0);
        }
    }
    // The rows (in order) leave.
    void Remove(const std::vector<int>& rows)
    {
        for (auto r = rows.rbegin(); r != rows.rend(); ++r)
            keys.erase(keys.begin() + *r);
    }
    static QStringList Choices() { return {QStringLiteral("BANK"), QStringLiteral("SALES"), QStringLiteral("RENT")}; }

    std::vector<int> keys;
};

constexpr int kText = 2;
constexpr int kPick = 4;
constexpr int kTick = 5;

// A list over a Keyed source, laid out as the import page's Known list is.
struct Shown
{
    SpecialListbox list;
    std::shared_ptr<Keyed> source;

    explicit Shown(std::vector<int> keys) : source(std::make_shared<Keyed>(std::move(keys)))
    {
        ShowInAKnownList(list, source, QStringLiteral("2,4,5"));
    }
};

using Value = std::variant<QString, bool>;

void Change(SpecialListbox& list, int row, int column, const Value& value)
{
    if (column == kTick)
        list.CellValue(row, column, std::get<bool>(value));
    else if (column == kPick)
        list.CellPopupValue(row, column, std::get<QString>(value));
    else
        list.CellValue(row, column, std::get<QString>(value));
}

enum class Order { Forward, Backward, Shuffled, AfterScrolling };

// The list under test beside what it must show: the changes the list made, by the key of their
// row, as they last stood.
class Checked
{
public:
    explicit Checked(int rows, bool shown = true) : m_shown(Keys(rows))
    {
        if (shown) {
            m_shown.list.show();
            QApplication::processEvents();
        }
    }

    SpecialListbox& List() { return m_shown.list; }
    int Rows() const { return m_shown.source->Rows(); }

    void Set(int row, int column, const Value& value)
    {
        Change(m_shown.list, row, column, value);
        m_changes[m_shown.source->keys[size_t(row)]][column] = value;
    }
    // The rows (in order) leave the source, then the list, as a press posts them.
    void Remove(const std::vector<int>& rows)
    {
        for (const int row : rows)
            m_changes.erase(m_shown.source->keys[size_t(row)]);
        m_shown.source->Remove(rows);
        m_shown.list.RemoveSourceRows(rows);
    }
    void Read(int first, int last)
    {
        for (int row = std::max(first, 0); row <= last && row < Rows(); ++row)
            m_shown.list.CellValueAsString(row, 1);
    }
    void Scroll(int row)
    {
        if (Rows() == 0)
            return;
        m_shown.list.scrollTo(m_shown.list.model()->index(std::clamp(row, 0, Rows() - 1), 0));
        QApplication::processEvents();
    }

    // Every cell of every row, read in the order given, against a list made afresh over the rows
    // left with the changes that survive; the rows each column's changes are on, as the list
    // tells them to a press.
    void Compare(Order order, std::mt19937* random = nullptr)
    {
        Shown fresh(m_shown.source->keys);
        std::map<int, int> rowOf;
        for (int row = 0; row < fresh.source->Rows(); ++row)
            rowOf[fresh.source->keys[size_t(row)]] = row;
        for (const auto& [key, columns] : m_changes)
            for (const auto& [column, value] : columns)
                Change(fresh.list, rowOf.at(key), column, value);

        SpecialListbox& list = m_shown.list;
        ASSERT_EQ(list.ListCount(), fresh.list.ListCount());
        std::vector<int> rows(static_cast<size_t>(Rows()));
        std::iota(rows.begin(), rows.end(), 0);
        if (order == Order::Backward)
            std::reverse(rows.begin(), rows.end());
        if (order == Order::Shuffled && random)
            std::shuffle(rows.begin(), rows.end(), *random);
        if (order == Order::AfterScrolling) {
            list.scrollToBottom();
            QApplication::processEvents();
            list.scrollToTop();
            QApplication::processEvents();
        }
        int wrong = 0;
        for (const int row : rows) {
            for (int column = 0; column < list.ColumnCount(); ++column) {
                const QString shown = list.CellValueAsString(row, column);
                const QString expected = fresh.list.CellValueAsString(row, column);
                if (shown != expected && ++wrong <= 5)
                    ADD_FAILURE() << "row " << row << " (key " << m_shown.source->keys[size_t(row)] << "), column "
                                  << column << ": shows \"" << shown.toStdString() << "\", a fresh list \""
                                  << expected.toStdString() << "\"";
            }
            if (list.RowTag(row) != fresh.list.RowTag(row) && ++wrong <= 5)
                ADD_FAILURE() << "row " << row << " is tagged " << list.RowTag(row).toLongLong();
            if (list.DropList(row, kPick) != fresh.list.DropList(row, kPick) && ++wrong <= 5)
                ADD_FAILURE() << "row " << row << " offers " << list.DropList(row, kPick).toStdString();
        }
        EXPECT_EQ(wrong, 0) << "cells that differ from a fresh list";
        for (const int column : {kText, kPick, kTick})
            EXPECT_EQ(list.ChangedRows(column), fresh.list.ChangedRows(column)) << "column " << column;
    }

    static std::vector<int> Keys(int rows)
    {
        std::vector<int> keys(static_cast<size_t>(rows));
        std::iota(keys.begin(), keys.end(), 0);
        return keys;
    }

private:
    Shown m_shown;
    std::map<int, std::map<int, Value>> m_changes;
};

Value PickOf(int n)
{
    return Keyed::Choices().at(n % 3);
}

// The cases first met: the changes on the pages before the first row removed were lost.
TEST(ListOfASource, RowsRemovedKeepEveryChangeWhereItsRowWent)
{
    struct Case
    {
        const char* name;
        int rows;
        std::function<void(Checked&)> steps;
    };
    const std::vector<Case> cases = {
        {"400 rows: a pick on row 5, row 100 removed", 400,
         [](Checked& c) {
             c.Set(5, kPick, QStringLiteral("RENT"));
             c.Remove({100});
         }},
        {"400 rows: a tick on row 7, rows 100 to 102 and 300 removed at once", 400,
         [](Checked& c) {
             c.Set(7, kTick, true);
             c.Remove({100, 101, 102, 300});
         }},
        {"400 rows: a tick on row 7, rows 100 to 102 removed, then 300", 400,
         [](Checked& c) {
             c.Set(7, kTick, true);
             c.Remove({100, 101, 102});
             c.Set(8, kPick, QStringLiteral("BANK"));
             c.Remove({297});
         }},
        {"400 rows: changes before, at and after the first row removed, each page read or not", 400,
         [](Checked& c) {
             c.Set(5, kPick, QStringLiteral("RENT"));
             c.Set(98, kTick, true);           // the page of the first row removed
             c.Set(99, kText, QStringLiteral("EDITED"));
             c.Set(250, kPick, QStringLiteral("BANK"));
             c.Set(399, kTick, true);
             c.Remove({100, 200, 201, 202, 350});
             c.Set(6, kText, QStringLiteral("AFTER ONE PRESS"));
             c.Remove({96, 97});
             c.Set(4, kPick, QStringLiteral("BANK"));   // a pick after a press shows at once
         }},
        {"40,000 rows: changes on rows 3, 4 and 20 and across, pages let go before the rows go", 40000,
         [](Checked& c) {
             c.Set(3, kPick, QStringLiteral("RENT"));
             c.Set(4, kTick, true);
             c.Set(20, kText, QStringLiteral("ROW 20"));
             c.Set(16000, kPick, QStringLiteral("BANK"));
             c.Set(39999, kTick, true);
             c.Read(0, 39999);   // the first pages let go, the changes kept apart
             c.Set(30001, kText, QStringLiteral("HELD"));
             c.Remove({30000, 30002, 30003, 39998});
             c.Set(5, kPick, QStringLiteral("BANK"));
             c.Remove({21, 16000});
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        for (const Order order : {Order::Forward, Order::Backward, Order::AfterScrolling}) {
            Checked checked(each.rows);
            each.steps(checked);
            checked.Compare(order);
            if (order == Order::Forward) {
                // Read again once every row was read.
                checked.Compare(Order::Forward);
            }
        }
    }
}

// Random changes, removals and reads on lists of a few hundred to tens of thousands of rows,
// the list compared with a fresh one after every step.
TEST(ListOfASource, ChangesRemovalsAndReadsInAnyOrderLeaveWhatAFreshListShows)
{
    struct Run
    {
        unsigned seed;
        int rows;
        int steps;
    };
    for (const Run run : {Run{11, 300, 60}, Run{12, 700, 60}, Run{13, 5000, 40}, Run{14, 20000, 25},
                          Run{15, kPage * kHeld + 3 * kPage, 20}}) {
        SCOPED_TRACE(testing::Message() << "seed " << run.seed << ", " << run.rows << " rows");
        std::mt19937 random(run.seed);
        const auto below = [&random](int n) { return n <= 0 ? 0 : int(random() % unsigned(n)); };
        Checked checked(run.rows);
        int near = 0;   // where the user works: the rows last read or changed
        std::ostringstream done;
        for (int step = 0; step < run.steps && checked.Rows() > 0; ++step) {
            const int actions = 1 + below(4);
            for (int a = 0; a < actions && checked.Rows() > 0; ++a) {
                const int rows = checked.Rows();
                // Near the rows last used (held pages), or anywhere (pages read or not).
                const auto somewhere = [&] {
                    return below(2) ? std::clamp(near + below(6 * kPage) - 3 * kPage, 0, rows - 1) : below(rows);
                };
                switch (below(7)) {
                case 0:
                case 1:
                case 2: {
                    const int row = somewhere();
                    const int kind = below(3);
                    const int column = kind == 0 ? kText : kind == 1 ? kPick : kTick;
                    const Value value = column == kTick ? Value(bool(below(2)))
                                        : column == kPick ? PickOf(below(3))
                                                          : Value(QStringLiteral("SET %1").arg(step));
                    checked.Set(row, column, value);
                    near = row;
                    done << "set " << row << "/" << column << "; ";
                    break;
                }
                case 3:
                case 4: {
                    // One row, a run, or rows spread over the list or around the rows in use.
                    std::vector<int> gone;
                    const int shape = below(3);
                    if (shape == 0) {
                        gone.push_back(somewhere());
                    } else if (shape == 1) {
                        const int from = somewhere();
                        for (int r = from; r < std::min(rows, from + 1 + below(3 * kPage)); ++r)
                            gone.push_back(r);
                    } else {
                        for (int i = 0, n = 1 + below(12); i < n; ++i)
                            gone.push_back(i % 2 ? below(rows) : somewhere());
                        std::sort(gone.begin(), gone.end());
                        gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
                    }
                    if (int(gone.size()) >= rows)
                        gone.resize(size_t(rows / 2));
                    if (gone.empty())
                        break;
                    checked.Remove(gone);
                    done << "removed " << gone.size() << " from " << gone.front() << "; ";
                    break;
                }
                case 5: {
                    // A stretch read as a scrolling view reads it, maybe long enough to let pages go.
                    const int from = below(rows);
                    const int length = below(2) ? 40 * kPage : (kHeld + 8) * kPage;
                    checked.Read(from, from + length);
                    near = from;
                    done << "read from " << from << "; ";
                    break;
                }
                default: {
                    near = below(rows);
                    checked.Scroll(near);
                    done << "scrolled to " << near << "; ";
                    break;
                }
                }
            }
            SCOPED_TRACE(done.str());
            const Order order = step % 3 == 0 ? Order::Forward : step % 3 == 1 ? Order::Backward : Order::Shuffled;
            ASSERT_NO_FATAL_FAILURE(checked.Compare(order, &random));
            if (HasFailure())
                return;
        }
    }
}

// A source that reads the list while its page is read: the pages read meanwhile, however many,
// never take the place of one still being read.
class Reading : public TypedListGridSource
{
public:
    Reading(int rows, SpecialListbox& list) : m_keyed(Checked::Keys(rows)), m_list(list) {}
    int Rows() const override { return m_keyed.Rows(); }
    void Fill(int first, int count, SpecialListbox::Filler& fill) override
    {
        // The first page reads a row of the second before its own rows; the second reads a row
        // of each of more pages than the list holds.
        if (first == 0 && !m_nested) {
            m_nested = true;
            m_list.CellValueAsString(kPage, 1);
        } else if (first == kPage) {
            for (int page = 2; page < kHeld + 40; ++page)
                m_list.CellValueAsString(page * kPage, 1);
        }
        m_keyed.Fill(first, count, fill);
    }

private:
    Keyed m_keyed;
    SpecialListbox& m_list;
    bool m_nested = false;
};

TEST(ListOfASource, APageStillBeingReadIsNeverLetGo)
{
    const int rows = (kHeld + 60) * kPage;
    SpecialListbox list;
    ShowInAKnownList(list, std::make_shared<Reading>(rows, list), QString());
    list.CellPopupValue(3, kPick, QStringLiteral("RENT"));   // read while the pages after it are read
    Shown fresh(Checked::Keys(rows));
    fresh.list.CellPopupValue(3, kPick, QStringLiteral("RENT"));
    int wrong = 0;
    for (const int row : {0, 3, 15, kPage, kPage + 1, kHeld * kPage, (kHeld + 1) * kPage + 5, (kHeld + 30) * kPage})
        for (int column = 0; column < 6; ++column)
            if (list.CellValueAsString(row, column) != fresh.list.CellValueAsString(row, column) && ++wrong <= 5)
                ADD_FAILURE() << "row " << row << ", column " << column << ": "
                              << list.CellValueAsString(row, column).toStdString() << " against "
                              << fresh.list.CellValueAsString(row, column).toStdString();
    EXPECT_EQ(wrong, 0);
}

} // namespace
