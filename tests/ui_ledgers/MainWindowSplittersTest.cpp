#include "LedgerFixture.h"

#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/CommonPrefs.h"
#include "controls/PagePanelHeader.h"
#include "controls/list/TypedListGrid.h"
#include "controls/kvaSplitter.h"
#include "db/imDB.h"
#include "support/WidgetPlacing.h"
#include "ui/main/AccountLedger.h"
#include "ui/main/Main.h"
#include "ui/main/ccAllAccountsDisplay.h"
#include "ui/main/ccLedgerAssets.h"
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
#include <QTableWidget>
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

// Every ledger page with a divider: its work area, its tab, and its item under "Splitters".
struct LedgerPage
{
    const char* name;
    int area;
    int tab;
    const char* item;
};

const LedgerPage kLedgerPages[] = {
    {"Sales, Ledger", 0, 1, "Sales"},
    {"Banking, Ledger", 2, 1, "Banking"},
    {"Ledger, Assets and Liabilities", 3, 0, "Ledger"},
    {"Ledger, Expenses and Revenue", 3, 1, "Ledger"},
};

constexpr QSize kLaptop(1366, 738);   // the main window maximised on a 1366 x 768 screen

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

// The main window at the width of a laptop's screen with a book of busy accounts, a ledger page
// shown and its divider.
class LedgerDividersTest : public MainWindowSplittersTest
{
protected:
    void SetUp() override
    {
        MainWindowSplittersTest::SetUp();
        AddAccount("BANK2", "Savings account", "B");
        AddAccount("DEBTORS", "Debtors of the Northern Region", "A");
        AddAccount("FEES", "Bank charges and interest", "E");
        for (const char* id : {"CASH", "BANK", "BANK2", "DEBTORS", "SALES", "RENT", "FEES", "LOAN"})
            for (int day = 1; day <= 12; ++day)
                AddMovement(QString::fromLatin1(id), QDate(2024, 2, day), day % 2 ? "12.34" : "-5678.90",
                            QStringLiteral("Northern Counties Office Stationery Supplies %1").arg(day));
        // Each with its reference: a month of none would give up the room of its references'
        // column, and its names would never need to go above it.
        imDB::db->SQLExecute("UPDATE AcMov SET RefNum = 'INV-2024-' || mKey");
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    }

    kvaSplitter* Open(const LedgerPage& page)
    {
        window = Main::Instance();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        window->resize(kLaptop);
        QTest::mouseClick(window->btnStart, Qt::LeftButton);
        QApplication::processEvents();
        PagePanelHeader* header = WidgetPlacing::ShowArea(window->AppMain, page.area);
        if (!header || !WidgetPlacing::ClickTab(header, page.tab))
            return nullptr;
        shown = header->LinkedPagePanel()->currentWidget();
        return shown->findChild<kvaSplitter*>();
    }

    // Closes the window as the user quits, and starts again with what the preferences file holds.
    kvaSplitter* Restart(const LedgerPage& page)
    {
        window->close();
        QApplication::processEvents();
        delete Main::Existing();
        QApplication::processEvents();
        delete Common::Prefs;
        Common::Prefs = new AldricPrefs;
        return Open(page);
    }

    // Picks the account of row `row` in the page's list of accounts.
    void Pick(int row)
    {
        if (auto* ledger = shown->findChild<AccountLedger*>()) {
            auto* list = ledger->findChild<QTableWidget*>();
            ASSERT_LT(row, list->rowCount());
            list->setCurrentCell(row, 0);
            list->selectRow(row);
        } else {
            auto* assets = shown->findChild<ccLedgerAssets*>();
            ASSERT_NE(assets, nullptr);
            ASSERT_LT(row, assets->AllAccountsDisplay()->lbAc()->ListCount());
            assets->AllAccountsDisplay()->lbAc()->SetListIndex(row);
        }
        QApplication::processEvents();
    }

    // Refills the page's list of accounts, as choosing its work area does.
    void Refill()
    {
        if (auto* ledger = shown->findChild<AccountLedger*>())
            ledger->Update();
        else if (auto* assets = shown->findChild<ccLedgerAssets*>())
            assets->Update();
        QApplication::processEvents();
    }

    void Resize(int width)
    {
        window->resize(width, kLaptop.height());
        QApplication::processEvents();
    }

    Main* window = nullptr;
    QWidget* shown = nullptr;
};

// At the width of a laptop's screen the user drags each divider 40 pixels: it stays there through
// a resize of a pixel, a pick of another account and a refill. Dragged then as far as the account
// shown lets it go, it gives way as the window narrows (the page no wider than its window), down
// to where the page stands its names above, and comes back with the room and, with the same
// account shown, after a restart.
TEST_F(LedgerDividersTest, ADividerTheUserDragsStaysWhereItIsLeft)
{
    for (const LedgerPage& page : kLedgerPages) {
        SCOPED_TRACE(page.name);
        Common::Prefs->RemoveItem("Splitters", page.item);
        kvaSplitter* splitter = Open(page);
        ASSERT_NE(splitter, nullptr);
        ASSERT_NO_FATAL_FAILURE(Pick(0));
        ASSERT_EQ(splitter->orientation(), Qt::Horizontal);
        const int fitted = splitter->Position();
        WidgetPlacing::DragDivider(splitter, 40);
        const int dragged = splitter->Position();
        ASSERT_EQ(dragged, fitted + 40);

        Resize(kLaptop.width() - 1);
        EXPECT_EQ(splitter->Position(), dragged) << "a pixel narrower";
        ASSERT_NO_FATAL_FAILURE(Pick(1));
        EXPECT_EQ(splitter->Position(), dragged) << "another account picked";
        Refill();
        EXPECT_EQ(splitter->Position(), dragged) << "refilled";
        Resize(kLaptop.width());
        EXPECT_EQ(splitter->Position(), dragged) << "as wide again";

        // As far as the readable least of the month shown lets it go: the place holds no pixel
        // to spare.
        ASSERT_NO_FATAL_FAILURE(Pick(1));
        WidgetPlacing::DragDivider(splitter, kLaptop.width());
        const int farthest = splitter->Position();
        ASSERT_GT(farthest, dragged);
        Resize(kLaptop.width() - 1);
        ASSERT_EQ(splitter->orientation(), Qt::Horizontal) << "a pixel narrower";
        EXPECT_EQ(splitter->Position(), farthest - 1) << "a pixel narrower";

        bool above = false;
        for (int width = kLaptop.width(); width >= window->minimumWidth(); width -= 20) {
            Resize(width);
            QStringList faults;
            WidgetPlacing::CollectPastTheWindow(window, faults);
            EXPECT_TRUE(faults.isEmpty()) << width << " px:\n" << faults.mid(0, 4).join(u'\n').toStdString();
            if (splitter->orientation() == Qt::Horizontal)
                EXPECT_LE(splitter->Position(), farthest) << width << " px";
            else
                above = true;
        }
        EXPECT_TRUE(above) << "the names never went above the month";
        Resize(kLaptop.width());
        ASSERT_EQ(splitter->orientation(), Qt::Horizontal);
        EXPECT_EQ(splitter->Position(), farthest) << "with the room back";

        // The window comes back with its frame wholly on the screen, a few pixels narrower than
        // the screen; at the width it had, the same account's month holds the place the user left.
        splitter = Restart(page);
        ASSERT_NE(splitter, nullptr);
        EXPECT_EQ(Common::Prefs->IntegerValue("Splitters", page.item, 0), farthest);
        EXPECT_LE(splitter->Position(), farthest) << "after a restart";
        ASSERT_NO_FATAL_FAILURE(Pick(1));
        Resize(kLaptop.width());
        EXPECT_EQ(splitter->Position(), farthest) << "after a restart, an account picked";
        delete Main::Existing();
        QApplication::processEvents();
    }
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
}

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
