#include "UiMainTestEnv.h"

#include "controls/InfoBar.h"
#include "controls/PagePanelHeader.h"
#include "controls/SideBarControl.h"
#include "controls/list/TypedListGrid.h"
#include "core/kvExtendsDate.h"
#include "posting/DBModulePosting.h"
#include "ui/daybooks/ccBankDaybook.h"
#include "ui/main/ccAcounts.h"
#include "ui/main/ccBankingTab.h"
#include "ui/main/ccMain.h"
#include "ui/main/ccSalesTab.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// A click on a tab of a shown strip, as the user makes it.
void ClickTab(PagePanelHeader* header, int tab)
{
    header->repaint();
    ASSERT_GT(header->ColPos().size(), tab);
    const struct_col_pos& pos = header->ColPos().at(tab);
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(int((pos.TabLeft + pos.TabRight) / 2), header->height() / 2));
}

} // namespace

class TabPagesTest : public UiMainTest
{
protected:
    void SetUp() override
    {
        UiMainTest::SetUp();
        AddAccount("DEBTORS", "Debtors", "A", Money("10"));
        AddAccount("PHONE", "Telephone", "E", Money("0"));
        work = StartWorkPage(window);
    }

    void Choose(int area)
    {
        work->sBar->SetItemIndex(area);
        work->sBar->repaint();
    }

    Main* window = nullptr;
    ccMain* work = nullptr;
};

// A work area chosen again refreshes its lists but keeps the page it showed.
TEST_F(TabPagesTest, ChoosingAnAreaAgainRefreshesItsListsAndKeepsItsPage)
{
    ccSalesTab* sales = work->SalesTab;
    ASSERT_EQ(sales->Accounts->lbAccounts->rowCount(), 1);
    ClickTab(sales->pnlSalesHead, 2);
    EXPECT_EQ(sales->pnlSales->currentIndex(), 2);
    EXPECT_EQ(sales->pnlSalesHead->AssignedPanel, 2);

    AddAccount("CASH", "Cash", "A", Money("5"));
    Choose(1);
    EXPECT_EQ(work->ppMain->currentIndex(), 1);
    Choose(0);
    EXPECT_EQ(work->ppMain->currentIndex(), 0);
    EXPECT_EQ(sales->pnlSales->currentIndex(), 2);
    EXPECT_EQ(sales->Accounts->lbAccounts->rowCount(), 2);
}

// A daybook is read when its tab brings it forward, not while the window is built: it
// lists an entry posted after the start.
TEST_F(TabPagesTest, ADaybookBroughtForwardListsTheMonthAsTheBooksHoldItThen)
{
    AddAccount("BANK", "Current account", "B", Money("0"));
    ASSERT_TRUE(DBModule::PostBankDaybook("BANK", "PHONE", Money("-12.00"), kvExtendsDate::Today(), "Phone", ""));
    Choose(2);
    ccBankingTab* banking = work->BankingTab;
    ClickTab(banking->pnlBankHead, 2);
    QApplication::processEvents();
    EXPECT_EQ(banking->pnlBank->currentIndex(), 2);
    ASSERT_EQ(banking->BankDaybook->lbT()->ListCount(), 1);
    EXPECT_EQ(banking->BankDaybook->lbT()->Cell(0, 4), "Telephone");
}
