#include "LedgerFixture.h"

#include "controls/ColumnFitting.h"
#include "controls/TypedListGrid.h"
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
    return QFontMetrics(list->font()).horizontalAdvance(list->Cell(row, column)) + SpecialListbox::kColumnPadding;
}

} // namespace

TEST(ColumnFittingFairWidths, ColumnsThatFitGetTheirNeedAndTheFlexibleOneTheRest)
{
    const QVector<int> widths = ColumnFitting::FairWidths({80, 40, 200, 90}, {true, false, false, true}, 600, 2);
    EXPECT_EQ(widths, (QVector<int>{80, 40, 390, 90}));
}

TEST(ColumnFittingFairWidths, WhenTooNarrowDatesAndAmountsStayWholeAndTextsShareByTheirNeed)
{
    struct Case { int available; QVector<int> minimum; QVector<int> widths; };
    const Case cases[] = {
        // 200 pixels for texts needing 30, 200 and 300: the short one keeps its 30 (its share,
        // 11, is below its minimum), the others share 170 as 200 to 300.
        {400, {0, 30, 60, 60, 0}, {100, 30, 68, 102, 100}},
        // With no minimum every text takes its share of 100: 5, 37, and the rest.
        {300, {}, {100, 5, 37, 58, 100}},
        // Minimums that do not fit: the list grows past its room and will scroll.
        {250, {0, 30, 60, 60, 0}, {100, 30, 60, 60, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        const QVector<int> widths =
            ColumnFitting::FairWidths({100, 30, 200, 300, 100}, {true, false, false, false, true}, c.available, 3, c.minimum);
        EXPECT_EQ(widths, c.widths);
    }
}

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
    ASSERT_EQ(lb->ListCount(), 3);
    for (int column : {0, 1, 4, 5})
        EXPECT_GE(lb->columnWidth(column), TextNeed(lb, 1, column)) << "column " << column;
    EXPECT_GT(lb->columnWidth(3), 0);
    EXPECT_LT(lb->columnWidth(3), TextNeed(lb, 1, 3));

    // Wider, the spare room goes to the payee; the others keep their widths.
    const int dateWidth = lb->columnWidth(0);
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
    const int last = lb->ListCount() - 1;
    for (int column : {3, 7, 8})
        EXPECT_GE(lb->columnWidth(column), TextNeed(lb, last, column)) << "column " << column;
}
