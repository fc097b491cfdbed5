#include "db/LedgerRows.h"

#include "db/imDB.h"

#include <algorithm>

namespace {

// A movement's row, dated on its day, with the balance after it.
LedgerRow MovementRow(LedgerMovement&& m, Currency balance)
{
    LedgerRow row;
    row.date = m.DtPosted;
    row.movement = std::move(m);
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
    const auto before = [](const LedgerMovement& a, const LedgerMovement& b) {
        if (a.DtPosted != b.DtPosted)
            return a.DtPosted < b.DtPosted;
        return a.Key < b.Key;
    };
    // The statements already read in this order; sorting again would only copy.
    if (!std::is_sorted(movements.begin(), movements.end(), before))
        std::stable_sort(movements.begin(), movements.end(), before);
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

    for (LedgerMovement& m : movements) {
        balance += m.TrnAmt;
        rows.append(MovementRow(std::move(m), balance));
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

    for (LedgerMovement& m : movements) {
        balance += m.TrnAmt;
        const Currency amount = m.TrnAmt;
        LedgerRow row = MovementRow(std::move(m), balance);
        if (amount.IsNegative())
            row.debit = -amount;
        else
            row.credit = amount;
        rows.append(std::move(row));
    }
    return rows;
}

QVector<LedgerMovement> LedgerRows::ReadMovements(RecordSet& rs)
{
    QVector<LedgerMovement> movements;
    movements.reserve(rs.RecordCount());
    // Columns are found once, not by name on every row; an absent one reads as empty.
    const auto column = [&rs](const char* name) {
        const int index = rs.ColumnIndex(QLatin1String(name));
        return index < 0 ? -1 : index + 1;
    };
    const int key = column("mKey"), acctID = column("AcctID"), originator = column("Originator"),
              jsonRef = column("JSONRef"), trnType = column("TrnType"), refNum = column("RefNum"),
              payee = column("Payee"), dtPosted = column("DtPosted"), trnAmt = column("TrnAmt");
    const auto value = [&rs](int index) -> const QVariant& { return rs.IdxValue(index); };
    while (!rs.AtEnd()) {
        // Filled where it stands: a fill reads thousands of rows.
        LedgerMovement& m = movements.emplace_back();
        m.Key = RecordField::IntegerOf(value(key));
        m.AcctID = RecordField::StringOf(value(acctID));
        m.Originator = RecordField::StringOf(value(originator));
        m.JSONRef = RecordField::StringOf(value(jsonRef));
        m.TrnType = RecordField::StringOf(value(trnType));
        m.RefNum = RecordField::StringOf(value(refNum));
        m.Payee = RecordField::StringOf(value(payee));
        m.DtPosted = RecordField::DateOf(value(dtPosted));
        m.TrnAmt = RecordField::CurrencyOf(value(trnAmt));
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
