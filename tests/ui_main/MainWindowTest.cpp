#include "UiMainTestEnv.h"

#include "controls/InfoBar.h"
#include "controls/SideBarControl.h"
#include "controls/list/TypedListGrid.h"
#include "ui/main/ccAcounts.h"
#include "ui/main/ccBanks.h"
#include "ui/main/ccBankingTab.h"
#include "ui/main/ccMain.h"
#include "ui/main/ccSalesTab.h"
#include "ui/main/wSelectDB.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

QStringList Panels(InfoBar* bar)
{
    return {bar->GetPanelText(1), bar->GetPanelText(2), bar->GetPanelText(3), bar->GetPanelText(4)};
}

} // namespace

// The update check runs first, before the status bar is filled and the position restored.
TEST_F(UiMainTest, OpeningRunsTheUpdateCheckThenFillsThePanelsThenRestoresThePosition)
{
    prefs->SetIntegerValue("Main", "Left", 140);
    prefs->SetIntegerValue("Main", "Top", 90);
    prefs->SetIntegerValue("Main", "Width", 900);
    prefs->SetIntegerValue("Main", "Height", 640);

    QStringList seenNames;
    QStringList panelsAtCheck;
    QSize sizeAtCheck;
    Kvup::CheckObserver = [&](const QString& name) {
        seenNames << name;
        Main* window = Main::Existing();
        ASSERT_NE(window, nullptr);
        panelsAtCheck = Panels(window->iBar);
        sizeAtCheck = window->size();
    };

    Main* window = Main::Instance();
    ASSERT_EQ(seenNames, QStringList{"Kelvora"});
    EXPECT_NE(panelsAtCheck.at(2), "Opening");
    EXPECT_NE(sizeAtCheck, QSize(900, 640));

    const QStringList panels = Panels(window->iBar);
    EXPECT_EQ(panels.at(0), Main::StatusNotice());
    EXPECT_EQ(panels.at(1), "Version 1.2.3");
    EXPECT_EQ(panels.at(2), "Opening");
    EXPECT_EQ(panels.at(3), "TestBooks");
    EXPECT_EQ(window->Label2->text(), "Version 1.2.3");
    EXPECT_EQ(window->windowTitle(), "Kelvora");
    EXPECT_EQ(window->geometry(), QRect(140, 90, 900, 640));
    EXPECT_FALSE(window->WorkPageShown());
    EXPECT_EQ(Main::Instance(), window);   // one window
}

TEST_F(UiMainTest, PositionValuesOfZeroAreIgnoredOneByOne)
{
    prefs->SetIntegerValue("Main", "Width", 910);
    prefs->SetIntegerValue("Main", "Top", 0);
    Main* window = Main::Instance();
    const QRect designed = window->geometry();
    EXPECT_EQ(window->width(), 910);
    EXPECT_EQ(window->geometry().top(), designed.top());
}

TEST_F(UiMainTest, FullScreenStoredOpensFullScreenAndIgnoresTheBounds)
{
    prefs->SetBooleanValue("Main", "Fullscreen", true);
    prefs->SetIntegerValue("Main", "Width", 333);
    Main* window = Main::Instance();
    EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
    EXPECT_NE(window->width(), 333);
}

TEST_F(UiMainTest, ClosingStoresThePositionAndWritesThePreferencesFile)
{
    Main* window = Main::Instance();
    window->show();
    window->setGeometry(120, 80, 850, 610);
    window->close();
    QApplication::processEvents();
    AldricPrefs reread;
    EXPECT_EQ(reread.IntegerValue("Main", "Left", 0), 120);
    EXPECT_EQ(reread.IntegerValue("Main", "Top", 0), 80);
    EXPECT_EQ(reread.IntegerValue("Main", "Width", 0), 850);
    EXPECT_EQ(reread.IntegerValue("Main", "Height", 0), 610);
    EXPECT_FALSE(reread.BooleanValue("Main", "Fullscreen", true));
}

TEST_F(UiMainTest, StartApplicationShowsTheWorkPageAndFillsTheSalesArea)
{
    AddAccount("SHOP", "Shop takings", "R", Money("0"));
    Main* window = Main::Instance();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->AppMain->SalesTab->Accounts->lbAccounts->rowCount(), 0);   // nothing before Start

    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    EXPECT_TRUE(window->WorkPageShown());
    EXPECT_EQ(window->iBar->GetPanelText(3), "Sales");
    EXPECT_EQ(window->AppMain->SalesTab->Accounts->lbAccounts->rowCount(), 1);
    EXPECT_EQ(window->AppMain->ppMain->currentIndex(), 0);
}

TEST_F(UiMainTest, TheSplashRectangleStaysCentredWhenTheWindowIsResized)
{
    Main* window = Main::Instance();
    window->show();
    window->resize(1001, 700);
    QApplication::processEvents();
    QWidget* page = window->mRect->parentWidget()->parentWidget();   // the page panel
    const int left = window->mRect->x();
    const int expected = (page->width() - 539) / 2;
    EXPECT_EQ(left, expected);
    EXPECT_EQ(window->mRect->size(), QSize(539, 439));
}

// Each side-bar choice names its work area in panel 3, shows its page and refreshes it.
TEST_F(UiMainTest, TheSideBarSwitchesTheWorkAreaAndWritesPanelThree)
{
    Main* window = Main::Instance();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    ccMain* work = window->AppMain;
    const QStringList captions = {"Sales", "Expenses", "Banking", "Ledger", "Reports", "Maintenance"};
    ASSERT_EQ(work->sBar->Items(), captions);

    AddAccount("BANK1", "Current account", "B", Money("250"));
    for (int i = captions.size() - 1; i >= 0; --i) {
        work->sBar->SetItemIndex(i);
        work->sBar->repaint();
        EXPECT_EQ(window->iBar->GetPanelText(3), captions.at(i));
        EXPECT_EQ(work->ppMain->currentIndex(), i);
    }
    // Banking was refreshed when it was chosen.
    EXPECT_EQ(work->BankingTab->Banks->lbBanks->rowCount(), 1);

    // A click on an item does the same.
    const QVector<struct_boxes> boxes = work->sBar->Boxes();
    ASSERT_EQ(boxes.size(), 6);
    const struct_boxes& ledger = boxes.at(3);
    QTest::mouseClick(work->sBar, Qt::LeftButton, {}, QPoint(int(ledger.Width / 2), int(ledger.Top + ledger.Height / 2)));
    work->sBar->repaint();
    EXPECT_EQ(window->iBar->GetPanelText(3), "Ledger");
    EXPECT_EQ(work->ppMain->currentIndex(), 3);
}

TEST_F(UiMainTest, OpenDifferentDatabaseOnSQLiteIsASingleDatabaseVersion)
{
    Main* window = Main::Instance();
    EXPECT_TRUE(window->_fileOpenDifferentDatabase_Action());
    EXPECT_EQ(recorder->messages, QStringList{"This is a single database version."});
    EXPECT_EQ(window->iBar->GetPanelText(4), "TestBooks");
}

// After another database is opened every work area shows it, not only Sales.
TEST_F(UiMainTest, AfterADatabaseSwitchEveryWorkAreaShowsTheNewBooks)
{
    AddAccount("BANK1", "Old bank", "B", Money("10"));
    Main* window = Main::Instance();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    ccMain* work = window->AppMain;
    work->sBar->SetItemIndex(2);
    ASSERT_EQ(work->BankingTab->Banks->lbBanks->rowCount(), 1);

    OpenBooks("OtherBooks");
    AddAccount("BANK2", "New bank", "B", Money("20"));
    AddAccount("BANK3", "Second new bank", "B", Money("30"));
    window->DatabaseChanged();
    EXPECT_EQ(work->BankingTab->Banks->lbBanks->rowCount(), 2);
    EXPECT_EQ(work->BankingTab->Banks->lbBanks->CellValueAsString(0, 2), "BANK2");
}

// On a cubeSQL server the chooser is shown; whatever the user does there, every work area
// is refreshed afterwards.
TEST_F(UiMainTest, OpenDifferentDatabaseOnCubeSQLShowsTheChooserThenRefreshesEveryArea)
{
    Main* window = Main::Instance();
    window->show();
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    ccMain* work = window->AppMain;
    work->sBar->SetItemIndex(2);
    ASSERT_EQ(work->BankingTab->Banks->lbBanks->rowCount(), 0);
    AddAccount("BANK1", "New bank", "B", Money("20"));
    AddAccount("DEBTORS", "Debtors", "A", Money("5"));

    Common::UseCubeSQL = true;
    bool chooserShown = false;
    bool handled = false;
    WhileModal(
        [&] {
            wSelectDB* chooser = wSelectDB::Existing();
            ASSERT_NE(chooser, nullptr);
            chooserShown = chooser->isVisible();
            chooser->OC_CancelClick();
        },
        [&] { handled = window->_fileOpenDifferentDatabase_Action(); });
    EXPECT_TRUE(handled);
    EXPECT_TRUE(chooserShown);
    EXPECT_EQ(work->BankingTab->Banks->lbBanks->rowCount(), 1);
    EXPECT_EQ(work->SalesTab->Accounts->lbAccounts->rowCount(), 1);
    EXPECT_EQ(window->iBar->GetPanelText(4), "TestBooks");
}
