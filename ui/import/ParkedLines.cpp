#include "ui/import/ParkedLines.h"

#include "controls/list/TypedListGridFiller.h"
#include "db/imDB.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QMetaObject>
#include <QCoreApplication>

#include <algorithm>

namespace {

// The columns a page reads, by name, and the cells they go to.
enum Field { kKey, kDate, kAccount, kFITID, kBankOrCredit, kType, kReference, kPayee, kAmount, kPostTo, kFields };
constexpr const char* kNames[kFields] = {"mKey",   "DtPosted", "AcctID", "FITID",  "BankOrCredit",
                                        "TrnType", "RefNum",  "Payee",  "TrnAmt", "PostTo"};

// One line of a page as read, until it is written to its row.
struct Read
{
    qint64 key = -1;
    QDate date;
    Currency amount;
    std::array<QByteArray, kFields> texts;
};

} // namespace

ParkedLines::ParkedLines(bool known, QStringList choices, std::function<void()> failed)
    : m_known(known), m_choices(std::move(choices)), m_failed(std::move(failed))
{
    m_monthRows.fill(-1);
}

QString ParkedLines::PageQuery()
{
    QString markers;
    for (int i = 0; i < kPageKeys; ++i)
        markers += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return QStringLiteral("Select ImpTrans.mKey, ImpTrans.DtPosted, ImpTrans.AcctID, ImpTrans.FITID, "
                          "ImpTrans.BankOrCredit, ImpTrans.TrnType, ImpTrans.RefNum, ImpTrans.Payee, "
                          "ImpTrans.TrnAmt, ImpTrans.PostTo FROM ImpTrans WHERE ImpTrans.mKey IN (%1)")
        .arg(markers);
}

void ParkedLines::Add(qint64 key, Currency amount, int month, bool posted)
{
    const int row = int(m_keys.size());
    m_keys.push_back(key);
    if (posted)
        m_posted.push_back(row);
    if (m_largest < 0 || amount > m_largestAmount) {
        m_largest = row;
        m_largestAmount = amount;
    }
    if (m_smallest < 0 || amount < m_smallestAmount) {
        m_smallest = row;
        m_smallestAmount = amount;
    }
    if (month >= 1 && month <= 12 && m_monthRows[size_t(month - 1)] < 0)
        m_monthRows[size_t(month - 1)] = row;
}

void ParkedLines::AddAccountRow()
{
    if (!m_keys.empty() && m_accountRows.size() < size_t(SpecialListbox::kSampledRows))
        m_accountRows.push_back(int(m_keys.size()) - 1);
}

bool ParkedLines::Remove(const std::vector<int>& rows)
{
    if (rows.empty())
        return true;
    // A row's new place: its old one less the rows removed before it; -1 for one removed.
    const auto moved = [&rows](int row) {
        const auto at = std::lower_bound(rows.cbegin(), rows.cend(), row);
        return at != rows.cend() && *at == row ? -1 : row - int(at - rows.cbegin());
    };
    // The keys between the rows removed close up, a run at a time; those before the first stay.
    auto to = m_keys.begin() + rows.front();
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto from = m_keys.begin() + rows[i] + 1;
        const auto end = i + 1 < rows.size() ? m_keys.begin() + rows[i + 1] : m_keys.end();
        if (from < end)
            to = std::move(from, end, to);
    }
    m_keys.erase(to, m_keys.end());
    std::vector<int> posted;
    for (const int row : m_posted)
        if (const int now = moved(row); now >= 0)
            posted.push_back(now);
    m_posted.swap(posted);
    // A widest figure or month gone leaves no row to stand for it: whichever may be widest now
    // is not known without reading every line.
    bool kept = true;
    for (int* row : {&m_largest, &m_smallest}) {
        if (*row >= 0 && (*row = moved(*row)) < 0)
            kept = false;
    }
    for (int& row : m_monthRows) {
        if (row >= 0 && (row = moved(row)) < 0)
            kept = false;
    }
    // An account's row gone, the row now in its place stands for it: mostly a line of the
    // same account, which the list orders together within a payee.
    std::vector<int> accounts;
    for (const int row : m_accountRows) {
        const int now = row - int(std::lower_bound(rows.cbegin(), rows.cend(), row) - rows.cbegin());
        if (now < Rows() && (accounts.empty() || accounts.back() != now))
            accounts.push_back(now);
    }
    m_accountRows.swap(accounts);
    return kept;
}

std::vector<int> ParkedLines::RowsOf(const QSet<qint64>& keys) const
{
    std::vector<int> rows;
    if (keys.isEmpty())
        return rows;
    for (size_t row = 0; row < m_keys.size(); ++row)
        if (keys.contains(m_keys[row]))
            rows.push_back(int(row));
    return rows;
}

QVector<int> ParkedLines::WidestRows() const
{
    QVector<int> rows;
    for (const int row : {m_largest, m_smallest})
        if (row >= 0)
            rows << row;
    for (const int row : m_monthRows)
        if (row >= 0)
            rows << row;
    for (const int row : m_accountRows)
        rows << row;
    return rows;
}

void ParkedLines::Fill(int first, int count, SpecialListbox::Filler& fill)
{
    static const QString query = PageQuery();
    count = std::clamp(count, 0, std::min(kPageKeys, Rows() - first));
    if (count <= 0 || !imDB::db)
        return;
    // One statement for every page: the keys beyond the page's name no line.
    QVariantList keys;
    for (int i = 0; i < kPageKeys; ++i)
        keys << (i < count ? Key(first + i) : qint64(-1));
    std::array<Read, kPageKeys> read;
    int at[kFields];
    bool named = false;
    const bool stepped = imDB::db->SQLEach(query, keys, [&](const RowValues& row) {
        if (!named) {
            for (int f = 0; f < kFields; ++f)
                at[f] = row.ColumnIndex(QLatin1StringView(kNames[f]));
            named = true;
        }
        if (at[kKey] < 0)
            return false;
        const qint64 key = row.Integer(at[kKey]);
        // The page's keys are few: the line's place among them is found by looking.
        for (int i = 0; i < count; ++i) {
            if (Key(first + i) != key)
                continue;
            Read& line = read[size_t(i)];
            line.key = key;
            line.date = at[kDate] < 0 ? QDate() : row.Date(at[kDate]);
            line.amount = at[kAmount] < 0 ? Currency() : row.Amount(at[kAmount]);
            for (int f = kAccount; f < kFields; ++f)
                if (f != kAmount && at[f] >= 0) {
                    const QByteArrayView bytes = row.Utf8(at[f]);
                    line.texts[size_t(f)] = bytes.isNull() ? QByteArray() : bytes.toByteArray();
                }
            break;
        }
        return true;
    });
    if (!stepped) {
        // Told once, after the painting that asked: a message box now would paint the list
        // again in the middle of its painting.
        if (!m_toldFailed && m_failed) {
            m_toldFailed = true;
            QMetaObject::invokeMethod(QCoreApplication::instance(), m_failed, Qt::QueuedConnection);
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        fill.AddRow();
        const Read& line = read[size_t(i)];
        fill.Tag(Key(first + i));
        if (line.key < 0)
            continue;   // gone from the book since the list was made: an empty row
        fill.Date(0, line.date);
        int column = 1;
        for (int f : {kAccount, kFITID, kBankOrCredit, kType, kReference, kPayee})
            fill.Text(column++, QByteArrayView(line.texts[size_t(f)]));
        fill.Amount(7, line.amount);
        if (m_known) {
            fill.Choices(8, m_choices, QString::fromUtf8(line.texts[kPostTo]));
            fill.Boolean(9, false);
        } else {
            fill.Text(8, QByteArrayView(line.texts[kPostTo]));
        }
    }
}
