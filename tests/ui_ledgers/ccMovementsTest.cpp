/*
 * Pins down the rows, signs, running balances and button state that the movements panel shows for
 * one account over a date range. The tests store accounts and movements through the fixture,
 * choose an account with SetAccountID, change dates or run actions, and read the grid back as
 * formatted text. SheetType has to be set before SetAccountID, since that call fills the list and
 * the type decides whether an opening row appears. The last test gives the same movements to the
 * month panel, so both ledgers must agree on order and balance.
 */
#include "LedgerFixture.h"

#include "controls/list/TypedListGrid.h"
#include "db/imDB.h"
#include "ui/main/ccActData.h"
#include "ui/main/ccMovements.h"

#include <QDateEdit>
#include <QPushButton>

namespace {

QStringList RowTexts(ccMovements& panel, int row)
{
    // Nine columns are read; the tests rely mostly on 3 for the date, 5 for the text, 6 for debit,
    // 7 for credit and 8 for the running balance.
    QStringList texts;
    for (int c = 0; c < 9; ++c)
        texts << panel.lbM()->CellValueAsString(row, c);
    return texts;
}

} // namespace

using ccMovementsTest = LedgerFixture;

// 2024 is a leap year, so the month ends on the 29th. The transfer button starts enabled although
// no account is chosen; it takes a reload with an empty id to turn it off.
TEST_F(ccMovementsTest, OpensOnTheCurrentMonthWithNothingListed)
{
    ccMovements panel;
    EXPECT_EQ(panel.fromDate()->date(), QDate(2024, 2, 1));
    EXPECT_EQ(panel.toDate()->date(), QDate(2024, 2, 29));
    EXPECT_EQ(panel.lbM()->ListCount(), 0);
    EXPECT_TRUE(panel.btnTransfer()->isEnabled());
    EXPECT_TRUE(panel.AccountID().isEmpty());
}

// A balance of -150.00 puts 150.00 in the debit column and (150.00) in the balance column, while
// 150.00 goes to the credit column. The unused side holds one blank rather than an empty string,
// so the trailing spaces in the expected texts matter.
TEST_F(ccMovementsTest, OpeningRowSignsFollowTheBalanceBroughtForward)
{
    AddAccount("OWED", "Owed", "A", "-150.00");
    AddAccount("HELD", "Held", "A", "150.00");
    AddAccount("NONE", "None", "A", "0");
    struct Case { const char* account; QStringList opening; };
    const Case cases[] = {
        {"OWED", {"", "", "", "01-Feb-2024", "", "Opening Balance", "150.00 ", " ", "(150.00)"}},
        {"HELD", {"", "", "", "01-Feb-2024", "", "Opening Balance", " ", "150.00 ", "150.00 "}},
    };
    ccMovements panel;
    panel.SheetType = "a";   // any letter case
    for (const Case& c : cases) {
        panel.SetAccountID(c.account);
        ASSERT_EQ(panel.lbM()->ListCount(), 1) << c.account;
        EXPECT_EQ(RowTexts(panel, 0), c.opening) << c.account;
    }
    // A zero balance brought forward gives no opening row, even on a sheet type that shows one for
    // other accounts.
    panel.SetAccountID("NONE");
    EXPECT_EQ(panel.lbM()->ListCount(), 0);
}

TEST_F(ccMovementsTest, DebitHoldsNegativeAmountsAndTheBalanceRunsInDateThenKeyOrder)
{
    // The January movement joins the balance brought forward: -150.00 + 10.00 = -140.00. February
    // then runs -160.00, -160.00 and -125.00. The movement of the 29th is stored before those of
    // the 1st, so the list has to sort by date before key.
    AddAccount("OWED", "Owed", "A", "-150.00");
    AddMovement("OWED", QDate(2024, 1, 31), "10.00", "before the From date");
    AddMovement("OWED", QDate(2024, 2, 29), "35.00", "on the To date");
    AddMovement("OWED", QDate(2024, 2, 1), "-20.00", "on the From date");
    AddMovement("OWED", QDate(2024, 2, 1), "0", "nothing");
    AddMovement("OWED", QDate(2024, 3, 1), "1.00", "after the To date");

    for (const char* sheetType : {"A", "E"}) {
        SCOPED_TRACE(sheetType);
        ccMovements panel;
        panel.SheetType = sheetType;
        panel.SetAccountID("OWED");
        // Type E leaves out the opening row but still counts its amount, so the movement rows are
        // the same and just start one row higher.
        const int first = QString(sheetType) == "A" ? 1 : 0;
        ASSERT_EQ(panel.lbM()->ListCount(), first + 3);
        if (first) {
            EXPECT_EQ(panel.lbM()->CellValueAsString(0, 8), "(140.00)");
        }
        EXPECT_EQ(RowTexts(panel, first),
                  (QStringList{"OWED", "BNK", "BANK", "01-Feb-2024", "", "on the From date", "20.00 ", " ", "(160.00)"}));
        // A zero amount leaves both amount columns blank and repeats the balance above it.
        EXPECT_EQ(RowTexts(panel, first + 1).mid(5), (QStringList{"nothing", " ", " ", "(160.00)"}));
        EXPECT_EQ(RowTexts(panel, first + 2).mid(3),
                  (QStringList{"29-Feb-2024", "", "on the To date", " ", "35.00 ", "(125.00)"}));
    }
}

TEST_F(ccMovementsTest, DatesReloadTheShownAccount)
{
    AddMovement("CASH", QDate(2024, 2, 10), "5.00", "february");
    AddMovement("CASH", QDate(2024, 3, 10), "7.00", "march");
    ccMovements panel;
    panel.SheetType = "A";
    panel.SetAccountID("CASH");
    EXPECT_EQ(panel.lbM()->ListCount(), 2);

    // Setting a date is enough to reload the list. CASH opens at 100.00, so the March row ends at
    // 100.00 + 5.00 + 7.00 = 112.00.
    panel.toDate()->setDate(QDate(2024, 3, 31));
    EXPECT_EQ(panel.lbM()->ListCount(), 3);
    EXPECT_EQ(panel.lbM()->CellValueAsString(2, 8), "112.00 ");

    // February now lies before the range, so its 5.00 moves into the opening row: 105.00.
    panel.fromDate()->setDate(QDate(2024, 3, 1));
    ASSERT_EQ(panel.lbM()->ListCount(), 2);
    EXPECT_EQ(panel.lbM()->CellValueAsString(0, 8), "105.00 ");

    // From after To: no movements, the balance brought forward stays.
    panel.fromDate()->setDate(QDate(2024, 4, 1));
    ASSERT_EQ(panel.lbM()->ListCount(), 1);
    EXPECT_EQ(panel.lbM()->CellValueAsString(0, 5), "Opening Balance");
    EXPECT_EQ(panel.lbM()->CellValueAsString(0, 8), "112.00 ");
}

TEST_F(ccMovementsTest, TheTransferButtonFollowsTheReloads)
{
    ccMovements panel;
    panel.SheetType = "E";
    panel.SetAccountID(QString());
    EXPECT_FALSE(panel.btnTransfer()->isEnabled());
    EXPECT_EQ(panel.lbM()->ListCount(), 0);

    // An account without rows leaves the button as it was: off here.
    panel.SetAccountID("BANK");
    EXPECT_FALSE(panel.btnTransfer()->isEnabled());

    AddMovement("RENT", QDate(2024, 2, 3), "12.00");
    panel.SetAccountID("RENT");
    EXPECT_TRUE(panel.btnTransfer()->isEnabled());

    // ...and on here.
    panel.SetAccountID("BANK");
    EXPECT_TRUE(panel.btnTransfer()->isEnabled());
    EXPECT_EQ(panel.AccountID(), "BANK");

    // Export and print with no account do nothing; the panel shows no message.
    panel.SetAccountID(QString());
    panel.btnExcel_Action();
    panel.btnPrint_Action();
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(ccMovementsTest, ATimedMovementEnteredBeforeAPlainOneOnItsDayStaysFirstOnBothPanels)
{
    // Stored text puts "2024-02-10" before "2024-02-10 09:00:00"; the ledger keeps key order.
    AddAccount("TILL", "Till", "A", "0");
    AddMovement("TILL", QDate(2024, 2, 9), "5.00", "the day before");
    AddMovement("TILL", QDateTime(QDate(2024, 2, 10), QTime(9, 0)), "10.00", "timed, entered first");
    AddMovement("TILL", QDate(2024, 2, 10), "-4.00", "plain, entered second");
    AddMovement("TILL", QDate(2024, 2, 11), "1.00", "the day after");

    ccMovements movements;
    movements.SheetType = "E";
    movements.SetAccountID("TILL");
    ASSERT_EQ(movements.lbM()->ListCount(), 4);
    QStringList payees, balances;
    for (int row = 0; row < 4; ++row) {
        payees << movements.lbM()->CellValueAsString(row, 5);
        balances << movements.lbM()->CellValueAsString(row, 8);
    }
    EXPECT_EQ(payees, (QStringList{"the day before", "timed, entered first", "plain, entered second", "the day after"}));
    // If the two entries of the 10th were swapped, the balances would run 5.00, 1.00, 11.00,
    // 12.00, so this list catches a wrong order as well as a wrong sum.
    EXPECT_EQ(balances, (QStringList{"5.00 ", "15.00 ", "11.00 ", "12.00 "}));

    ccActData month;
    month.Update("TILL");   // February 2024, today's month
    // Here the movements sit between an opening and a closing row, with the text in column 3 and
    // the balance in column 5. The opening row stays even at zero, with a blank balance.
    ASSERT_EQ(month.lbDat()->ListCount(), 6);
    payees.clear();
    balances.clear();
    for (int row = 0; row < 6; ++row) {
        payees << month.lbDat()->CellValueAsString(row, 3);
        balances << month.lbDat()->CellValueAsString(row, 5);
    }
    EXPECT_EQ(payees, (QStringList{"Opening Balance", "the day before", "timed, entered first", "plain, entered second",
                                   "the day after", "Closing Balance"}));
    EXPECT_EQ(balances, (QStringList{" ", "5.00 ", "15.00 ", "11.00 ", "12.00 ", "12.00 "}));
}
