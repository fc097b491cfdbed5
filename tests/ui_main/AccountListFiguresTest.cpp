// The account lists of the Sales, Expenses and Banking work areas, on each engine, after another
// program wrote movements the program itself would never write: each figure and each total is
// the one a whole sum of the book gives, account by account, as the book's own statements sum
// it, and so again once those rows are removed. What the lists keep between their refills is
// brought forward from what was added (each write lies above the last key read), so these are
// the rows where a sum of the added rows apart from the book's could part from the book's.
#include "support/AppTestEnv.h"
#include "support/DialogRecorder.h"
#include "support/EngineBook.h"
#include "support/TestAccounts.h"

#include "controls/list/TypedListGrid.h"
#include "core/Common.h"
#include "core/NumberFormat.h"
#include "db/DBModule.h"
#include "db/imDB.h"
#include "ui/main/ccAcounts.h"
#include "ui/main/ccBanks.h"
#include "ui/main/ccCategories.h"

#include <QDir>
#include <QLabel>

#include <memory>
#include <utility>

namespace {

using Statements = QList<std::pair<QString, QVariantList>>;

const QString kInsert = QStringLiteral("INSERT INTO AcMov (Originator, AcctID, DtPosted, TrnType, RefNum, Payee, TrnAmt) "
                                       "VALUES ('OTHER', ?, ?, 'DEBIT', ?, 'Another program', ?)");

class AccountListFiguresTest : public AppTestEnv, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        AppTestEnv::SetUp();
        Common::folderSQL = QDir(BuiltResources()).filePath("SQL");
        Common::YearStart = QDate(2025, 4, 1);
        book.Open(GetParam(), QStringLiteral("ListFigures"), &dialogs);
        if (HasFatalFailure() || IsSkipped())
            return;
        for (const auto& [id, type, opening] : {std::tuple{"CASH", "A", "100.00"}, {"SALES", "R", "5.00"},
                                                {"RENT", "E", "0"}, {"LOAN", "L", "-500.00"},
                                                {"BANK", "B", "-84.60"}, {"SAVE", "B", "0"}})
            ASSERT_NO_FATAL_FAILURE(AddTestAccount(QString::fromLatin1(id), QString::fromLatin1(id), type, opening));
        // The program's own: last year's and this year's, on both sides of the year start.
        const Statements own = {
            {kInsert, {"CASH", "2025-03-31", "OWN", -22700.49}}, {kInsert, {"SALES", "2025-03-31", "OWN", 22700.49}},
            {kInsert, {"RENT", "2025-03-31", "OWN", 70.00}},     {kInsert, {"BANK", "2025-03-31", "OWN", -70.00}},
            {kInsert, {"RENT", "2025-04-01", "OWN", 35723.16}},  {kInsert, {"BANK", "2025-04-01", "OWN", -35723.16}},
            {kInsert, {"LOAN", "2025-06-01", "OWN", 100.00}},    {kInsert, {"SAVE", "2025-06-01", "OWN", -100.00}},
        };
        for (const auto& [sql, values] : own) {
            imDB::db->SQLExecute(sql, values);
            ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        }
    }

    void TearDown() override
    {
        book.Close();
        Common::folderSQL.clear();
        Common::YearStart = QDate();
        AppTestEnv::TearDown();
    }

    static void Run(imDBInterface& other, const Statements& statements)
    {
        for (const auto& [sql, values] : statements) {
            other.SQLExecute(sql, values);
            ASSERT_FALSE(other.Error()) << sql.toStdString() << ": " << other.ErrorMessage().toStdString();
        }
    }

    // An account's opening balance and its movements, all of them or those dated from the year
    // start on, summed whole by a statement of the test's own, as the book's own look-ups sum.
    static Currency WholeSum(const QString& id, bool sinceYearStart)
    {
        QString sql = QStringLiteral("SELECT Accounts.opBal + (SELECT Total(AcMov.TrnAmt) FROM AcMov "
                                     "WHERE AcMov.AcctID = Accounts.acctID%1) AS Figure FROM Accounts WHERE Accounts.acctID = ?");
        QVariantList values;
        if (sinceYearStart) {
            sql = sql.arg(QStringLiteral(" AND AcMov.DtPosted >= ?"));
            values << Common::YearStart.toString(Qt::ISODate);
        } else {
            sql = sql.arg(QString());
        }
        values << id;
        const RecordSetPtr rs = imDB::db->SQLSelect(sql, values);
        EXPECT_TRUE(rs && !rs->AtEnd()) << id.toStdString();
        return rs && !rs->AtEnd() ? rs->Field(QStringLiteral("Figure")).CurrencyValue() : Currency();
    }

    // Refills the three lists and fails where a figure or a total is not the whole sum's.
    void ExpectTheBook()
    {
        sales.Update();
        expenses.Update();
        banks.Update();
        struct List
        {
            ccAccountList* list;
            SpecialListbox* grid;
            bool profitLoss;   // the Expenses list: its total counts the profit or loss alone
        };
        for (const auto& [list, grid, profitLoss] :
             {List{&sales, sales.lbAccounts, false}, List{&expenses, expenses.lbCats, true}, List{&banks, banks.lbBanks, false}}) {
            Currency total;
            for (int row = 0; row < grid->ListCount(); ++row) {
                const QString id = grid->CellValueAsString(row, 2);
                const bool ofProfitLoss = id == u"SALES" || id == u"RENT";
                Currency expected;
                if (profitLoss) {
                    expected = ofProfitLoss ? WholeSum(id, true) : Currency();
                    total += expected;
                    if (expected.IsZero() && !ofProfitLoss)
                        expected = WholeSum(id, false);
                } else {
                    expected = ofProfitLoss ? Currency() : WholeSum(id, false);
                    total += expected;
                }
                EXPECT_EQ(grid->CellValueAsCurrency(row, 5).ToText(4).toStdString(), expected.ToText(4).toStdString())
                    << grid->objectName().toStdString() << ": " << id.toStdString();
            }
            EXPECT_GT(grid->ListCount(), 1);
            EXPECT_EQ(list->lblBal->text().toStdString(), NumberFormat::Format(total, ccAccountList::kTotalFormat).toStdString())
                << grid->objectName().toStdString();
        }
    }

    DialogRecorder dialogs;
    EngineBook book;
    ccAcounts sales;
    ccCategories expenses;
    ccBanks banks;
};

} // namespace

TEST_P(AccountListFiguresTest, EachFigureIsTheBooksWholeSumWhateverAnotherProgramWrote)
{
    ASSERT_NO_FATAL_FAILURE(ExpectTheBook());
    const QString fiveDecimals = QStringLiteral(
        "INSERT INTO AcMov (Originator, AcctID, DtPosted, TrnType, RefNum, Payee, TrnAmt) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
        "SELECT 'OTHER', 'CASH', '2025-07-01', 'DEBIT', 'W', 'Another program', 0.33333 FROM n");
    const struct
    {
        const char* what;
        Statements written;
    } writes[] = {
        {"a date without zero padding", {{kInsert, {"RENT", "2025-5-6", "W", 44.44}}}},
        {"dates with a time of day",
         {{kInsert, {"RENT", "2025-04-01 09:30:00", "W", 10.00}},
          {kInsert, {"RENT", "2025-03-31 23:59:59", "W", 20.00}},
          {kInsert, {"BANK", "2025-04-01 09:30:00", "W", -30.00}}}},
        {"an id in small letters", {{kInsert, {"cash", "2025-06-01", "W", -12.34}}, {kInsert, {"rent", "2025-06-01", "W", 12.34}}}},
        {"a +1e15 and a -1e15 in one statement",
         {{QStringLiteral("INSERT INTO AcMov (Originator, AcctID, DtPosted, RefNum, TrnAmt) "
                          "VALUES ('OTHER', 'CASH', '2025-08-01', 'W', ?), ('OTHER', 'CASH', '2025-08-01', 'W', ?)"),
           {1e15, -1e15}}}},
        {"300 amounts of five decimals", {{fiveDecimals, {}}}},
    };
    for (const auto& [what, written] : writes) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(book.Elsewhere(written));
        ASSERT_NO_FATAL_FAILURE(ExpectTheBook());
        ASSERT_NO_FATAL_FAILURE(book.Elsewhere({{QStringLiteral("DELETE FROM AcMov WHERE RefNum = 'W'"), {}}}));
        SCOPED_TRACE("removed");
        ASSERT_NO_FATAL_FAILURE(ExpectTheBook());
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

// Written one at a time, each brought into what the lists keep before the next: many small
// amounts, and an amount beyond the range that another write brings back into it.
TEST_P(AccountListFiguresTest, WritesReadOneAtATimeAddUpToTheBooksWholeSum)
{
    ASSERT_NO_FATAL_FAILURE(ExpectTheBook());
    {
        const std::unique_ptr<imDBInterface> other = book.AnotherProgram();
        ASSERT_TRUE(other);
        for (int i = 0; i < 300; ++i) {
            ASSERT_NO_FATAL_FAILURE(Run(*other, {{kInsert, {"CASH", "2025-07-01", "W", 0.33333}}}));
            banks.Update();   // brings forward what every list keeps
        }
        other->Close();
    }
    ASSERT_NO_FATAL_FAILURE(ExpectTheBook());
    ASSERT_NO_FATAL_FAILURE(book.Elsewhere({{kInsert, {"CASH", "2025-08-01", "W", 1e15}}}));
    ASSERT_NO_FATAL_FAILURE(ExpectTheBook());
    EXPECT_FALSE(sales.lbAccounts->CellValueAsCurrency(0, 5).InRange()) << "beyond the range, as the book sums it";
    ASSERT_NO_FATAL_FAILURE(book.Elsewhere({{kInsert, {"CASH", "2025-08-02", "W", -1e15}}}));
    ASSERT_NO_FATAL_FAILURE(ExpectTheBook());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, AccountListFiguresTest, ::testing::Values(1, 2), EngineName);
