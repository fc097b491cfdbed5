/*
 * Fills small books, refills the Sales, Banking and Expenses account lists, and checks their cell
 * texts, row counts and total labels. The accounts and movements are written before Update is
 * called, since it is the refill that brings them into a list. Cells and the total label use
 * different formats, so the same amount is expected with a trailing blank in a cell and without
 * one in the label.
 */
#include "UiMainTestEnv.h"

#include "controls/PMButton.h"
#include "controls/list/TypedListGrid.h"
#include "ui/main/ccAcounts.h"
#include "ui/main/ccBanks.h"
#include "ui/main/ccCategories.h"

#include <QLabel>
#include <QTest>

namespace {

// Gives the row's texts in column order, so one comparison covers every cell and also fails if a
// column is added or lost.
QStringList Row(SpecialListbox* grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << grid->CellValueAsString(row, c);
    return cells;
}

} // namespace

TEST_F(UiMainTest, AccountsListShowsBalancesInTheListFormatsAndANegativeTotalInParentheses)
{
    // Current balance: 1,234.50 - 2,222.10 = -987.60. The 5,000 passed last comes back in the last
    // column.
    AddAccount("DEBTORS", "Debtors", "A", Money("1234.5"), Money("5000"));
    AddAccount("SALES", "Sales", "R", Money("0"));
    AddAccount("BANK1", "Bank", "B", Money("99"));   // another area's account
    AddMovement("DEBTORS", QDate(2026, 5, 1), Money("-2222.10"));
    AddMovement("SALES", QDate(2026, 5, 1), Money("2222.10"));   // a revenue account has no current balance

    ccAcounts list;
    list.resize(600, 300);
    EXPECT_EQ(list.lblBal->text(), "0.00");   // design text until the first refill
    list.Update();
    SpecialListbox* grid = list.lbAccounts;
    // Two rows out of three accounts: the bank account is left out.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->columnCount(), 7);
    EXPECT_EQ(Row(grid, 0), (QStringList{"Debtors", "Debtors account", "DEBTORS", "Asset", "1,234.50 ", "(987.60)",
                                         "5,000.00 "}));
    EXPECT_EQ(Row(grid, 1), (QStringList{"Sales", "Sales account", "SALES", "Revenue", " ", " ", " "}));
    // The amount reads back as negative although the cell's text shows it in parentheses.
    EXPECT_EQ(grid->CellValueAsCurrency(0, 5), Money("-987.60"));
    EXPECT_EQ(grid->ColumnType(5), "C");
    // The asset's balance alone; the revenue row's 2,222.10 is not added.
    EXPECT_EQ(list.lblBal->text(), "(987.60)");
    EXPECT_EQ(list.Label1->text(), "Balance:");
}

TEST_F(UiMainTest, ATotalOfZeroShowsABlankAndAnEmptyListKeepsTheBlank)
{
    // 100 - 100 = 0: two rows with balances, yet the total is a blank and not 0.00.
    AddAccount("BANK1", "Bank one", "B", Money("100"));
    AddAccount("BANK2", "Bank two", "B", Money("-100"));
    ccBanks list;
    list.Update();
    EXPECT_EQ(list.lbBanks->rowCount(), 2);
    EXPECT_EQ(list.lblBal->text(), " ");

    // Reaches the blank total the other way, with no rows left to add up.
    imDB::db->SQLExecute("DELETE FROM Accounts");
    list.Update();
    EXPECT_EQ(list.lbBanks->rowCount(), 0);
    EXPECT_EQ(list.lblBal->text(), " ");
}

TEST_F(UiMainTest, APositiveTotalHasNoTrailingBlank)
{
    AddAccount("BANK1", "Bank one", "B", Money("1234.5"));
    ccBanks list;
    list.Update();
    EXPECT_EQ(list.lbBanks->CellValueAsString(0, 5), "1,234.50 ");
    EXPECT_EQ(list.lblBal->text(), "1,234.50");
}

// Expense accounts count only the movements since the year start; other rows show their
// balance, which the total leaves out.
TEST_F(UiMainTest, CategoriesCountExpensesSinceTheYearStartOnly)
{
    // The first two movements fall on either side of the year start: 30.00 + 12.50 = 42.50 counts
    // and the 70.00 of 31 March does not. The loan's row shows -500 + 100 = -400.00, but the total
    // stays at 42.50.
    AddAccount("PHONE", "Telephone", "E", Money("0"));
    AddAccount("LOAN", "Bank loan", "L", Money("-500"));
    AddMovement("PHONE", QDate(2026, 3, 31), Money("70"));   // last financial year
    AddMovement("PHONE", QDate(2026, 4, 1), Money("30"));
    AddMovement("PHONE", QDate(2026, 11, 5), Money("12.5"));
    AddMovement("LOAN", QDate(2026, 6, 1), Money("100"));

    ccCategories list;
    list.Update();
    SpecialListbox* grid = list.lbCats;
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->CellValueAsString(0, 0), "Telephone");
    EXPECT_EQ(grid->CellValueAsString(0, 5), "42.50 ");
    EXPECT_EQ(grid->CellValueAsString(1, 0), "Bank loan");
    EXPECT_EQ(grid->CellValueAsString(1, 5), "(400.00)");
    EXPECT_EQ(list.lblBal->text(), "42.50");
    EXPECT_EQ(list.Label1->text(), "Profit & Loss:");
}

TEST_F(UiMainTest, AMissingListQueryShowsItsMessageAndLeavesTheListEmpty)
{
    // With an account in the book, an empty list can only come from the missing query, not from an
    // empty book.
    AddAccount("BANK1", "Bank one", "B", Money("1"));
    QTemporaryDir sql;
    // Points the query folder at an empty directory before the refill, so BanksList.sql is not
    // found there.
    Common::folderSQL = sql.path();
    ccBanks list;
    list.Update();
    // Compares the whole list of messages, so a second message would fail as well.
    EXPECT_EQ(recorder->messages, QStringList{"BanksList.sql does not exist."});
    EXPECT_EQ(list.lbBanks->rowCount(), 0);
    EXPECT_EQ(list.lblBal->text(), " ");
}
