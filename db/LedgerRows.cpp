#include "db/LedgerRows.h"

#include "db/imDB.h"

#include <algorithm>

namespace {

// A movement's row, dated on its day, with the balance after it.
LedgerRow MovementRow(const LedgerMovement& m, Currency balance)
{
    LedgerRow row;
    row.date = m.DtPosted;
    row.movement = m;
    row.balance = balance;
    return row;
}

} // namespace

QDate LedgerRows::MonthFirstDay(int month, int year)
{
    return QDate(year, month, 1);
}

QDate LedgerRows::MonthLastDay(int month, int year)
{
    const QDate first = MonthFirstDay(month, year);
    return first.isValid() ? first.addMonths(1).addDays(-1) : QDate();
}

void LedgerRows::SortByDateThenKey(QVector<LedgerMovement>& movements)
{
    std::stable_sort(movements.begin(), movements.end(), [](const LedgerMovement& a, const LedgerMovement& b) {
        if (a.DtPosted != b.DtPosted)
            return a.DtPosted < b.DtPosted;
        return a.Key < b.Key;
    });
}

QVector<LedgerRow> LedgerRows::MonthRows(const QDate& first, const QDate& last, Currency opening,
                                         QVector<LedgerMovement> movements)
{
    SortByDateThenKey(movements);
    QVector<LedgerRow> rows;
    rows.reserve(movements.size() + 2);

    Currency balance = opening;
    LedgerRow openingRow;
    openingRow.kind = LedgerRow::Kind::Opening;
    openingRow.date = first;
    openingRow.balance = balance;
    rows.append(openingRow);

    for (const LedgerMovement& m : movements) {
        balance += m.TrnAmt;
        rows.append(MovementRow(m, balance));
    }

    LedgerRow closingRow;
    closingRow.kind = LedgerRow::Kind::Closing;
    closingRow.date = last;
    closingRow.balance = balance;
    rows.append(closingRow);
    return rows;
}

QVector<LedgerRow> LedgerRows::RangeRows(const QDate& from, Currency broughtForward, bool openingRow,
                                         QVector<LedgerMovement> movements)
{
    SortByDateThenKey(movements);
    QVector<LedgerRow> rows;
    rows.reserve(movements.size() + 1);

    Currency balance = broughtForward;
    if (openingRow && !balance.IsZero()) {
        LedgerRow row;
        row.kind = LedgerRow::Kind::Opening;
        row.date = from;
        if (balance.IsNegative())
            row.debit = -balance;
        else
            row.credit = balance;
        row.balance = balance;
        rows.append(row);
    }

    for (const LedgerMovement& m : movements) {
        balance += m.TrnAmt;
        LedgerRow row = MovementRow(m, balance);
        if (m.TrnAmt.IsNegative())
            row.debit = -m.TrnAmt;
        else
            row.credit = m.TrnAmt;
        rows.append(row);
    }
    return rows;
}

QVector<LedgerMovement> LedgerRows::ReadMovements(RecordSet& rs)
{
    QVector<LedgerMovement> movements;
    const bool hasKey = rs.ColumnIndex("mKey") >= 0;
    const bool hasJSONRef = rs.ColumnIndex("JSONRef") >= 0;
    while (!rs.AtEnd()) {
        LedgerMovement m;
        if (hasKey)
            m.Key = rs.Field("mKey").IntegerValue();
        m.AcctID = rs.Field("AcctID").StringValue();
        m.Originator = rs.Field("Originator").StringValue();
        if (hasJSONRef)
            m.JSONRef = rs.Field("JSONRef").StringValue();
        m.TrnType = rs.Field("TrnType").StringValue();
        m.RefNum = rs.Field("RefNum").StringValue();
        m.Payee = rs.Field("Payee").StringValue();
        m.DtPosted = rs.Field("DtPosted").DateValue();
        m.TrnAmt = rs.Field("TrnAmt").CurrencyValue();
        movements.append(m);
        rs.MoveNext();
    }
    return movements;
}

QVector<LedgerMovement> LedgerRows::AccountMovements(const QString& acctID, const QDate& from, const QDate& to)
{
    return ReadAccountMovements(acctID, from, to).value_or(QVector<LedgerMovement>());
}

std::optional<QVector<LedgerMovement>> LedgerRows::ReadAccountMovements(const QString& acctID, const QDate& from,
                                                                        const QDate& to)
{
    if (!imDB::db || !from.isValid() || !to.isValid())
        return std::nullopt;
    // The day after the last one bounds the period, so a movement stored with a
    // time of day on the last day is still listed (a stored date compares as text).
    const RecordSetPtr rs = imDB::db->SQLSelect(
        "Select * FROM AcMov WHERE AcMov.AcctID = ? AND AcMov.DtPosted >= ? AND AcMov.DtPosted < ? "
        "ORDER BY AcMov.DtPosted, AcMov.mKey",
        {acctID, from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)});
    if (!rs)
        return std::nullopt;
    QVector<LedgerMovement> movements = ReadMovements(*rs);
    SortByDateThenKey(movements);
    return movements;
}

qint64 LedgerRows::WholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    int digits = 0;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128 && digits < 18) {
        value = value * 10 + (t[i].unicode() - u'0');
        ++i;
        ++digits;
    }
    return negative ? -value : value;
}
