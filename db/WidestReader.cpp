#include "db/WidestReader.h"

#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/imDBInterface.h"

#include <algorithm>
#include <new>

namespace {

// Counts spread over more records than this, all of ended transactions, are folded by the
// reader that meets them: summing a few hundred costs next to nothing, and a fold costs what
// was added since.
constexpr qint64 kFoldAbove = 256;

} // namespace

WidestReader::~WidestReader()
{
    // A fold not sent leaves the records as they were: they are summed all the same.
    try {
        if (m_foldDue)
            Fold();
    } catch (const std::bad_alloc&) {
    }
}

std::optional<WidestReader::Signature> WidestReader::ReadSignature(QList<Account>& chart)
{
    m_foldDue = false;
    const QString sql = DBModule::GetSQL(QStringLiteral("WidestOpenings"));
    if (sql.isEmpty())
        return std::nullopt;
    const auto bound = DBModule::BindPlaceholders(sql, {});
    const RecordSetPtr rs = m_engine.SQLSelect(bound.first, bound.second);
    if (!rs || rs->AtEnd())
        return std::nullopt;
    Signature signature;
    signature.lastMovement = rs->Field(QStringLiteral("LastMovement")).IntegerValue();
    signature.movements = rs->Field(QStringLiteral("Movements")).IntegerValue();
    signature.changed = rs->Field(QStringLiteral("Changed")).IntegerValue();
    const qint64 foldable = rs->Field(QStringLiteral("Foldable")).IntegerValue();
    chart.clear();
    for (; !rs->AtEnd(); rs->MoveNext()) {
        const RecordField key = rs->Field(QStringLiteral("mKey"));
        if (key.IsNull())
            continue;   // the book's row alone: a chart without accounts
        const RecordField type = rs->Field(QStringLiteral("acType"));
        chart << Account{key.IntegerValue(), rs->Field(QStringLiteral("acctID")).StringValue(),
                         type.IsNull() ? QString() : type.StringValue(), rs->Field(QStringLiteral("opBal")).CurrencyValue()};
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
    return ReadMovements(QStringLiteral("WidestMovements"), {lastMovement}, take).has_value();
}

std::optional<qint64> WidestReader::ReadAdded(qint64 after, qint64 lastMovement, const Take& take) const
{
    return ReadMovements(QStringLiteral("WidestAdded"), {after, lastMovement}, take);
}

std::optional<qint64> WidestReader::ReadMovements(const QString& query, const QList<qint64>& keys, const Take& take) const
{
    const QString sql = DBModule::GetSQL(query);
    if (sql.isEmpty())
        return std::nullopt;
    DBModule::Placeholders placeholders;
    for (const qint64 key : keys)
        placeholders.append({QStringLiteral("[t]"), key});
    const auto bound = DBModule::BindPlaceholders(sql, placeholders);
    // The columns by name, found at the first row: a statement that names them otherwise reads nothing.
    static constexpr const char* kColumns[] = {"AcctID", "DtPosted", "TrnAmt", "TrnType", "RefNum", "Originator", "Payee"};
    int at[std::size(kColumns)];
    bool found = false;
    bool named = true;
    qint64 rows = 0;
    Movement movement;
    const bool stepped = m_engine.SQLEach(bound.first, bound.second, [&](const RowValues& row) {
        if (!found) {
            found = true;
            for (size_t c = 0; c < std::size(kColumns); ++c)
                at[c] = row.ColumnIndex(QLatin1StringView(kColumns[c]));
            named = *std::min_element(std::begin(at), std::end(at)) >= 0;
            if (!named)
                return false;
        }
        movement.account = row.Utf8(at[0]);
        movement.date = row.Date(at[1]);
        movement.amount = row.AmountWithSign(at[2]);
        movement.type = row.Utf8(at[3]);
        movement.reference = row.Utf8(at[4]);
        movement.originator = row.Utf8(at[5]);
        movement.payee = row.Utf8(at[6]);
        take(movement);
        ++rows;
        return true;
    });
    if (!stepped || !named)
        return std::nullopt;
    return rows;
}
