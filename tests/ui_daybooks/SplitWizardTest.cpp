/*
 * Drives the split sales and expenses wizards through their own handlers, without a mouse: fill
 * the first page, go to "Post To", edit the lines, press OK. The wizard builds its lines from the
 * basis, account and amount, keeps them in intTran and shows them in lbT, and OK writes them as
 * one header with its movements. The tests check the list, the messages and the tables after each
 * step, so dialogs->messages is cleared wherever only the next step's messages count.
 */
#include "DaybookFixture.h"

#include "core/Common.h"
#include "controls/list/TypedListGrid.h"
#include "controls/kvStepBar.h"
#include "db/imDB.h"
#include "ui/daybooks/wAddSplitExpensesTransaction.h"
#include "ui/daybooks/wAddSplitSalesTransaction.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStackedWidget>

namespace {

// The shown texts of one column from the top row down, so that one comparison checks the values,
// their order and the number of rows.
QStringList Column(SpecialListbox* list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->ListCount(); ++row)
        texts << list->Cell(row, column);
    return texts;
}

void Choose(QComboBox* list, const QString& data)
{
    // An id the list lacks gives -1 from findData, which clears the choice rather than failing
    // here.
    list->setCurrentIndex(list->findData(data));
}

// The first page filled: basis, account, payee and amount.
void FillFirstPage(wAddSplitTransaction& wizard, const QString& basis, const QString& account, const char* amount)
{
    // The texts go in before the two picks, because a pick on a complete page builds the lines at
    // once and needs the amount by then.
    wizard.txtPayee()->setText("Acme");
    wizard.txtAmt()->setText(amount);
    wizard.puJSON()->setCurrentIndex(wizard.puJSON()->findText(basis));
    Choose(wizard.puAccount(), account);
}

// A click on "Post To": the bar moves first, then tells the wizard.
void PostTo(wAddSplitTransaction& wizard)
{
    // Both calls are needed: the first moves only the bar, the second lets the wizard check its
    // page. On a refusal the wizard has to set the bar back to 0 itself.
    wizard.StepBar()->SetCurrentStep(1);
    wizard.StepBar_Action(1);
}

} // namespace

class SplitWizard : public DaybookBooks
{
protected:
    void SetUp() override
    {
        DaybookBooks::SetUp();
        // A skip or a fatal failure in the base's SetUp returns from that function alone, so it is
        // asked for here before the book is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The shares add up to 100, and SALES1 stands twice to show that each share keeps a line
        // of its own rather than being merged by account.
        Definition("Thirds", "STANDARD", {{"SALES1", 33.34}, {"SALES2", 33.33}, {"SALES1", 33.33}});
        Common::SDBJson = {"Shop", "Thirds"};
    }
};

TEST_P(SplitWizard, EachGapOnPostToReturnsToTheFirstPage)
{
    wAddSplitSalesTransaction wizard;
    wizard.Prepare();
    EXPECT_EQ(wizard.StepBar()->Steps().size(), 2);
    EXPECT_EQ(wizard.StepBar()->CurrentStep(), 0);
    EXPECT_EQ(wizard.ppTran()->currentIndex(), 0);

    // Each entry blanks one field of a complete page, so a refusal has a single cause. The texts
    // are set to spaces, which must count as empty.
    const std::vector<std::function<void(wAddSplitTransaction&)>> gaps = {
        [](wAddSplitTransaction& w) { w.puJSON()->setCurrentIndex(-1); },
        [](wAddSplitTransaction& w) { w.puAccount()->setCurrentIndex(-1); },
        [](wAddSplitTransaction& w) { w.txtAmt()->setText("  "); },
        [](wAddSplitTransaction& w) { w.txtPayee()->setText("  "); },
    };
    for (size_t i = 0; i < gaps.size(); ++i) {
        // Filled afresh each time, as the gap before left its field blank.
        FillFirstPage(wizard, "Shop", "CUST", "120");
        gaps[i](wizard);
        dialogs->messages.clear();
        PostTo(wizard);
        EXPECT_EQ(dialogs->messages, QStringList{"You cannot proceed until this page's data is completed."}) << i;
        EXPECT_EQ(wizard.StepBar()->CurrentStep(), 0);
        EXPECT_EQ(wizard.ppTran()->currentIndex(), 0);
    }
    // An empty reference does not stop the step.
    FillFirstPage(wizard, "Shop", "CUST", "120");
    dialogs->messages.clear();
    PostTo(wizard);
    EXPECT_TRUE(dialogs->messages.isEmpty());
    EXPECT_EQ(wizard.ppTran()->currentIndex(), 1);
}

TEST_P(SplitWizard, SharesOfAHundredAtTwentyPercentAreListedAndSavedWhenBalanced)
{
    wAddSplitSalesTransaction wizard;
    wizard.Prepare();
    FillFirstPage(wizard, "Thirds", "CUST", "100.00");
    wizard.trDate()->setDate(QDate(2024, 2, 9));
    PostTo(wizard);
    SpecialListbox* lines = wizard.lbT();
    // 100.00 holds 16.67 of VAT (100 / 6), leaving 83.33. Of that 33.34% is 27.78 and 33.33% is
    // 27.77; the last share takes what remains, 83.33 - 27.78 - 27.77 = 27.78, not its own 27.77,
    // so that the lines sum to zero.
    EXPECT_EQ(Column(lines, 5), (QStringList{"100.00 ", "(16.67)", "(27.78)", "(27.77)", "(27.78)"}));
    EXPECT_EQ(Column(lines, 1), (QStringList{"CUST", "VAT", "SALES1", "SALES2", "SALES1"}));
    EXPECT_EQ(Column(lines, 0).value(0), "09-Feb-2024");
    EXPECT_EQ(Column(lines, 4).value(0), "SALES");
    EXPECT_EQ(lines->DropList(0, 1).split('|').size(), 7);   // every account id

    // A line typed out of balance: refused, nothing written, the wizard stays.
    wizard.lbT_CellCurrencyChanged(2, 5, Money("-27.00"));
    wizard.btnOKCancel_OKClick();
    EXPECT_EQ(dialogs->messages,
              QStringList{"Transaction is not balanced.\n\nPosting of the transaction wll not occur."});
    EXPECT_EQ(Count("AcMov"), 0);
    EXPECT_NE(wizard.result(), QDialog::Accepted);

    wizard.lbT_CellCurrencyChanged(2, 5, Money("-27.78"));
    wizard.btnOKCancel_OKClick();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    // Still the one message of the refusal: a save that succeeds adds none.
    EXPECT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(MovementsOf(LastHeaderKey()),
              (QStringList{"CUST 100.00 2024-02-09", "VAT -16.67 2024-02-09", "SALES1 -27.78 2024-02-09",
                           "SALES2 -27.77 2024-02-09", "SALES1 -27.78 2024-02-09"}));
    EXPECT_EQ(Count("Transactions"), 1);
}

TEST_P(SplitWizard, APickOrAReturnToPostToRebuildsTheLines)
{
    wAddSplitSalesTransaction wizard;
    wizard.Prepare();
    FillFirstPage(wizard, "Shop", "CUST", "120");
    EXPECT_EQ(wizard.lbT()->ListCount(), 3);   // the pick on a complete page built them already
    wizard.lbT_CellCurrencyChanged(1, 5, Money("-1.00"));
    wizard.lbT_CellPopUpChanged(2, 1, "SALES2", "SALES1");
    EXPECT_EQ(wizard.intTran->Line(2)->AcctID, "SALES2");

    wizard.StepBar()->SetCurrentStep(0);
    wizard.StepBar_Action(0);
    EXPECT_EQ(wizard.intTran->Line(1)->TrnAmt.ToText(), "-1.00");   // going back keeps the edits
    PostTo(wizard);
    // Both edits are gone: the VAT is 20.00 again and the last line is back on SALES1.
    EXPECT_EQ(Column(wizard.lbT(), 5), (QStringList{"120.00 ", "(20.00)", "(100.00)"}));
    EXPECT_EQ(Column(wizard.lbT(), 1), (QStringList{"CUST", "VAT", "SALES1"}));

    wizard.lbT_CellCurrencyChanged(1, 5, Money("-1.00"));
    wizard.puJSON()->setCurrentIndex(wizard.puJSON()->findText("Thirds"));
    // A pick of another basis rebuilds on the second page too: the customer, the VAT and three
    // shares.
    EXPECT_EQ(wizard.lbT()->ListCount(), 5);
}

TEST_P(SplitWizard, ExpensesReverseEverySign)
{
    wAddSplitExpensesTransaction wizard;
    wizard.Prepare();
    EXPECT_EQ(wizard.puAccount()->count(), 4);
    FillFirstPage(wizard, "Supplies", "BANK", "120");
    PostTo(wizard);
    EXPECT_EQ(Column(wizard.lbT(), 5), (QStringList{"(120.00)", "20.00 ", "100.00 "}));
    EXPECT_EQ(Column(wizard.lbT(), 4).value(0), "EXPENSE");
    // An account cell shows its id whole between the pop-up's arrows.
    Account("OFFICEEQUIPMENT", "Office equipment", "E");
    Definition("Kit", "STANDARD", {{"OFFICEEQUIPMENT", 100}}, true);
    Common::EDBJson = {"Supplies", "Kit"};
    // The wizard was prepared before Kit was added to the names, so its list is refreshed for
    // FillFirstPage to find it.
    wizard.Update();
    FillFirstPage(wizard, "Kit", "BANK", "120");
    wizard.show();
    EXPECT_EQ(wizard.lbT()->Cell(2, 1), "OFFICEEQUIPMENT");
    EXPECT_GE(wizard.lbT()->WidthActual(1), QFontMetrics(wizard.lbT()->font()).horizontalAdvance("OFFICEEQUIPMENT") + 34);
    FillFirstPage(wizard, "Supplies", "BANK", "120");
    // OK without a PostTo: the pick of Supplies has already rebuilt the lines.
    wizard.btnOKCancel_OKClick();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    const RecordSetPtr rs = imDB::db->SQLSelect("SELECT AcctID, TrnAmount, Origin FROM Transactions");
    ASSERT_TRUE(rs && !rs->AtEnd());
    EXPECT_EQ(rs->Field("TrnAmount").CurrencyValue().ToText(), "-120.00");
    EXPECT_EQ(rs->Field("Origin").StringValue(), "EDB");
}

TEST_P(SplitWizard, PlusMinusAndTheHeaderFollowingLineZero)
{
    wAddSplitSalesTransaction wizard;
    wizard.Prepare();
    FillFirstPage(wizard, "Shop", "CUST", "120");
    PostTo(wizard);

    wizard.btnPlus_Action();
    ASSERT_EQ(wizard.lbT()->ListCount(), 4);
    EXPECT_EQ(wizard.lbT()->Cell(3, 0), "15-Feb-2024");
    EXPECT_EQ(wizard.lbT()->Cell(3, 1), "");
    EXPECT_EQ(wizard.lbT()->Cell(3, 2), "Shop");
    EXPECT_EQ(wizard.lbT()->Cell(3, 3), "Acme");
    EXPECT_EQ(wizard.lbT()->Cell(3, 4), "SALES");
    // A new line has no account and no amount yet, and the amount shows as a single space, not as
    // 0.00.
    EXPECT_EQ(wizard.lbT()->Cell(3, 5), " ");

    // Adding a line does not select it, so there is nothing to delete yet.
    wizard.btnMinus_Action();
    EXPECT_EQ(dialogs->messages, QStringList{"No transaction has been selected.\n\nNo deletion can occur."});
    EXPECT_EQ(wizard.lbT()->ListCount(), 4);
    wizard.lbT()->SetListIndex(3);
    wizard.btnMinus_Action();
    EXPECT_EQ(wizard.lbT()->ListCount(), 3);

    // Line 0 moved to another account: the header names it, as it carries its amount.
    wizard.lbT_CellPopUpChanged(0, 1, "SAVE", "CUST");
    wizard.btnOKCancel_OKClick();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    const RecordSetPtr rs = imDB::db->SQLSelect("SELECT AcctID, TrnAmount FROM Transactions");
    ASSERT_TRUE(rs && !rs->AtEnd());
    EXPECT_EQ(rs->Field("AcctID").StringValue(), "SAVE");
    EXPECT_EQ(rs->Field("TrnAmount").CurrencyValue().ToText(), "120.00");
}

TEST_P(SplitWizard, NoLinesOrARefusedSaveGiveOneMessageAndKeepTheWizard)
{
    wAddSplitSalesTransaction wizard;
    wizard.Prepare();
    FillFirstPage(wizard, "Shop", "CUST", "120");
    PostTo(wizard);
    // Row 0 is selected anew on each pass, as the lines below move up into its place.
    while (wizard.lbT()->ListCount() > 0) {
        wizard.lbT()->SetListIndex(0);
        wizard.btnMinus_Action();
    }
    dialogs->messages.clear();
    wizard.btnOKCancel_OKClick();
    EXPECT_EQ(dialogs->messages.size(), 1) << dialogs->messages.join("|").toStdString();
    // No lines at all sum to zero, so the balance check cannot be what refuses them.
    EXPECT_NE(dialogs->messages.value(0), "Transaction is not balanced.\n\nPosting of the transaction wll not occur.");
    EXPECT_NE(wizard.result(), QDialog::Accepted);

    // SALES1 is the last of the three lines, so the insert fails after CUST and VAT; the counts of
    // zero below show that the header and those lines are undone with it.
    imDB::db->SQLExecute("CREATE TRIGGER NoSales BEFORE INSERT ON AcMov WHEN NEW.AcctID = 'SALES1' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    PostTo(wizard);   // back on the first step, then forward again: rebuilt
    wizard.StepBar()->SetCurrentStep(0);
    wizard.StepBar_Action(0);
    PostTo(wizard);
    ASSERT_EQ(wizard.lbT()->ListCount(), 3);
    dialogs->messages.clear();
    wizard.btnOKCancel_OKClick();
    EXPECT_EQ(dialogs->messages.size(), 1) << dialogs->messages.join("|").toStdString();
    EXPECT_NE(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(wizard.lbT()->ListCount(), 3);
    EXPECT_EQ(wizard.txtAmt()->text(), "120");
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_EQ(Count("AcMov"), 0);
}

TEST_P(SplitWizard, OKChecksTheFirstPageAgain)
{
    wAddSplitSalesTransaction wizard;
    wizard.Prepare();
    wizard.show();
    // "abc" is not empty, so the step lets it through. Lines built on zero balance as well, which
    // leaves the check of the amount on OK to stop the save.
    FillFirstPage(wizard, "Shop", "CUST", "abc");
    PostTo(wizard);
    EXPECT_EQ(wizard.ppTran()->currentIndex(), 1);   // an unreadable amount builds lines on zero
    wizard.btnOKCancel_OKClick();
    EXPECT_EQ(dialogs->messages, QStringList{"No Amount entered or unreadable."});
    EXPECT_EQ(wizard.focusWidget(), wizard.txtAmt());
    EXPECT_EQ(Count("AcMov"), 0);
}

INSTANTIATE_TEST_SUITE_P(SQLite, SplitWizard, ::testing::Values(1));
