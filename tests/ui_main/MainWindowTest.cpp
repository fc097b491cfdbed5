#include "UiMainTestEnv.h"

#include "support/PlaceEnds.h"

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
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QScreen>
#include <QTest>

#include <limits>

namespace {

QStringList Panels(InfoBar* bar)
{
    return {bar->GetPanelText(1), bar->GetPanelText(2), bar->GetPanelText(3), bar->GetPanelText(4)};
}

QString Text(const QRect& r)
{
    return QStringLiteral("[%1,%2 %3 x %4]").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool Near(const QRect& a, const QRect& b)
{
    return std::abs(a.left() - b.left()) <= 2 && std::abs(a.top() - b.top()) <= 2 && std::abs(a.width() - b.width()) <= 2
           && std::abs(a.height() - b.height()) <= 2;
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

// A book's file name from the preferences shows in the status bar as the lists show names: on
// its one line, a direction override and a zero-width blank escaped.
TEST_F(UiMainTest, TheBooksNameShowsEscapedInTheStatusBar)
{
    OpenBooks(QStringLiteral("Test\u202EBooks\u200B"));
    Main* window = Main::Instance();
    EXPECT_EQ(window->iBar->GetPanelText(4), R"(Test\u202eBooks\u200b)");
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

// Closed maximised on either screen, the window opens maximised on that screen at the next
// start, with what the first run wrote to the preferences file; given back its size, it takes
// the size and place it had before it was maximised.
TEST_F(UiMainTest, AWindowClosedMaximisedOpensMaximisedOnItsScreenAndGivesBackItsNormalPlace)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        SCOPED_TRACE(screen->name().toStdString());
        const QRect area = screen->availableGeometry();
        Main* window = Main::Instance();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QRect normal(area.topLeft() + QPoint(70, 90), QSize(900, 600));
        window->setGeometry(normal);
        QApplication::processEvents();
        window->showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized() && window->frameGeometry() == area; }))
            << Text(window->frameGeometry()).toStdString();
        ASSERT_NO_FATAL_FAILURE(CloseAndReadPreferences());
        window = Main::Instance();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        EXPECT_TRUE(window->isMaximized());
        EXPECT_EQ(window->screen(), screen);
        EXPECT_TRUE(area.contains(window->frameGeometry())) << Text(window->frameGeometry()).toStdString();
        window->showNormal();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Near(window->geometry(), normal); }))
            << Text(window->geometry()).toStdString() << ", not " << Text(normal).toStdString();
        ASSERT_NO_FATAL_FAILURE(CloseAndReadPreferences());
    }
}

// Maximised on a screen no longer there: the window opens maximised on the screen that holds its
// normal place, or on the main screen where none does.
TEST_F(UiMainTest, AWindowMaximisedOnAScreenNoLongerThereOpensMaximisedWhereItsNormalPlaceIs)
{
    struct Case
    {
        const char* name;
        QRect normal;
        int screen;
    };
    const Case cases[] = {
        {"its normal place on the monitor", QRect(1500, 100, 900, 600), 1},
        {"its normal place off every screen", QRect(-5000, 100, 900, 600), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteEarlierPlace(c.normal);
        ReadPreferences();
        prefs->SetBooleanValue("Main", "Maximised", true);
        prefs->SetStringValue("Main", "Screen", "Projector");
        QScreen* screen = QGuiApplication::screens().value(c.screen);
        Main* window = Main::Instance();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(window->isMaximized());
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry() == screen->availableGeometry(); }))
            << Text(window->frameGeometry()).toStdString();
        EXPECT_EQ(window->screen(), screen);
        delete Main::Existing();
        QApplication::processEvents();
    }
}

// A place larger than its screen, or running past its edge, as an earlier version stored for a
// window closed maximised, or as a screen since made smaller leaves it: the window opens with
// its whole frame on that screen's free area, moved where it fits and made smaller where not.
TEST_F(UiMainTest, AStoredPlaceLargerThanItsScreenOpensWhollyOnIt)
{
    struct Case
    {
        const char* name;
        QRect stored;
        int screen;
        QSize size;   // the size it opens at
    };
    const Case cases[] = {
        {"maximised on the laptop by an earlier version", QRect(2, 40, 1366, 749), 0, QSize(1362, 749)},
        {"larger than the monitor", QRect(1400, 30, 2400, 1300), 1, QSize(1916, 1076)},
        {"past the laptop's foot and right edge", QRect(300, 200, 1200, 650), 0, QSize(1200, 650)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteEarlierPlace(c.stored);
        ReadPreferences();
        const QRect area = QGuiApplication::screens().value(c.screen)->availableGeometry();
        Main* window = Main::Instance();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(window->frameGeometry()); }))
            << Text(window->frameGeometry()).toStdString() << " on " << Text(area).toStdString();
        EXPECT_EQ(window->size(), c.size);
        EXPECT_FALSE(window->isMaximized());
        delete Main::Existing();
        QApplication::processEvents();
    }
}

// A place at the ends of the numbers, as a damaged preferences file holds it: the window opens
// with its whole frame on a screen's free area and no smaller than its least size, maximised or
// full screen where so stored, and stands there again once given back its normal place. The
// numbers are read whole: a size of 2^32 + 1 is larger than any screen, not 1 pixel. A place on
// no screen opens on the main one; maximised or full screen, the window opens on the screen it
// was left on while that screen is there.
TEST_F(UiMainTest, AStoredPlaceAtTheEndsOfTheNumbersStandsOnAScreenAndIsGivenBackThere)
{
    using namespace PlaceEnds;
    constexpr qint64 kLeast64 = std::numeric_limits<qint64>::min();
    constexpr qint64 kMost64 = std::numeric_limits<qint64>::max();
    struct Case
    {
        const char* name;
        State state;
        const char* screen;   // the screen it was left on; "Projector" is gone
        qint64 left;
        qint64 top;
        qint64 width;
        qint64 height;
        int standsOn;         // 0 the laptop, the main screen; 1 the monitor
    };
    const Case cases[] = {
        {"left near the end", Normal, "Laptop", kNearEnd, 100, 400, 300, 0},
        {"top near the end", Normal, "Laptop", 100, kNearEnd, 400, 300, 0},
        {"all four at the end", Normal, "Monitor", kIntMax, kIntMax, kIntMax, kIntMax, 0},
        {"sizes of 2^31 from the monitor", Normal, "Monitor", 1500, 100, kTwoTo31, kTwoTo31, 1},
        {"sizes of 2^32 + 1, most of it over the monitor", Normal, "Laptop", 100, 100, kTwoTo32AndOne, kTwoTo32AndOne, 1},
        {"negative ends, on a screen gone", Normal, "Projector", kIntMin, kIntMin, 400, 300, 0},
        {"negative sizes", Normal, "Laptop", 100, 100, kIntMin, kIntMin, 0},
        {"negative ends, sizes of 2^32 + 1", Normal, "Laptop", kIntMin, kIntMin, kTwoTo32AndOne, kTwoTo32AndOne, 1},
        {"the least 64-bit left and top", Normal, "Laptop", kLeast64, kLeast64, 400, 300, 0},
        {"the ends of 64 bits, ending short of every screen", Normal, "Laptop", kLeast64, kLeast64, kMost64, kMost64, 0},
        {"the ends of 64 bits the other way", Normal, "Monitor", kMost64, kMost64, kLeast64, kLeast64, 0},
        {"maximised, the ends of 64 bits", Maximised, "Monitor", kLeast64, kMost64, kMost64, kLeast64, 1},
        {"maximised, sizes of 2^31", Maximised, "Laptop", 50, 50, kTwoTo31, kTwoTo31, 0},
        {"maximised, all four at the end", Maximised, "Monitor", kIntMax, kIntMax, kIntMax, kIntMax, 1},
        {"maximised on a screen gone, left near the end", Maximised, "Projector", kNearEnd, 100, 400, 300, 0},
        {"maximised, negative ends", Maximised, "Monitor", kIntMin, kIntMin, kIntMin, kIntMin, 1},
        {"maximised on a screen gone, sizes of 2^32 + 1", Maximised, "Projector", 1500, 100, kTwoTo32AndOne,
         kTwoTo32AndOne, 1},
        {"full screen, negative ends, sizes of 2^32 + 1", FullScreen, "Monitor", kIntMin, kIntMin, kTwoTo32AndOne,
         kTwoTo32AndOne, 1},
        {"full screen on a screen gone, top near the end", FullScreen, "Projector", 100, kNearEnd, 400, 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePlace({c.state == FullScreen, c.state == Maximised, QString::fromLatin1(c.screen), c.left, c.top, c.width,
                    c.height});
        ReadPreferences();
        QScreen* screen = QGuiApplication::screens().value(c.standsOn);
        const QRect area = screen->availableGeometry();
        Main* window = Main::Instance();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        auto standsOn = [&](const QRect& on) {
            return on.contains(window->frameGeometry()) && window->width() >= window->minimumWidth()
                   && window->height() >= window->minimumHeight();
        };
        const std::string where = " on " + Text(area).toStdString();
        if (c.state == Normal) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return standsOn(area); })) << Text(window->frameGeometry()).toStdString() << where;
        } else {
            EXPECT_EQ(window->isMaximized(), c.state == Maximised);
            EXPECT_EQ(window->isFullScreen(), c.state == FullScreen);
            const QRect whole = c.state == FullScreen ? screen->geometry() : area;
            EXPECT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry() == whole; }))
                << Text(window->frameGeometry()).toStdString() << where;
            window->showNormal();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isMaximized() && !window->isFullScreen() && standsOn(area); }))
                << "given back its place: " << Text(window->frameGeometry()).toStdString() << where;
        }
        EXPECT_EQ(window->screen(), screen);
        delete Main::Existing();
        QApplication::processEvents();
    }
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
