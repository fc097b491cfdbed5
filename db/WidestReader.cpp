#include "db/WidestReader.h"

#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/SQLText.h"
#include "db/imDBInterface.h"

#include <algorithm>
#include <new>

namespace {

// Counts spread over more records than this, all of ended transactions, are folded by the
// reader that meets them: summing a few hundred costs next to nothing, and a fold costs what
// was added since.
constexpr qint64 kFoldAbove = 256;

} // namespace

std::optional<WidestReader::Signature> WidestReader::ReadSignature(QList<Account>& chart)
{
    m_foldDue = false;
    const QString sql = DBModule::GetSQL(QStringLiteral("WidestOpenings"));
    if (sql.isEmpty())
        return std::nullopt;
    const auto bound = DBModule::BindPlaceholders(sql, {});
    // The columns by name, found at the first row, and each value read in place: the chart of a
    // busy book is read at every refill.
    static constexpr const char* kColumns[] = {"LastMovement", "Movements", "Changed", "Foldable",
                                               "mKey",         "acctID",    "acType",  "opBal"};
    int at[std::size(kColumns)];
    bool named = true;
    std::optional<Signature> signature;
    qint64 foldable = 0;
    chart.clear();
    const bool read = m_engine.SQLEach(bound.first, bound.second, [&](const RowValues& row) {
        if (!signature) {
            for (size_t c = 0; c < std::size(kColumns); ++c)
                at[c] = row.ColumnIndex(QLatin1StringView(kColumns[c]));
            named = *std::min_element(std::begin(at), std::end(at)) >= 0;
            if (!named)
                return false;
            signature = Signature{row.Integer(at[0]), row.Integer(at[1]), row.Integer(at[2])};
            foldable = row.Integer(at[3]);
        }
        if (row.IsNull(at[4]))
            return true;   // the book's row alone: a chart without accounts
        chart << Account{row.Integer(at[4]), row.Text(at[5]), row.IsNull(at[6]) ? QString() : row.Text(at[6]),
                         row.Amount(at[7])};
        return true;
    });
    if (!read || !named || !signature) {
        chart.clear();
        return std::nullopt;
    }
    m_foldDue = foldable > kFoldAbove;
    return signature;
}

void WidestReader::Fold() const
{
    // Only a book whose writers add records of their own (on a server) has any to fold. The fold
    // waits for nobody (it skips what another fold holds) and changes no sum; one that fails
    // leaves the records as they were: they are summed all the same.
    if (DBTransaction::Depth() > 0)
        return;
    const QString sql = DBModule::GetSQL(QStringLiteral("WidestFold"));
    if (!sql.isEmpty())
        m_engine.SQLExecuteBeside(sql);
}

bool WidestReader::ReadEvery(qint64 lastMovement, const Take& take) const
{
    return ReadMovements(QStringLiteral("WidestMovements"), {{QStringLiteral("[t]"), lastMovement}}, false, take).has_value();
}

std::optional<qint64> WidestReader::ReadAdded(qint64 after, qint64 lastMovement, const QDate& yearStart, bool many,
                                              const Take& take) const
{
    // Where the engine compares dates by their bytes, the program compares them itself: the
    // server is spared a column on every row of another user's big import.
    if (m_engine.DatesCompareAsBytes())
        return ReadMovements(QStringLiteral("WidestAddedDated"),
                             {{QStringLiteral("[t]"), after}, {QStringLiteral("[t]"), lastMovement}}, many, take,
                             SQLText::DateText(yearStart).toUtf8());
    return ReadMovements(QStringLiteral("WidestAdded"),
                         {{QStringLiteral("[d]"), yearStart}, {QStringLiteral("[t]"), after}, {QStringLiteral("[t]"), lastMovement}},
                         many, take);
}

std::optional<qint64> WidestReader::ReadMovements(const QString& query, const QList<QPair<QString, QVariant>>& placeholders,
                                                  bool many, const Take& take, const QByteArray& yearStart) const
{
    const QString sql = DBModule::GetSQL(query);
    if (sql.isEmpty())
        return std::nullopt;
    const auto bound = DBModule::BindPlaceholders(sql, placeholders);
    // The columns by name, found at the first row: a statement that names them otherwise reads
    // nothing. The last is read where the statement has it.
    static constexpr const char* kColumns[] = {"AcctID", "DtPosted", "TrnAmt", "TrnType", "RefNum", "Originator", "Payee"};
    int at[std::size(kColumns)];
    int sinceYearStart = -1;
    bool found = false;
    bool named = true;
    qint64 rows = 0;
    Movement movement;
    const auto each = [&](const RowValues& row) {
        if (!found) {
            found = true;
            for (size_t c = 0; c < std::size(kColumns); ++c)
                at[c] = row.ColumnIndex(QLatin1StringView(kColumns[c]));
            sinceYearStart = row.ColumnIndex(QLatin1StringView("SinceYearStart"));
            named = *std::min_element(std::begin(at), std::end(at)) >= 0;
            if (!named)
                return false;
        }
        movement.account = row.Utf8(at[0]);
        movement.dated = !row.IsNull(at[1]);
        movement.dateText = movement.dated ? row.Utf8(at[1]) : QByteArrayView();
        movement.date = movement.dated ? row.Date(at[1]) : QDate();
        // The amount read once, where the engine's sum takes it as the amount it is.
        movement.summed = row.SumTerm(at[2]);
        movement.amount = movement.summed.amount ? SignedAmount(*movement.summed.amount) : row.AmountWithSign(at[2]);
        movement.type = row.Utf8(at[3]);
        movement.reference = row.Utf8(at[4]);
        movement.originator = row.Utf8(at[5]);
        movement.payee = row.Utf8(at[6]);
        if (sinceYearStart >= 0)
            movement.sinceYearStart = row.Integer(sinceYearStart) != 0;
        else if (!yearStart.isEmpty())   // a date of none compares as none from then on
            movement.sinceYearStart = movement.dated && movement.dateText.compare(yearStart) >= 0;
        take(movement);
        ++rows;
        return true;
    };
    // Many are read a range of keys at a time: the statement's last two values bound its keys.
    const bool stepped = many ? m_engine.SQLEachByKey(bound.first, bound.second, each) : m_engine.SQLEach(bound.first, bound.second, each);
    if (!stepped || !named)
        return std::nullopt;
    return rows;
}
