/*
 * Checks the monthly account list of ccActData against movements added through the fixture. A test
 * adds movements, builds a panel, picks a month and year, then hands the account to Update and
 * compares the listed rows as text. The panel keeps that account, so later month changes need no
 * new Update. The balances expected here imply that CASH starts at 100.00 before any movement is
 * added.
 */
#include "LedgerFixture.h"

#include "core/kvExtendsDate.h"
#include "controls/list/TypedListGrid.h"
#include "ui/main/ccActData.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

struct Shown
{
    QString date, type, payee, amount, balance;
};

// Copies the grid as text so that tests compare what the user sees, including the padding of
// amounts. Column 2 is skipped, so the fields after type come from columns 3 to 5.
QVector<Shown> Rows(ccActData& panel)
{
    QVector<Shown> rows;
    SpecialListbox* lb = panel.lbDat();
    for (int r = 0; r < lb->ListCount(); ++r)
        rows.append({lb->CellValueAsString(r, 0), lb->CellValueAsString(r, 1), lb->CellValueAsString(r, 3),
                     lb->CellValueAsString(r, 4), lb->CellValueAsString(r, 5)});
    return rows;
}

void ShowMonth(ccActData& panel, int month, const QString& year)
{
    // The year goes in first so that the rebuild set off by the month change already uses it.
    panel.txtYear()->setText(year);
    panel.puMonth()->setCurrentIndex(month - 1);   // its change handler rebuilds the list
    // Needed when the month is already selected, because setCurrentIndex then signals no change
    // and the new year would not be picked up.
    panel.txtYear_LostFocus();
}

} // namespace

using ccActDataTest = LedgerFixture;

TEST_F(ccActDataTest, FebruaryOfALeapYearHasItsOpeningTwoMovementsAndClosing)
{
    // Falls before the month, so it only raises the opening balance: 100.00 + 10.00 = 110.00.
    // February then runs 110.00 + 20.00 - 5.00 = 125.00.
    AddMovement("CASH", QDate(2024, 1, 31), "10.00", "last of January");
    AddMovement("CASH", QDate(2024, 2, 1), "20.00", "first of February");
    AddMovement("CASH", QDate(2024, 2, 29), "-5.00", "last of February");
    AddMovement("CASH", QDate(2024, 3, 1), "7.00", "first of March");
    AddMovement("BANK", QDate(2024, 2, 10), "99.00", "another account");

    ccActData panel;
    ShowMonth(panel, 2, "2024");
    panel.Update("CASH");

    const QVector<Shown> rows = Rows(panel);
    // An assertion rather than an expectation, since the indexing below would run past the end of
    // a shorter list.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].date, "01-Feb-2024");
    EXPECT_EQ(rows[0].payee, "Opening Balance");
    EXPECT_EQ(rows[0].balance, "110.00 ");
    EXPECT_EQ(rows[1].date, "01-Feb-2024");
    EXPECT_EQ(rows[1].payee, "first of February");
    EXPECT_EQ(rows[1].amount, "20.00 ");
    EXPECT_EQ(rows[1].balance, "130.00 ");
    EXPECT_EQ(rows[2].date, "29-Feb-2024");
    EXPECT_EQ(rows[2].amount, "(5.00)");
    EXPECT_EQ(rows[2].balance, "125.00 ");
    EXPECT_EQ(rows[3].date, "29-Feb-2024");
    EXPECT_EQ(rows[3].payee, "Closing Balance");
    EXPECT_EQ(rows[3].balance, "125.00 ");
    EXPECT_EQ(panel.intAct, "CASH");

    // The next month opens where this one closed.
    ShowMonth(panel, 3, "2024");
    const QVector<Shown> march = Rows(panel);
    ASSERT_EQ(march.size(), 3);
    EXPECT_EQ(march[0].balance, "125.00 ");
    EXPECT_EQ(march[2].date, "31-Mar-2024");
    EXPECT_EQ(march[2].balance, "132.00 ");
}

TEST_F(ccActDataTest, BackDatedAndTimedMovementsKeepTheirDayAndOrder)
{
    // Entered before the earlier-dated 50.00, yet listed after it, so rows follow the date and not
    // the order of entry.
    AddMovement("CASH", QDate(2024, 2, 20), "-30.00", "entered first");
    AddMovement("CASH", QDate(2024, 2, 5), "50.00", "back-dated");
    AddMovement("CASH", QDateTime(QDate(2024, 2, 29), QTime(16, 30)), "1.00", "late on the last day");
    // One second before February, so it belongs to the opening balance: 102.00, then 152.00,
    // 122.00 and 123.00.
    AddMovement("CASH", QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)), "2.00", "late on the day before");

    ccActData panel;
    ShowMonth(panel, 2, "2024");
    panel.Update("CASH");

    const QVector<Shown> rows = Rows(panel);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].balance, "102.00 ");
    EXPECT_EQ(rows[1].payee, "back-dated");
    EXPECT_EQ(rows[1].balance, "152.00 ");
    EXPECT_EQ(rows[2].payee, "entered first");
    EXPECT_EQ(rows[2].balance, "122.00 ");
    EXPECT_EQ(rows[3].payee, "late on the last day");
    EXPECT_EQ(rows[3].balance, "123.00 ");
    EXPECT_EQ(rows[4].balance, "123.00 ");
}

TEST_F(ccActDataTest, MonthsAndYearsAtTheirEdges)
{
    AddMovement("CASH", QDate(2023, 12, 31), "-100.00", "year end");

    ccActData panel;
    // Opens at the current month and year, with an empty list.
    EXPECT_EQ(panel.puMonth()->currentText(), "2");
    EXPECT_EQ(panel.txtYear()->text(), "2024");
    EXPECT_EQ(panel.lbDat()->ListCount(), 0);

    ShowMonth(panel, 12, "2023");
    panel.Update("CASH");
    QVector<Shown> rows = Rows(panel);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].date, "01-Dec-2023");
    EXPECT_EQ(rows[2].date, "31-Dec-2023");
    EXPECT_EQ(rows[2].balance, " ");   // zero shows as a blank

    // January 2024 opens at zero; a month with no movements shows the two balance rows.
    ShowMonth(panel, 1, "2024");
    rows = Rows(panel);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].date, "31-Jan-2024");

    // A year that is no number lists nothing; typing alone does not refresh.
    panel.txtYear()->setText("abc");
    EXPECT_EQ(panel.lbDat()->ListCount(), 2);
    panel.txtYear_LostFocus();
    EXPECT_EQ(panel.lbDat()->ListCount(), 0);
    EXPECT_EQ(panel.intAct, "CASH");

    // No account: the list empties and stays empty on a change of month.
    panel.Update(QString());
    // Restores a valid year after "abc", so only the lack of an account can keep the list empty.
    ShowMonth(panel, 2, "2024");
    EXPECT_EQ(panel.lbDat()->ListCount(), 0);
    // Neither the unreadable year nor the missing account may raise a message.
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(ccActDataTest, OpensInJanuaryAtJanuaryOfTheCurrentYear)
{
    // Must precede the panel, which takes its starting month and year from this date when built.
    kvExtendsDate::SetToday(QDate(2025, 1, 3));
    ccActData panel;
    EXPECT_EQ(panel.puMonth()->currentText(), "1");
    EXPECT_EQ(panel.txtYear()->text(), "2025");
}
