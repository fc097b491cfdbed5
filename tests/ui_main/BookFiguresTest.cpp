// What the pages show after postings made from other pages, as a bookkeeper moves between them:
// each Accounts page, brought forward by its tab, shows every balance the book holds, and a
// ledger's month its closing balance, whichever page wrote the postings.
#include "UiMainTestEnv.h"

#include "support/SeededControlFiles.h"
#include "support/SheetShown.h"
#include "support/WidgetPlacing.h"

#include "controls/list/TypedListGrid.h"
#include "core/NumberFormat.h"
#include "ui/daybooks/ccBankDaybook.h"
#include "ui/daybooks/ccSalesDaybook.h"
#include "ui/daybooks/wAddBankTransaction.h"
#include "ui/daybooks/wAddSalesTransaction.h"
#include "ui/main/ccAccountList.h"
#include "ui/main/ccActData.h"
#include "ui/main/ccAcounts.h"
#include "ui/main/ccAllAccountsDisplay.h"
#include "ui/main/ccBankLedger.h"
#include "ui/main/ccBankingTab.h"
#include "ui/main/ccBanks.h"
#include "ui/main/ccCategories.h"
#include "ui/main/ccExpensesTab.h"
#include "ui/main/ccLedgerAssets.h"
#include "ui/main/ccLedgerTab.h"
#include "ui/main/ccMain.h"
#include "ui/main/ccMovements.h"
#include "ui/main/ccSalesTab.h"
#include "ui/main/wTransfer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

void Choose(QComboBox* list, const QString& id)
{
    list->setCurrentIndex(list->findData(id));
}

// One account as the book holds it.
struct BookAccount
{
    QString type;
    Currency balance;       // the opening balance and every movement
    Currency profitLoss;    // the opening balance and the movements from the year start on
};

// Every account of the book, read by a statement of the test's own.
QHash<QString, BookAccount> Book()
{
    QHash<QString, BookAccount> book;
    const RecordSetPtr rs = imDB::db->SQLSelect(
        "SELECT Accounts.acctID, upper(trim(Accounts.acType)) AS t, Accounts.opBal,"
        " (SELECT COALESCE(SUM(AcMov.TrnAmt), 0) FROM AcMov WHERE upper(AcMov.AcctID) = upper(Accounts.acctID)) AS allMoves,"
        " (SELECT COALESCE(SUM(AcMov.TrnAmt), 0) FROM AcMov WHERE upper(AcMov.AcctID) = upper(Accounts.acctID)"
        "  AND AcMov.DtPosted >= ?) AS sinceStart FROM Accounts",
        {Common::YearStart});
    for (; rs && !rs->AtEnd(); rs->MoveNext()) {
        const Currency opening = rs->Field("opBal").CurrencyValue();
        book.insert(rs->Field("acctID").StringValue(),
                    {rs->Field("t").StringValue(), opening + rs->Field("allMoves").CurrencyValue(),
                     opening + rs->Field("sinceStart").CurrencyValue()});
    }
    return book;
}

// What an account list shows of an account of the book: an asset, liability or bank account its
// balance; an expense or revenue account its profit or loss where the list counts one (the
// Expenses list), else nothing. The total counts the balances, or on the Expenses list the
// profits and losses alone.
struct ListRule
{
    bool countsProfitLoss;
};

// Fails where a row or the total of `list` differs from the book, or an account of its types is missing.
void ExpectTheBook(ccAccountList* list, SpecialListbox* grid, const QStringList& types, ListRule rule)
{
    const QHash<QString, BookAccount> book = Book();
    QStringList listed;
    Currency total;
    for (int row = 0; row < grid->ListCount(); ++row) {
        const QString id = grid->CellValueAsString(row, 2);
        listed << id;
        ASSERT_TRUE(book.contains(id)) << id.toStdString();
        const BookAccount& account = book[id];
        Currency expected;
        if (QStringLiteral("ER").contains(account.type)) {
            if (rule.countsProfitLoss) {
                expected = account.profitLoss;
                total += expected;
            }
        } else {
            expected = account.balance;
            if (!rule.countsProfitLoss)
                total += expected;
        }
        EXPECT_EQ(grid->CellValueAsCurrency(row, 5).ToText().toStdString(), expected.ToText().toStdString()) << id.toStdString();
    }
    for (auto at = book.cbegin(); at != book.cend(); ++at) {
        if (types.contains(at->type)) {
            EXPECT_TRUE(listed.contains(at.key())) << at.key().toStdString() << " is not listed";
        }
    }
    EXPECT_EQ(list->lblBal->text().toStdString(), NumberFormat::Format(total, ccAccountList::kTotalFormat).toStdString());
}

class BookFiguresTest : public UiMainTest
{
protected:
    void SetUp() override
    {
        UiMainTest::SetUp();
        // A first start's control files and default accounts (among them BANK, VAT, SALES and
        // PURCHASES), and a sales daybook "Shop" that posts to SALES.
        ASSERT_NO_FATAL_FAILURE(SeededControlFiles::Seed(BuiltResources(), home.path(), {QStringLiteral("Shop")}, {}));
        imDB::db->SQLExecute("UPDATE Accounts SET opBal = ? WHERE acctID = 'BANK'", {QVariant::fromValue(Money("-84.60"))});
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        AddAccount("CUST", "Acme Ltd", "A", Money("0"));
        AddAccount("SAVE", "Savings account", "B", Money("0"));
        // A cost of last year and one of this year, paid from the bank.
        AddMovement("PURCHASES", QDate(2026, 3, 31), Money("70.00"));
        AddMovement("BANK", QDate(2026, 3, 31), Money("-70.00"));
        AddMovement("PURCHASES", QDate(2026, 5, 1), Money("30.00"));
        AddMovement("BANK", QDate(2026, 5, 1), Money("-30.00"));

        window = Main::Instance();
        window->resize(958, 640);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::mouseClick(window->btnStart, Qt::LeftButton);
        QApplication::processEvents();
        work = window->AppMain;
    }

    void TearDown() override
    {
        SeededControlFiles::Forget();
        UiMainTest::TearDown();
    }

    // Shows a work area from the side bar and gives its tab strip.
    PagePanelHeader* Area(int area)
    {
        PagePanelHeader* header = WidgetPlacing::ShowArea(work, area);
        EXPECT_NE(header, nullptr);
        return header;
    }

    static void Tab(PagePanelHeader* header, int tab)
    {
        ASSERT_TRUE(WidgetPlacing::ClickTab(header, tab));
    }

    Main* window = nullptr;
    ccMain* work = nullptr;
};

} // namespace

TEST_F(BookFiguresTest, EachAccountsPageShownByItsTabShowsTheBooksFigures)
{
    // 500.00 moved from the bank to savings, from the Ledger area's movements.
    PagePanelHeader* ledgerHead = Area(3);
    ASSERT_NE(ledgerHead, nullptr);
    ccLedgerAssets* assets = work->LedgerTab->LedgerAssets;
    SpecialListbox* chooser = assets->AllAccountsDisplay()->lbAc();
    int bankRow = -1;
    for (int row = 0; row < chooser->ListCount(); ++row)
        if (chooser->RowTag(row).toString() == "BANK")
            bankRow = row;
    ASSERT_GE(bankRow, 0);
    chooser->SetListIndex(bankRow);
    ASSERT_EQ(assets->Movements()->AccountID(), "BANK");
    WhenShown([] { return wTransfer::Instance(); },
              [](QDialog* shown) {
                  auto* sheet = static_cast<wTransfer*>(shown);
                  sheet->puAcc()->setCurrentIndex(sheet->puAcc()->findText("SAVE"));
                  sheet->txtAmt()->setText("500.00");
                  sheet->btnOK_Action();
              });
    assets->Movements()->btnTransfer_Action();

    // Banking: the bank's month chosen on the Ledger page, then a receipt of 1,185.00 from Acme
    // posted from the Daybook page.
    PagePanelHeader* bankHead = Area(2);
    ASSERT_NE(bankHead, nullptr);
    ccBankingTab* banking = work->BankingTab;
    ASSERT_NO_FATAL_FAILURE(ExpectTheBook(banking->Banks, banking->Banks->lbBanks, {"B"}, {false}));
    ASSERT_NO_FATAL_FAILURE(Tab(bankHead, 1));
    QTableWidget* banks = banking->BankLedger->lbBank();
    for (int row = 0; row < banks->rowCount(); ++row)
        if (banks->item(row, 0)->data(Qt::UserRole).toString() == "BANK")
            banks->selectRow(row);
    ASSERT_EQ(banking->BankLedger->ActData()->intAct, "BANK");
    ASSERT_NO_FATAL_FAILURE(Tab(bankHead, 2));
    WhenShown([] { return wAddBankTransaction::Instance(); },
              [](QDialog* shown) {
                  auto* sheet = static_cast<wAddBankTransaction*>(shown);
                  Choose(sheet->puBank(), "BANK");
                  Choose(sheet->puPost(), "CUST");
                  sheet->txtPayee()->setText("Acme Ltd");
                  sheet->txtAmt()->setText("1,185.00");
                  sheet->cbDebit()->setChecked(false);   // money in
                  sheet->btnOKCancel_OKClick();
              });
    banking->BankDaybook->btnPlus_Action();
    ASSERT_EQ(banking->BankDaybook->lbT()->ListCount(), 1);

    ASSERT_NO_FATAL_FAILURE(Tab(bankHead, 1));
    SpecialListbox* month = banking->BankLedger->ActData()->lbDat();
    ASSERT_GT(month->ListCount(), 0);
    EXPECT_EQ(month->CellValueAsCurrency(month->LastIndex(), 5).ToText().toStdString(),
              Book().value("BANK").balance.ToText().toStdString())
        << "the bank's closing balance this month";
    ASSERT_EQ(banks->selectedItems().size(), 1) << "the account picked stays picked";
    EXPECT_EQ(banks->selectedItems().first()->data(Qt::UserRole).toString(), "BANK");
    ASSERT_NO_FATAL_FAILURE(Tab(bankHead, 0));
    EXPECT_NO_FATAL_FAILURE(ExpectTheBook(banking->Banks, banking->Banks->lbBanks, {"B"}, {false}));
    // Shown again by its tab, a list whose book did not change keeps the row picked in it.
    banking->Banks->lbBanks->SetListIndex(1);
    ASSERT_NO_FATAL_FAILURE(Tab(bankHead, 0));
    EXPECT_EQ(banking->Banks->lbBanks->ListIndex(), 1);

    // Sales: a sale of 120.00 to Acme posted from the Daybook page.
    PagePanelHeader* salesHead = Area(0);
    ASSERT_NE(salesHead, nullptr);
    ccSalesTab* sales = work->SalesTab;
    ASSERT_NO_FATAL_FAILURE(Tab(salesHead, 2));
    WhenShown([] { return wAddSalesTransaction::Instance(); },
              [](QDialog* shown) {
                  auto* sheet = static_cast<wAddSalesTransaction*>(shown);
                  sheet->puJSON()->setCurrentIndex(sheet->puJSON()->findText("Shop"));
                  Choose(sheet->puAccount(), "CUST");
                  sheet->txtPayee()->setText("Acme Ltd");
                  sheet->txtAmt()->setText("120.00");
                  sheet->btnOKCancel_OKClick();
              });
    sales->SalesDaybook->btnPlusNormal_Action();
    ASSERT_EQ(sales->SalesDaybook->lbT()->ListCount(), 1);
    ASSERT_NO_FATAL_FAILURE(Tab(salesHead, 0));
    EXPECT_NO_FATAL_FAILURE(ExpectTheBook(sales->Accounts, sales->Accounts->lbAccounts, {"A", "R"}, {false}));

    // Expenses: its VAT and its costs of this year.
    PagePanelHeader* expensesHead = Area(1);
    ASSERT_NE(expensesHead, nullptr);
    ccExpensesTab* expenses = work->ExpensesTab;
    ASSERT_NO_FATAL_FAILURE(Tab(expensesHead, 0));
    EXPECT_NO_FATAL_FAILURE(ExpectTheBook(expenses->Categories, expenses->Categories->lbCats, {"E", "L"}, {true}));
    EXPECT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
}
