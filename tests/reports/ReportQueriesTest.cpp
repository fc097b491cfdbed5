// The named report queries on each engine: the rows the pages, the printed reports
// and the workbooks show, checked against the ledgers.
#include "ReportsBook.h"

#include "core/Common.h"
#include "db/DBModule.h"
#include "db/imDB.h"

#include <QFile>

#include <utility>

namespace {

// The last days of the three years that `Build` fills. The profit and loss test pairs them by
// index with its own list of first days, so keep them oldest first.
const QDate kYearEnds[] = {QDate(2017, 3, 31), QDate(2018, 3, 31), QDate(2019, 3, 31)};

// Adds nothing to the base; it gives these tests a suite name of their own to instantiate.
class ReportQueries : public ReportsBook {};

} // namespace

TEST_P(ReportQueries, BalanceSheetRowsAreTheLedgerClosingBalances)
{
    Build();
    const std::vector<ReportRow> rows = Query("UpdateBalSheet", QDate(), QDate(2017, 3, 31));
    const std::vector<ReportRow> expected = {
        {"Cash in hand", "CASH", "Asset", Money("150.00")},
        {"Business Current Account", "BANK", "Bank", Money("1420.00")},
        {"Accrued Profit and Loss", "ACCRUEDPL", "Liability", Money("-270.00")},
        {"Bank loan", "LOAN", "Liability", Money("-500.00")},
        {"VAT Control Account", "VAT", "Liability", Money("-100.00")},
    };
    EXPECT_EQ(rows, expected);

    for (const QDate& end : kYearEnds) {
        SCOPED_TRACE(end.toString(Qt::ISODate).toStdString());
        const std::vector<ReportRow> atEnd = Query("UpdateBalSheet", QDate(), end);
        // Without the size check an empty result would pass, as the loop below would compare
        // nothing.
        ASSERT_EQ(atEnd.size(), 5u);
        for (const ReportRow& row : atEnd)
            EXPECT_EQ(row.amount, LedgerClosing(row.acctID, end)) << row;
    }
}

TEST_P(ReportQueries, ProfitAndLossAmountsAreTheMovementsWithTheirSignReversed)
{
    Build();
    const std::vector<ReportRow> rows = Query("UpdateProfLoss", QDate(2016, 4, 1), QDate(2017, 3, 31));
    const std::vector<ReportRow> expected = {
        {"Purchases", "PURCH", "Expense", Money("-30.00")},
        {"Rent", "RENT", "Expense", Money("-200.00")},
        {"Profit and Loss for the Year", "PANDL", "Revenue", Money("-270.00")},
        {"Sales", "SALES", "Revenue", Money("500.00")},
    };
    EXPECT_EQ(rows, expected);

    const QDate starts[] = {QDate(2016, 4, 1), QDate(2017, 4, 1), QDate(2018, 4, 1)};
    for (int y = 0; y < 3; ++y) {
        SCOPED_TRACE(starts[y].toString(Qt::ISODate).toStdString());
        const std::vector<ReportRow> year = Query("UpdateProfLoss", starts[y], kYearEnds[y]);
        ASSERT_FALSE(year.empty());
        // `MovementSum` adds the rows up in C++, so the expected figure does not come from the SQL
        // under test.
        for (const ReportRow& row : year)
            EXPECT_EQ(row.amount, -MovementSum(row.acctID, starts[y], kYearEnds[y])) << row;
    }
}

TEST_P(ReportQueries, TheDaysAreWholeAtBothEnds)
{
    // Stored with a time of day, as older books hold them: the first and the last day count.
    AddMovement("SALES", QDateTime(QDate(2017, 4, 1), QTime(9, 0)), "-11.00");
    // Each sale has its other half on BANK, so one set of rows tests the profit and loss report
    // and the balance sheet alike.
    AddMovement("BANK", QDateTime(QDate(2017, 4, 1), QTime(9, 0)), "11.00");
    AddMovement("SALES", QDateTime(QDate(2018, 3, 31), QTime(23, 59, 59)), "-7.00");
    AddMovement("BANK", QDateTime(QDate(2018, 3, 31), QTime(23, 59, 59)), "7.00");
    // One day too late to count. It is large on purpose: were it taken in, the results would be
    // 1,018.00 and 2,018.00 instead of 18.00 and 1,018.00.
    AddMovement("SALES", QDate(2018, 4, 1), "-1000.00");   // the next year
    AddMovement("BANK", QDate(2018, 4, 1), "1000.00");

    const std::vector<ReportRow> pl = Query("UpdateProfLoss", QDate(2017, 4, 1), QDate(2018, 3, 31));
    ASSERT_EQ(pl.size(), 1u);
    EXPECT_EQ(pl[0].amount, Money("18.00"));
    const std::vector<ReportRow> bs = Query("UpdateBalSheet", QDate(), QDate(2018, 3, 31));
    ASSERT_EQ(bs.size(), 5u);
    // BANK is the second row, after CASH, because assets come before banks. 1,000.00 opening
    // balance + 11.00 + 7.00 gives 1,018.00.
    EXPECT_EQ(bs[1], (ReportRow{"Business Current Account", "BANK", "Bank", Money("1018.00")}));
    EXPECT_EQ(bs[1].amount, LedgerClosing("BANK", QDate(2018, 3, 31)));
}

// Whether an account is listed depends on its having movements in the period, not on its amount.
// SALES has -10.00 and 10.00 and stays at zero; RENT moved only on the day before the period and
// is left out.
TEST_P(ReportQueries, AnAccountWhoseMovementsCancelOutIsListedAtZero)
{
    AddMovement("SALES", QDate(2018, 5, 1), "-10.00");
    AddMovement("SALES", QDate(2018, 5, 2), "10.00");
    AddMovement("RENT", QDate(2018, 3, 31), "10.00");   // the year before
    const std::vector<ReportRow> pl = Query("UpdateProfLoss", QDate(2018, 4, 1), QDate(2019, 3, 31));
    EXPECT_EQ(pl, (std::vector<ReportRow>{{"Sales", "SALES", "Revenue", Currency()}}));
}

// Another program may leave an opening balance empty: it counts as none, so that the account's
// balance is its movements alone wherever the book is summed, and never empty or nought.
TEST_P(ReportQueries, AnOpeningBalanceLeftEmptyCountsAsNone)
{
    Build();
    // In SQL, NULL plus a number is NULL, so a sum that took the column as it is would lose the
    // whole balance. BANK must now close at its movements alone: 600.00 - 200.00 + 50.00 - 30.00 =
    // 420.00.
    imDB::db->SQLExecute(QStringLiteral("UPDATE Accounts SET opBal = NULL WHERE acctID = 'BANK' OR acctID = 'SALES'"));
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    const QDate end(2017, 3, 31);
    const Currency movements = MovementSum("BANK", QDate(2000, 1, 1), end);
    // Zero here would let a balance wrongly read as nought pass the comparisons below.
    ASSERT_FALSE(movements.IsZero());
    EXPECT_EQ(LedgerClosing("BANK", end), movements);
    for (const char* query : {"UpdateBalSheet", "PrintBalSheet"}) {
        SCOPED_TRACE(query);
        const std::vector<ReportRow> bs = Query(query, QDate(), end);
        ASSERT_EQ(bs.size(), 5u);
        EXPECT_EQ(bs[1], (ReportRow{"Business Current Account", "BANK", "Bank", movements}));
    }
    // Dates wide enough to take in every movement of the book: 420.00 + 240.00 - 500.00 = 160.00.
    const Currency all = MovementSum("BANK", QDate(2000, 1, 1), QDate(2100, 1, 1));
    EXPECT_EQ(DBModule::ReadCurrentBalance("BANK"), std::optional<Currency>(all));
    // Moved back two years so that the current result covers all three: -500.00 - 200.00 - 100.00
    // = -800.00, in the ledger's sign. The checks up to the restoring line are EXPECTs, which do
    // not leave the test early, so the old date is put back even when one fails.
    const QDate yearStart = std::exchange(Common::YearStart, QDate(2016, 4, 1));
    const Currency sales = MovementSum("SALES", Common::YearStart, QDate(2100, 1, 1));
    EXPECT_FALSE(sales.IsZero());
    EXPECT_EQ(DBModule::ReadCurrentProfLoss("SALES"), std::optional<Currency>(sales));
    Common::YearStart = yearStart;
}

TEST_P(ReportQueries, EveryTotalIsExactOverManySmallAmounts)
{
    // 0.01 has no exact binary form, so adding it as a floating-point number 300 times can drift.
    // The totals must be exactly 3.00, and 1,000.00 + 3.00 for BANK.
    for (int i = 0; i < 300; ++i) {
        AddMovement("SALES", QDate(2018, 5, 1), "-0.01");
        AddMovement("BANK", QDate(2018, 5, 1), "0.01");
    }
    const std::vector<ReportRow> pl = Query("UpdateProfLoss", QDate(2018, 4, 1), QDate(2019, 3, 31));
    ASSERT_EQ(pl.size(), 1u);
    EXPECT_EQ(pl[0].amount, Money("3.00"));
    EXPECT_EQ(Query("UpdateBalSheet", QDate(), QDate(2019, 3, 31))[1].amount, Money("1003.00"));
}

TEST_P(ReportQueries, ThePrintedAndExportedReportsReadTheSameRows)
{
    Build();
    // A time of day on a year's last day would show up any difference in how the two queries of a
    // pair bound their days. It needs no other half, since the queries are only compared with each
    // other.
    AddMovement("SALES", QDateTime(QDate(2018, 3, 31), QTime(12, 0)), "-7.00");
    for (const QDate& end : kYearEnds) {
        // The day after the end, one year back: 31 March 2017 gives 1 April 2017, then 1 April
        // 2016.
        const QDate start = end.addDays(1).addYears(-1);
        EXPECT_EQ(Query("PrintBalSheet", QDate(), end), Query("UpdateBalSheet", QDate(), end));
        EXPECT_EQ(Query("PrintPL", start, end), Query("UpdateProfLoss", start, end));
    }
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
}

TEST_P(ReportQueries, TheAccountMonthListsEachHeaderWithAMovementOnTheAccount)
{
    Build();
    // Stored after the others of the month, listed by date, then by key.
    Post(QDate(2017, 3, 1), "SDB", {{"BANK", "12.00"}, {"SALES", "-12.00"}});
    // Shares its date with the imported entry from `Build` but is saved later, so it has the
    // higher key and must come second. SALES is the first leg, which makes the header's amount
    // -1.00 although BANK receives 1.00.
    Post(QDate(2017, 3, 31), "SDB", {{"SALES", "-1.00"}, {"BANK", "1.00"}});
    Post(QDate(2017, 2, 28), "SDB", {{"BANK", "13.00"}, {"SALES", "-13.00"}});
    Post(QDate(2017, 3, 15), "EDB", {{"RENT", "9.00"}, {"CASH", "-9.00"}});
    AddMovement("BANK", QDateTime(QDate(2017, 3, 20), QTime(10, 0)), "5.00");   // a transfer has no header
    AddMovement("CASH", QDateTime(QDate(2017, 3, 20), QTime(10, 0)), "-5.00");
    AddAccount("O'NEIL", "O'Neil", "A");
    Post(QDate(2017, 3, 2), "BNK", {{"O'NEIL", "4.00"}, {"BANK", "-4.00"}});
    // A movement stored with a time of day on the last day still belongs to the month.
    imDB::db->SQLExecute("UPDATE AcMov SET DtPosted = '2017-03-31 18:00:00' "
                         "WHERE AcctID = 'BANK' AND DtPosted = '2017-03-31' AND TrnAmt > 0");
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    // Proves that the update hit exactly the 1.00 leg. The -30.00 movement of the same day is kept
    // out by the condition on the amount.
    ASSERT_EQ(Count("AcMov WHERE DtPosted = '2017-03-31 18:00:00'"), 1);

    struct Case { const char* account; std::vector<std::pair<QDate, const char*>> headers; };
    // The amounts are those of the headers, not of the account's own leg: BANK lists 4.00 for the
    // entry that took 4.00 from it. The entry of 28 February and the transfer without a header are
    // absent.
    const Case cases[] = {
        {"BANK", {{QDate(2017, 3, 1), "12.00"}, {QDate(2017, 3, 2), "4.00"}, {QDate(2017, 3, 31), "-30.00"},
                  {QDate(2017, 3, 31), "-1.00"}}},
        {"O'NEIL", {{QDate(2017, 3, 2), "4.00"}}},
        {"CASH", {{QDate(2017, 3, 15), "9.00"}}},
    };
    for (const Case& c : cases) {
        const RecordSetPtr rs = DBModule::SQLSelect(
            DBModule::GetSQL("PrintAccount"),
            {{"[a]", QString(c.account)}, {"[a]", QString(c.account)}, {"[s]", QString("2017-03-01")},
             {"[e]", QString("2017-03-31")}});
        ASSERT_TRUE(rs) << imDB::db->ErrorMessage().toStdString();
        std::vector<std::pair<QDate, Currency>> listed;
        for (; !rs->AtEnd(); rs->MoveNext()) {
            EXPECT_GT(rs->Field("mKey").IntegerValue(), 0);
            listed.emplace_back(rs->Field("DtPosted").DateValue(), rs->Field("TrnAmount").CurrencyValue());
        }
        std::vector<std::pair<QDate, Currency>> expected;
        for (const auto& [date, amount] : c.headers)
            expected.emplace_back(date, Money(amount));
        EXPECT_EQ(listed, expected) << c.account;
    }
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
}

TEST_P(ReportQueries, TheYearListIsOrderedOldestFirstAndSumsEachYear)
{
    Build();
    DBModule::UpdatePLYears();
    // Written newest first, so that an unordered read would show the wrong order.
    imDB::db->SQLExecute("DELETE FROM PLYears");
    imDB::db->SQLExecute("insert into plyears(fdate, tdate, txt) values "
                         "('2018-04-01', '2019-03-31', '2018 - 2019'), "
                         "('2017-04-01', '2018-03-31', '2017 - 2018'), "
                         "('2016-04-01', '2017-03-31', '2016 - 2017')");
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    const RecordSetPtr rs = DBModule::SQLSelect(DBModule::GetSQL("PLYearList"), {});
    ASSERT_TRUE(rs) << imDB::db->ErrorMessage().toStdString();
    struct Year { const char* txt; const char* expenses; const char* revenue; const char* profitLoss; };
    // The closing entry counts under revenue, since PANDL is a revenue account: 500.00 - 270.00 =
    // 230.00, which the expenses of 230.00 bring to zero. The two later years are not closed and
    // keep their results.
    const Year years[] = {
        {"2016 - 2017", "-230.00", "230.00", "0.00"},
        {"2017 - 2018", "-500.00", "200.00", "-300.00"},
        {"2018 - 2019", "0.00", "100.00", "100.00"},
    };
    for (const Year& y : years) {
        // Stops the test before a field is read past the last row.
        ASSERT_FALSE(rs->AtEnd());
        EXPECT_EQ(rs->Field("txt").StringValue(), y.txt);
        EXPECT_EQ(rs->Field("Expenses").CurrencyValue(), Money(y.expenses)) << y.txt;
        EXPECT_EQ(rs->Field("Revenue").CurrencyValue(), Money(y.revenue)) << y.txt;
        EXPECT_EQ(rs->Field("ProfitLoss").CurrencyValue(), Money(y.profitLoss)) << y.txt;
        rs->MoveNext();
    }
    EXPECT_TRUE(rs->AtEnd());
}

// Needs no database: it compares the query file in the source folder byte by byte. '~' sorts after
// the blank and the digits in ASCII, so '2017-03-31 18:00:00' lies below '2017-03-31~' and
// '2017-04-01' above it. The condition stands three times, as the query sums expenses, revenue and
// result separately.
TEST(ReportQueryText, TheYearListKeepsItsTextAndGainsItsOrder)
{
    QFile file(QDir(SourceResources()).filePath("SQL/PLYearList.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const QByteArray order = "\nORDER BY plyears.fdate";
    // Has to hold before the next step, which cuts off as many bytes as the ordering has. A line
    // end after the ordering would fail here.
    ASSERT_TRUE(text.endsWith(order));
    const QByteArray kept = text.left(text.size() - order.size());
    // Each year whole: from its first day to the end of its last, whatever time of day a
    // movement carries, and accounts matched by id as the look-ups match them.
    EXPECT_EQ(kept.count("AcMov.DtPosted >= plyears.fdate AND AcMov.DtPosted < plyears.tdate || '~'"), 3);
    // BETWEEN with a bare last day would drop that day's movements with a time, as the longer text
    // sorts after the shorter.
    EXPECT_FALSE(kept.contains("BETWEEN"));
    EXPECT_TRUE(kept.startsWith("SELECT\n plyears.txt, \n (SELECT Total(-AcMov.TrnAmt)"));
    EXPECT_TRUE(kept.endsWith("ProfitLoss\nFROM\n plyears"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportQueries, ::testing::Values(1, 2), EngineName);
