// A PostgreSQL server stopped under the program while a work area shows a page that its choice
// on the side bar does not read by itself (Banking's import page, Sales' daybook), on a real
// desktop (run-on-desktop). The work area shown again, side bar away and back with the mouse:
// while the server is gone its page says it could not read the book, never an empty list or a
// count of lines it could not count; once the server is back, the page lists the book again.
#include "ui_main/UiMainTestEnv.h"

#include "support/PrivatePgServer.h"
#include "support/SeededControlFiles.h"
#include "support/WidgetPlacing.h"

#include "controls/PagePanelHeader.h"
#include "controls/ReadNote.h"
#include "controls/SideBarControl.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBImpTrans.h"
#include "posting/DBModulePosting.h"
#include "ui/daybooks/ccSalesDaybook.h"
#include "ui/import/ccImportOFX.h"
#include "ui/main/ccBankingTab.h"
#include "ui/main/ccSalesTab.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

constexpr int kBanking = 2;
constexpr int kSales = 0;
constexpr int kExpenses = 1;
constexpr int kImportTab = 3;
constexpr int kDaybookTab = 2;
const char* const kCouldNotRead = "Could not read the book: the connection to the database server was lost";

} // namespace

class LostServerOnTheDesktopTest : public UiMainTest
{
protected:
    void SetUp() override
    {
        UiMainTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through run-on-desktop";
        PgSettings shared;
        KELVORA_PG_SETTINGS_OR_SKIP(shared);
        server = std::make_unique<PrivatePgServer>();
        ASSERT_TRUE(server->IsValid()) << server->Error().toStdString();
        ASSERT_TRUE(server->OpenBooks()) << server->Error().toStdString();
        // A first start's control files and accounts (BANK and SALES among them) on the server's
        // book, and a sales daybook "Shop".
        ASSERT_NO_FATAL_FAILURE(SeededControlFiles::Seed(BuiltResources(), home.path(), {QStringLiteral("Shop")}, {}));
        ASSERT_NO_FATAL_FAILURE(AddAccount("DEBTORS", "Debtors", "A", Money("0")));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "DEBTORS", Money("120.00") * (i + 1), QDate(2026, 12, 2 + i),
                                                   QStringLiteral("Customer %1").arg(i), QStringLiteral("INV-%1").arg(i)))
                << recorder->messages.join("\n").toStdString();
        // Parked lines: three of the chart's bank account, two of an account the chart lacks.
        for (int i = 0; i < 5; ++i) {
            DBImpTrans line;
            line.AcctID = i < 3 ? QStringLiteral("BANK") : QStringLiteral("99887766");
            line.FITID = QStringLiteral("F%1").arg(i);
            line.Payee = QStringLiteral("Market Stall %1").arg(i);
            line.DtPosted = QDate(2026, 12, 3 + i);
            line.TrnAmt = Money("-3.50") * (i + 1);
            ASSERT_TRUE(line.SaveData());
        }
        ASSERT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
        work = StartWorkPage(window);
    }

    void TearDown() override
    {
        delete Main::Existing();
        QApplication::processEvents();
        if (imDB::db)
            imDB::db->Close();
        imDB::db.reset();
        server.reset();
        SeededControlFiles::Forget();
        UiMainTest::TearDown();
    }

    // A work area chosen with the mouse on the side bar, as the user chooses it.
    void ChooseArea(int area)
    {
        SideBarControl* bar = work->sBar;
        bar->repaint();
        ASSERT_GT(bar->Boxes().size(), area);
        const struct_boxes& box = bar->Boxes().at(area);
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(int(box.Left + box.Width / 2), int(box.Top + box.Height / 2)));
        QApplication::processEvents();
        ASSERT_EQ(work->ppMain->currentIndex(), area);
    }

    // The work area left for another and chosen again.
    void ShowAgain(int area)
    {
        ASSERT_NO_FATAL_FAILURE(ChooseArea(area == kExpenses ? kSales : kExpenses));
        ASSERT_NO_FATAL_FAILURE(ChooseArea(area));
    }

    // The list shows its rows, with no note over them.
    static void ExpectListed(SpecialListbox* list, int rows)
    {
        SCOPED_TRACE(list->objectName().toStdString());
        EXPECT_EQ(list->ListCount(), rows);
        EXPECT_EQ(ReadNote::Shown(list), QString());
        for (int r = 0; r < list->ListCount(); ++r)
            EXPECT_FALSE(list->Cell(r, 0).isEmpty()) << "row " << r << " shows no date";
    }

    // The list says that it could not read the book, in view, over no row.
    static void ExpectUnread(SpecialListbox* list)
    {
        SCOPED_TRACE(list->objectName().toStdString());
        EXPECT_EQ(list->ListCount(), 0);
        EXPECT_TRUE(ReadNote::Shown(list).startsWith(kCouldNotRead)) << ReadNote::Shown(list).toStdString();
        if (list->isVisible()) {
            const auto* note = list->viewport()->findChild<QLabel*>(QStringLiteral("ReadNote"));
            ASSERT_NE(note, nullptr);
            EXPECT_TRUE(note->isVisible());
        }
    }

    // The loss is told in words whose every line reads as written: no indent, nothing trailing.
    void ExpectToldCleanly()
    {
        ASSERT_EQ(recorder->messages.size(), 1) << recorder->messages.join("|").toStdString();
        for (const QString& line : recorder->messages.first().split(u'\n'))
            EXPECT_EQ(line, line.trimmed()) << recorder->messages.first().toStdString();
        recorder->messages.clear();
    }

    std::unique_ptr<PrivatePgServer> server;
    Main* window = nullptr;
    ccMain* work = nullptr;
};

// Banking shows its import page with parked lines when the server stops: shown again, the page
// says it could not read the book and counts nothing; the server back, shown again, it lists
// the lines with their counts.
TEST_F(LostServerOnTheDesktopTest, BankingShownAgainOnItsImportPageReadsItsLinesAgain)
{
    ASSERT_NO_FATAL_FAILURE(ChooseArea(kBanking));
    ccBankingTab* banking = work->BankingTab;
    ccImportOFX* page = banking->ImportOFX;
    ASSERT_TRUE(WidgetPlacing::ClickTab(banking->pnlBankHead, kImportTab));
    ASSERT_EQ(banking->pnlBank->currentIndex(), kImportTab);
    ExpectListed(page->lbI, 2);
    ExpectListed(page->lbI1, 3);
    EXPECT_EQ(page->lblNum1->text(), "2");
    EXPECT_EQ(page->lblNum2->text(), "3");
    const int shownList = page->TabPanel1->currentIndex();

    ASSERT_TRUE(server->Stop()) << server->Error().toStdString();
    ASSERT_NO_FATAL_FAILURE(ShowAgain(kBanking));
    EXPECT_EQ(banking->pnlBank->currentIndex(), kImportTab);
    EXPECT_EQ(page->TabPanel1->currentIndex(), shownList);
    ExpectUnread(page->lbI);
    ExpectUnread(page->lbI1);
    EXPECT_EQ(page->lblNum1->text(), QString());
    EXPECT_EQ(page->lblNum2->text(), QString());
    ExpectToldCleanly();
    // Shown again while the server stays away: the same, and told no more.
    ASSERT_NO_FATAL_FAILURE(ShowAgain(kBanking));
    ExpectUnread(page->lbI);
    ExpectUnread(page->lbI1);
    EXPECT_EQ(page->lblNum1->text(), QString());
    EXPECT_EQ(page->lblNum2->text(), QString());
    EXPECT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("|").toStdString();

    ASSERT_TRUE(server->Start()) << server->Error().toStdString();
    ASSERT_NO_FATAL_FAILURE(ShowAgain(kBanking));
    EXPECT_EQ(banking->pnlBank->currentIndex(), kImportTab);
    ExpectListed(page->lbI, 2);
    ExpectListed(page->lbI1, 3);
    EXPECT_EQ(page->lblNum1->text(), "2");
    EXPECT_EQ(page->lblNum2->text(), "3");
    EXPECT_EQ(page->lbI1->Cell(0, 6), "Market Stall 0");
    EXPECT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("|").toStdString();
}

// Sales shown again on its daybook: a daybook read whole stays as it was last filled, whatever
// the server does; one whose read failed is read again when Sales is shown again.
TEST_F(LostServerOnTheDesktopTest, SalesShownAgainOnItsDaybookReadsItsMonthAgainWhereItsReadFailed)
{
    ASSERT_NO_FATAL_FAILURE(ChooseArea(kSales));
    ccSalesTab* sales = work->SalesTab;
    SpecialListbox* daybook = sales->SalesDaybook->lbT();
    ASSERT_TRUE(WidgetPlacing::ClickTab(sales->pnlSalesHead, kDaybookTab));
    ASSERT_EQ(sales->pnlSales->currentIndex(), kDaybookTab);
    const int entries = daybook->ListCount();
    ASSERT_GE(entries, 3);   // a row for each account each sale posts to
    ExpectListed(daybook, entries);

    ASSERT_TRUE(server->Stop()) << server->Error().toStdString();
    ASSERT_NO_FATAL_FAILURE(ShowAgain(kSales));
    EXPECT_EQ(sales->pnlSales->currentIndex(), kDaybookTab);
    ExpectListed(daybook, entries);
    ExpectToldCleanly();
    // Its tab clicked, it is read, and says it could not be.
    ASSERT_TRUE(WidgetPlacing::ClickTab(sales->pnlSalesHead, kDaybookTab));
    ExpectUnread(daybook);
    ASSERT_NO_FATAL_FAILURE(ShowAgain(kSales));
    ExpectUnread(daybook);
    EXPECT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("|").toStdString();

    ASSERT_TRUE(server->Start()) << server->Error().toStdString();
    ASSERT_NO_FATAL_FAILURE(ShowAgain(kSales));
    EXPECT_EQ(sales->pnlSales->currentIndex(), kDaybookTab);
    ExpectListed(daybook, entries);
    EXPECT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("|").toStdString();
}

// Lines not yet read when the server stops (below those in view) cannot be read as they come
// into view: the lists say so rather than show rows with nothing in them, and Banking shown
// again once the server is back lists them all.
TEST_F(LostServerOnTheDesktopTest, LinesThatCannotBeReadAsTheyComeIntoViewSaySoAndAreReadAgain)
{
    // More than the lists read while they are filled and measured.
    for (int i = 0; i < 3000; ++i) {
        DBImpTrans line;
        line.AcctID = QStringLiteral("BANK");
        line.FITID = QStringLiteral("G%1").arg(i);
        line.Payee = QStringLiteral("Roadside Stall %1").arg(i, 4, 10, QLatin1Char('0'));
        line.DtPosted = QDate(2026, 11, 1 + i % 28);
        line.TrnAmt = Money("-1.25") * (i + 1);
        ASSERT_TRUE(line.SaveData());
    }
    ASSERT_NO_FATAL_FAILURE(ChooseArea(kBanking));
    ccBankingTab* banking = work->BankingTab;
    ccImportOFX* page = banking->ImportOFX;
    ASSERT_TRUE(WidgetPlacing::ClickTab(banking->pnlBankHead, kImportTab));
    ASSERT_EQ(page->TabPanel1->currentIndex(), 1);   // most lines are known: their list is shown
    SpecialListbox* known = page->lbI1;
    ASSERT_EQ(known->ListCount(), 3003);
    EXPECT_EQ(page->lblNum2->text(), "3,003");

    ASSERT_TRUE(server->Stop()) << server->Error().toStdString();
    // The user scrolls down the list, a screenful at a time, to lines it has not read.
    QScrollBar* bar = known->verticalScrollBar();
    for (int step = 1; step <= 8 && ReadNote::Shown(known).isEmpty(); ++step) {
        bar->setValue(bar->maximum() * step / 8);
        known->viewport()->repaint();
        QApplication::processEvents();
    }
    ExpectUnread(page->lbI);
    ExpectUnread(known);
    EXPECT_EQ(page->lblNum1->text(), QString());
    EXPECT_EQ(page->lblNum2->text(), QString());
    ExpectToldCleanly();

    ASSERT_TRUE(server->Start()) << server->Error().toStdString();
    ASSERT_NO_FATAL_FAILURE(ShowAgain(kBanking));
    EXPECT_EQ(page->TabPanel1->currentIndex(), 1);
    ExpectListed(page->lbI, 2);
    ExpectListed(known, 3003);
    EXPECT_EQ(page->lblNum2->text(), "3,003");
    EXPECT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("|").toStdString();
}
