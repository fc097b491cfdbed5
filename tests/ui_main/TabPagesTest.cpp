#include "UiMainTestEnv.h"

#include "controls/InfoBar.h"
#include "controls/PagePanelHeader.h"
#include "controls/SideBarControl.h"
#include "controls/TypedListGrid.h"
#include "ui/main/ccAcounts.h"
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
        window = Main::Instance();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::mouseClick(window->btnStart, Qt::LeftButton);
        // The work page is laid out and painted by the event loop, as after a real click.
        QApplication::processEvents();
        work = window->AppMain;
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
