#pragma once

#include "core/Currency.h"
#include "core/SignedAmount.h"
#include "db/RecordSet.h"
#include "db/imDBInterface.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

// One account movement as the ledger panels list it.
struct LedgerMovement
{
    qint64 Key = 0;            // the row's key; orders movements of the same day
    QString AcctID;
    QString Originator;
    QString JSONRef;
    QString TrnType;
    QString RefNum;
    QString Payee;
    QDate DtPosted;
    Currency TrnAmt;
    bool TrnBelowZero = false;   // TrnAmt's sign, told also where it lies beyond the range

    SignedAmount Amount() const { return SignedAmount(TrnAmt, TrnBelowZero); }
};

// One row of a ledger list: the balance brought forward, a movement, or the closing balance.
struct LedgerRow
{
    enum class Kind { Opening, Movement, Closing };

    Kind kind = Kind::Movement;
    QDate date;
    LedgerMovement movement;   // movement rows only
    Currency debit;            // the movements panel's split of the amount
    Currency credit;
    Currency balance;          // the balance after this row
};

// The calendar and balance rules shared by the month panel and the movements panel.
// Periods are whole calendar days: a movement stored with a time of day still
// belongs to its day, and a period's closing balance is the next day's opening one.
class LedgerRows
{
public:
    // The month's first and last day; invalid when month and year name no calendar month.
    static QDate MonthFirstDay(int month, int year);
    static QDate MonthLastDay(int month, int year);

    // Date order, then key order, so that running balances follow the books.
    static void SortByDateThenKey(QVector<LedgerMovement>& movements);

    // Opening row dated `first`, one row per movement with the running balance, closing row dated `last`.
    static QVector<LedgerRow> MonthRows(const QDate& first, const QDate& last, Currency opening,
                                        QVector<LedgerMovement> movements);

    // The movements panel's rows: an opening row dated `from` when asked for and the balance is
    // not zero, then one row per movement. Debit holds negative amounts, credit the others; one
    // beyond the range stands where its sign puts it.
    static QVector<LedgerRow> RangeRows(const QDate& from, SignedAmount broughtForward, bool openingRow,
                                        QVector<LedgerMovement> movements);

    // The same rows, each handed to `take` as it is made rather than gathered: a long list
    // is filled without a second copy of its movements. `take` returns false to stop.
    using RowTaker = std::function<bool(const LedgerRow&)>;
    static void EachMonthRow(const QDate& first, const QDate& last, Currency opening,
                             QVector<LedgerMovement> movements, const RowTaker& take);
    static void EachRangeRow(const QDate& from, SignedAmount broughtForward, bool openingRow,
                             QVector<LedgerMovement> movements, const RowTaker& take);

    // The movements of a record set with the columns of AcMov; the key column is optional.
    static QVector<LedgerMovement> ReadMovements(RecordSet& rs);

    // The movements of one account dated from `from` to `to`, both days whole, in ledger order.
    // An empty list when the database gives no record set.
    static QVector<LedgerMovement> AccountMovements(const QString& acctID, const QDate& from, const QDate& to);
    // The same, or none when the database gives no record set.
    static std::optional<QVector<LedgerMovement>> ReadAccountMovements(const QString& acctID, const QDate& from,
                                                                       const QDate& to);

    // The movements of one account dated from `from` to `to`, both days whole, handed to
    // `take` one by one as the engine reads them, in ledger order, with no copy between the
    // engine and the taker. `take` reads the other columns from the row itself, at the
    // positions given, and returns false to stop.
    struct Columns
    {
        int key = -1, acctID = -1, originator = -1, jsonRef = -1, trnType = -1, refNum = -1, payee = -1,
            dtPosted = -1, trnAmt = -1;
    };
    using MovementTaker =
        std::function<bool(const RowValues& row, const Columns& at, const QDate& date, SignedAmount amount)>;
    enum class Streamed { Read, OutOfOrder, Failed };
    // OutOfOrder: a movement stored with a time of day came out of ledger order; the rows
    // handed over stop there and the caller reads the gathered, sorted movements instead.
    static Streamed EachAccountMovement(const QString& acctID, const QDate& from, const QDate& to,
                                        const MovementTaker& take);

    // The leading number of a text, its fraction dropped; 0 when the text begins with no number.
    static qint64 WholeNumber(const QString& text);
};
