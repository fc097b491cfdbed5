/*
 * Builds the sales, expenses, banking and ledger work areas and checks which account lists fill,
 * and when. Update() fills the lists, and choosing a row passes that account's id on to the pane
 * of its movements. In the ledger area the expenses page waits for its tab, so the order of calls
 * matters there.
 */
#include "LedgerFixture.h"

#include "controls/list/TypedListGrid.h"
#include "ui/main/ccActData.h"
#include "ui/main/ccAllAccountsDisplay.h"
#include "ui/main/ccBankLedger.h"
#include "ui/main/ccBankingTab.h"
#include "ui/main/ccExpensesLedger.h"
#include "ui/main/ccExpensesTab.h"
#include "ui/main/ccLedgerAssets.h"
#include "ui/main/ccLedgerTab.h"
#include "ui/main/ccMovements.h"
#include "ui/main/ccSalesLedger.h"
#include "ui/main/ccSalesTab.h"

#include <QTableWidget>

using TabPagesLedgersTest = LedgerFixture;

TEST_F(TabPagesLedgersTest, EachWorkAreaRefillsItsLedger)
{
    ccSalesTab sales;
    ccExpensesTab expenses;
    ccBankingTab banking;
    sales.Update();
    expenses.Update();
    banking.Update();
    EXPECT_EQ(sales.SalesLedger->lbAct()->rowCount(), 2);      // CASH and SALES
    EXPECT_EQ(expenses.ExpensesLedger->lbAct()->rowCount(), 2);   // LOAN and RENT
    // Stops the test if the row is missing, as the selection below needs row 0.
    ASSERT_EQ(banking.BankLedger->lbBank()->rowCount(), 1);
    banking.BankLedger->lbBank()->selectRow(0);
    // Nothing sets this id directly: selecting the row has to carry it over.
    EXPECT_EQ(banking.BankLedger->ActData()->intAct, "BANK");
}

TEST_F(TabPagesLedgersTest, TheLedgerAreaFillsAssetsOnUpdateAndExpensesOnItsTab)
{
    ccLedgerTab ledger;
    EXPECT_EQ(ledger.LedgerAssets->SheetType, "A");
    EXPECT_EQ(ledger.LedgerExpense->SheetType, "E");

    ledger.Update();
    EXPECT_GT(ledger.LedgerAssets->AllAccountsDisplay()->lbAc()->ListCount(), 0);
    // Without this check, the count after the click could not be credited to the tab.
    EXPECT_EQ(ledger.LedgerExpense->AllAccountsDisplay()->lbAc()->ListCount(), 0);
    EXPECT_EQ(ledger.LedgerAssets->Movements()->SheetType, "A");

    // Index 1 is the expenses page, 0 the assets page.
    ledger.pnlLedgerHead_Clicked(ledger.pnlLedgerHead, 1);
    SpecialListbox* expenseChooser = ledger.LedgerExpense->AllAccountsDisplay()->lbAc();
    EXPECT_GT(expenseChooser->ListCount(), 0);
    EXPECT_EQ(ledger.LedgerExpense->Movements()->SheetType, "E");

    // Choosing an account on the assets page, then its tab again, drops the choice.
    SpecialListbox* assetChooser = ledger.LedgerAssets->AllAccountsDisplay()->lbAc();
    assetChooser->SetListIndex(0);
    EXPECT_FALSE(ledger.LedgerAssets->Movements()->AccountID().isEmpty());
    ledger.pnlLedgerHead_Clicked(ledger.pnlLedgerHead, 0);
    // -1 means no row chosen; the id must be cleared with it, or list and movements would
    // disagree.
    EXPECT_EQ(assetChooser->ListIndex(), -1);
    EXPECT_TRUE(ledger.LedgerAssets->Movements()->AccountID().isEmpty());
}
