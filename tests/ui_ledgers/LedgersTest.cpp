#include "LedgerFixture.h"

#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "controls/list/TypedListGrid.h"
#include "controls/kvaSplitter.h"
#include "ui/main/AccountLedger.h"
#include "ui/main/ccActData.h"
#include "ui/main/ccAllAccountsDisplay.h"
#include "ui/main/ccBankLedger.h"
#include "ui/main/ccExpensesLedger.h"
#include "ui/main/ccLedgerAssets.h"
#include "ui/main/ccMovements.h"
#include "ui/main/ccSalesLedger.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QTableWidget>
#include <QPushButton>

namespace {

// Each row's name and the account id in its row tag.
QStringList Names(QTableWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->rowCount(); ++i)
        names << list->item(i, 0)->text() + "=" + list->item(i, 0)->data(Qt::UserRole).toString();
    return names;
}

// The last row whose tag is the account id, or -1.
int TaggedRow(SpecialListbox* list, const QString& acctID)
{
    int found = -1;
    for (int r = 0; r < list->ListCount(); ++r)
        if (list->RowTag(r).toString() == acctID)
            found = r;
    return found;
}

// A top-level window that writes the preferences when it closes, as the main window does.
class HostWindow : public QWidget
{
public:
    explicit HostWindow(QWidget* page)
    {
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(page);
        resize(900, 520);
    }
    qint64 storedAtClose = -1;
    QString item;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        storedAtClose = Common::Prefs->IntegerValue("Splitters", item, -1);
        Common::Prefs->SaveData();
        QWidget::closeEvent(event);
    }
};

} // namespace

using LedgersTest = LedgerFixture;

TEST_F(LedgersTest, EachLedgerListsItsAccountTypesByName)
{
    AddAccount("BANK2", "A second bank", "B");
    AddAccount("TWIN1", "Twin", "A");
    AddAccount("TWIN2", "Twin", "A");

    ccSalesLedger sales;
    ccExpensesLedger expenses;
    ccBankLedger banking;
    sales.Update();
    expenses.Update();
    banking.Update();

    QStringList salesNames = Names(sales.lbAct());
    EXPECT_EQ(salesNames.mid(0, 2), (QStringList{"Cash in hand=CASH", "Sales=SALES"}));
    EXPECT_EQ(salesNames.size(), 4);
    EXPECT_TRUE(salesNames.contains("Twin=TWIN1"));
    EXPECT_TRUE(salesNames.contains("Twin=TWIN2"));
    EXPECT_EQ(Names(expenses.lbAct()), (QStringList{"Loan=LOAN", "Rent=RENT"}));
    EXPECT_EQ(Names(banking.lbBank()), (QStringList{"A second bank=BANK2", "Current account=BANK"}));
    EXPECT_EQ(expenses.WindowSplitter1(), nullptr);
}

// A name from the book shows in the Sales and Banking choosers as the lists show it: on its one
// line, its line end and direction override escaped, and so in its tool tip; choosing it shows
// the month of the account the book names.
TEST_F(LedgersTest, AChoosersNamesShowEscapedOnTheirLineAndChooseTheirAccounts)
{
    const QString name = QStringLiteral("First line\nsecond\u202E");
    AddAccount("ODD", name, "A");
    AddAccount("ODD\u200BBANK", name, "B");
    ccSalesLedger sales;
    ccBankLedger banking;
    sales.Update();
    banking.Update();
    struct Case
    {
        AccountLedger* ledger;
        QTableWidget* list;
        QString id;
    };
    for (const Case& c : {Case{&sales, sales.lbAct(), "ODD"}, Case{&banking, banking.lbBank(), "ODD\u200BBANK"}}) {
        SCOPED_TRACE(c.id.toStdString());
        int row = -1;
        for (int r = 0; r < c.list->rowCount(); ++r)
            if (c.list->item(r, 0)->data(Qt::UserRole).toString() == c.id)
                row = r;
        ASSERT_GE(row, 0);
        const QTableWidgetItem* item = c.list->item(row, 0);
        EXPECT_EQ(item->text(), "First line\\nsecond\\u202e");
        EXPECT_FALSE(item->toolTip().contains(QChar(0x202E))) << item->toolTip().toStdString();
        c.list->selectRow(row);
        EXPECT_EQ(c.ledger->ActData()->intAct, c.id);
    }
}

TEST_F(LedgersTest, ChoosingAnAccountShowsItsMonthAndARefillKeepsIt)
{
    AddMovement("CASH", QDate(2024, 2, 3), "4.00", "february");
    ccSalesLedger sales;
    sales.Update();
    EXPECT_EQ(sales.ActData()->lbDat()->ListCount(), 0);

    sales.lbAct()->selectRow(0);   // Cash in hand
    EXPECT_EQ(sales.ActData()->intAct, "CASH");
    ASSERT_EQ(sales.ActData()->lbDat()->ListCount(), 3);
    EXPECT_EQ(sales.ActData()->lbDat()->CellValueAsString(2, 5), "104.00 ");

    // A refill drops the choice; the month panel keeps showing the account.
    sales.Update();
    EXPECT_TRUE(sales.lbAct()->selectedItems().isEmpty());
    EXPECT_EQ(sales.ActData()->intAct, "CASH");
    EXPECT_EQ(sales.ActData()->lbDat()->ListCount(), 3);

    sales.lbAct()->selectRow(1);   // Sales
    EXPECT_EQ(sales.ActData()->intAct, "SALES");
    sales.lbAct()->clearSelection();
    EXPECT_EQ(sales.ActData()->intAct, "SALES");
}

TEST_F(LedgersTest, TheLedgerPageChoosesAccountsForItsMovements)
{
    AddAccount("OWED", "Owed", "A", "-150.00");
    ccLedgerAssets assets;
    assets.SheetType = "A";
    assets.DisplayType = "A";
    assets.Update();

    SpecialListbox* chooser = assets.AllAccountsDisplay()->lbAc();
    const int owedRow = TaggedRow(chooser, "OWED");
    ASSERT_GE(owedRow, 0);
    EXPECT_EQ(TaggedRow(chooser, "RENT"), -1);
    EXPECT_EQ(chooser->CellValueAsString(owedRow, 0), "Owed");
    EXPECT_FALSE(assets.Movements()->btnTransfer()->isEnabled());

    chooser->SetListIndex(owedRow);
    EXPECT_EQ(assets.Movements()->AccountID(), "OWED");
    ASSERT_EQ(assets.Movements()->lbM()->ListCount(), 1);
    EXPECT_EQ(assets.Movements()->lbM()->CellValueAsString(0, 6), "150.00 ");
    EXPECT_TRUE(assets.Movements()->btnTransfer()->isEnabled());

    // A refill leaves no account chosen and the movements empty.
    assets.Update();
    EXPECT_EQ(chooser->ListIndex(), -1);
    EXPECT_TRUE(assets.Movements()->AccountID().isEmpty());
    EXPECT_EQ(assets.Movements()->lbM()->ListCount(), 0);

    // The other page lists the expense side and shows no opening row.
    ccLedgerAssets expense;
    expense.SheetType = "E";
    expense.DisplayType = "E";
    expense.Update();
    SpecialListbox* other = expense.AllAccountsDisplay()->lbAc();
    const int rentRow = TaggedRow(other, "RENT");
    ASSERT_GE(rentRow, 0);
    AddMovement("RENT", QDate(2024, 2, 2), "40.00");
    other->SetListIndex(rentRow);
    ASSERT_EQ(expense.Movements()->lbM()->ListCount(), 1);
    EXPECT_EQ(expense.Movements()->lbM()->CellValueAsString(0, 8), "40.00 ");
}

TEST_F(LedgersTest, SplitterPositionsAreRestoredAndStoredBeforeThePreferencesAreWritten)
{
    struct Case { const char* item; std::function<QWidget*()> make; std::function<kvaSplitter*(QWidget*)> splitter; };
    const Case cases[] = {
        {"Sales", [] { return new ccSalesLedger; }, [](QWidget* w) { return static_cast<ccSalesLedger*>(w)->WindowSplitter1(); }},
        {"Banking", [] { return new ccBankLedger; }, [](QWidget* w) { return static_cast<ccBankLedger*>(w)->WindowSplitter1(); }},
        {"Ledger", [] { return new ccLedgerAssets; }, [](QWidget* w) { return static_cast<ccLedgerAssets*>(w)->kvaSplitter1(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Common::Prefs->SetIntegerValue("Splitters", c.item, 250);
        QWidget* page = c.make();
        HostWindow window(page);
        window.resize(1300, 520);   // room for every chooser beside its ledger
        window.item = c.item;
        window.show();
        kvaSplitter* splitter = c.splitter(page);
        // The place the user left comes back, the chooser's columns all in view.
        EXPECT_EQ(splitter->Position(), 250);
        if (QString::fromLatin1(c.item) == u"Ledger") {
            const SpecialListbox* chooser = static_cast<ccLedgerAssets*>(page)->AllAccountsDisplay()->lbAc();
            EXPECT_LE(chooser->columnWidth(0) + chooser->columnWidth(1), chooser->viewport()->width());
        }

        splitter->SetPosition(200);
        window.close();
        EXPECT_EQ(window.storedAtClose, 200);
    }
    // What reached the file comes back with a new store.
    AldricPrefs reread;
    EXPECT_EQ(reread.IntegerValue("Splitters", "Ledger", 0), 200);

    // Nothing stored: the design place stays.
    Common::Prefs->RemoveItem("Splitters", "Sales");
    auto* sales = new ccSalesLedger;
    HostWindow window(sales);
    window.show();
    EXPECT_EQ(sales->WindowSplitter1()->Position(), 301);
    EXPECT_TRUE(dialogs->messages.isEmpty());
}
