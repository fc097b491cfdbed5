/*
 * Checks what the daybook lists and the sheets' account lists read from the database, with the
 * same tests run on two engines. Entries are posted through DBModule, read back with
 * DaybookRows::Month or a named query, and partly flattened into string lists, so that one
 * comparison covers content, order and row count. Some tests change the stored data between
 * posting and reading, to pin down which parts of a row come from the posting itself. Two of them
 * also require that no dialog message was raised.
 */
#include "DaybookFixture.h"

#include "core/Common.h"
#include "db/DBModule.h"
#include "db/DaybookRows.h"
#include "db/LedgerRows.h"
#include "db/imDB.h"
#include "posting/DBModulePosting.h"
#include "../posting/ControlFileSupport.h"

#include <QDir>

namespace {

// Keeps the row order. A header stored with a time of day must still come out as a bare date here,
// or the comparisons with plain ISO dates fail.
QStringList Dates(const QVector<DaybookRow>& rows)
{
    QStringList dates;
    for (const DaybookRow& row : rows)
        dates << row.DtPosted.toString(Qt::ISODate);
    return dates;
}

// Gives "name=id" strings in the order the query returns them. A null record set gives an empty
// list, so a failed query shows up as a mismatch in the caller instead of a crash.
QStringList Accounts(const QString& query)
{
    QStringList rows;
    const RecordSetPtr rs = DBModule::RSfromSQL(query);
    for (; rs && !rs->AtEnd(); rs->MoveNext())
        rows << rs->Field("acName").StringValue() + "=" + rs->Field("acctID").StringValue();
    return rows;
}

} // namespace

using DaybookQueries = DaybookBooks;

// For February 2024 the postings fall on 31 January, 1 February, 29 February and 1 March, and the
// list must hold 1 and 29 February alone. February 2023 covers the ordinary year and December the
// last month of a year.
TEST_P(DaybookQueries, MonthBoundsTakeFirstAndLastDaysWholeAndNothingOutside)
{
    struct Case
    {
        int month, year;
        QDate first, last;
    };
    const std::vector<Case> cases = {{12, 2023, QDate(2023, 12, 1), QDate(2023, 12, 31)},
                                     {2, 2024, QDate(2024, 2, 1), QDate(2024, 2, 29)},
                                     {2, 2023, QDate(2023, 2, 1), QDate(2023, 2, 28)}};
    for (const Case& c : cases) {
        const QDate first = LedgerRows::MonthFirstDay(c.month, c.year);
        const QDate last = LedgerRows::MonthLastDay(c.month, c.year);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        // The order matters: the day after the month is posted last, so LastHeaderKey() - 1 below
        // is the header of the month's last day, provided keys run consecutively.
        for (const QDate& day : {first.addDays(-1), first, last, last.addDays(1)})
            ASSERT_TRUE(DBModule::PostBankDaybook("BANK", "SALES1", Money("10.00"), day, "Payee", ""));
        // A header stored with a time of day still belongs to its day.
        imDB::db->SQLExecute("UPDATE Transactions SET DtPosted = ? WHERE mKey = ?",
                             {last.toString(Qt::ISODate) + " 18:30:00", LastHeaderKey() - 1});
        const QVector<DaybookRow> rows = DaybookRows::Month(DaybookRows::Kind::Bank, first, last);
        EXPECT_EQ(Dates(rows), (QStringList{first.toString(Qt::ISODate), last.toString(Qt::ISODate)}))
            << c.month << "/" << c.year;
        // Clears the headers so that the next month is checked against its own four postings.
        imDB::db->SQLExecute("DELETE FROM Transactions");
    }
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
}

// Sales are posted out of date order (20, 3, 20 February), so the expected 3, 20, 20 proves
// sorting by date, and the two entries of the 20th prove the tie is settled by key.
TEST_P(DaybookQueries, RowsInDateOrderThenKeyWithPostedToFromTheStoredMovements)
{
    Definition("Split", "STANDARD", {{"SALES1", 50}, {"SALES2", 50}});
    ASSERT_TRUE(DBModule::PostSalesDaybook("Split", "CUST", Money("120.00"), QDate(2024, 2, 20), "Acme", "R1"));
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("60.00"), QDate(2024, 2, 3), "Bee", "R2"));
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("-12.00"), QDate(2024, 2, 20), "Cee", "R3"));
    ASSERT_TRUE(DBModule::PostBankDaybook("BANK", "SAVE", Money("-40.00"), QDate(2024, 2, 4), "Move", ""));
    ASSERT_TRUE(DBModule::PostExpensesDaybook("Supplies", "BANK", Money("24.00"), QDate(2024, 2, 5), "Shop", ""));

    // The definition changes after posting: the list keeps what was posted, and reads no file.
    Definition("Split", "STANDARD", {{"PURCH", 100}});
    QFile::remove(QDir(Common::folderSalesDayBook).filePath("Shop.json"));

    const QVector<DaybookRow> sales =
        DaybookRows::Month(DaybookRows::Kind::Sales, QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_EQ(sales.size(), 3);
    EXPECT_EQ(Dates(sales), (QStringList{"2024-02-03", "2024-02-20", "2024-02-20"}));
    EXPECT_LT(sales[1].Key, sales[2].Key);
    EXPECT_EQ(sales[0].acName, "Acme Ltd");
    EXPECT_EQ(sales[0].TrnAmount.ToText(), "60.00");
    EXPECT_EQ(sales[0].VATBasis, "STANDARD");
    EXPECT_EQ(sales[0].PostedTo, "SALES1");
    // The Split file names PURCH by now, so seeing SALES1 and SALES2 shows that the column comes
    // from the movements. The VAT leg of a STANDARD posting is not listed.
    EXPECT_EQ(sales[1].PostedTo, "SALES1, SALES2");
    EXPECT_EQ(sales[2].TrnAmount.ToText(), "-12.00");

    const QVector<DaybookRow> bank = DaybookRows::Month(DaybookRows::Kind::Bank, QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_EQ(bank.size(), 1);
    EXPECT_EQ(bank[0].AcctID, "BANK");
    // A bank row shows the other account's name, where sales and expenses rows show ids.
    EXPECT_EQ(bank[0].PostedTo, "Savings account");

    const QVector<DaybookRow> expenses =
        DaybookRows::Month(DaybookRows::Kind::Expenses, QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_EQ(expenses.size(), 1);
    // Posted as 24.00 but listed negative, because an expense credits the account it is paid from.
    EXPECT_EQ(expenses[0].TrnAmount.ToText(), "-24.00");
    EXPECT_EQ(expenses[0].PostedTo, "PURCH");
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
}

// Both the month list and the movement viewer must keep a row whose account has no match in
// Accounts, showing the id in place of the name.
TEST_P(DaybookQueries, AnEntryWhoseAccountIsGoneStillShows)
{
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("120.00"), QDate(2024, 2, 10), "Acme", ""));
    const qint64 key = LastHeaderKey();
    imDB::db->SQLExecute("DELETE FROM Accounts WHERE acctID = ?", {QString("CUST")});

    const QVector<DaybookRow> sales =
        DaybookRows::Month(DaybookRows::Kind::Sales, QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_EQ(sales.size(), 1);
    EXPECT_EQ(sales[0].acName, "CUST");   // the id stands in for the name

    QStringList viewer;
    const RecordSetPtr rs = DBModule::RSfromSQL("ShowAcMov", {{"[t]", key}});
    for (; rs && !rs->AtEnd(); rs->MoveNext())
        viewer << rs->Field("acName").StringValue() + " " + rs->Field("TrnAmt").CurrencyValue().ToText() + " "
                      + rs->Field("Originator").StringValue() + " " + rs->Field("TrnType").StringValue();
    // The gross 120.00 splits into 20.00 VAT and 100.00 net, and the three signed amounts add up
    // to zero.
    EXPECT_EQ(viewer, (QStringList{"CUST 120.00 SDB SALES", "VAT control -20.00 SDB SALES",
                                   "Shop sales -100.00 SDB SALES"}));
}

// The expected lists are sorted by account name, not by id. AddExpense and AddSplit leave out the
// sales and purchases accounts, which AddBank2 does offer.
TEST_P(DaybookQueries, AccountListsOfTheSheets)
{
    EXPECT_EQ(Accounts("AddBank1"), (QStringList{"Current account=BANK", "Savings account=SAVE"}));
    EXPECT_EQ(Accounts("AddBank2"),
              (QStringList{"Acme Ltd=CUST", "Current account=BANK", "Purchases=PURCH", "Savings account=SAVE",
                           "Shop sales=SALES1", "VAT control=VAT", "Web sales=SALES2"}));
    const QStringList assetBankLiability{"Acme Ltd=CUST", "Current account=BANK", "Savings account=SAVE",
                                         "VAT control=VAT"};
    EXPECT_EQ(Accounts("AddExpense"), assetBankLiability);
    EXPECT_EQ(Accounts("AddSplit"), assetBankLiability);
}

// The parameter picks the engine, and the lambda turns it into a readable test name.
INSTANTIATE_TEST_SUITE_P(Engines, DaybookQueries, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("SQLite") : std::string("PostgreSQL");
                         });
