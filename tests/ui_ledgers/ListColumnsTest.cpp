/*
 * Checks that the month and movements lists share out their width so that the important columns
 * stay readable in a narrow panel. Each test adds a movement with a long payee, shows the panel at
 * 560 pixels, lets the pending layout run and compares column widths with the room the text needs.
 */
#include "LedgerFixture.h"

#include "controls/ColumnFitting.h"
#include "controls/list/TypedListGrid.h"
#include "ui/main/ListLook.h"
#include "ui/main/ccActData.h"
#include "ui/main/ccMovements.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

// The width a cell's text needs, measured in the font the list draws it in.
int TextNeed(const SpecialListbox* list, int row, int column)
{
    // The padding is included because a column's width covers it as well as the text.
    return QFontMetrics(list->font()).horizontalAdvance(list->Cell(row, column)) + SpecialListbox::kColumnPadding;
}

} // namespace

using ListColumnsTest = LedgerFixture;

TEST_F(ListColumnsTest, MonthPanelShowsDatesAndAmountsWholeBesideALongPayee)
{
    AddMovement("CASH", QDate(2024, 2, 10), "-1234.56",
                "A payee with a very long name that cannot possibly fit in the list at all");

    ccActData panel;
    panel.resize(560, 300);
    panel.show();
    panel.Update("CASH");
    QCoreApplication::processEvents();

    SpecialListbox* lb = panel.lbDat();
    // One movement gives three rows; row 1, measured below, is the movement itself.
    ASSERT_EQ(lb->ListCount(), 3);
    for (int column : {0, 1, 4, 5})
        EXPECT_GE(lb->columnWidth(column), TextNeed(lb, 1, column)) << "column " << column;
    EXPECT_GT(lb->columnWidth(3), 0);
    EXPECT_LT(lb->columnWidth(3), TextNeed(lb, 1, 3));

    // Wider, the spare room goes to the payee; the others keep their widths.
    const int dateWidth = lb->columnWidth(0);
    // Taken at 560 pixels, before the panel grows by 200, so the two widths can be compared.
    const int payeeWidth = lb->columnWidth(3);
    panel.resize(760, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(lb->columnWidth(0), dateWidth);
    EXPECT_GT(lb->columnWidth(3), payeeWidth);
}

TEST_F(ListColumnsTest, MovementsPanelKeepsEveryColumnShownWhenNarrow)
{
    AddMovement("CASH", QDate(2024, 2, 10), "1250.00", "Acme Widgets Limited of Greater Manchester");

    ccMovements panel;
    panel.SheetType = "A";
    panel.resize(560, 300);
    panel.show();
    panel.SetAccountID("CASH");
    QCoreApplication::processEvents();

    SpecialListbox* lb = panel.lbM();
    ASSERT_GE(lb->ListCount(), 2);
    for (int column = 0; column < lb->columnCount(); ++column)
        EXPECT_FALSE(lb->isColumnHidden(column)) << "column " << column;
    // The last row is the movement; with two rows that is row 1.
    const int last = lb->ListCount() - 1;
    for (int column : {3, 7, 8})
        EXPECT_GE(lb->columnWidth(column), TextNeed(lb, last, column)) << "column " << column;
}
