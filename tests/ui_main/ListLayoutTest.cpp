#include "UiMainTestEnv.h"

#include "support/ListFitCheck.h"

#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/PagePanelHeader.h"
#include "controls/SideBarControl.h"
#include "controls/kvaSplitter.h"
#include "controls/list/TypedListGrid.h"
#include "core/ShownText.h"
#include "ui/main/AccountLedger.h"
#include "ui/main/ccActData.h"
#include "ui/main/ccAcounts.h"
#include "ui/main/ccAllAccountsDisplay.h"
#include "ui/main/ccBankingTab.h"
#include "ui/main/ccBanks.h"
#include "ui/main/ccExpensesLedger.h"
#include "ui/main/ccExpensesTab.h"
#include "ui/main/ccLedgerAssets.h"
#include "ui/main/ccLedgerTab.h"
#include "ui/main/ccMain.h"
#include "ui/main/ccMovements.h"
#include "ui/main/ccSalesLedger.h"
#include "ui/main/ccSalesTab.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <limits>

namespace {

// The controls above a list lie side by side, none cut below what it needs, within the bar
// they stand in, above their list or beside the names.
void ExpectNoOverlap(const char* name, const QList<QWidget*>& controls)
{
    SCOPED_TRACE(name);
    for (int i = 0; i < controls.size(); ++i) {
        ASSERT_NE(controls[i], nullptr);
        const QRect a = controls[i]->geometry();
        EXPECT_GE(a.width(), controls[i]->minimumSizeHint().width()) << controls[i]->metaObject()->className();
        EXPECT_LE(a.right(), controls[i]->parentWidget()->width()) << controls[i]->metaObject()->className();
        for (int j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(a.intersects(controls[j]->geometry()))
                << controls[i]->metaObject()->className() << " overlaps " << controls[j]->metaObject()->className();
    }
}

} // namespace

class ListLayoutTest : public UiMainTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        UiMainTest::SetUp();
        // Long names and large amounts, as a real book has them.
        AddAccount("BANK", "Business Current Account", "B", Money("-99999999.99"), Money("-99999999.99"));
        AddAccount("SAVE", "Business Savings Account", "B", Money("12345678.90"));
        AddAccount("DEBTORS", "Debtors of the Northern Wholesale Region", "A", Money("99999999.99"),
                   Money("99999999.99"));
        AddAccount("OFFICE", "Office Supplies and Stationery Expenses", "E", Money("-7885.50"));
        AddAccount("SALES", "Sales of Goods to Trade Customers", "R", Money("0"));
        const QDate first(2026, 12, 1);
        const char* amounts[] = {"-99999999.99", "99999999.99", "-12345.67", "7885.5", "0.01"};
        const char* payees[] = {"Northern Wholesale Stationery Supplies Limited", "Opening transfer from savings",
                                "Landlord", "Cash", "HM Revenue and Customs VAT quarterly return"};
        for (int i = 0; i < 5; ++i) {
            imDB::db->SQLExecute(
                QStringLiteral("INSERT INTO AcMov (Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, "
                               "RefNum, Payee, TrnAmt) VALUES ('BNK', '', 0, 'BANK', ?, '', 'DIRECTDEBIT', ?, ?, ?)"),
                {first.addDays(i * 3), QStringLiteral("INV-2026-%1").arg(1000 + i), QString::fromLatin1(payees[i]),
                 QVariant::fromValue(Money(amounts[i]))});
            ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        }

        window = Main::Instance();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        if (GetParam())
            window->resize(window->minimumSize());
        QTest::mouseClick(window->btnStart, Qt::LeftButton);
        QApplication::processEvents();
        work = window->AppMain;
    }

    void Choose(int area)
    {
        work->sBar->SetItemIndex(area);
        work->sBar->repaint();
        QApplication::processEvents();
    }

    static void ShowPage(PagePanelHeader* header, QStackedWidget* panel, int page)
    {
        header->AssignedPanel = page;
        panel->setCurrentIndex(page);
        QApplication::processEvents();
    }

    // A picture of the window, for looking at by eye, when a folder is named for them.
    void Shot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("KELVORA_LIST_SHOTS");
        if (folder.isEmpty())
            return;
        QApplication::processEvents();
        window->grab().save(QDir(folder).filePath(
            QStringLiteral("%1-%2.png").arg(name, GetParam() ? QStringLiteral("minimum") : QStringLiteral("default"))));
    }

    Main* window = nullptr;
    ccMain* work = nullptr;
};

TEST_P(ListLayoutTest, EveryFigureShowsWholeAndNothingOverlaps)
{
    EXPECT_GE(window->minimumSize().width(), 788);
    EXPECT_GE(window->minimumSize().height(), 564);

    // Account lists: the name shows whole first and takes spare room; id, type and amounts
    // show whole. At the minimum size the amounts stay in view and the name gives way.
    const bool namesWhole = !GetParam();
    ccSalesTab* sales = work->SalesTab;
    Choose(0);
    ExpectColumnsFit("sales accounts", sales->Accounts->lbAccounts, {2, 3, 4, 5, 6}, {0}, {}, namesWhole);
    Shot("accounts");
    ccBankingTab* banking = work->BankingTab;
    Choose(2);
    ExpectColumnsFit("bank accounts", banking->Banks->lbBanks, {2, 3, 4, 5, 6}, {0}, {}, namesWhole);
    Shot("banks");

    // The month ledger.
    Choose(0);
    ShowPage(sales->pnlSalesHead, sales->pnlSales, 1);
    ccActData* month = sales->SalesLedger->ActData();
    month->Update("BANK");
    QApplication::processEvents();
    ExpectColumnsFit("month ledger", month->lbDat(), {0, 4, 5}, {}, {1, 2});
    ExpectNoOverlap("month ledger controls", QList<QWidget*>{month->Label1(), month->puMonth(), month->Label2(),
                                                             month->txtYear(), month->btnPrint(), month->btnExcel()});
    // At the default size the list of names gives up room down to what its names need, so no
    // figure of the month has to be scrolled to; at the minimum size the month may scroll.
    const int allowedScroll = GetParam() ? std::numeric_limits<int>::max() : 0;
    EXPECT_LE(month->lbDat()->horizontalScrollBar()->maximum(), allowedScroll);
    Shot("month");

    // The ledger page: the chooser tells its accounts apart, the movements show whole.
    Choose(3);
    ccLedgerAssets* assets = work->LedgerTab->LedgerAssets;
    ccMovements* movements = assets->Movements();
    // Before an account is chosen the list is empty: the titles of its dates and amounts
    // show whole all the same.
    ASSERT_EQ(movements->lbM()->ListCount(), 0);
    ExpectTitlesWhole("empty movements", movements->lbM(), movements->findChild<ListBoxHeading*>(), {3, 6, 7, 8});
    SpecialListbox* chooser = assets->AllAccountsDisplay()->lbAc();
    ExpectColumnsFit("chooser", chooser, {}, {0});
    int bank = -1;
    for (int r = 0; r < chooser->ListCount(); ++r) {
        if (chooser->RowTag(r).toString() == u"BANK")
            bank = r;
        // A name shows whole, or whole in its tool tip.
        const bool cut = DrawnCellWidth(chooser, r, 0) > chooser->columnWidth(0);
        EXPECT_EQ(chooser->model()->index(r, 0).data(Qt::ToolTipRole).toString(),
                  cut ? ShownText::ToolTip(chooser->Cell(r, 0)) : QString());
    }
    ASSERT_GE(bank, 0);
    chooser->SetListIndex(bank);
    QApplication::processEvents();
    // Dates and amounts whole, ids, types and references their telling ends where the list has
    // the room of every column's readable least and every title; short of it they give way with
    // the titles and the payees.
    const bool roomy = ColumnFitting::ReadableWidth(movements->lbM()) <= movements->lbM()->width();
    ExpectColumnsFit("movements", movements->lbM(), {3, 6, 7, 8}, {}, roomy ? QVector<int>{0, 1, 2, 4} : QVector<int>{});
    ExpectNoOverlap("movements controls",
                    QList<QWidget*>{movements->Label1(), movements->fromDate(), movements->Label2(), movements->toDate(),
                                    movements->btnTransfer(), movements->btnPrint(), movements->btnExcel()});
    Shot("ledger");
}

// At the default size the chooser takes the room its names need: none is cut.
class ChooserAtDefaultSizeTest : public ListLayoutTest
{
};

TEST_P(ChooserAtDefaultSizeTest, ShowsTheLongNamesWhole)
{
    Choose(3);
    QApplication::processEvents();   // layout passes still pending must not undo the width
    ccLedgerAssets* assets = work->LedgerTab->LedgerAssets;
    SpecialListbox* chooser = assets->AllAccountsDisplay()->lbAc();
    ASSERT_TRUE(chooser->isVisible());
    QStringList names;
    for (int r = 0; r < chooser->ListCount(); ++r)
        names << chooser->Cell(r, 0);
    for (const QString& name : {QStringLiteral("Business Current Account"), QStringLiteral("Business Savings Account")}) {
        SCOPED_TRACE(name.toStdString());
        const int r = names.indexOf(name);
        ASSERT_GE(r, 0);
        EXPECT_LE(DrawnCellWidth(chooser, r, 0), chooser->columnWidth(0));
        EXPECT_TRUE(chooser->model()->index(r, 0).data(Qt::ToolTipRole).toString().isEmpty());
    }
    // Every column is inside the list: nothing hides behind a sideways scroll.
    EXPECT_LE(chooser->columnWidth(0) + chooser->columnWidth(1), chooser->viewport()->width());
    // The movements keep the larger part of the page.
    EXPECT_LE(assets->kvaSplitter1()->Position(), assets->width() / 2);
    Shot("chooser");
}

// A window opened at its least size narrows the Expenses ledger's list of names down to what
// its names need, never less; widened, the list takes its own width back and the month shows
// its figures in view.
class ExpensesLedgerFromTheLeastSizeTest : public ListLayoutTest
{
};

TEST_P(ExpensesLedgerFromTheLeastSizeTest, TheListOfNamesKeepsItsWidthAsTheWindowWidens)
{
    ccExpensesTab* expenses = work->ExpensesTab;
    Choose(1);
    ShowPage(expenses->pnlExpensesHead, expenses->pnlExpenses, 1);
    ccExpensesLedger* ledger = expenses->ExpensesLedger;
    ledger->ActData()->Update("OFFICE");
    QApplication::processEvents();
    QTableWidget* names = ledger->lbAct();
    ASSERT_TRUE(names->isVisible());
    // Never narrower than its names, never wider than its design width.
    const QFontMetrics metrics(names->font());
    for (int r = 0; r < names->rowCount(); ++r)
        EXPECT_LE(metrics.horizontalAdvance(names->item(r, 0)->text()) + 8, names->viewport()->width());
    EXPECT_LE(names->width(), 300);

    window->resize(1366, 738);
    QTest::qWait(20);
    EXPECT_EQ(names->width(), 300);
    EXPECT_EQ(ledger->ActData()->lbDat()->horizontalScrollBar()->maximum(), 0);
    Shot("expenses-ledger-widened");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ExpensesLedgerFromTheLeastSizeTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Minimum"); });

INSTANTIATE_TEST_SUITE_P(Sizes, ChooserAtDefaultSizeTest, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Default"); });

INSTANTIATE_TEST_SUITE_P(Sizes, ListLayoutTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Minimum" : "Default");
                         });
