/*
 * Reads the movements of one account from the database and turns lists of movements into ledger
 * rows with a running balance. The gathered path reads a whole record set into a list and sorts
 * it; EachMonthRow and EachRangeRow then walk such a list, and MonthRows and RangeRows collect
 * what they hand out. The streamed path, EachAccountMovement, passes rows straight from the engine
 * and stops when they break date and key order. Both paths run the same statement with the same
 * bound values.
 */
#include "db/LedgerRows.h"

#include "db/imDB.h"

#include <algorithm>

namespace {

// The day after the last one bounds the period, so a movement stored with a time of day
// on the last day is still listed (a stored date compares as text).
const QString kAccountMovements = QStringLiteral(
    "Select * FROM AcMov WHERE AcMov.AcctID = ? "
    "AND lower(AcMov.AcctID COLLATE \"BINARY\") = lower(? COLLATE \"BINARY\") "
    "AND AcMov.DtPosted >= ? AND AcMov.DtPosted < ? "
    "ORDER BY AcMov.DtPosted, AcMov.mKey");

// The values follow the order of the statement's placeholders, the account twice because it is
// compared once directly and once in lowered binary form. For a period ending 2024-01-31 the last
// value is 2024-02-01, and a stored 2024-01-31 15:30 still sorts below it.
QVariantList PeriodValues(const QString& acctID, const QDate& from, const QDate& to)
{
    return {acctID, acctID, from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)};
}

// The rows that `each` hands on, gathered into one list.
template <typename Each>
QVector<LedgerRow> Gathered(qsizetype expected, Each each)
{
    QVector<LedgerRow> rows;
    rows.reserve(expected);
    each([&rows](const LedgerRow& row) {
        rows.append(row);
        return true;
    });
    return rows;
}

} // namespace

QDate LedgerRows::MonthFirstDay(int month, int year)
{
    return QDate(year, month, 1);
}

QDate LedgerRows::MonthLastDay(int month, int year)
{
    const QDate first = MonthFirstDay(month, year);
    // Goes to the next month's first day and one day back, so month lengths need no table:
    // February 2024 gives 2024-03-01, then 2024-02-29.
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

void LedgerRows::EachMonthRow(const QDate& first, const QDate& last, Currency opening,
                              QVector<LedgerMovement> movements, const RowTaker& take)
{
    // The balance is summed in list order, so the sort comes before the first row. With an opening
    // of 100 and amounts of -30 and 50, the rows show 100, 70 and 120, then a closing 120.
    SortByDateThenKey(movements);
    // One row object is refilled at each step, so a taker that keeps a row must copy it.
    LedgerRow row;
    row.kind = LedgerRow::Kind::Opening;
    row.date = first;
    row.balance = opening;
    if (!take(row))
        return;

    row.kind = LedgerRow::Kind::Movement;
    for (LedgerMovement& m : movements) {
        row.balance += m.TrnAmt;
        row.date = m.DtPosted;
        // This empties the list's own movement, so the amount and date are read from m before it.
        row.movement = std::move(m);
        if (!take(row))
            return;
    }

    row.kind = LedgerRow::Kind::Closing;
    row.date = last;
    // The row is reused: without this the closing row would still carry the last movement.
    row.movement = LedgerMovement();
    take(row);
}

QVector<LedgerRow> LedgerRows::MonthRows(const QDate& first, const QDate& last, Currency opening,
                                         QVector<LedgerMovement> movements)
{
    // The size is read before Gathered runs the lambda that moves the list away; the two extra
    // places are for the opening and closing rows.
    return Gathered(movements.size() + 2, [&](const RowTaker& take) {
        EachMonthRow(first, last, opening, std::move(movements), take);
    });
}

void LedgerRows::EachRangeRow(const QDate& from, SignedAmount broughtForward, bool openingRow,
                              QVector<LedgerMovement> movements, const RowTaker& take)
{
    SortByDateThenKey(movements);
    LedgerRow row;
    row.balance = broughtForward.Value();
    // The balance already starts from the amount brought forward, so leaving this row out does not
    // change the balances that follow.
    if (openingRow && !row.balance.IsZero()) {
        row.kind = LedgerRow::Kind::Opening;
        row.date = from;
        row.debit = broughtForward.Below();
        row.credit = broughtForward.ZeroOrAbove();
        if (!take(row))
            return;
    }

    row.kind = LedgerRow::Kind::Movement;
    for (LedgerMovement& m : movements) {
        row.balance += m.TrnAmt;
        // Both sides are set anew for each movement, which also clears the opening row's split
        // from the reused row.
        row.debit = m.Amount().Below();
        row.credit = m.Amount().ZeroOrAbove();
        row.date = m.DtPosted;
        row.movement = std::move(m);
        if (!take(row))
            return;
    }
}

QVector<LedgerRow> LedgerRows::RangeRows(const QDate& from, SignedAmount broughtForward, bool openingRow,
                                         QVector<LedgerMovement> movements)
{
    return Gathered(movements.size() + 1, [&](const RowTaker& take) {
        EachRangeRow(from, broughtForward, openingRow, std::move(movements), take);
    });
}

QVector<LedgerMovement> LedgerRows::ReadMovements(RecordSet& rs)
{
    QVector<LedgerMovement> movements;
    movements.reserve(rs.RecordCount());
    // Columns are found once, not by name on every row; an absent one reads as empty.
    const auto column = [&rs](const char* name) {
        const int index = rs.ColumnIndex(QLatin1String(name));
        // IdxValue is given a position one higher than ColumnIndex returns; an absent column stays
        // at -1 instead of becoming 0.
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
        // Value and sign are kept side by side so that LedgerMovement::Amount can join them again
        // when a row is split into debit and credit.
        const SignedAmount amount = RecordField::SignedAmountOf(value(trnAmt));
        m.TrnAmt = amount.Value();
        m.TrnBelowZero = amount.BelowZero();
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
    const RecordSetPtr rs = imDB::db->SQLSelect(kAccountMovements, PeriodValues(acctID, from, to));
    if (!rs)
        return std::nullopt;
    QVector<LedgerMovement> movements = ReadMovements(*rs);
    // The statement orders by stored text: within one day, key 9 stored as a bare date comes
    // before key 5 stored with a time. Sorting by day and key puts 5 first.
    SortByDateThenKey(movements);
    return movements;
}

LedgerRows::Streamed LedgerRows::EachAccountMovement(const QString& acctID, const QDate& from, const QDate& to,
                                                     const MovementTaker& take)
{
    if (!imDB::db || !from.isValid() || !to.isValid())
        return Streamed::Failed;
    Columns at;
    // The column positions come from a row, so they can only be looked up once the first one
    // arrives; with no rows the taker is not called at all.
    bool first = true;
    bool ordered = true;
    QDate lastDate;
    qint64 lastKey = 0;
    const bool read = imDB::db->SQLEach(kAccountMovements, PeriodValues(acctID, from, to), [&](const RowValues& row) {
        if (first) {
            // Columns are found once, not by name on every row; an absent one reads as empty.
            at = {row.ColumnIndex(QLatin1StringView("mKey")),     row.ColumnIndex(QLatin1StringView("AcctID")),
                  row.ColumnIndex(QLatin1StringView("Originator")), row.ColumnIndex(QLatin1StringView("JSONRef")),
                  row.ColumnIndex(QLatin1StringView("TrnType")),  row.ColumnIndex(QLatin1StringView("RefNum")),
                  row.ColumnIndex(QLatin1StringView("Payee")),    row.ColumnIndex(QLatin1StringView("DtPosted")),
                  row.ColumnIndex(QLatin1StringView("TrnAmt"))};
            first = false;
        }
        const QDate date = at.dtPosted < 0 ? QDate() : row.Date(at.dtPosted);
        const qint64 key = at.key < 0 ? 0 : row.Integer(at.key);
        // The statement orders by the stored text: a time of day can put a later key first.
        if (lastDate.isValid() && (date < lastDate || (date == lastDate && key < lastKey))) {
            // Tells this stop apart from one asked for by the taker. The row that broke the order
            // is not handed over, but those before it already were, so a caller must discard them
            // before reading again.
            ordered = false;
            return false;
        }
        lastDate = date;
        lastKey = key;
        // Positions go to the taker as ColumnIndex gave them, without the shift ReadMovements
        // applies, and -1 marks an absent column that the taker must check for.
        return take(row, at, date, at.trnAmt < 0 ? SignedAmount() : row.AmountWithSign(at.trnAmt));
    });
    if (!read)
        return Streamed::Failed;
    return ordered ? Streamed::Read : Streamed::OutOfOrder;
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
    // The test below 128 keeps out digits of other scripts, which isDigit accepts but the
    // subtraction of '0' would misread. Eighteen digits at most keep the value within qint64. For
    // " -12.75" the loop stops at the point and the result is -12.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128 && digits < 18) {
        value = value * 10 + (t[i].unicode() - u'0');
        ++i;
        ++digits;
    }
    return negative ? -value : value;
}
