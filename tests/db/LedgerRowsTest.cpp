/*
 * Checks how account movements become the lines of a ledger: the bounds of a month, the rows with
 * their running balance, and the reading of numbers, dates and whole movements from stored values.
 * No database is opened: the row tests build their movements in memory through the two helpers
 * below, and the reading test fills a record set by hand. Expected amounts are built from decimal
 * text, so balances are compared as currency values and not as floating point.
 */
#include "db/LedgerRows.h"

#include <gtest/gtest.h>

namespace {

// The text must be one that FromText accepts, since its result is dereferenced without a check; a
// literal with a typing error would not show up as an ordinary test failure.
Currency Amount(const char* text)
{
    return *Currency::FromText(QString::fromLatin1(text));
}

// Sets only what ordering, balances and row checks depend on; the account is the same throughout,
// and the remaining fields keep their defaults.
LedgerMovement Movement(qint64 key, const QDate& date, const char* amount, const char* payee = "")
{
    LedgerMovement m;
    m.Key = key;
    m.AcctID = "CASH";
    m.DtPosted = date;
    m.TrnAmt = Amount(amount);
    m.Payee = QString::fromLatin1(payee);
    return m;
}

} // namespace

TEST(LedgerRows, MonthBoundsAreCalendarDays)
{
    struct Case { int month; int year; QDate first; QDate last; };
    const Case cases[] = {
        {2, 2024, QDate(2024, 2, 1), QDate(2024, 2, 29)},    // leap year
        {2, 2023, QDate(2023, 2, 1), QDate(2023, 2, 28)},
        {12, 2023, QDate(2023, 12, 1), QDate(2023, 12, 31)}, // the year turns
        {3, 2024, QDate(2024, 3, 1), QDate(2024, 3, 31)},    // a daylight-saving month
        {10, 2024, QDate(2024, 10, 1), QDate(2024, 10, 31)},
        {4, 17, QDate(17, 4, 1), QDate(17, 4, 30)},          // two-digit years are not expanded
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LedgerRows::MonthFirstDay(c.month, c.year), c.first) << c.month << "/" << c.year;
        EXPECT_EQ(LedgerRows::MonthLastDay(c.month, c.year), c.last) << c.month << "/" << c.year;
    }
    // Year 0 does not exist in QDate's calendar and there is no month 13, so both must give an
    // invalid date instead of rolling over into a neighbouring year.
    EXPECT_FALSE(LedgerRows::MonthFirstDay(1, 0).isValid());
    EXPECT_FALSE(LedgerRows::MonthLastDay(13, 2024).isValid());
}

TEST(LedgerRows, MonthRowsCarryTheRunningBalanceInDateThenKeyOrder)
{
    // A back-dated entry (key 9) sorts before the later-dated ones; same day follows the key.
    const QVector<LedgerMovement> movements = {
        Movement(5, QDate(2024, 2, 20), "-30.00", "later"),
        Movement(9, QDate(2024, 2, 1), "10.00", "back-dated"),
        Movement(7, QDate(2024, 2, 20), "5.00", "same day, higher key"),
        Movement(3, QDate(2024, 2, 20), "1.00", "same day, lower key"),
    };
    // The input is deliberately out of order, so the expected sequence of keys is 9, 3, 5, 7: the
    // 1 February entry first, then the three of 20 February by key.
    const auto rows = LedgerRows::MonthRows(QDate(2024, 2, 1), QDate(2024, 2, 29), Amount("100.00"), movements);
    // Four movements plus an opening and a closing row. A wrong count ends the test here, before
    // the fixed indexes below could run past the end.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].kind, LedgerRow::Kind::Opening);
    EXPECT_EQ(rows[0].date, QDate(2024, 2, 1));
    EXPECT_EQ(rows[0].balance, Amount("100.00"));

    const char* payees[] = {"back-dated", "same day, lower key", "later", "same day, higher key"};
    // From 100.00: +10.00 gives 110.00, +1.00 gives 111.00, -30.00 gives 81.00 and +5.00 gives
    // 86.00. Another order would still close at 86.00, so the balances in between are what prove
    // the sorting.
    const char* balances[] = {"110.00", "111.00", "81.00", "86.00"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i + 1].kind, LedgerRow::Kind::Movement);
        EXPECT_EQ(rows[i + 1].movement.Payee, payees[i]);
        EXPECT_EQ(rows[i + 1].balance, Amount(balances[i])) << i;
    }
    EXPECT_EQ(rows[5].kind, LedgerRow::Kind::Closing);
    EXPECT_EQ(rows[5].date, QDate(2024, 2, 29));
    EXPECT_EQ(rows[5].balance, Amount("86.00"));
}

TEST(LedgerRows, EmptyMonthShowsTheTwoBalanceRows)
{
    // With no movements the closing row repeats the opening balance, here a negative one, and is
    // still dated on the last day of the month.
    const auto rows = LedgerRows::MonthRows(QDate(2023, 12, 1), QDate(2023, 12, 31), Amount("-12.50"), {});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].balance, Amount("-12.50"));
    EXPECT_EQ(rows[1].balance, Amount("-12.50"));
    EXPECT_EQ(rows[1].date, QDate(2023, 12, 31));
}

TEST(LedgerRows, RangeRowsSplitDebitAndCredit)
{
    const QVector<LedgerMovement> movements = {
        Movement(1, QDate(2024, 3, 2), "-20.00"),
        Movement(2, QDate(2024, 3, 3), "35.00"),
        Movement(3, QDate(2024, 3, 4), "0"),
    };
    struct Case { const char* broughtForward; bool openingRow; int rowCount; };
    // The opening row appears only when it is asked for and the amount brought forward is not
    // zero, so "0" with the flag set gives three rows, as does -150.00 with it cleared.
    const Case cases[] = {
        {"-150.00", true, 4}, {"150.00", true, 4}, {"0", true, 3}, {"-150.00", false, 3},
    };
    for (const Case& c : cases) {
        const Currency bf = Amount(c.broughtForward);
        const auto rows = LedgerRows::RangeRows(QDate(2024, 3, 1), bf, c.openingRow, movements);
        ASSERT_EQ(rows.size(), c.rowCount) << c.broughtForward;
        // Index of the first movement row, moved on by one when an opening row stands before it.
        int first = 0;
        if (c.rowCount == 4) {
            first = 1;
            EXPECT_EQ(rows[0].kind, LedgerRow::Kind::Opening);
            EXPECT_EQ(rows[0].date, QDate(2024, 3, 1));
            // A negative amount goes to the debit column with its sign removed: -150.00 shows as
            // debit 150.00 and credit zero, while the balance keeps its sign.
            EXPECT_EQ(rows[0].debit, bf.IsNegative() ? -bf : Currency());
            EXPECT_EQ(rows[0].credit, bf.IsNegative() ? Currency() : bf);
            EXPECT_EQ(rows[0].balance, bf);
        }
        EXPECT_EQ(rows[first].debit, Amount("20.00"));
        EXPECT_TRUE(rows[first].credit.IsZero());
        // The balance starts from the amount brought forward even when no opening row is shown: in
        // the last case it is -170.00 here.
        EXPECT_EQ(rows[first].balance, bf + Amount("-20.00"));
        EXPECT_TRUE(rows[first + 1].debit.IsZero());
        EXPECT_EQ(rows[first + 1].credit, Amount("35.00"));
        EXPECT_TRUE(rows[first + 2].debit.IsZero());
        EXPECT_TRUE(rows[first + 2].credit.IsZero());
        // -20.00 + 35.00 + 0 = 15.00; the zero movement still gets a row, with both columns zero
        // and the balance unchanged.
        EXPECT_EQ(rows[first + 2].balance, bf + Amount("15.00"));
    }
}

TEST(LedgerRows, WholeNumberReadsTheLeadingNumber)
{
    struct Case { const char* text; qint64 value; };
    // Blanks around the number and anything after its digits are ignored, and a fraction is cut
    // off, not rounded. Text without a leading number gives 0, so the result alone cannot tell
    // "abc" from a stored zero.
    const Case cases[] = {
        {"2024", 2024}, {" 2024 ", 2024}, {"2024.9", 2024}, {"17", 17}, {"abc", 0},
        {"", 0}, {"-3", -3}, {"12ab", 12}, {"+7", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LedgerRows::WholeNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

// Stored dates are read as text "yyyy-MM-dd", with or without a time after them; other
// forms read as before, and what names no day reads as no date.
TEST(LedgerRows, StoredDatesReadAsTheirDay)
{
    struct Case { QVariant stored; QDate day; };
    const Case cases[] = {
        {QStringLiteral("2024-06-05"), QDate(2024, 6, 5)},
        {QStringLiteral("2024-06-05 10:11:12"), QDate(2024, 6, 5)},
        {QStringLiteral("2024-06-05T10:11:12"), QDate(2024, 6, 5)},
        {QStringLiteral(" 2024-06-05"), QDate(2024, 6, 5)},
        {QStringLiteral("2024-02-29"), QDate(2024, 2, 29)},
        {QStringLiteral("2023-02-29"), QDate()},
        {QStringLiteral("2024-13-01"), QDate()},
        {QStringLiteral("2024-00-10"), QDate()},
        {QStringLiteral("0000-01-01"), QDate()},
        {QStringLiteral("2024-6-5"), QDate()},
        {QStringLiteral("05/06/2024"), QDate()},
        {QStringLiteral(""), QDate()},
        {QVariant(), QDate()},
        {QDate(2024, 1, 31), QDate(2024, 1, 31)},
        {QDateTime(QDate(2024, 1, 31), QTime(23, 0)), QDate(2024, 1, 31)},
    };
    for (const Case& c : cases) {
        // The static function and the field's own accessor must agree on each form, typed dates
        // included.
        EXPECT_EQ(RecordField::DateOf(c.stored), c.day) << c.stored.toString().toStdString();
        EXPECT_EQ(RecordField(c.stored).DateValue(), c.day) << c.stored.toString().toStdString();
    }
}

// A movement is read whole from its row, whichever columns the statement chose, and a
// column the statement did not select reads as empty.
TEST(LedgerRows, MovementsAreReadFromTheirColumns)
{
    // The amounts are given as doubles and the dates as text; RefNum and Originator are left out
    // of the columns on purpose, and the second Payee is null.
    RecordSet rs({"mKey", "AcctID", "DtPosted", "TrnAmt", "Payee", "TrnType"},
                 {{qint64(7), QStringLiteral("CASH"), QStringLiteral("2024-06-05"), 12.34, QStringLiteral("Shop"),
                   QStringLiteral("DEBIT")},
                  {qint64(8), QStringLiteral("CASH"), QStringLiteral("2024-06-06 09:00:00"), -0.1, QVariant(),
                   QStringLiteral("FEE")}});
    const QVector<LedgerMovement> read = LedgerRows::ReadMovements(rs);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].Key, 7);
    EXPECT_EQ(read[0].AcctID, "CASH");
    EXPECT_EQ(read[0].DtPosted, QDate(2024, 6, 5));
    EXPECT_EQ(read[0].TrnAmt, Amount("12.34"));
    EXPECT_EQ(read[0].Payee, "Shop");
    EXPECT_EQ(read[0].TrnType, "DEBIT");
    EXPECT_TRUE(read[0].RefNum.isEmpty());
    EXPECT_TRUE(read[0].Originator.isEmpty());
    EXPECT_EQ(read[1].Key, 8);
    EXPECT_EQ(read[1].DtPosted, QDate(2024, 6, 6));
    // -0.1 has no exact binary form, yet it must read as exactly -0.10.
    EXPECT_EQ(read[1].TrnAmt, Amount("-0.10"));
    EXPECT_TRUE(read[1].Payee.isEmpty());
    // Reading moves the record set past its last row, so a caller cannot go on to read the same
    // rows from where it stands.
    EXPECT_TRUE(rs.AtEnd());
}
