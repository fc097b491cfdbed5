// The report lists laid out at their page's size with long names and large amounts:
// figures, ids and types show whole, the account's name takes the room left.
#include "ReportsBook.h"

#include "support/ListFitCheck.h"

#include "controls/list/TypedListGrid.h"
#include "ui/reports/ccBalSht.h"
#include "ui/reports/ccPandLList.h"
#include "ui/reports/ccProfLoss.h"

#include <QTest>

namespace {

class ReportListLayout : public ReportsBook
{
};

TEST_P(ReportListLayout, FiguresIdsAndTypesShowWholeAtThePageSize)
{
    Build();
    AddAccount("BUSINESSCURRENT", "Business Current Account held at Northern Bank", "B", "-99999999.99");
    AddAccount("EQUIPMENTLEASE", "Equipment lease with Northern Finance Company", "L", "99999999.99");
    // Each posting adds up to zero, so both sides carry the same wide amount into the lists.
    Post(QDate(2018, 5, 2), "Sales",
         {{"BUSINESSCURRENT", "88888888.88"}, {"SALES", "-88888888.88"}});
    Post(QDate(2018, 5, 3), "Expenses",
         {{"RENT", "77777777.77"}, {"BUSINESSCURRENT", "-77777777.77"}});

    ccBalSht balance;
    ccProfLoss profitLoss;
    ccPandLList years;
    // The column numbers in whole must show uncut. Column 0 of the first two lists, the account's
    // name, is left out because it may be shortened; the list of years has no such column.
    struct Case { const char* name; QWidget* page; SpecialListbox* list; QVector<int> whole; };
    const Case cases[] = {
        {"balance sheet", &balance, balance.lbB(), {1, 2, 3}},
        {"profit and loss", &profitLoss, profitLoss.lbA(), {1, 2, 3, 4}},
        {"profit and loss by year", &years, years.lbP(), {0, 1, 2, 3, 4}},
    };
    balance.Update();
    profitLoss.Update();
    years.Update();
    for (const Case& c : cases) {
        c.page->show();   // the page's own size
        // The widths are checked only once the window is really on screen and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.page));
        ExpectColumnsFit(c.name, c.list, c.whole);
        // Spaces become hyphens, so "balance sheet" is saved as report-balance-sheet.
        SaveListShot(c.page, QStringLiteral("report-%1").arg(QString::fromLatin1(c.name).replace(u' ', u'-')));
        c.page->resize(380, 300);
        // Waiting runs the event loop, so the new size reaches the list before its columns are
        // measured again.
        QTest::qWait(20);
        ExpectColumnsFit(c.name, c.list, c.whole);
        SaveListShot(c.page, QStringLiteral("report-%1-narrow").arg(QString::fromLatin1(c.name).replace(u' ', u'-')));
        c.page->hide();
    }
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
}

// Only one engine is used here, as the checks are about column widths.
INSTANTIATE_TEST_SUITE_P(Engines, ReportListLayout, ::testing::Values(1), EngineName);

} // namespace
