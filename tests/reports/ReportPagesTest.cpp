// The three report pages and the Reports work area on each engine, with real widgets.
#include "ReportsBook.h"

#include "core/Common.h"
#include "core/OutputRecorder.h"
#include "controls/PagePanelHeader.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBModule.h"
#include "db/imDB.h"
#include "ui/reports/ccBalSht.h"
#include "ui/reports/ccPandLList.h"
#include "ui/reports/ccProfLoss.h"
#include "ui/reports/ccReportsTab.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

namespace {

class ReportPages : public ReportsBook
{
protected:
    static QStringList Entries(QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    static void Choose(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        // ASSERT needs a function that returns void, and a failure leaves only this helper; the
        // calling test goes on with the old selection.
        ASSERT_GE(index, 0) << text.toStdString();
        // Qt raises the change only when the index differs, so choosing the entry already shown
        // refills nothing.
        box->setCurrentIndex(index);   // raises the pop-up's change, as a user's choice does
    }

    // The shown texts of one row.
    static QStringList Shown(SpecialListbox* list, int row)
    {
        QStringList texts;
        // Texts come back as displayed: a positive amount ends in a blank, a negative one stands
        // in brackets, zero is a single blank, and a cell without an amount is empty.
        for (int c = 0; c < list->ColumnCount(); ++c)
            texts << list->CellValueAsString(row, c);
        return texts;
    }

    // Pixels drawn in a red that only a negative amount uses.
    static int RedPixels(QWidget* list)
    {
        // The fixed size leaves room for the rows and columns, and grab() paints the widget even
        // when it is not shown.
        list->resize(900, 400);
        const QImage image = list->grab().toImage();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Pale pixels at the edges of letters may miss these limits, so the count is good
                // for "some" or "none", not for an exact number.
                if (c.red() > 190 && c.green() < 90 && c.blue() < 90)
                    ++red;
            }
        return red;
    }

    // The signed amount of a profit-and-loss row: revenue less expense.
    static Currency Signed(SpecialListbox* list, int row)
    {
        // A row fills one of the two columns and the other counts as zero: an expense of 120.00
        // gives -120.00, a revenue of 300.00 gives 300.00.
        return list->CellValueAsCurrency(row, 4) - list->CellValueAsCurrency(row, 3);
    }
};

} // namespace

TEST_P(ReportPages, TheThreePagesAgreeWithTheLedgersAndWithEachOther)
{
    Build();
    ccBalSht balance;
    ccProfLoss profitLoss;
    ccPandLList list;
    balance.Update();
    profitLoss.Update();
    list.Update();
    const QStringList years = {"2018 - 2019", "2017 - 2018", "2016 - 2017"};
    ASSERT_EQ(Entries(balance.puYear()), years);
    ASSERT_EQ(Entries(profitLoss.puYear()), years);
    ASSERT_EQ(list.lbP()->ListCount(), 3);

    Currency openings;
    // A date long before the first movement leaves just the opening balances of the five accounts
    // on the balance sheet.
    for (const char* id : {"BANK", "CASH", "LOAN", "VAT", "ACCRUEDPL"})
        openings += DBModule::BalanceAsAt(id, QDate(1900, 1, 1));
    EXPECT_EQ(openings, Money("700.00"));

    for (int i = 0; i < 3; ++i) {
        const QString year = years[i];
        SCOPED_TRACE(year.toStdString());
        Choose(balance.puYear(), year);
        Choose(profitLoss.puYear(), year);
        // The pop-up runs newest first and the list oldest first, so entry 0 belongs to row 2.
        const int row = 2 - i;   // the list runs oldest first
        ASSERT_EQ(list.lbP()->CellValueAsString(row, 0), year);
        // The entry's data is the year's index in theYears(), which differs from its position in
        // the pop-up.
        const qint64 index = balance.puYear()->currentData().toLongLong();
        const QDate first = balance.theYears().FromDate(index);
        const QDate last = balance.theYears().ToDate(index);

        SpecialListbox* b = balance.lbB();
        ASSERT_EQ(b->ListCount(), 6);
        Currency sum;
        // The last row is the total, so the loop stops before it and adds up the accounts alone.
        for (int r = 0; r < b->ListCount() - 1; ++r) {
            EXPECT_EQ(b->CellValueAsCurrency(r, 3), LedgerClosing(b->CellValueAsString(r, 1), last))
                << b->CellValueAsString(r, 1).toStdString();
            sum += b->CellValueAsCurrency(r, 3);
        }
        const int total = b->LastIndex();
        EXPECT_EQ(b->CellValueAsCurrency(total, 3), sum);
        // What the accounts hold at a year's end is what they opened with plus the results of all
        // years so far. For 2018 - 2019 that is 700.00 - 200.00 = 500.00.
        EXPECT_EQ(b->CellValueAsCurrency(total, 3), openings + list.lbP()->CellValueAsCurrency(row, 4));

        SpecialListbox* p = profitLoss.lbA();
        ASSERT_GE(p->ListCount(), 2);
        // Revenue is stored as negative movements, so the sum of the year's movements is negated
        // before it is compared with the signed row.
        for (int r = 0; r < p->ListCount() - 1; ++r)
            EXPECT_EQ(Signed(p, r), -MovementSum(p->CellValueAsString(r, 1), first, last))
                << p->CellValueAsString(r, 1).toStdString();
        // The total row of the profit and loss page has to match the same year's result in column
        // 3 of the list.
        EXPECT_EQ(Signed(p, p->LastIndex()), list.lbP()->CellValueAsCurrency(row, 3));
    }

    // The finalised year: nothing left, and the posting shows on the profit-and-loss account.
    EXPECT_EQ(Shown(list.lbP(), 0), (QStringList{"2016 - 2017", "(230.00)", "230.00 ", " ", " "}));
    // Column 3 is revenue less expense and column 4 carries it forward: 200.00 - 500.00 = -300.00
    // here, then 100.00 in the next year brings it to -200.00.
    EXPECT_EQ(Shown(list.lbP(), 1), (QStringList{"2017 - 2018", "(500.00)", "200.00 ", "(300.00)", "(300.00)"}));
    EXPECT_EQ(Shown(list.lbP(), 2), (QStringList{"2018 - 2019", " ", "100.00 ", "100.00 ", "(200.00)"}));
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
}

TEST_P(ReportPages, TheYearsOnOffer)
{
    struct Case { const char* name; QDate yearStart; std::vector<QDate> movements; QStringList years; };
    // The years run from the one holding the oldest movement up to the current one, newest first.
    // A year from 1 January ends in the year it began, hence "2018 - 2018", while one from 1 April
    // ends in the next.
    const Case cases[] = {
        {"an empty book offers the current year", QDate(2018, 4, 1), {}, {"2018 - 2019"}},
        {"a 1 January start names one year twice", QDate(2018, 1, 1), {QDate(2016, 7, 1)},
         {"2018 - 2018", "2017 - 2017", "2016 - 2016"}},
        {"a movement on the first day opens that year", QDate(2018, 4, 1), {QDate(2017, 4, 1)},
         {"2018 - 2019", "2017 - 2018"}},
        // The books always offer the current year, even when every movement lies after it.
        {"movements only after the current year", QDate(2018, 4, 1), {QDate(2019, 5, 1)}, {"2018 - 2019"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Movements of the previous case would otherwise add older years to this one's list.
        imDB::db->SQLExecute("DELETE FROM AcMov");
        Common::YearStart = c.yearStart;
        for (const QDate& d : c.movements) {
            AddMovement("BANK", d, "10.00");
            AddMovement("SALES", d, "-10.00");
        }
        // New pages for each case start without an earlier selection, so index 0 below is the
        // page's own choice of the newest year.
        ccBalSht balance;
        ccProfLoss profitLoss;
        balance.Update();
        profitLoss.Update();
        EXPECT_EQ(Entries(balance.puYear()), c.years);
        EXPECT_EQ(Entries(profitLoss.puYear()), c.years);
        EXPECT_EQ(balance.puYear()->currentIndex(), 0);
        EXPECT_EQ(profitLoss.puYear()->currentIndex(), 0);
        // The buttons depend on a year being selected, not on movements, so they are enabled for
        // the empty book too.
        EXPECT_TRUE(balance.btnPrint()->isEnabled());
        EXPECT_TRUE(profitLoss.btnExcel()->isEnabled());
        // Each entry keeps its year's index; the newest is last in the years.
        for (int i = 0; i < balance.puYear()->count(); ++i)
            EXPECT_EQ(balance.theYears().YearText(balance.puYear()->itemData(i).toLongLong()),
                      balance.puYear()->itemText(i));
    }
}

TEST_P(ReportPages, WithNothingSelectedTheListIsEmptyAndNothingIsPrinted)
{
    Build();
    OutputRecorder outputs;
    ccBalSht balance;
    ccProfLoss profitLoss;
    for (ReportYearPage* page : std::initializer_list<ReportYearPage*>{&balance, &profitLoss}) {
        page->Update();
        page->puYear()->clear();   // raises the change with no entry selected
        EXPECT_FALSE(page->btnPrint()->isEnabled());
        EXPECT_FALSE(page->btnExcel()->isEnabled());
        // A disabled button ignores clicks, so the actions are called directly to check that they
        // also do nothing without a year.
        page->btnPrint_Action();
        page->btnExcel_Action();
    }
    // Not even the total row remains, unlike a year without movements, which still shows its
    // total.
    EXPECT_EQ(balance.lbB()->ListCount(), 0);
    EXPECT_EQ(profitLoss.lbA()->ListCount(), 0);
    EXPECT_TRUE(outputs.calls.isEmpty());
}

TEST_P(ReportPages, BalanceSheetRowsTotalAndColours)
{
    ccBalSht balance;
    balance.Update();
    SpecialListbox* b = balance.lbB();
    // Only the opening balances: the loan is negative, and so is the total after a large one.
    ASSERT_EQ(b->ListCount(), 6);
    EXPECT_EQ(Shown(b, 0), (QStringList{"Cash in hand", "CASH", "Asset", "200.00 "}));
    EXPECT_EQ(Shown(b, 1), (QStringList{"Business Current Account", "BANK", "Bank", "1,000.00 "}));
    EXPECT_EQ(Shown(b, 3), (QStringList{"Bank loan", "LOAN", "Liability", "(500.00)"}));
    EXPECT_EQ(Shown(b, 5), (QStringList{"", "Balance Sheet", "", "700.00 "}));
    EXPECT_EQ(b->ColType(), (QStringList{"S", "S", "S", "C"}));
    // The loan's (500.00) is the one negative amount at this point, so the red comes from its row.
    EXPECT_GT(RedPixels(b), 0);

    // Rent is not on the balance sheet, so only the loan's side shows: -500.00 - 2,000.00 =
    // -2,500.00, and the total falls from 700.00 to -1,300.00.
    AddMovement("LOAN", QDate(2018, 5, 1), "-2000.00");
    AddMovement("RENT", QDate(2018, 5, 1), "2000.00");
    balance.Update();
    EXPECT_EQ(Shown(b, 3), (QStringList{"Bank loan", "LOAN", "Liability", "(2,500.00)"}));
    EXPECT_EQ(Shown(b, 5), (QStringList{"", "Balance Sheet", "", "(1,300.00)"}));

    // Without its query the page shows the total row alone, after the query's own message.
    const QTemporaryDir noQueries;
    // The folder is new and empty, so the page's query file cannot be found there.
    Common::folderSQL = noQueries.path();
    balance.Update();
    ASSERT_EQ(b->ListCount(), 1);
    // The total of no accounts is zero, which shows as a blank.
    EXPECT_EQ(Shown(b, 0), (QStringList{"", "Balance Sheet", "", " "}));
    EXPECT_EQ(RedPixels(b), 0);
    EXPECT_EQ(dialogs->messages, QStringList{"UpdateBalSheet.sql does not exist."});
}

TEST_P(ReportPages, ProfitAndLossColumnsByTheSignOfEachAmount)
{
    // This year: sales 300.00, rent 120.00, an account whose movements cancel out.
    AddMovement("SALES", QDate(2018, 4, 2), "-300.00");
    AddMovement("RENT", QDate(2018, 4, 3), "120.00");
    // These two cancel out, yet the account has movements in the year and so still gets a row.
    AddMovement("PURCH", QDate(2018, 4, 4), "50.00");
    AddMovement("PURCH", QDate(2018, 4, 5), "-50.00");
    AddMovement("BANK", QDate(2018, 4, 2), "180.00");
    // Last year: a loss.
    AddMovement("RENT", QDate(2017, 6, 1), "400.00");
    AddMovement("SALES", QDate(2017, 6, 2), "-100.00");
    AddMovement("BANK", QDate(2017, 6, 1), "-300.00");

    ccProfLoss profitLoss;
    profitLoss.Update();
    SpecialListbox* p = profitLoss.lbA();
    ASSERT_EQ(p->ListCount(), 4);
    EXPECT_EQ(Shown(p, 0), (QStringList{"Purchases", "PURCH", "Expense", "", " "}));   // zero counts as revenue
    EXPECT_EQ(Shown(p, 1), (QStringList{"Rent", "RENT", "Expense", "120.00 ", ""}));
    EXPECT_EQ(Shown(p, 2), (QStringList{"Sales", "SALES", "Revenue", "", "300.00 "}));
    // 300.00 of sales less 120.00 of rent leaves a profit of 180.00, which goes in the revenue
    // column.
    EXPECT_EQ(Shown(p, 3), (QStringList{"", "Profit/Loss", "", "", "180.00 "}));
    EXPECT_EQ(p->ColType(), (QStringList{"S", "S", "S", "C", "C"}));
    // An expense is shown as a positive amount in its own column, so no red appears, not even for
    // the loss further down.
    EXPECT_EQ(RedPixels(p), 0);

    Choose(profitLoss.puYear(), "2017 - 2018");
    // Choosing the year refills the list without a call to Update(). Purchases has no movements in
    // that year, so its row is gone.
    ASSERT_EQ(p->ListCount(), 3);
    EXPECT_EQ(Shown(p, 0), (QStringList{"Rent", "RENT", "Expense", "400.00 ", ""}));
    EXPECT_EQ(Shown(p, 1), (QStringList{"Sales", "SALES", "Revenue", "", "100.00 "}));
    // The loss, 400.00 - 100.00 = 300.00, goes in the expense column without a sign.
    EXPECT_EQ(Shown(p, 2), (QStringList{"", "Profit/Loss", "", "300.00 ", ""}));
    EXPECT_EQ(RedPixels(p), 0);

    // A year without movements on either kind of account: the total row alone, zero as revenue.
    AddMovement("BANK", QDate(2016, 6, 1), "1.00");
    AddMovement("CASH", QDate(2016, 6, 1), "-1.00");
    // The years are rebuilt by Update(), so the new one can be chosen only after it.
    profitLoss.Update();
    Choose(profitLoss.puYear(), "2016 - 2017");
    ASSERT_EQ(p->ListCount(), 1);
    EXPECT_EQ(Shown(p, 0), (QStringList{"", "Profit/Loss", "", "", " "}));
}

TEST_P(ReportPages, TheListAccumulatesTheYearsInOrder)
{
    // Each year gets one movement on a revenue or expense account, with BANK as the other side, so
    // each result can be read straight from the amounts.
    AddMovement("SALES", QDate(2016, 5, 1), "-100.00");
    AddMovement("BANK", QDate(2016, 5, 1), "100.00");
    AddMovement("RENT", QDate(2017, 5, 1), "40.00");
    AddMovement("BANK", QDate(2017, 5, 1), "-40.00");
    AddMovement("SALES", QDate(2018, 5, 1), "-10.00");
    AddMovement("BANK", QDate(2018, 5, 1), "10.00");
    ccPandLList list;
    list.Update();
    SpecialListbox* l = list.lbP();
    ASSERT_EQ(l->ListCount(), 3);
    EXPECT_EQ(Shown(l, 0), (QStringList{"2016 - 2017", " ", "100.00 ", "100.00 ", "100.00 "}));
    // The loss of 40.00 reduces the running total from 100.00 to 60.00, and the next year's 10.00
    // raises it to 70.00.
    EXPECT_EQ(Shown(l, 1), (QStringList{"2017 - 2018", "(40.00)", " ", "(40.00)", "60.00 "}));
    EXPECT_EQ(Shown(l, 2), (QStringList{"2018 - 2019", " ", "10.00 ", "10.00 ", "70.00 "}));
    EXPECT_EQ(l->ColType(), (QStringList{"S", "C", "C", "C", "C"}));

    // The table of years is rebuilt first: a new year start shows at the next refresh.
    Common::YearStart = QDate(2018, 1, 1);
    list.Update();
    ASSERT_EQ(l->ListCount(), 3);
    EXPECT_EQ(l->CellValueAsString(0, 0), "2016 - 2016");
    // The movements all fall in May, so they stay in the same three years when the start moves to
    // January and the final total is unchanged.
    EXPECT_EQ(l->CellValueAsString(2, 4), "70.00 ");
}

TEST_P(ReportPages, PrintAndExcelReceiveTheSelectedYearsDays)
{
    Build();
    OutputRecorder outputs;
    ccBalSht balance;
    ccProfLoss profitLoss;
    balance.Update();
    profitLoss.Update();
    // No year has been chosen yet, so this prints the newest one, which ends on 31 March 2019.
    QTest::mouseClick(balance.btnPrint(), Qt::LeftButton);
    Choose(balance.puYear(), "2016 - 2017");
    QTest::mouseClick(balance.btnPrint(), Qt::LeftButton);
    QTest::mouseClick(balance.btnExcel(), Qt::LeftButton);
    Choose(profitLoss.puYear(), "2017 - 2018");
    QTest::mouseClick(profitLoss.btnPrint(), Qt::LeftButton);
    QTest::mouseClick(profitLoss.btnExcel(), Qt::LeftButton);

    using Call = QPair<QString, QVariantList>;
    // The balance sheet is drawn up for one day and gets only the year's last; profit and loss
    // covers a period and gets the first and the last.
    const QList<Call> expected = {
        {"PrintBalSheet", {QDate(2019, 3, 31)}},
        {"PrintBalSheet", {QDate(2017, 3, 31)}},
        {"ExcelBalSheet", {QDate(2017, 3, 31)}},
        {"PrintPandL", {QDate(2017, 4, 1), QDate(2018, 3, 31)}},
        {"ExcelPandL", {QDate(2017, 4, 1), QDate(2018, 3, 31)}},
    };
    // Comparing the whole list also checks the order, and that choosing a year does not print by
    // itself.
    EXPECT_EQ(outputs.calls, expected);
}

TEST_P(ReportPages, TheReportsTabRefreshesOnlyWhatItShould)
{
    Build();
    ccReportsTab tab;
    tab.resize(900, 600);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));

    // Entering the work area: the balance sheet of the newest year; the others stay empty.
    tab.Update();
    EXPECT_EQ(tab.ppReports->currentIndex(), 0);
    EXPECT_EQ(tab.BalSht->puYear()->currentText(), "2018 - 2019");
    EXPECT_EQ(tab.BalSht->lbB()->ListCount(), 6);
    // An empty pop-up shows that this page was not refreshed at all, as a refresh would have
    // offered the years.
    EXPECT_EQ(tab.ProfLoss->puYear()->count(), 0);
    EXPECT_EQ(tab.ProfLoss->lbA()->ListCount(), 0);
    EXPECT_EQ(tab.PandLList->lbP()->ListCount(), 0);

    // A real click on "Profit & Loss" shows and fills that page.
    const auto& tabs = tab.pnlReportsHead->ColPos();
    ASSERT_EQ(tabs.size(), 3);
    // The middle of the second tab is worked out from the header's own positions, so the click
    // does not depend on the width of the captions.
    const QPoint second((tabs[1].TabLeft + tabs[1].TabRight) / 2, tab.pnlReportsHead->height() / 2);
    QTest::mouseClick(tab.pnlReportsHead, Qt::LeftButton, {}, second);
    EXPECT_EQ(tab.ppReports->currentIndex(), 1);
    EXPECT_EQ(tab.ProfLoss->puYear()->currentText(), "2018 - 2019");
    ASSERT_EQ(tab.ProfLoss->lbA()->ListCount(), 2);

    // An older year chosen survives a visit elsewhere; a click on the current tab rebuilds it.
    Choose(tab.ProfLoss->puYear(), "2016 - 2017");
    // The new sale falls in 2018 - 2019, not in the year chosen on the page, and shows there only
    // when that year is built again.
    AddMovement("SALES", QDate(2018, 6, 1), "-5.00");
    AddMovement("CASH", QDate(2018, 6, 1), "5.00");
    // This stands for coming back to the work area: the page in front and its chosen year must
    // both stay.
    tab.Update();
    EXPECT_EQ(tab.ppReports->currentIndex(), 1);
    EXPECT_EQ(tab.ProfLoss->puYear()->currentText(), "2016 - 2017");
    EXPECT_EQ(tab.BalSht->lbB()->CellValueAsString(0, 3), "255.00 ");   // the hidden page is fresh
    // A click on the tab that is already in front starts the page afresh: it returns to the newest
    // year and includes the new sale, 100.00 + 5.00 = 105.00.
    tab.pnlReportsHead_Clicked(tab.pnlReportsHead, 1);
    EXPECT_EQ(tab.ProfLoss->puYear()->currentText(), "2018 - 2019");
    EXPECT_EQ(tab.ProfLoss->lbA()->CellValueAsString(0, 4), "105.00 ");

    // The list is filled by its own tab alone, and only again by its tab.
    tab.pnlReportsHead_Clicked(tab.pnlReportsHead, 2);
    ASSERT_EQ(tab.PandLList->lbP()->ListCount(), 3);
    EXPECT_EQ(tab.PandLList->lbP()->CellValueAsString(2, 3), "105.00 ");
    // A second sale of 5.00 tells a refreshed page (110.00) from one left as it was (105.00).
    AddMovement("SALES", QDate(2018, 6, 2), "-5.00");
    AddMovement("CASH", QDate(2018, 6, 2), "5.00");
    tab.Update();
    tab.pnlReportsHead_Clicked(tab.pnlReportsHead, 7);   // no such tab: nothing
    EXPECT_EQ(tab.PandLList->lbP()->CellValueAsString(2, 3), "105.00 ");
    // Profit and loss is not in front now and keeps its old figures through Update(), unlike the
    // balance sheet, which was refreshed above while hidden.
    EXPECT_EQ(tab.ProfLoss->lbA()->CellValueAsString(0, 4), "105.00 ");
    tab.pnlReportsHead_Clicked(tab.pnlReportsHead, 2);
    EXPECT_EQ(tab.PandLList->lbP()->CellValueAsString(2, 3), "110.00 ");
    tab.pnlReportsHead_Clicked(tab.pnlReportsHead, 0);
    EXPECT_EQ(tab.BalSht->puYear()->currentText(), "2018 - 2019");
    // Cash has received both amounts of 5.00, so it stands 5.00 above the 255.00 seen before.
    EXPECT_EQ(tab.BalSht->lbB()->CellValueAsString(0, 3), "260.00 ");
}

// A table the reports read is unreadable: each page shows the database's message once and no
// total of accounts it could not read, and shows the books again once the table is back.
TEST_P(ReportPages, AnUnreadableTableGivesOneMessageAndNoTotal)
{
    Build();
    ccBalSht balance;
    ccProfLoss profitLoss;
    ccPandLList list;
    // The refresh call is wrapped in a function so that one loop can drive all three pages. The
    // functions hold references to the pages above, which have to outlive them.
    struct Page
    {
        const char* name;
        std::function<void()> refresh;
        SpecialListbox* rows;
    };
    const std::vector<Page> pages = {{"balance sheet", [&] { balance.Update(); }, balance.lbB()},
                                     {"profit and loss", [&] { profitLoss.Update(); }, profitLoss.lbA()},
                                     {"years", [&] { list.Update(); }, list.lbP()}};
    const char* tables[] = {"AcMov", "Accounts"};
    for (const Page& page : pages) {
        page.refresh();
        const int listed = page.rows->ListCount();
        // More than one row means that there is something besides a total to lose and to get back.
        ASSERT_GT(listed, 1) << page.name;
        for (const char* table : tables) {
            const std::string label = std::string(page.name) + " / " + table;
            dialogs->messages.clear();
            // Renaming makes reads of the table fail while its rows are kept, so the books can be
            // restored exactly. Both places of %1 are filled by the one argument.
            imDB::db->SQLExecute(QStringLiteral("ALTER TABLE %1 RENAME TO %1Away").arg(table));
            // If the rename itself failed, the refresh would succeed and the checks below would
            // say nothing about an unreadable table.
            ASSERT_FALSE(imDB::db->Error()) << label;
            page.refresh();
            // A failed read leaves no total either, as a blank or partial one would look like a
            // real figure. This differs from a missing query file, where the balance sheet keeps
            // its total row.
            EXPECT_EQ(page.rows->ListCount(), 0) << label;
            ASSERT_EQ(dialogs->messages.size(), 1) << label << ": " << dialogs->messages.join("|").toStdString();
            // Only the start is compared, because the rest of the text is the database's own and
            // may differ between engines.
            EXPECT_TRUE(dialogs->messages[0].startsWith("Database Error.\n")) << label;

            // The table has to be back before the next one is renamed, so that each round has
            // exactly one unreadable table.
            imDB::db->SQLExecute(QStringLiteral("ALTER TABLE %1Away RENAME TO %1").arg(table));
            ASSERT_FALSE(imDB::db->Error()) << label;
            page.refresh();
            EXPECT_EQ(page.rows->ListCount(), listed) << label;
            // The count is still 1 from before, so the refresh after the repair brought no further
            // message.
            EXPECT_EQ(dialogs->messages.size(), 1) << label;
        }
    }
}

// Each test above runs once per engine, and EngineName gives each run its name in the results.
INSTANTIATE_TEST_SUITE_P(Engines, ReportPages, ::testing::Values(1, 2), EngineName);
