// The program's connection to a PostgreSQL server ended under it, by an administrator
// (pg_terminate_backend) or by a restart: the loss is told once in plain words, every page read
// while the server is away says it could not read instead of showing an empty book, and the
// next page change once the server is back shows the book's own figures.
#include "UiMainTestEnv.h"

#include "support/BackendKiller.h"
#include "support/EngineBook.h"
#include "support/PrivatePgServer.h"
#include "support/WidgetPlacing.h"

#include "controls/PagePanelHeader.h"
#include "controls/ReadNote.h"
#include "controls/SideBarControl.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBImpFilters.h"
#include "db/DBImpTrans.h"
#include "posting/DBModulePosting.h"
#include "ui/daybooks/ccBankDaybook.h"
#include "ui/daybooks/ccExpensesDaybook.h"
#include "ui/daybooks/ccSalesDaybook.h"
#include "ui/import/ccFilters.h"
#include "ui/import/ccImportOFX.h"
#include "ui/main/ccActData.h"
#include "ui/main/ccAcounts.h"
#include "ui/main/ccAllAccountsDisplay.h"
#include "ui/main/ccBankLedger.h"
#include "ui/main/ccBankingTab.h"
#include "ui/main/ccBanks.h"
#include "ui/main/ccCategories.h"
#include "ui/main/ccExpensesLedger.h"
#include "ui/main/ccExpensesTab.h"
#include "ui/main/ccLedgerAssets.h"
#include "ui/main/ccLedgerTab.h"
#include "ui/main/ccMain.h"
#include "ui/main/ccMovements.h"
#include "ui/main/ccSalesLedger.h"
#include "ui/main/ccSalesTab.h"
#include "ui/maintenance/ccAccounts.h"
#include "ui/maintenance/ccMaintTab.h"
#include "ui/reports/ccBalSht.h"
#include "ui/reports/ccPandLList.h"
#include "ui/reports/ccProfLoss.h"
#include "ui/reports/ccReportsTab.h"

#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

namespace {

const QString kLost = QStringLiteral("Database Error.\nThe connection to the database server was lost: nothing of the "
                                     "unfinished work was written.");
const QString kUnreachable = QStringLiteral("Database Error.\nThe database server cannot be reached, so nothing was "
                                            "read or written.");

} // namespace

class LostServerTest : public UiMainTest
{
protected:
    // The book on PostgreSQL, with accounts of each kind and movements of this month and year.
    void FillBook()
    {
        AddAccount("DEBTORS", "Debtors", "A", Money("100"));
        AddAccount("BANK1", "Bank", "B", Money("50"));
        AddAccount("PHONE", "Telephone", "E", Money("0"));
        AddAccount("SALES", "Sales", "R", Money("0"));
        AddMovement("DEBTORS", QDate(2026, 12, 1), Money("-20"));
        AddMovement("BANK1", QDate(2026, 12, 1), Money("20"));
        ASSERT_TRUE(DBModule::PostBankDaybook("BANK1", "PHONE", Money("-12.50"), QDate(2026, 12, 2), "Phone", ""));
        DBImpTrans line;
        line.AcctID = QStringLiteral("BANK1");
        line.FITID = QStringLiteral("F1");
        line.Payee = QStringLiteral("MARKET");   // no rule names it: it stays parked
        line.DtPosted = QDate(2026, 12, 3);
        line.TrnAmt = Money("-3");
        ASSERT_TRUE(line.SaveData());
        DBImpFilters rule;
        rule.OriginAcct = QStringLiteral("BANK1");
        rule.FilterText = QStringLiteral("SHOP");
        rule.PostTo = QStringLiteral("PHONE");
        ASSERT_TRUE(rule.SaveData());
    }

    // A page change on the side bar, as the user makes it; the event loop turns after it.
    void Choose(int area)
    {
        work->sBar->SetItemIndex(area);
        work->sBar->repaint();
        QApplication::processEvents();
    }

    static qint64 Backend()
    {
        RecordSetPtr rs = imDB::db->SQLSelect("SELECT pg_backend_pid() AS pid");
        return rs && !rs->AtEnd() ? rs->Field("pid").IntegerValue() : 0;
    }

    // Every page the side bar and the tabs reach: how it reads the book again, and its lists.
    struct Page
    {
        const char* name;
        std::function<void()> read;
        std::vector<QAbstractItemView*> lists;
    };
    std::vector<Page> Pages() const
    {
        ccSalesTab* sales = work->SalesTab;
        ccExpensesTab* expenses = work->ExpensesTab;
        ccBankingTab* banking = work->BankingTab;
        ccLedgerTab* ledger = work->LedgerTab;
        ccReportsTab* reports = work->ReportsTab;
        ccMaintTab* maintenance = work->MaintTab;
        return {
            {"sales accounts", [=] { sales->Accounts->Update(); }, {sales->Accounts->lbAccounts}},
            {"sales ledger", [=] { sales->SalesLedger->Update(); }, {sales->SalesLedger->lbAct()}},
            {"sales daybook", [=] { sales->SalesDaybook->Update(); }, {sales->SalesDaybook->lbT()}},
            {"expense accounts", [=] { expenses->Categories->Update(); }, {expenses->Categories->lbCats}},
            {"expenses ledger", [=] { expenses->ExpensesLedger->Update(); }, {expenses->ExpensesLedger->lbAct()}},
            {"banks", [=] { banking->Banks->Update(); }, {banking->Banks->lbBanks}},
            {"bank ledger month", [=] { banking->BankLedger->ActData()->Update("BANK1"); },
             {banking->BankLedger->ActData()->lbDat()}},
            {"bank daybook", [=] { banking->BankDaybook->Update(); }, {banking->BankDaybook->lbT()}},
            {"import page", [=] { banking->ImportOFX->Update(); }, {banking->ImportOFX->lbI, banking->ImportOFX->lbI1}},
            {"asset ledger accounts", [=] { ledger->Update(); },
             {ledger->LedgerAssets->AllAccountsDisplay()->lbAc()}},
            {"asset ledger movements", [=] { ledger->LedgerAssets->Movements()->SetAccountID("DEBTORS"); },
             {ledger->LedgerAssets->Movements()->lbM()}},
            {"balance sheet", [=] { reports->BalSht->Update(); }, {reports->BalSht->lbB()}},
            {"profit and loss", [=] { reports->ProfLoss->Update(); }, {reports->ProfLoss->lbA()}},
            {"profit and loss list", [=] { reports->PandLList->Update(); }, {reports->PandLList->lbP()}},
            {"chart of accounts", [=] { maintenance->Accounts->Update(); }, {maintenance->Accounts->lbA}},
            {"payee filters", [=] { maintenance->Filters->Update(); }, {maintenance->Filters->lbF}},
        };
    }

    static int Rows(QAbstractItemView* list)
    {
        if (const auto* grid = qobject_cast<SpecialListbox*>(list))
            return grid->ListCount();
        return qobject_cast<QTableWidget*>(list)->rowCount();
    }
    static QString Note(QAbstractItemView* list) { return ReadNote::Shown(list); }

    // The book, filled, on a server of its own that the case may stop and start, and the work
    // area shown; skipped where no test server is set up.
    void OpenOnAServerOfItsOwn()
    {
        PgSettings shared;
        KELVORA_PG_SETTINGS_OR_SKIP(shared);
        ownServer = std::make_unique<PrivatePgServer>();
        ASSERT_TRUE(ownServer->IsValid()) << ownServer->Error().toStdString();
        ASSERT_TRUE(ownServer->OpenBooks()) << ownServer->Error().toStdString();
        ASSERT_NO_FATAL_FAILURE(FillBook());
        work = StartWorkPage(window);
    }

    EngineBook book;
    std::unique_ptr<PrivatePgServer> ownServer;
    Main* window = nullptr;
    ccMain* work = nullptr;
};

// An administrator ends the program's connection while a page change reads the accounts: the
// loss is told once in plain words, that list says it could not read (no row, no total), and
// the next page change reads the book's own figures on a new connection.
TEST_F(LostServerTest, AConnectionEndedByTheServerIsToldAndTheNextPageChangeShowsTheBook)
{
    ASSERT_NO_FATAL_FAILURE(book.Open(2, QStringLiteral("Books"), recorder.get()));
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(FillBook());
    work = StartWorkPage(window);
    ccAcounts* accounts = work->SalesTab->Accounts;
    ccCategories* categories = work->ExpensesTab->Categories;
    const int salesRows = accounts->lbAccounts->rowCount();
    ASSERT_GT(salesRows, 0);
    const QString salesTotal = accounts->lblBal->text();
    Choose(1);
    const int categoryRows = categories->lbCats->rowCount();
    const QString categoryTotal = categories->lblBal->text();
    ASSERT_GT(categoryRows, 0);
    Choose(0);
    recorder->messages.clear();

    const PgSettings pg = *TestPgSettings();
    RecordSetPtr name = imDB::db->SQLSelect("SELECT current_database() AS name");
    ASSERT_TRUE(name && !name->AtEnd());
    BackendKiller killer(pg, name->Field("name").StringValue(), QStringLiteral("Accounts"), Backend());
    ASSERT_TRUE(killer.Holding()) << killer.Error().toStdString();
    Choose(1);
    EXPECT_TRUE(killer.Killed());
    ASSERT_EQ(recorder->messages.size(), 1) << recorder->messages.join("|").toStdString();
    EXPECT_TRUE(recorder->messages.first().startsWith(kLost)) << recorder->messages.first().toStdString();
    EXPECT_EQ(categories->lbCats->rowCount(), 0);
    EXPECT_EQ(categories->lblBal->text(), " ");
    EXPECT_TRUE(Note(categories->lbCats).startsWith("Could not read the book")) << Note(categories->lbCats).toStdString();

    Choose(0);
    EXPECT_EQ(accounts->lbAccounts->rowCount(), salesRows);
    EXPECT_EQ(accounts->lblBal->text(), salesTotal);
    Choose(1);
    EXPECT_EQ(categories->lbCats->rowCount(), categoryRows);
    EXPECT_EQ(categories->lblBal->text(), categoryTotal);
    EXPECT_EQ(Note(categories->lbCats), QString());
    EXPECT_EQ(recorder->messages.size(), 1);
}

// The server stopped under the program: the first read tells it once, every page says it could
// not read rather than show an empty book, the program goes on; once the server is started
// again each page shows what it showed before.
TEST_F(LostServerTest, AServerStoppedIsToldOnceEveryPageSaysItCouldNotReadAndTheBookIsBackWithIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnAServerOfItsOwn());
    if (IsSkipped())
        return;
    PrivatePgServer& server = *ownServer;

    const std::vector<Page> pages = Pages();
    std::vector<std::vector<int>> shown;
    for (const Page& page : pages) {
        page.read();
        std::vector<int> rows;
        for (QAbstractItemView* list : page.lists) {
            rows.push_back(Rows(list));
            EXPECT_EQ(Note(list), QString()) << page.name;
        }
        shown.push_back(rows);
    }
    // The book's lists hold rows: an empty list after the server is back would not pass for them.
    for (size_t p : {0, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15})
        EXPECT_GT(std::accumulate(shown[p].begin(), shown[p].end(), 0), 0) << pages[p].name;
    EXPECT_EQ(recorder->messages, QStringList());

    ASSERT_TRUE(server.Stop()) << server.Error().toStdString();
    Choose(1);
    ASSERT_EQ(recorder->messages.size(), 1) << recorder->messages.join("|").toStdString();
    EXPECT_TRUE(recorder->messages.first().startsWith(kUnreachable)) << recorder->messages.first().toStdString();
    for (const Page& page : pages) {
        page.read();
        QApplication::processEvents();
        for (QAbstractItemView* list : page.lists) {
            EXPECT_EQ(Rows(list), 0) << page.name;
            EXPECT_TRUE(Note(list).startsWith("Could not read the book: the connection to the database server was lost"))
                << page.name << ": " << Note(list).toStdString();
        }
    }
    Choose(2);
    EXPECT_EQ(recorder->messages.size(), 1) << recorder->messages.join("|").toStdString();

    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    Choose(0);
    EXPECT_EQ(work->SalesTab->Accounts->lbAccounts->rowCount(), shown[0][0]);
    for (size_t p = 0; p < pages.size(); ++p) {
        pages[p].read();
        for (size_t l = 0; l < pages[p].lists.size(); ++l) {
            EXPECT_EQ(Rows(pages[p].lists[l]), shown[p][l]) << pages[p].name;
            EXPECT_EQ(Note(pages[p].lists[l]), QString()) << pages[p].name;
        }
    }
    EXPECT_EQ(recorder->messages.size(), 1) << recorder->messages.join("|").toStdString();
    delete Main::Existing();
    QApplication::processEvents();
    imDB::db->Close();
    imDB::db.reset();
}

// A page whose read failed says that coming back reads it again, and coming back does: each page
// a work area shows beyond those its choice reads by itself (the daybooks, the import page and
// its tabs, a ledger's month, the Ledger's and the Reports' later pages, the payee filters), its
// read failed while the server was stopped, is read again when the server is back and its work
// area is chosen again, or the list comes into view.
TEST_F(LostServerTest, APageWhoseReadFailedReadsAgainWhenItIsShownAgain)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnAServerOfItsOwn());
    if (IsSkipped())
        return;
    PrivatePgServer& server = *ownServer;

    ccSalesTab* sales = work->SalesTab;
    ccExpensesTab* expenses = work->ExpensesTab;
    ccBankingTab* banking = work->BankingTab;
    ccLedgerTab* ledger = work->LedgerTab;
    ccReportsTab* reports = work->ReportsTab;
    ccMaintTab* maintenance = work->MaintTab;
    ccImportOFX* import = banking->ImportOFX;
    ccActData* month = banking->BankLedger->ActData();
    const auto tab = [this](int area, int page) {
        PagePanelHeader* header = WidgetPlacing::ShowArea(work, area);
        ASSERT_NE(header, nullptr);
        ASSERT_TRUE(WidgetPlacing::ClickTab(header, page));
    };
    const auto pickBank = [banking] {
        QTableWidget* banks = banking->BankLedger->lbBank();
        ASSERT_GT(banks->rowCount(), 0);
        banks->setCurrentCell(0, 0);
        QApplication::processEvents();
    };
    const auto awayAndBack = [this](int area) {
        Choose(area == 0 ? 1 : 0);
        Choose(area);
    };
    struct Case
    {
        const char* name;
        int area;
        std::function<void()> show;   // with the server there: the page brought into view
        std::function<void()> fail;   // with the server stopped: what reads the page
        std::function<void()> back;   // with the server back: the page shown again
        std::vector<QAbstractItemView*> lists;
    };
    const auto again = [&](int area) { return [&awayAndBack, area] { awayAndBack(area); }; };
    const std::vector<Case> cases = {
        {"sales daybook", 0, [&] { tab(0, 2); }, [&] { tab(0, 2); }, again(0), {sales->SalesDaybook->lbT()}},
        {"expenses daybook", 1, [&] { tab(1, 2); }, [&] { tab(1, 2); }, again(1), {expenses->ExpensesDaybook->lbT()}},
        {"bank daybook", 2, [&] { tab(2, 2); }, [&] { tab(2, 2); }, again(2), {banking->BankDaybook->lbT()}},
        {"import page", 2, [&] { tab(2, 3); }, [&] { tab(2, 3); }, again(2), {import->lbI, import->lbI1}},
        {"import page's rules", 2, [&] { tab(2, 3); import->TabPanel1->setCurrentIndex(2); },
         [&] { import->TabPanel1->setCurrentIndex(0); import->TabPanel1->setCurrentIndex(2); }, again(2),
         {import->Filters->lbF}},
        {"import page's Known list", 2, [&] { tab(2, 3); import->TabPanel1->setCurrentIndex(1); },
         [&] { import->TabPanel1->setCurrentIndex(0); },
         [&] { import->TabPanel1->setCurrentIndex(1); QApplication::processEvents(); }, {import->lbI1}},
        // The year left while the server is gone reads the month again, and fails; the book
        // does not change.
        {"bank ledger's month", 2, [&] { tab(2, 1); pickBank(); }, [&] { month->txtYear_LostFocus(); }, again(2),
         {month->lbDat()}},
        {"expenses and revenue", 3, [&] { tab(3, 1); }, [&] { tab(3, 1); }, again(3),
         {ledger->LedgerExpense->AllAccountsDisplay()->lbAc()}},
        {"profit and loss", 4, [&] { tab(4, 1); }, [&] { tab(4, 1); }, again(4), {reports->ProfLoss->lbA()}},
        {"profit and loss list", 4, [&] { tab(4, 2); }, [&] { tab(4, 2); }, again(4), {reports->PandLList->lbP()}},
        {"payee filters", 5, [&] { tab(5, 3); }, [&] { tab(5, 3); }, again(5), {maintenance->Filters->lbF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.show());
        ASSERT_TRUE(server.Stop()) << server.Error().toStdString();
        std::vector<int> rows;
        for (QAbstractItemView* list : c.lists)
            rows.push_back(Rows(list));
        ASSERT_NO_FATAL_FAILURE(c.fail());
        QApplication::processEvents();
        for (QAbstractItemView* list : c.lists) {
            EXPECT_EQ(Rows(list), 0) << list->objectName().toStdString();
            EXPECT_TRUE(Note(list).startsWith("Could not read the book")) << list->objectName().toStdString();
        }
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        ASSERT_NO_FATAL_FAILURE(c.back());
        for (size_t l = 0; l < c.lists.size(); ++l) {
            EXPECT_EQ(Note(c.lists[l]).toStdString(), "") << c.lists[l]->objectName().toStdString();
            EXPECT_EQ(Rows(c.lists[l]), rows[l]) << c.lists[l]->objectName().toStdString();
        }
        recorder->messages.clear();
    }
    delete Main::Existing();
    QApplication::processEvents();
    imDB::db->Close();
    imDB::db.reset();
}
