#include "LedgerFixture.h"

#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/CommonPrefs.h"
#include "controls/kvaSplitter.h"
#include "ui/main/Main.h"
#include "ui/main/ccMain.h"
#include "ui/main/ccSalesLedger.h"
#include "ui/main/ccSalesTab.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// The main window on its work page with the Sales ledger shown, its divider moved to 222.
Main* ShowSalesLedger()
{
    Main* window = Main::Instance();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    window->AppMain->SalesTab->pnlSales->setCurrentIndex(1);
    QApplication::processEvents();
    kvaSplitter* splitter = window->AppMain->SalesTab->SalesLedger->WindowSplitter1();
    splitter->SetPosition(222);
    EXPECT_EQ(splitter->Position(), 222);
    return window;
}

} // namespace

class MainWindowSplittersTest : public LedgerFixture
{
protected:
    void TearDown() override
    {
        delete Main::Existing();
        QApplication::processEvents();
        LedgerFixture::TearDown();
    }
};

TEST_F(MainWindowSplittersTest, ClosingTheWindowWritesTheDividerPosition)
{
    ShowSalesLedger()->close();
    QApplication::processEvents();
    AldricPrefs reread;
    EXPECT_EQ(reread.IntegerValue("Splitters", "Sales", 0), 222);
}

TEST_F(MainWindowSplittersTest, QuittingFromTheMenuWritesTheDividerPositionToo)
{
    // Quitting closes no window: the main window's close runs from the application's quit.
    ShowSalesLedger()->Event_Close();
    AldricPrefs reread;
    EXPECT_EQ(reread.IntegerValue("Splitters", "Sales", 0), 222);
}

TEST_F(MainWindowSplittersTest, AClosingWhoseSaveFailsSaysSoOnce)
{
    Main* window = ShowSalesLedger();
    // The preferences file became a folder while the window was open.
    const QString file = Common::Prefs->FilePath();
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    dialogs->messages.clear();
    const QPointer<Main> shown(window);
    window->close();
    QApplication::processEvents();
    // A quit after the close saves again, as the application does, and says nothing more;
    // the closed window may be gone by then.
    Common::SetPrefs();
    if (shown)
        shown->Event_Close();
    EXPECT_EQ(dialogs->messages,
              QStringList{"Kelvora.prefs could not be saved: it is a folder, not a file.\n\nFile: " + file});
    EXPECT_TRUE(QFileInfo(file).isDir());
    QDir(file).removeRecursively();
}
