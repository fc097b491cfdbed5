// The column rule of the typed grid: the heading's resize and the grid's own refit keep
// dates and figures whole whatever the width; texts share what is left.
#include "support/ListFitCheck.h"

#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridFiller.h"

#include "core/Currency.h"
#include "core/ShownText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

int Drawn(const SpecialListbox& lb, int row, int column)
{
    const int left = lb.ColumnAlignment(column) <= 1 ? 6 : 4;
    return left + QFontMetrics(lb.font()).horizontalAdvance(lb.Cell(row, column)) + 4;
}

void FillPayments(SpecialListbox& lb)
{
    lb.InitialValue = QStringLiteral("Date\tReference\tPayee\tAmount");
    const char* references[] = {"INV-000012345-REMITTANCE", "SO 4471", "1"};
    const char* payees[] = {"Northern Electricity Distribution plc", "Rent", "Wholesale Garden Supplies Limited"};
    const char* amounts[] = {"-99999999.99", "88888888.88", "0.5"};
    for (int i = 0; i < 3; ++i) {
        lb.AddRow();
        lb.CellValue(i, 0, QDate(2024, 11, 28 + i));
        lb.CellValue(i, 1, QString::fromLatin1(references[i]));
        lb.CellValue(i, 2, QString::fromLatin1(payees[i]));
        lb.CellValue(i, 3, *Currency::FromText(QString::fromLatin1(amounts[i])));
    }
}

void ExpectDatesAndAmountsWhole(const SpecialListbox& lb, const QVector<int>& columns = {0, 3})
{
    for (int r = 0; r < lb.ListCount(); ++r)
        for (int c : columns)
            EXPECT_LE(Drawn(lb, r, c), lb.columnWidth(c)) << "row " << r << " column " << c;
}

// A ledger of one account: the account the same on every row, types and references that
// differ, 44-character payees, memos and nine-digit figures under long titles.
void FillLedger(SpecialListbox& lb, int rows)
{
    lb.InitialValue = QStringLiteral("Date\tAccount ID\tType\tReference\tPayee\tMemo\tAccumulated Amount");
    const char* payees[] = {"Timberline Garden Supplies Wholesale Limited", "Northern Counties Office Stationery Supplies",
                            "Allotment Holders Association"};
    const char* types[] = {"DIRECTDEBIT", "DEBIT", "CREDIT"};
    for (int i = 0; i < rows; ++i) {
        lb.AddRow();
        lb.CellValue(i, 0, QDate(2026, 11, 1).addDays(i));
        lb.CellValue(i, 1, QStringLiteral("Business Current Account No 01"));
        lb.CellValue(i, 2, QString::fromLatin1(types[i % 3]));
        lb.CellValue(i, 3, QStringLiteral("INV-2026-%1").arg(i + 1, 6, 10, QLatin1Char('0')));
        lb.CellValue(i, 4, QString::fromLatin1(payees[i % 3]));
        lb.CellValue(i, 5, QStringLiteral("Quarterly garden maintenance, as agreed %1").arg(i));
        lb.CellValue(i, 6, *Currency::FromText(QStringLiteral("-123456789.12")));
    }
}

// An account list: names of up to 30 characters, descriptions that say more on every row,
// ids, a type the same on every row and two figures.
void FillAccounts(SpecialListbox& lb)
{
    lb.InitialValue = QStringLiteral("Name\tDescription\tAccount ID\tType\tCurrent\tCredit Limit");
    const char* names[] = {"Bank Charges", "Office Supplies and Stationery", "Purchases", "Accrued Profit and Loss",
                           "Long Term Loan from the Bank 2", "VAT Control Account"};
    for (int i = 0; i < 6; ++i) {
        lb.AddRow();
        lb.CellValue(i, 0, QString::fromLatin1(names[i]));
        lb.CellValue(i, 1, QString::fromLatin1(names[i]) + QStringLiteral(" - as the accountant keeps it"));
        lb.CellValue(i, 2, QStringLiteral("ACCOUNT%1").arg(i));
        lb.CellValue(i, 3, QStringLiteral("Liability"));
        lb.CellValue(i, 4, *Currency::FromText(QStringLiteral("-999999999.99")));
        lb.CellValue(i, 5, *Currency::FromText(QStringLiteral("-99999999.99")));
    }
}

// A payee or memo is read by its first characters: at the list's readable width each shows
// its first 12 at least beside every title whole, while the account the same on every row
// keeps its title and no more, and the codes their telling ends; only narrower do the titles
// and then the texts give way, down to a letter, the first column and the figures keeping theirs.
TEST(ColumnFitting, TextsKeepTheirFirstCharactersBeforeCodesAndRepeatedColumnsGetMore)
{
    SpecialListbox lb;
    FillLedger(lb, 9);
    auto* heading = new ListBoxHeading(&lb);
    lb.resize(1600, 300);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    ColumnFitting::Fit(&lb, heading, 4, {}, {4}, {1, 2, 3});
    const int readable = ColumnFitting::ReadableWidth(&lb);
    const int floor = ColumnFitting::FloorWidth(&lb);
    ASSERT_LT(floor, readable);
    ASSERT_LT(readable, ColumnFitting::WholeWidth(&lb));
    const int letter = QFontMetrics(lb.font()).horizontalAdvance(QStringLiteral("W\u2026")) + 12;
    const QFontMetrics titles(SpecialListbox::LayoutFont(heading->TextFont, heading->TextSize));
    auto titleRoom = [&](int column) { return titles.horizontalAdvance(lb.InitialValue.split(u'\t').value(column) + u' ') + 12; };

    for (const int width : {readable, readable + 60}) {
        SCOPED_TRACE(width);
        lb.resize(width, 300);
        QTest::qWait(20);
        EXPECT_EQ(lb.horizontalScrollBar()->maximum(), 0);
        ExpectDatesAndAmountsWhole(lb, {0, 6});
        const QStringList unreadable = ReadableTextFaults(&lb);
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(u'\n').toStdString();
        for (int r = 0; r < lb.ListCount(); ++r) {
            // Types and references show what tells them apart.
            for (const int c : {2, 3}) {
                const QString shown = lb.FittedShown(r, c);
                EXPECT_TRUE(shown == lb.Cell(r, c) || (shown.startsWith(lb.Cell(r, c).left(4)) && shown.endsWith(lb.Cell(r, c).right(4))))
                    << shown.toStdString();
            }
        }
        ExpectTitlesWhole("the ledger", &lb, heading, {0, 1, 2, 3, 4, 5, 6});
        if (width == readable) {
            // The account, the same on every row, waits for the texts beside its title.
            EXPECT_LE(lb.columnWidth(1), titleRoom(1) + 2);
            EXPECT_LE(lb.columnWidth(6), std::max(Drawn(lb, 0, 6), titleRoom(6)) + 2) << "the figures take no room of the payee's";
        }
    }
    // Narrower, the titles and then the texts give way, down to a letter; the date and figures
    // stay whole in view.
    lb.resize(floor + 4, 300);
    QTest::qWait(20);
    EXPECT_EQ(lb.horizontalScrollBar()->maximum(), 0);
    ExpectDatesAndAmountsWhole(lb, {0, 6});
    EXPECT_FALSE(ReadableTextFaults(&lb).isEmpty());
    EXPECT_GE(lb.columnWidth(4), letter - 2);
}

// Every title shows whole before any column gets more than its readable least: while one is
// cut, the account the same on every row (an id shorter than its title) and the payees and
// memos show no more than their first characters; the figures' titles show whole before the
// others, and where the room cannot hold every title the longest gives way first. From the
// list's floor to its whole width.
TEST(ColumnFitting, TitlesShowWholeBeforeAnyColumnGetsMoreThanItsReadableLeast)
{
    SpecialListbox lb;
    FillLedger(lb, 30);
    for (int r = 0; r < lb.ListCount(); ++r)
        lb.CellValue(r, 1, QStringLiteral("BANK1"));
    auto* heading = new ListBoxHeading(&lb);
    lb.resize(1600, 300);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    ColumnFitting::Fit(&lb, heading, 4, {}, {4}, {1, 2, 3});
    const QStringList titles = lb.InitialValue.split(u'\t');
    const QFontMetrics heads(SpecialListbox::LayoutFont(heading->TextFont, heading->TextSize));
    auto titleRoom = [&](int column) { return heads.horizontalAdvance(titles[column] + u' ') + 14; };
    // The room a text's rows take shown by their first 12 characters.
    auto readable = [&](int column) {
        int room = 0;
        for (int r = 0; r < lb.ListCount(); ++r)
            room = std::max(room, QFontMetrics(lb.font()).horizontalAdvance(lb.Cell(r, column).left(12) + QChar(0x2026)) + 14);
        return room;
    };
    auto whole = [&](int column) { return ShownTitle(heading, &lb, column, titles[column]) == titles[column]; };
    const QVector<int> others = {1, 2, 3, 4, 5};   // the titles over no figures
    int cutMet = 0;      // widths at which the rows read and a title is cut
    int longerMet = 0;   // of them, where a title is cut beside a shorter one whole
    for (int width = ColumnFitting::FloorWidth(&lb); width <= ColumnFitting::WholeWidth(&lb); ++width) {
        lb.resize(width, 300);
        // Below the readable least the codes and texts give way, their titles with them.
        if (!ReadableTextFaults(&lb).isEmpty() || !CodeFaults(&lb, 2).isEmpty() || !CodeFaults(&lb, 3).isEmpty())
            continue;
        if (width >= ColumnFitting::ReadableWidth(&lb)) {
            ExpectTitlesWhole("the ledger", &lb, heading, {0, 1, 2, 3, 4, 5, 6});
        }
        if (std::all_of(others.begin(), others.end(), whole) && whole(6))
            continue;
        ++cutMet;
        SCOPED_TRACE(width);
        EXPECT_LE(lb.columnWidth(1), titleRoom(1)) << "the account takes room while a title is cut";
        for (const int c : {4, 5})
            EXPECT_LE(lb.columnWidth(c), std::max(readable(c), titleRoom(c))) << "column " << c << " takes room while a title is cut";
        if (whole(1)) {
            EXPECT_TRUE(whole(6)) << "the figures' title gives way before the account's";
        }
        for (const int a : others)
            for (const int b : others)
                if (!whole(a) && whole(b) && titleRoom(b) > titleRoom(a)) {
                    ADD_FAILURE() << "\"" << titles[a].toStdString() << "\" gives way before the longer \""
                                  << titles[b].toStdString() << "\"";
                } else if (!whole(a) && whole(b)) {
                    ++longerMet;
                }
    }
    EXPECT_GT(cutMet, 0);
    EXPECT_GT(longerMet, 0);
}

// A title holds no column wider than its figures need: short of room it is cut, whole in its
// tool tip, before a figure or the first column leaves the view.
TEST(ColumnFitting, AFiguresTitleIsCutBeforeAFigureLeavesTheView)
{
    SpecialListbox lb;
    lb.InitialValue = QStringLiteral("Year\tExpenses\tRevenue\tProfit(Loss)\tAccumulated P&L");
    lb.CurrencyFormat = QStringLiteral("#,###,###,##0.00\\ ;(#,###,###,##0.00);\\ ");
    for (int i = 0; i < 2; ++i) {
        lb.AddRow();
        lb.CellValue(i, 0, QStringLiteral("%1-%2").arg(2025 + i).arg(2026 + i));
        for (int c = 1; c < 5; ++c)
            lb.CellValue(i, c, *Currency::FromText(QStringLiteral("12.5")));
    }
    auto* heading = new ListBoxHeading(&lb);
    heading->SetTextFont(QStringLiteral("Gill Sans"), 14);
    lb.resize(1200, 200);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    ColumnFitting::Fit(&lb, heading, 0, {0});
    const int whole = ColumnFitting::WholeWidth(&lb);
    const int floor = ColumnFitting::FloorWidth(&lb);
    ASSERT_LT(floor + 20, whole);
    const QPoint overLast(lb.viewport()->x() + lb.columnViewportPosition(4) + 4, heading->height() / 2);
    EXPECT_TRUE(heading->TitleTip(overLast).isEmpty()) << "a whole title needs no tool tip";

    lb.resize(floor + 10, 200);
    QTest::qWait(20);
    EXPECT_EQ(lb.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(lb.columnViewportPosition(0), 0);
    for (int r = 0; r < lb.ListCount(); ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_LE(Drawn(lb, r, c), lb.columnWidth(c)) << "row " << r << " column " << c;
    EXPECT_LE(lb.columnViewportPosition(4) + lb.columnWidth(4), lb.viewport()->width());
    const QPoint overCut(lb.viewport()->x() + lb.columnViewportPosition(4) + 4, heading->height() / 2);
    EXPECT_EQ(heading->TitleTip(overCut), QStringLiteral("Accumulated P&L"));
}

// Only the user scrolls a list sideways: it opens, refills and is resized at its first
// column, even where it is too narrow for its figures.
TEST(ColumnFitting, AListOpensRefillsAndIsResizedAtItsFirstColumn)
{
    SpecialListbox lb;
    FillLedger(lb, 6);
    auto* heading = new ListBoxHeading(&lb);
    lb.resize(300, 300);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    ColumnFitting::Fit(&lb, heading, 4, {}, {4}, {1, 2, 3});
    QTest::qWait(20);
    QScrollBar* bar = lb.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0) << "opened";
    struct Step { const char* what; std::function<void()> act; };
    const Step steps[] = {
        {"refilled", [&] { lb.CellValue(0, 4, QStringLiteral("Rent")); heading->Resize(); }},
        {"resized", [&] { lb.resize(340, 300); }},
        {"refitted", [&] { ColumnFitting::Refit(&lb); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        bar->setValue(bar->maximum() / 2);   // the user's scroll
        step.act();
        QTest::qWait(20);
        ASSERT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), 0);
    }
    // The user's own scroll stays until the list changes.
    bar->setValue(bar->maximum());
    QTest::qWait(20);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(ColumnFitting, TheHeadingsResizeKeepsDatesAndAmountsWholeInANarrowList)
{
    struct Case { int width; bool scrolls; };
    for (const Case& c : {Case{900, false}, Case{260, true}}) {
        SCOPED_TRACE(c.width);
        SpecialListbox lb;
        FillPayments(lb);
        auto* heading = new ListBoxHeading(&lb);
        lb.resize(c.width, 200);
        lb.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
        heading->Resize();
        QTest::qWait(20);
        ExpectDatesAndAmountsWhole(lb);
        const int total = lb.columnWidth(0) + lb.columnWidth(1) + lb.columnWidth(2) + lb.columnWidth(3);
        EXPECT_EQ(total > lb.viewport()->width(), c.scrolls);
        EXPECT_EQ(lb.horizontalScrollBar()->maximum() > 0, c.scrolls);
        // Both texts keep at least a letter and an ellipsis; given room, their first characters.
        const int letter = QFontMetrics(lb.font()).horizontalAdvance(QStringLiteral("W\u2026"));
        const int readable = QFontMetrics(lb.font()).horizontalAdvance(QStringLiteral("INV-00001234\u2026"));
        EXPECT_GE(lb.columnWidth(1), c.scrolls ? letter : readable);
        EXPECT_GE(lb.columnWidth(2), c.scrolls ? letter : readable);
    }
}

TEST(ColumnFitting, AFittedListKeepsItsChoicesThroughTheGridsOwnRefit)
{
    SpecialListbox lb;
    FillPayments(lb);
    auto* heading = new ListBoxHeading(&lb);
    lb.resize(700, 200);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    ColumnFitting::Fit(&lb, heading, 2, {1});   // the payee flexes; the reference shows whole
    EXPECT_EQ(lb.ColumnWidths().split(u',').value(2), "*");

    // A longer reference after an edit: the grid's refit (an edit calls it) and the heading's
    // resize both keep the reference whole and the payee flexible, never shares of the width.
    lb.CellValue(1, 1, QStringLiteral("STANDING ORDER 4471 QUARTERLY RATES"));
    lb.ResizeCols(false);
    EXPECT_LE(Drawn(lb, 1, 1), lb.columnWidth(1));
    EXPECT_FALSE(lb.ColumnWidths().contains(u'%'));
    heading->Resize();
    EXPECT_LE(Drawn(lb, 1, 1), lb.columnWidth(1));
    EXPECT_FALSE(lb.ColumnWidths().contains(u'%'));
    ExpectDatesAndAmountsWhole(lb);
    EXPECT_GT(ColumnFitting::WholeWidth(&lb), lb.columnWidth(0) + lb.columnWidth(1) + lb.columnWidth(3));

    // Resized narrow, the list scrolls rather than cutting a figure.
    lb.resize(240, 200);
    QTest::qWait(20);
    ExpectDatesAndAmountsWhole(lb);
    EXPECT_LE(Drawn(lb, 1, 1), lb.columnWidth(1));
    EXPECT_GT(lb.horizontalScrollBar()->maximum(), 0);
}

// Amount columns take the room of what they show: an empty one its title, even while the name
// is cut (the title says what the figures are, whichever rows fill them), another its widest
// figure; the name takes the rest, and a name cut short shows whole in its tool tip.
TEST(ColumnFitting, AmountColumnsAreAsWideAsTheirWidestFigureOrTitle)
{
    SpecialListbox lb;
    lb.InitialValue = QStringLiteral("Name\tOpening\tCurrent\tCredit Limit");
    lb.CurrencyFormat = QStringLiteral("#,###,###,##0.00\\ ;(#,###,###,##0.00);\\ ");
    const char* names[] = {"Profit and Loss Account", "Timberline Supplies Wholesale Limited", "VAT"};
    const char* current[] = {"1234.5", "-7.25", "0"};
    for (int i = 0; i < 3; ++i) {
        lb.AddRow();
        lb.CellValue(i, 0, QString::fromLatin1(names[i]));
        lb.CellValue(i, 1, Currency());
        lb.CellValue(i, 2, *Currency::FromText(QString::fromLatin1(current[i])));
        lb.CellValue(i, 3, *Currency::FromText(i == 1 ? QStringLiteral("-99999999.99") : QStringLiteral("0")));
    }
    auto* heading = new ListBoxHeading(&lb);
    lb.resize(460, 200);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    ColumnFitting::Fit(&lb, heading, 0);
    QTest::qWait(20);

    const QFontMetrics cells(lb.font());
    const QFontMetrics titles(SpecialListbox::LayoutFont(heading->TextFont, heading->TextSize));
    const int largest = cells.horizontalAdvance(QStringLiteral("(99,999,999.99)"));
    // Opening shows nothing: its title whole, even while the name is cut, and given room no
    // more, well short of a large figure's.
    lb.resize(380, 200);
    QTest::qWait(20);
    ASSERT_LT(lb.columnWidth(0), Drawn(lb, 1, 0));
    EXPECT_EQ(ShownTitle(heading, &lb, 1, QStringLiteral("Opening")), QStringLiteral("Opening"));
    EXPECT_LT(lb.columnWidth(1), largest);
    const QPoint overOpening(lb.viewport()->x() + lb.columnViewportPosition(1) + lb.columnWidth(1) / 2, heading->height() / 2);
    EXPECT_TRUE(heading->TitleTip(overOpening).isEmpty()) << "a whole title needs no tool tip";
    lb.resize(900, 200);
    QTest::qWait(20);
    EXPECT_GE(lb.columnWidth(1), titles.horizontalAdvance(QStringLiteral("Opening")));
    EXPECT_LT(lb.columnWidth(1), largest);
    lb.resize(460, 200);
    QTest::qWait(20);
    // Current: its widest figure, and no more than a little beyond it or its title.
    EXPECT_GE(lb.columnWidth(2), Drawn(lb, 0, 2));
    EXPECT_LT(lb.columnWidth(2), largest);
    EXPECT_GE(lb.columnWidth(3), Drawn(lb, 1, 3));
    for (int r = 0; r < lb.ListCount(); ++r)
        for (int c : {1, 2, 3})
            EXPECT_LE(Drawn(lb, r, c), lb.columnWidth(c)) << "row " << r << " column " << c;

    // Narrowed, the name is cut and says what it is in its tool tip; a name that fits has none.
    lb.resize(lb.columnWidth(1) + lb.columnWidth(2) + lb.columnWidth(3) + 140, 200);
    QTest::qWait(20);
    ASSERT_LT(lb.columnWidth(0), Drawn(lb, 1, 0));
    EXPECT_EQ(lb.model()->index(1, 0).data(Qt::ToolTipRole).toString(), ShownText::ToolTip(QString::fromLatin1(names[1])));
    EXPECT_TRUE(lb.model()->index(2, 0).data(Qt::ToolTipRole).toString().isEmpty());
}

// A list given amounts to keep room for (a ledger's figures of the accounts alike to the one it
// shows) keeps its figure columns as wide as they need, whatever its rows show, emptied too: an
// eight-digit amount and one beyond the range, whose words show; given none, it fits its rows.
TEST(ColumnFitting, AFigureColumnKeepsRoomForTheAmountsItIsGivenWhateverItsRowsShow)
{
    SpecialListbox lb;
    lb.InitialValue = QStringLiteral("Name\tDebit\tBalance");
    lb.CurrencyFormat = QStringLiteral("#,###,###,##0.00\\ ;(#,###,###,##0.00);\\ ");
    // Two rows of the amount, the second's balance beyond the range where `beyond`.
    const auto fill = [&lb](const char* amount, bool beyond) {
        lb.DeleteAllRows();
        for (int i = 0; i < 2; ++i) {
            lb.AddRow();
            lb.CellValue(i, 0, QStringLiteral("Postage"));
            lb.CellValue(i, 1, *Currency::FromText(QString::fromLatin1(amount)));
            lb.CellValue(i, 2, i && beyond ? Currency::OutOfRange() : *Currency::FromText(QString::fromLatin1(amount)));
        }
        ColumnFitting::Refit(&lb);
        QTest::qWait(20);
    };
    auto* heading = new ListBoxHeading(&lb);
    lb.resize(900, 200);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    ColumnFitting::Fit(&lb, heading, 0);
    // What a big figure and the words beyond the range take, shown; and a small figure.
    fill("12345678.90", true);
    const int bigFigure = Drawn(lb, 0, 1);
    const int words = Drawn(lb, 1, 2);
    fill("1.25", false);
    const int small = std::max(lb.columnWidth(1), lb.columnWidth(2));
    ASSERT_LT(small, std::min(bigFigure, words));

    lb.SetFiguresRoom(1, {*Currency::FromText(QStringLiteral("12345678.90"))});
    lb.SetFiguresRoom(2, {*Currency::FromText(QStringLiteral("-3.5")), Currency::OutOfRange()});
    fill("1.25", false);
    const int debit = lb.columnWidth(1);
    const int balance = lb.columnWidth(2);
    EXPECT_GE(debit, bigFigure);
    EXPECT_GE(balance, words);
    lb.DeleteAllRows();
    QTest::qWait(20);
    EXPECT_EQ(lb.columnWidth(1), debit) << "emptied";
    EXPECT_EQ(lb.columnWidth(2), balance) << "emptied";

    lb.SetFiguresRoom(1, {});
    lb.SetFiguresRoom(2, {});
    fill("1.25", false);
    EXPECT_EQ(std::max(lb.columnWidth(1), lb.columnWidth(2)), small) << "given none, its rows' figures";
}

// The room kept for amounts the rows do not show is a wish: it is granted once the account
// shows its 8 characters, the payees their first 12 and every title its first four (the
// figures' whole), and before any other title shows whole or any text more; as the list grows
// the figures take it a pixel at a time, and narrowed, they give it up before anything else.
TEST(ColumnFitting, RoomKeptForAmountsYieldsToCodesAndTitlesBeforeTheyAreCut)
{
    QWidget window;
    window.resize(1000, 300);
    auto* lb = new SpecialListbox(&window);
    auto* heading = new ListBoxHeading(lb);
    lb->InitialValue = QStringLiteral("Account ID\tOriginator\tReference\tPayee\tDebit\tCredit");
    lb->CurrencyFormat = QStringLiteral("#,###,###,##0.00\\ ;(#,###,###,##0.00);\\ ");   // a zero shows blank
    for (int i = 0; i < 2; ++i) {
        lb->AddRow();
        lb->CellValue(i, 0, QStringLiteral("DEPOSITS"));
        lb->CellValue(i, 1, QStringLiteral("BNK"));
        lb->CellValue(i, 2, QStringLiteral("SO-00700%1").arg(i));
        lb->CellValue(i, 3, QStringLiteral("Riverside Allotment Society %1").arg(i));
        lb->CellValue(i, 4, Currency());
        lb->CellValue(i, 5, *Currency::FromText(QStringLiteral("345.67")));
    }
    const Currency big = *Currency::FromText(QStringLiteral("-123456789.12"));
    lb->SetFiguresRoom(4, {big});
    lb->SetFiguresRoom(5, {big});
    lb->setGeometry(0, 0, 900, 280);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ColumnFitting::Fit(lb, heading, 3, {}, {}, {0, 1, 2});
    const QStringList titles = lb->InitialValue.split(u'\t');
    const QVector<int> room = lb->FiguresRoomWidths(lb->font());
    const int held = std::max(room[4], room[5]) + SpecialListbox::kColumnPadding;
    const QString payee = lb->Cell(0, 3);
    // The figure columns' widths once their titles and cells first show whole: anything beyond
    // is the room kept for the amounts.
    int debitWhole = 0;
    int creditWhole = 0;
    bool partly = false;
    bool granted = false;
    for (int width = ColumnFitting::FloorWidth(lb) - 20; width <= ColumnFitting::WholeWidth(lb) + 20; ++width) {
        SCOPED_TRACE(testing::Message() << width << " px");
        lb->resize(width, 280);
        QStringList shown;
        for (int c = 0; c < titles.size(); ++c)
            shown << ShownTitle(heading, lb, c, titles[c]);
        if (!debitWhole && shown[4] == titles[4])
            debitWhole = lb->columnWidth(4);
        if (!creditWhole && shown[5] == titles[5] && lb->FittedShown(0, 5) == lb->WholeShown(0, 5))
            creditWhole = lb->columnWidth(5);
        // (A title is measured with a pixel of rounding either side.)
        const bool beyond =
            (debitWhole && lb->columnWidth(4) > debitWhole + 2) || (creditWhole && lb->columnWidth(5) > creditWhole + 2);
        const bool holding = lb->columnWidth(4) >= held && lb->columnWidth(5) >= held;
        if (beyond) {
            EXPECT_EQ(lb->FittedShown(0, 0), QStringLiteral("DEPOSITS"));
            EXPECT_TRUE(lb->FittedShown(0, 3).startsWith(payee.left(12))) << lb->FittedShown(0, 3).toStdString();
            for (int c = 0; c < 4; ++c)
                EXPECT_TRUE(shown[c].startsWith(titles[c].left(4)))
                    << "\"" << titles[c].toStdString() << "\" shows as \"" << shown[c].toStdString() << "\"";
        }
        if (!holding) {
            // Neither a title longer than its cells nor the payees have more (the grid's cut
            // may show a 13th character).
            EXPECT_LE(lb->FittedShown(0, 3).size(), 14) << lb->FittedShown(0, 3).toStdString();
            EXPECT_NE(shown[1], titles[1]) << "shows whole while the figures lack room";
        }
        partly = partly || (beyond && !holding);
        granted = granted || holding;
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_TRUE(partly && granted) << "the widths tried never show the figures taking their room";
}

// Every text first shows its first 12 characters, then the names whole before the other
// texts, and the figures stay in view; short of that the texts give way down to a letter, and
// only when even that is too wide does the list scroll, its view at its first column.
TEST(ColumnFitting, NamesShowWholeBeforeOtherTextsAndFiguresStayInView)
{
    SpecialListbox lb;
    FillPayments(lb);
    auto* heading = new ListBoxHeading(&lb);
    lb.resize(900, 200);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    ColumnFitting::Fit(&lb, heading, 2, {}, {2});
    const QFontMetrics metrics(lb.font());
    const int payee = Drawn(lb, 2, 2);   // "Wholesale Garden Supplies Limited"
    const int figures = lb.columnWidth(0) + lb.columnWidth(3);
    const int frame = lb.width() - lb.viewport()->width();
    const int reference = metrics.horizontalAdvance(QStringLiteral("INV-00001234\u2026")) + 12;
    const int payeeStart = metrics.horizontalAdvance(QStringLiteral("Northern Ele\u2026")) + 12;
    const int letter = metrics.horizontalAdvance(QStringLiteral("W\u2026"));

    enum Payee { Whole, Cut, Scrolling };
    struct Case { int width; Payee payee; };
    const Case cases[] = {{frame + figures + payee + reference + 12, Whole},
                          {frame + figures + payeeStart + reference + 20, Cut},
                          {frame + figures + 40, Scrolling}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        lb.resize(c.width, 200);
        QTest::qWait(20);
        ExpectDatesAndAmountsWhole(lb);
        EXPECT_EQ(lb.horizontalScrollBar()->maximum() > 0, c.payee == Scrolling);
        EXPECT_EQ(lb.horizontalScrollBar()->value(), 0);
        if (c.payee == Scrolling) {
            // Scrolling, each text keeps a letter, no more, and the view its first column.
            EXPECT_EQ(lb.columnViewportPosition(0), 0);
            for (int column : {1, 2}) {
                EXPECT_GE(lb.columnWidth(column), letter);
                EXPECT_LT(lb.columnWidth(column), reference);
            }
            continue;
        }
        const int amountLeft = lb.columnViewportPosition(3);
        EXPECT_GE(amountLeft, 0);
        EXPECT_LE(amountLeft + lb.columnWidth(3), lb.viewport()->width());
        // The reference shows its first 12 characters, no more, while the payee is cut.
        EXPECT_GE(lb.columnWidth(1), reference - 2);
        EXPECT_LT(lb.columnWidth(1), Drawn(lb, 0, 1));
        EXPECT_EQ(lb.model()->index(0, 1).data(Qt::ToolTipRole).toString(), ShownText::ToolTip(lb.Cell(0, 1)));
        if (c.payee == Whole) {
            EXPECT_LE(Drawn(lb, 2, 2), lb.columnWidth(2));
        } else {
            EXPECT_LT(lb.columnWidth(2), Drawn(lb, 2, 2));
            EXPECT_GE(lb.columnWidth(2), payeeStart - 2);
            EXPECT_EQ(lb.model()->index(2, 2).data(Qt::ToolTipRole).toString(), ShownText::ToolTip(lb.Cell(2, 2)));
        }
    }
}

// Codes tell lines apart by their ends: at the list's readable width and wider, each keeps as
// many characters of each end as tell its rows apart (4 at least, all of a reference whose rows
// differ in its middle) and its title whole; a column the same on every line tells nothing apart
// and keeps its title, no more. Every title shows whole before any column gets more than its
// readable least; then room goes to what is cut: the codes, then the columns the same on every line.
TEST(ColumnFitting, CodesKeepTheEndsThatTellThemApartAndARepeatedCodeGivesWayFirst)
{
    SpecialListbox lb;
    lb.InitialValue = QStringLiteral("Account ID\tOriginator\tType\tReference\tPayee\tAmount");
    const char* types[] = {"DIRECTDEBIT", "DEBIT", "DIRECTDEBIT"};
    for (int i = 0; i < 3; ++i) {
        lb.AddRow();
        lb.CellValue(i, 0, QStringLiteral("GB29NWBK60161331926819"));
        lb.CellValue(i, 1, QStringLiteral("BNK"));
        lb.CellValue(i, 2, QString::fromLatin1(types[i]));
        lb.CellValue(i, 3, QStringLiteral("INV-2026-000%1-REMITTANCE").arg(i + 1));
        lb.CellValue(i, 4, QStringLiteral("Timberline Garden Supplies Wholesale Limited"));
        lb.CellValue(i, 5, *Currency::FromText(QStringLiteral("-123456789.12")));
    }
    auto* heading = new ListBoxHeading(&lb);
    heading->SetTextFont(QStringLiteral("Gill Sans"), 16);
    lb.resize(1200, 200);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    ColumnFitting::Fit(&lb, heading, 4, {}, {4}, {0, 1, 2, 3});
    const QFontMetrics titles(SpecialListbox::LayoutFont(heading->TextFont, heading->TextSize));
    const QStringList names = lb.InitialValue.split(u'\t');
    const int least = ColumnFitting::ReadableWidth(&lb);
    const int whole = ColumnFitting::WholeWidth(&lb);
    ASSERT_LT(least, whole);
    // The room a column needs to show its codes with `chars` characters of each end.
    auto codeNeed = [&](int column, int chars) {
        int widest = 0;
        for (int r = 0; r < lb.ListCount(); ++r) {
            const QString text = lb.Cell(r, column);
            const QString shown = text.size() > 2 * chars + 1 ? text.left(chars) + QChar(0x2026) + text.right(chars) : text;
            widest = std::max(widest, QFontMetrics(lb.font()).horizontalAdvance(shown) + 10);
        }
        return widest;
    };

    // The room the titles take beyond their columns' cells, as the heading draws them whole.
    int titleSpare = 0;
    for (int column : {0, 1, 2, 3})
        titleSpare += std::max(0, titles.horizontalAdvance(names[column] + u' ') + 12 - codeNeed(column, 99) - 2);
    const int repeatedSpare = codeNeed(0, 99) - codeNeed(0, 4);
    ASSERT_GT(titleSpare, 20);   // "Originator" over "BNK"
    enum Room { Least, AllButRepeated, Whole };
    struct Case { int width; Room room; };
    const Case cases[] = {{least, Least},
                          {whole - titleSpare - repeatedSpare / 2, AllButRepeated},
                          {whole - titleSpare + 8, AllButRepeated},
                          {whole + 40, Whole}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        lb.resize(c.width, 200);
        QTest::qWait(20);
        EXPECT_EQ(lb.horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(lb.columnWidth(5), lb.viewport()->width());
        for (int column : {1, 2, 3}) {
            EXPECT_GE(lb.columnWidth(column), codeNeed(column, 4)) << "column " << column;
            // Each code shows its ends, and no two rows with different codes show the same text.
            QHash<QString, QString> shown;
            for (int r = 0; r < lb.ListCount(); ++r) {
                const QString code = lb.Cell(r, column);
                const QString text = lb.FittedShown(r, column);
                EXPECT_TRUE(text == code || (text.startsWith(code.left(4)) && text.endsWith(code.right(4))))
                    << "column " << column << " shows \"" << text.toStdString() << "\" for " << code.toStdString();
                EXPECT_EQ(shown.value(text, code), code) << "column " << column << " shows \"" << text.toStdString()
                                                         << "\" for two codes";
                shown.insert(text, code);
            }
        }
        // The reference's rows differ in its middle only: it shows whole.
        EXPECT_GE(lb.columnWidth(3), codeNeed(3, 99));
        // The account the same on every line: at the least, its title and no more.
        if (c.room == Least) {
            EXPECT_LE(lb.columnWidth(0), titles.horizontalAdvance(names[0] + u' ') + 14);
        }
        for (int column : {0, 1, 2, 3}) {
            // Every title whole, whether or not a cell is cut.
            EXPECT_GE(lb.columnWidth(column), titles.horizontalAdvance(names[column]) + 12) << "column " << column;
        }
        if (c.room != Whole) {
            // "Originator" keeps no room beyond its title while a cell is cut.
            EXPECT_LE(lb.columnWidth(1), titles.horizontalAdvance(names[1] + u' ') + 14);
        }
        // The payee, the same on every line too, gives way first: the account, shorter, shows
        // whole as soon as the room allows it rather than share the room with a payee that
        // stays cut anyway.
        const bool payeeWhole = lb.columnWidth(4) >= codeNeed(4, 99);
        EXPECT_EQ(payeeWhole, c.room == Whole);
        EXPECT_EQ(lb.columnWidth(0) >= codeNeed(0, 99), c.room != Least);
    }
}

// Room goes where it makes the most cells whole: a column wide for a few rows gives way to one
// cut on most of them. A daybook whose VAT text is the same on every row and whose "Posted To"
// is long on 2 rows of 20: the VAT shows whole and the two long rows are cut, showing their
// first 12 characters; short of that room, the VAT gives way first.
TEST(ColumnFitting, AColumnWideForAFewRowsGivesWayToOneCutOnMostRows)
{
    SpecialListbox lb;
    lb.InitialValue = QStringLiteral("Date\tPrimary\tAmount\tVAT\tPosted To");
    const QString wide = QStringLiteral("GARDENSALES, CONSULTING, SALES, BANKINTEREST");
    for (int i = 0; i < 20; ++i) {
        lb.AddRow();
        lb.CellValue(i, 0, QDate(2026, 12, 1 + i));
        lb.CellValue(i, 1, i % 2 ? QStringLiteral("Trade Debtors") : QStringLiteral("Debtors of the Northern Region"));
        lb.CellValue(i, 2, *Currency::FromText(QStringLiteral("123456789.12")));
        lb.CellValue(i, 3, QStringLiteral("Standard 20%"));
        lb.CellValue(i, 4, i == 4 || i == 9 ? wide : QStringLiteral("SALES"));
    }
    auto* heading = new ListBoxHeading(&lb);
    lb.resize(1200, 400);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    ColumnFitting::Fit(&lb, heading, 4, {}, {1, 4});
    const int frame = lb.width() - lb.viewport()->width();
    int fixed = 0;
    for (int c : {0, 1, 2, 3})
        fixed += lb.columnWidth(c);
    const int vat = Drawn(lb, 0, 3);
    const int primary = Drawn(lb, 0, 1);
    auto cutRows = [&](int column) {
        int cut = 0;
        for (int r = 0; r < lb.ListCount(); ++r)
            cut += Drawn(lb, r, column) > lb.columnWidth(column);
        return cut;
    };
    const int most = Drawn(lb, 0, 4) + 8;   // "SALES", within the rounding of the margins
    // The long rows' first 12 characters, "GARDENSALES,".
    const int readable = QFontMetrics(lb.font()).horizontalAdvance(wide.left(12) + QChar(0x2026)) + 12;
    for (const int missing : {Drawn(lb, 4, 4) / 2, Drawn(lb, 4, 4) - readable - 2}) {
        const int width = frame + fixed + Drawn(lb, 4, 4) - missing;
        SCOPED_TRACE(width);
        lb.resize(width, 400);
        QTest::qWait(20);
        ASSERT_EQ(lb.horizontalScrollBar()->maximum(), 0);
        EXPECT_GE(lb.columnWidth(3), vat);
        EXPECT_GE(lb.columnWidth(1), primary);
        EXPECT_EQ(cutRows(4), 2);
        EXPECT_GE(lb.columnWidth(4), most - 8);
    }
    // Narrower still: the VAT text, the same on every row, gives way before the long rows
    // lose their first 12 characters.
    lb.resize(ColumnFitting::ReadableWidth(&lb), 400);
    QTest::qWait(20);
    ASSERT_EQ(lb.horizontalScrollBar()->maximum(), 0);
    EXPECT_LT(lb.columnWidth(3), vat);
    for (int r : {4, 9})
        EXPECT_GE(lb.FittedShown(r, 4).indexOf(QChar(0x2026)), 12) << lb.FittedShown(r, 4).toStdString();
}

// A daybook of a few split sales: the VAT text and the long list of accounts posted to are
// each the same on every row. The VAT shows whole wherever it can, at half a screen and
// maximised alike, rather than share the room with a list of accounts that stays cut anyway.
TEST(ColumnFitting, AShortColumnTheSameOnEveryRowIsWholeBeforeALongOneCutAnyway)
{
    SpecialListbox lb;
    lb.InitialValue = QStringLiteral("Date\tPrimary\tAmount\tVAT\tPosted To");
    QStringList divisions;
    for (int d = 1; d <= 10; ++d)
        divisions << QStringLiteral("DIVISION%1").arg(d, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < 2; ++i) {
        lb.AddRow();
        lb.CellValue(i, 0, QDate(2026, 12, 2));
        lb.CellValue(i, 1, i ? QStringLiteral("Debtors of the Northern Region") : QStringLiteral("Trade Debtors"));
        lb.CellValue(i, 2, *Currency::FromText(QStringLiteral("1200")));
        lb.CellValue(i, 3, QStringLiteral("Standard 20%"));
        lb.CellValue(i, 4, divisions.join(QStringLiteral(", ")));
    }
    auto* heading = new ListBoxHeading(&lb);
    lb.resize(1200, 300);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    ColumnFitting::Fit(&lb, heading, 4, {}, {1, 4});
    const int vat = Drawn(lb, 0, 3);
    for (const int width : {600, 814, 1200}) {
        SCOPED_TRACE(width);
        lb.resize(width, 300);
        QTest::qWait(20);
        ASSERT_EQ(lb.horizontalScrollBar()->maximum(), 0);
        EXPECT_GE(lb.columnWidth(3), vat);
        EXPECT_EQ(lb.FittedShown(0, 3), QStringLiteral("Standard 20%"));
        EXPECT_LT(lb.columnWidth(4), Drawn(lb, 0, 4));
    }
}

// Room goes by rank where it makes cells whole, and a column that stays cut on most of its
// rows whatever it is given gives way first: the names of an account list show whole while
// its descriptions, cut on every row anyway, keep their first characters; a ledger's type
// shows whole while its payees, cut on most rows anyway, keep what is over; and at the
// floors the first column's names stay, in view, the descriptions giving way first.
TEST(ColumnFitting, RoomGoesByRankToTheColumnsItMakesWholeBeforeOnesCutAnyway)
{
    const QString accountsTitles = QStringLiteral("Name\tDescription\tAccount ID\tType\tCurrent\tCredit Limit");
    auto accounts = [](SpecialListbox& lb) {
        FillAccounts(lb);
        ColumnFitting::Fit(&lb, lb.findChild<ListBoxHeading*>(), 0, {2, 3}, {0});
    };
    auto ledger = [](SpecialListbox& lb) {
        for (int i = 0; i < 7; ++i) {
            lb.AddRow();
            lb.CellValue(i, 0, QDate(2026, 12, 1 + i));
            lb.CellValue(i, 1, i % 3 == 0 ? QStringLiteral("DIRECTDEBIT") : QStringLiteral("DEBIT"));
            lb.CellValue(i, 2, QStringLiteral("INV-2026-%1").arg(i, 4, 10, QLatin1Char('0')));
            lb.CellValue(i, 3, i % 2 ? QStringLiteral("Allotment Holders") : QStringLiteral("Timberline Garden Supplies Wholesale Limited"));
            lb.CellValue(i, 4, *Currency::FromText(QStringLiteral("123456789.12")));
        }
        ColumnFitting::Fit(&lb, lb.findChild<ListBoxHeading*>(), 3, {}, {3}, {1, 2});
    };
    // The room every column but `except` takes as fitted in a list wide enough for all.
    auto others = [](const SpecialListbox& lb, std::initializer_list<int> except) {
        int sum = lb.width() - lb.viewport()->width();
        for (int c = 0; c < lb.ColumnCount(); ++c)
            if (std::find(except.begin(), except.end(), c) == except.end())
                sum += lb.columnWidth(c);
        return sum;
    };
    auto widest = [](const SpecialListbox& lb, int column) {
        int most = 0;
        for (int r = 0; r < lb.ListCount(); ++r)
            most = std::max(most, Drawn(lb, r, column));
        return most;
    };
    auto cutRows = [](const SpecialListbox& lb, int column) {
        int cut = 0;
        for (int r = 0; r < lb.ListCount(); ++r)
            cut += Drawn(lb, r, column) > lb.columnWidth(column);
        return cut;
    };
    // The room of a column's first 12 characters.
    auto readable = [](const SpecialListbox& lb, int column) {
        int room = 0;
        for (int r = 0; r < lb.ListCount(); ++r)
            room = std::max(room, QFontMetrics(lb.font()).horizontalAdvance(lb.Cell(r, column).left(12) + QChar(0x2026)) + 12);
        return room;
    };
    const int letter = QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("W\u2026")) + 10;
    struct Case
    {
        const char* what;
        QString titles;
        std::function<void(SpecialListbox&)> fill;
        std::function<int(const SpecialListbox&)> width;   // from the list fitted at 1600 pixels
        std::function<void(const SpecialListbox&)> expect;
    };
    const Case cases[] = {
        {"names whole, the description cut anyway", accountsTitles, accounts,
         [&](const SpecialListbox& lb) { return others(lb, {0, 1}) + widest(lb, 0) + readable(lb, 1) + 20; },
         [&](const SpecialListbox& lb) {
             EXPECT_EQ(cutRows(lb, 0), 0) << lb.columnWidth(0) << " px";
             EXPECT_EQ(cutRows(lb, 1), lb.ListCount());
             EXPECT_GE(lb.columnWidth(1), readable(lb, 1) - 2);
         }},
        {"the type whole, the payee cut on most rows anyway", QStringLiteral("Date\tType\tReference\tPayee\tTransaction"), ledger,
         [&](const SpecialListbox& lb) { return others(lb, {3}) + Drawn(lb, 1, 3) + 30; },
         [&](const SpecialListbox& lb) {
             EXPECT_EQ(cutRows(lb, 1), 0) << lb.columnWidth(1) << " px";
             EXPECT_EQ(cutRows(lb, 2), 0) << lb.columnWidth(2) << " px";
             EXPECT_GT(cutRows(lb, 3) * 2, lb.ListCount());
             EXPECT_GE(lb.columnWidth(3), Drawn(lb, 1, 3));
         }},
        {"the names in view when the floors do not fit", accountsTitles, accounts,
         [&](const SpecialListbox& lb) { return ColumnFitting::FloorWidth(&lb); },
         [&](const SpecialListbox& lb) {
             EXPECT_EQ(lb.horizontalScrollBar()->maximum(), 0);
             EXPECT_EQ(lb.columnViewportPosition(0), 0);
             EXPECT_GE(lb.columnWidth(0), letter);
             EXPECT_GE(lb.columnWidth(0), lb.columnWidth(1)) << "the name gives way after the description";
             for (int c : {2, 3, 4, 5})
                 EXPECT_GE(lb.columnWidth(c), widest(lb, c)) << "column " << c;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpecialListbox lb;
        lb.InitialValue = c.titles;
        new ListBoxHeading(&lb);
        lb.resize(1600, 300);
        lb.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
        c.fill(lb);
        QTest::qWait(20);
        ASSERT_EQ(lb.horizontalScrollBar()->maximum(), 0);
        lb.resize(c.width(lb), 300);
        QTest::qWait(20);
        c.expect(lb);
    }
}

// Short of room, the texts and then the codes between give way, so that the date, the amounts,
// the pop-up where the user picks an account and the box beside it stay in view; only below
// that does the list scroll, its view at its first column.
TEST(ColumnFitting, APopUpTheUserPicksFromStaysInViewWithTheAmounts)
{
    SpecialListbox lb;
    lb.InitialValue = QStringLiteral("Date\tAccount ID\tFITID\tType\tPayee\tAmount\tPosting\tFilter");
    lb.EditableColumns = QStringLiteral("6,7");
    const QStringList accounts = {QString(), QStringLiteral("Business Current Account No 01"), QStringLiteral("Office Supplies and Stationery")};
    for (int i = 0; i < 6; ++i) {
        lb.AddRow();
        lb.CellValue(i, 0, QDate(2026, 11, 1 + i));
        lb.CellValue(i, 1, QStringLiteral("BANK1"));
        lb.CellValue(i, 2, QStringLiteral("2026120100000000%1").arg(12345678 + i * 7919));
        lb.CellValue(i, 3, QStringLiteral("DIRECTDEBIT"));
        lb.CellValue(i, 4, QStringLiteral("Timberline Garden Supplies Wholesale Limited"));
        lb.CellValue(i, 5, *Currency::FromText(QStringLiteral("-123456789.12")));
        lb.CellValue(i, 6, accounts);
        lb.CellPopupValue(i, 6, accounts.value(1 + i % 2));
        lb.CellValue(i, 7, false);
    }
    auto* heading = new ListBoxHeading(&lb);
    lb.resize(1400, 300);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    ColumnFitting::Fit(&lb, heading, 4, {}, {4}, {1, 2, 3});
    // A little short of the texts at a letter and the codes at their telling end: the codes
    // give way to a letter before anything leaves the view.
    for (const int width : {ColumnFitting::FloorWidth(&lb) - 8, 300}) {
        SCOPED_TRACE(width);
        lb.resize(width, 300);
        QTest::qWait(20);
        EXPECT_EQ(lb.horizontalScrollBar()->value(), 0);
        EXPECT_EQ(lb.horizontalScrollBar()->maximum() > 0, width == 300);
        for (int c : {0, 5, 6, 7}) {
            if (width == 300 && c > 0)
                continue;
            EXPECT_GE(lb.columnViewportPosition(c), 0) << "column " << c;
            EXPECT_LE(lb.columnViewportPosition(c) + lb.columnWidth(c), lb.viewport()->width()) << "column " << c;
        }
    }
}

// A statement's lines as the import page lists them: the account the same on every line, line
// ids, the reference empty on every line, payees, amounts, a posting pop-up offering the chart's
// accounts and a filter box; fitted as the page fits it, the account's id a code named among the
// names. With `other`, the odd lines are that account's.
void FillStatement(SpecialListbox& lb, ListBoxHeading* heading, const QString& account, const QString& other = {})
{
    // The account's title short, so that its room at the readable least is its code's own.
    lb.InitialValue = QStringLiteral("Date\tID\tFITID\tReference\tPayee\tAmount\tPosting\tFilter");
    lb.EditableColumns = QStringLiteral("6,7");
    const QStringList chart = {QStringLiteral("BANK"), QStringLiteral("EQUIPMENTLEASE"), QStringLiteral("OFFICE"),
                               QStringLiteral("RENT")};
    const char* payees[] = {"TESCO STORES 2231", "WICKES BUILDING SUPPLIES LTD", "HMRC VAT"};
    for (int i = 0; i < 12; ++i) {
        lb.AddRow();
        lb.CellValue(i, 0, QDate(2026, 11, 1 + i));
        lb.CellValue(i, 1, i % 2 && !other.isEmpty() ? other : account);
        lb.CellValue(i, 2, QStringLiteral("2026110%1-00000123%2").arg(i % 9 + 1).arg(i, 2, 10, QLatin1Char('0')));
        lb.CellValue(i, 3, QString());
        lb.CellValue(i, 4, QString::fromLatin1(payees[i % 3]));
        lb.CellValue(i, 5, *Currency::FromText(QStringLiteral("-%1.25").arg(17 * i + 3)));
        lb.CellValue(i, 6, chart);
        lb.CellPopupValue(i, 6, QString());
        lb.CellValue(i, 7, false);
    }
    ColumnFitting::Fit(&lb, heading, 4, {}, {1, 4}, {1, 2, 3});
}

// Each column's left edge and width.
QVector<QPair<int, int>> Placed(const SpecialListbox& lb)
{
    QVector<QPair<int, int>> placed;
    for (int c = 0; c < lb.ColumnCount(); ++c)
        placed << qMakePair(lb.columnViewportPosition(c), lb.columnWidth(c));
    return placed;
}

// What the rule keeps at every width of a statement list, from below its floor to past its
// whole width: a column empty on every row keeps no room beyond its cells' margins while any
// title or text of another column is cut, and shows its title once all of them show whole; an
// account the same on every row shows its first 8 characters and its last 4 (or whole) wherever
// the list is as wide as its readable least; two accounts (or more) keep theirs, whole where shorter, until the line ids
// show no more than the one end that tells them apart; and a pop-up is as wide as its widest
// choice, whatever is picked, as a yes/no box is whether ticked or not: no pick or tick moves a
// column.
TEST(ColumnFitting, EmptyColumnsGiveWayFirstRepeatedCodesKeepEightCharactersAndPicksMoveNoColumn)
{
    using Check = std::function<void(SpecialListbox&, ListBoxHeading*)>;
    struct Case
    {
        const char* what;
        QString account;
        Check expect;
        QString other = {};
    };
    // Every width from `below` the floor to a little past the whole width, up to the first where
    // the expectations fail.
    auto eachWidth = [](SpecialListbox& lb, const std::function<void(int)>& at, int below = 20) {
        const bool failedBefore = ::testing::Test::HasFailure();
        for (int width = ColumnFitting::FloorWidth(&lb) - below; width <= ColumnFitting::WholeWidth(&lb) + 20; ++width) {
            lb.resize(width, 360);
            at(width);
            if (!failedBefore && ::testing::Test::HasFailure())
                return;
        }
    };
    const Check emptyGivesWay = [&](SpecialListbox& lb, ListBoxHeading* heading) {
        const QStringList titles = lb.InitialValue.split(u'\t');
        int cutMet = 0;
        eachWidth(lb, [&](int width) {
            QStringList cut;
            for (int c = 0; c < lb.ColumnCount(); ++c) {
                if (c == 3)
                    continue;
                if (ShownTitle(heading, &lb, c, titles[c]) != titles[c])
                    cut << titles[c];
                for (int r = 0; r < lb.ListCount(); ++r)
                    if (lb.FittedShown(r, c) != lb.WholeShown(r, c))
                        cut << lb.WholeShown(r, c);
            }
            cutMet += !cut.isEmpty();
            if (!cut.isEmpty()) {
                EXPECT_EQ(lb.TextRoom(3), 0) << "the empty reference keeps " << lb.columnWidth(3) << " px at " << width
                                             << " px while \"" << cut.first().toStdString() << "\" is cut";
            }
            if (width >= ColumnFitting::WholeWidth(&lb)) {
                EXPECT_EQ(ShownTitle(heading, &lb, 3, titles[3]), titles[3]) << width << " px";
            }
        });
        EXPECT_GT(cutMet, 100);
    };
    const Check keepsEight = [&](SpecialListbox& lb, ListBoxHeading*) {
        int readMet = 0;
        eachWidth(lb, [&](int width) {
            if (width < ColumnFitting::ReadableWidth(&lb))
                return;
            ++readMet;
            for (int r = 0; r < lb.ListCount(); ++r) {
                const QString whole = lb.WholeShown(r, 1);
                const QString shown = lb.FittedShown(r, 1);
                EXPECT_TRUE(ShownByItsCharacters(shown, whole))
                    << width << " px: \"" << shown.toStdString() << "\" for " << whole.toStdString();
            }
        });
        EXPECT_GT(readMet, 0);
    };
    const Check keepsAccountsTillTheIdsShowTheirEnd = [&](SpecialListbox& lb, ListBoxHeading*) {
        int cutMet = 0;
        eachWidth(lb, [&](int width) {
            QStringList cut;
            for (int r = 0; r < lb.ListCount(); ++r)
                if (lb.FittedShown(r, 1) != lb.WholeShown(r, 1))
                    cut << lb.FittedShown(r, 1);
            if (cut.isEmpty())
                return;
            ++cutMet;
            // The line ids differ in their last two characters: "…07" and no more.
            for (int r = 0; r < lb.ListCount(); ++r) {
                EXPECT_LE(lb.FittedShown(r, 2).size(), 3)
                    << width << " px: the account shows \"" << cut.first().toStdString() << "\" while the line id shows \""
                    << lb.FittedShown(r, 2).toStdString() << "\"";
            }
        }, 300);   // below the floor, where the accounts give way once the pop-up and line ids have
        EXPECT_GT(cutMet, 0);
    };
    // The list at its whole width, and at the width where its titles begin to give way, with
    // nothing picked; then each choice picked in turn and the box ticked, refitted as the grid
    // refits after a pick, and through the heading as the page does after storing it.
    const Check picksMoveNothing = [&](SpecialListbox& lb, ListBoxHeading* heading) {
        // The pop-up as wide as in a list whose every cell shows its widest choice.
        SpecialListbox widest;
        auto* widestHeading = new ListBoxHeading(&widest);
        FillStatement(widest, widestHeading, lb.Cell(0, 1));
        for (int r = 0; r < widest.ListCount(); ++r) {
            widest.CellValue(r, 6, QStringList{QStringLiteral("EQUIPMENTLEASE")});
            widest.CellPopupValue(r, 6, QStringLiteral("EQUIPMENTLEASE"));
        }
        widest.resize(ColumnFitting::WholeWidth(&lb), 360);
        widest.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widest));
        ColumnFitting::Refit(&widest);
        for (const int width : {ColumnFitting::WholeWidth(&lb), ColumnFitting::ReadableWidth(&lb) - 10}) {
            SCOPED_TRACE(width);
            lb.resize(width, 360);
            const auto before = Placed(lb);
            if (width == ColumnFitting::WholeWidth(&lb)) {
                EXPECT_EQ(lb.columnWidth(6), widest.columnWidth(6));
            }
            for (const QString& pick : {QStringLiteral("RENT"), QStringLiteral("EQUIPMENTLEASE"), QStringLiteral("OFFICE"), QString()}) {
                lb.CellPopupValue(0, 6, pick);
                lb.ResizeCols(false);
                EXPECT_EQ(Placed(lb), before) << "after \"" << pick.toStdString() << "\" was picked";
                heading->Resize();
                EXPECT_EQ(Placed(lb), before) << "after \"" << pick.toStdString() << "\" was stored";
            }
            for (const bool ticked : {true, false}) {
                lb.CellValue(1, 7, ticked);
                lb.ResizeCols(false);
                EXPECT_EQ(Placed(lb), before) << (ticked ? "ticked" : "unticked");
            }
        }
    };
    const Case cases[] = {
        {"an empty column gives way first", QStringLiteral("GB29NWBK60161331926819"), emptyGivesWay},
        {"a long account the same on every row keeps its first 8 and last 4 characters",
         QStringLiteral("GB29NWBK60161331926819"), keepsEight},
        {"a short one shows whole", QStringLiteral("BANK"), keepsEight},
        {"two accounts keep theirs till the line ids show their telling end", QStringLiteral("BANK"),
         keepsAccountsTillTheIdsShowTheirEnd, QStringLiteral("SAVINGS")},
        {"a pop-up is as wide as its widest choice and a box as wide ticked as not", QStringLiteral("BANK"),
         picksMoveNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpecialListbox lb;
        auto* heading = new ListBoxHeading(&lb);
        lb.resize(1400, 360);
        lb.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
        FillStatement(lb, heading, c.account, c.other);
        QApplication::processEvents();
        c.expect(lb, heading);
    }
}

// Codes that repeat a few values give way one at a time, the one with the most to give first: at
// every width where an account (BANK, SAVINGS) is cut, the types beside it (DIRECTDEBIT, CREDIT,
// DEBIT) show no more than the start that tells them apart ("DI…"), and the account gives way
// only after them.
TEST(ColumnFitting, ShortCodesOfFewValuesStayWholeWhileALongerOneGivesWay)
{
    SpecialListbox lb;
    lb.InitialValue = QStringLiteral("Date\tAccount\tType\tPayee\tAmount");
    const char* types[] = {"DIRECTDEBIT", "CREDIT", "DEBIT"};
    for (int i = 0; i < 12; ++i) {
        lb.AddRow();
        lb.CellValue(i, 0, QDate(2026, 11, 1 + i));
        lb.CellValue(i, 1, i % 2 ? QStringLiteral("SAVINGS") : QStringLiteral("BANK"));
        lb.CellValue(i, 2, QString::fromLatin1(types[i % 3]));
        lb.CellValue(i, 3, QStringLiteral("Wholesale Garden Supplies Limited"));
        lb.CellValue(i, 4, *Currency::FromText(QStringLiteral("-123456.78")));
    }
    auto* heading = new ListBoxHeading(&lb);
    lb.resize(900, 300);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    ColumnFitting::Fit(&lb, heading, 3, {}, {3}, {1, 2});
    int cutMet = 0;
    for (int width = ColumnFitting::FloorWidth(&lb) - 20; width <= ColumnFitting::ReadableWidth(&lb) + 20; ++width) {
        lb.resize(width, 300);
        QString cut;
        for (int r = 0; r < lb.ListCount() && cut.isEmpty(); ++r)
            if (lb.FittedShown(r, 1) != lb.WholeShown(r, 1))
                cut = lb.FittedShown(r, 1);
        if (cut.isEmpty())
            continue;
        ++cutMet;
        for (int r = 0; r < 3; ++r) {
            ASSERT_LE(lb.FittedShown(r, 2).size(), 3) << width << " px: the account shows \"" << cut.toStdString()
                                                      << "\" while the type shows \"" << lb.FittedShown(r, 2).toStdString() << "\"";
        }
    }
    EXPECT_GT(cutMet, 0);
}

// A list of many rows is read from the rows in view and a spread of the others, not row by
// row: a ledger of 20,000 lines whose lines in view have references alike at both ends
// ("INV-0000012-BATCH") shows them told apart, whatever the lines further down hold, at the
// least width.
TEST(ColumnFitting, AListOfManyRowsTellsApartTheCodesInView)
{
    SpecialListbox lb;
    lb.InitialValue = QStringLiteral("Date\tReference\tPayee\tAmount");
    constexpr int kRows = 20000;
    {
        SpecialListbox::Filler fill(lb, QStringLiteral("DSSC"));
        fill.Reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            fill.AddRow();
            fill.Date(0, QDate(2026, 1, 1).addDays(i % 365));
            fill.Text(1, i < 40 ? QStringLiteral("INV-%1-BATCH").arg(i, 7, 10, QLatin1Char('0')) : QStringLiteral("P%1").arg(i));
            fill.Text(2, QStringLiteral("Timberline Garden Supplies"));
            fill.Amount(3, *Currency::FromText(QStringLiteral("1234.56")));
        }
    }
    auto* heading = new ListBoxHeading(&lb);
    lb.resize(900, 400);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    ColumnFitting::Fit(&lb, heading, 2, {}, {2}, {1});
    lb.resize(ColumnFitting::FloorWidth(&lb), 400);
    QTest::qWait(20);
    const int inView = lb.rowAt(lb.viewport()->height() - 1);
    ASSERT_GT(inView, 5);
    QHash<QString, QString> codeOf;
    for (int r = 0; r <= inView; ++r) {
        // The end that tells them apart, the tail.
        const QString shown = lb.FittedShown(r, 1);
        EXPECT_TRUE(shown.endsWith(lb.Cell(r, 1).right(8))) << shown.toStdString();
        EXPECT_EQ(codeOf.value(shown, lb.Cell(r, 1)), lb.Cell(r, 1)) << shown.toStdString() << " for two references";
        codeOf.insert(shown, lb.Cell(r, 1));
    }
}

// A column of codes too narrow for both their telling ends gives way to the one end that
// tells its rows apart, in the fewest characters: the tail of sequential references ("…200"),
// the head of codes alike at their end; codes told apart only by both ends keep both. Every
// width the list is given, in a window narrower and wider than half a screen: each row's code shows apart
// from the others wherever its column holds that end, the column holds it wherever the list
// has room for it beside the payee's title (whole before any other title shows more than its
// first letter), and the payees keep their first characters while the codes can give way to
// it, whatever the window.
TEST(ColumnFitting, ACodeTooNarrowForBothEndsShowsTheEndThatTellsItsRowsApart)
{
    struct Case
    {
        const char* what;
        std::function<QString(int)> code;
        std::function<QString(const QString&)> telling;   // the code as its telling end shows it
    };
    const auto tail = [](int chars) { return [chars](const QString& code) { return QChar(0x2026) + code.right(chars); }; };
    const Case cases[] = {
        {"sequential references", [](int i) { return QStringLiteral("INV-2026-%1").arg(200 + 10 * i, 6, 10, QLatin1Char('0')); },
         tail(3)},
        {"codes that differ at their head", [](int i) { return QStringLiteral("%1-BATCH-2026-11").arg(200 + i); },
         [](const QString& code) { return code.left(3) + QChar(0x2026); }},
        {"codes told apart by both ends",
         [](int i) { return QStringLiteral("%1-0000000000-%2").arg(QChar(u'A' + i % 5)).arg(QChar(u'A' + i / 5)); },
         [](const QString& code) { return code.left(4) + QChar(0x2026) + code.right(4); }},
    };
    const char* payees[] = {"Timberline Garden Supplies Wholesale Limited", "Northern Counties Office Stationery Supplies",
                            "Allotment Holders Association"};
    for (const Case& c : cases) {
        for (const int windowWidth : {800, 1000}) {
            SCOPED_TRACE(testing::Message() << c.what << ", a window " << windowWidth << " px wide");
            QWidget window;
            window.resize(windowWidth, 400);
            auto* lb = new SpecialListbox(&window);
            lb->InitialValue = QStringLiteral("Date\tReference\tPayee");
            for (int i = 0; i < 40; ++i) {
                lb->AddRow();
                lb->CellValue(i, 0, QDate(2026, 4, 1).addDays(i));
                lb->CellValue(i, 1, c.code(i));
                lb->CellValue(i, 2, QString::fromLatin1(payees[i % 3]));
            }
            auto* heading = new ListBoxHeading(lb);
            lb->setGeometry(0, 0, 700, 380);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            ColumnFitting::Fit(lb, heading, 2, {}, {2}, {1});
            const QFontMetrics metrics(lb->font());
            auto room = [&](const std::function<QString(const QString&)>& shown) {
                int widest = 0;
                for (int r = 0; r < lb->ListCount(); ++r)
                    widest = std::max(widest, metrics.horizontalAdvance(shown(lb->Cell(r, 1))) + 10);
                return widest;
            };
            const int end = room(c.telling);
            const int both = room([](const QString& code) { return SpecialListbox::CodeEnds(code, 4); });
            const int letter = metrics.horizontalAdvance(QStringLiteral("W\u2026")) + 12;
            // The payee at its least keeps its title whole.
            const int payeeTitle =
                QFontMetrics(SpecialListbox::LayoutFont(heading->TextFont, heading->TextSize)).horizontalAdvance(QStringLiteral("Payee")) + 14;
            const int payeeLeast = metrics.horizontalAdvance(QStringLiteral("Timberline G\u2026")) + 14;
            const int beside = lb->width() - lb->viewport()->width() + lb->columnWidth(0);
            int atEnd = 0;   // widths at which the column holds its telling end and no more
            for (int width = beside + 2 * letter; width <= beside + both + payeeLeast + 40; width += 3) {
                SCOPED_TRACE(width);
                lb->resize(width, 380);
                QApplication::processEvents();
                const int column = lb->columnWidth(1);
                atEnd += column >= end && column < both;
                if (width >= beside + end + std::max(letter, payeeTitle) + 2) {
                    EXPECT_GE(column, end) << "the reference gives way below its telling end";
                }
                const QStringList alike = column >= end ? AlikeCodeFaults(lb, 1) : QStringList();
                if (!alike.isEmpty()) {
                    ADD_FAILURE() << alike.mid(0, 4).join(u'\n').toStdString();
                    break;
                }
                if (width >= beside + end + payeeLeast + 2) {
                    const QStringList unreadable = ReadableTextFaults(lb);
                    EXPECT_TRUE(unreadable.isEmpty()) << unreadable.mid(0, 2).join(u'\n').toStdString();
                }
                for (int r = 0; r < lb->ListCount(); ++r)
                    EXPECT_LE(metrics.horizontalAdvance(lb->FittedShown(r, 1)), lb->TextRoom(1)) << "row " << r;
            }
            // Where one end tells the rows apart, the list met widths where it showed just that.
            if (end < both) {
                EXPECT_GT(atEnd, 0);
            }
        }
    }
}

// The ids of a chart of short ones, which a posting pop-up offers.
const QStringList kShortChart = {"BANK", "DIVISION03", "LONGLOAN", "OFFICE"};

// The import page's Known list of lines of `accounts` in turn (by default three of different
// lengths), fitted as the page fits it: types, FITIDs, no references, payees, amounts, a posting
// pop-up offering the `chart`'s ids (each picked in turn, and none) and a filter box.
void FillKnown(SpecialListbox& lb, const QStringList& accounts = {"BANK", "SAVINGS", "CURRENTACC1"},
               const QStringList& chart = kShortChart)
{
    lb.InitialValue = QStringLiteral("Date\tAccount ID\tFITID\tBorC\tType\tReference\tPayee\tAmount\tPosting\tFilter");
    lb.EditableColumns = QStringLiteral("8,9");
    const char* types[] = {"DEBIT", "CREDIT", "DIRECTDEBIT", "POS"};
    const char* payees[] = {"TESCO STORES 2231", "AMAZON.CO.UK*MK1234", "ROYAL MAIL GROUP LTD", "WICKES BUILDING SUPPLIES LTD"};
    for (int i = 0; i < 45; ++i) {
        lb.AddRow();
        lb.CellValue(i, 0, QDate(2026, 11, 1 + i % 28));
        lb.CellValue(i, 1, accounts[i % accounts.size()]);
        lb.CellValue(i, 2, QStringLiteral("20261101%1").arg(400000000000000LL + 977 * i));
        lb.CellValue(i, 3, QStringLiteral("B"));
        lb.CellValue(i, 4, QString::fromLatin1(types[i % 4]));
        lb.CellValue(i, 5, QString());
        lb.CellValue(i, 6, QString::fromLatin1(payees[i % 4]));
        lb.CellValue(i, 7, *Currency::FromText(QStringLiteral("-%1.25").arg(23 * i + 7)));
        lb.CellValue(i, 8, chart);
        lb.CellPopupValue(i, 8, chart.value(i % (chart.size() + 1)));
        lb.CellValue(i, 9, false);
    }
    ColumnFitting::Fit(&lb, lb.findChild<ListBoxHeading*>(), 6, {}, {1, 6, 8}, {1, 2, 3, 4, 5, 8});
}

// Accounts' ids of 4 to 22 characters; and ids alike in their first 8 and last 4 characters, two
// of them apart at their ninth, two at their seventh from the end.
const QStringList kIdsOfManyLengths = {"BANK",          "SAVINGS1",        "CURRENTACC1",           "CURRENTACC12",
                                       "CURRENTACC123", "CURRENTACCOUNT1", "GB29NWBK60161331926819"};
const QStringList kIdsAlikeAtTheirEnds = {"GB29NWBK60161331926819", "GB29NWBK70161331926819", "GB29NWBK60161339926819",
                                          "BANK"};

// A Ledger page's movements of one account on a book whose figures run to eleven digits, as the
// page fits them: the account, originator and type the same on every row, references, payees,
// and the figures on one side alone (an expense's, or with `revenue` a revenue's), the other
// side blank.
void FillElevenDigitLedger(SpecialListbox& lb, bool revenue)
{
    lb.InitialValue = QStringLiteral("Account ID\tOriginator\tType\tDate\tReference\tPayee\tDebit\tCredit\tBalance");
    lb.CurrencyFormat = QStringLiteral("#,###,###,##0.00\\ ;(#,###,###,##0.00);\\ ");
    const Currency amount = *Currency::FromText(QStringLiteral("12345678901.23"));
    Currency balance;
    for (int i = 0; i < 30; ++i) {
        balance = balance + (revenue ? -amount : amount);
        lb.AddRow();
        lb.CellValue(i, 0, QString::fromLatin1(revenue ? "SALES" : "OFFICE"));
        lb.CellValue(i, 1, QStringLiteral("BNK"));
        lb.CellValue(i, 2, QStringLiteral("BANK"));
        lb.CellValue(i, 3, QDate(2026, 12, 1 + i % 28));
        lb.CellValue(i, 4, QStringLiteral("INV-2026-%1").arg(7000 + i, 6, 10, QLatin1Char('0')));
        lb.CellValue(i, 5, i % 2 ? QStringLiteral("Riverside Allotment Society") : QStringLiteral("Timberline Garden Supplies Wholesale"));
        lb.CellValue(i, 6, revenue ? Currency() : amount);
        lb.CellValue(i, 7, revenue ? amount : Currency());
        lb.CellValue(i, 8, balance);
    }
    ColumnFitting::Fit(&lb, lb.findChild<ListBoxHeading*>(), 5, {}, {5}, {0, 1, 2, 4});
}

// The room a column keeps at its least: a letter of its cells (beside a pop-up's arrows) or its
// title's first letter, whichever is wider; with `titled`, its title whole.
int LeastRoom(const SpecialListbox& lb, const ListBoxHeading* heading, int column, bool titled = false)
{
    const QString title = lb.InitialValue.split(u'\t').value(column);
    const QFontMetrics titles(SpecialListbox::LayoutFont(heading->TextFont, heading->TextSize));
    const ListBoxHeading::TitlePlace place = ListBoxHeading::PlaceOf(title, lb.ColumnAlignment(column));
    const int titleRoom = titles.horizontalAdvance(titled ? place.text : title.left(1) + QChar(0x2026)) + 2 * place.margin + 2;
    int letter = QFontMetrics(lb.font()).horizontalAdvance(QStringLiteral("W\u2026")) + SpecialListbox::kColumnPadding;
    if (lb.ColumnType(column) == u"L")
        letter += SpecialListbox::kPopupArrows;
    return std::max(letter, titleRoom);
}

// The room a column of accounts' ids (a pop-up of them too, beside its arrows) takes at its
// readable least: each of `ids` whole or by its first 8 and last 4 characters, each end `more`
// characters more, or the column's least where that is wider; a pixel or two for rounding.
int IdsReadableRoom(const SpecialListbox& lb, const ListBoxHeading* heading, int column, const QStringList& ids, int more)
{
    const QFontMetrics metrics(lb.font());
    const int arrows = lb.ColumnType(column) == u"L" ? SpecialListbox::kPopupArrows : 0;
    int room = LeastRoom(lb, heading, column);
    for (const QString& id : ids)
        room = std::max(room, metrics.horizontalAdvance(SpecialListbox::CodeEnds(id, 4 + more, 4))
                                  + SpecialListbox::kColumnPadding + arrows);
    return room + 2;
}

// A list gives way by its own room, in one order, whatever its window: the same list at the
// same width has the same columns in a window of 800, 958, 960 or 1600 pixels, and from its
// narrowest to its widest no column loses a pixel while the list grows, and a pixel more moves
// the columns by a pixel at the most: no width is a cliff. A ledger of codes and payees, an
// account list of names and descriptions, a statement list with a pop-up, and the import page's
// list of a QIF statement, with columns empty on every line.
TEST(ColumnFitting, AListGivesWayInOneOrderAndNoColumnNarrowsWhileItGrows)
{
    struct Case
    {
        const char* what;
        std::function<void(SpecialListbox&)> fill;
    };
    const Case cases[] = {
        {"a ledger", [](SpecialListbox& lb) {
             FillLedger(lb, 30);
             ColumnFitting::Fit(&lb, lb.findChild<ListBoxHeading*>(), 4, {}, {4}, {1, 2, 3});
         }},
        {"an account list", [](SpecialListbox& lb) {
             FillAccounts(lb);
             ColumnFitting::Fit(&lb, lb.findChild<ListBoxHeading*>(), 0, {3}, {0}, {2});
         }},
        {"a statement list", [](SpecialListbox& lb) {
             lb.InitialValue = QStringLiteral("Date\tFITID\tType\tReference\tPayee\tAmount\tPosting");
             const QStringList accounts = {QString(), QStringLiteral("Business Current Account No 01"), QStringLiteral("Office Supplies")};
             const char* payees[] = {"Timberline Garden Supplies Wholesale Limited", "Rent", "Allotment Holders Association"};
             for (int i = 0; i < 12; ++i) {
                 lb.AddRow();
                 lb.CellValue(i, 0, QDate(2026, 11, 1 + i));
                 lb.CellValue(i, 1, QStringLiteral("2026120100000000%1").arg(12345678 + i * 7919));
                 lb.CellValue(i, 2, i % 2 ? QStringLiteral("DIRECTDEBIT") : QStringLiteral("DEBIT"));
                 lb.CellValue(i, 3, i % 3 ? QStringLiteral("BACS-%1").arg(1400 + i) : QStringLiteral("PO-00508%1").arg(i));
                 lb.CellValue(i, 4, QString::fromLatin1(payees[i % 3]));
                 lb.CellValue(i, 5, *Currency::FromText(QStringLiteral("-123456789.12")));
                 lb.CellValue(i, 6, accounts);
                 lb.CellPopupValue(i, 6, accounts.value(1 + i % 2));
             }
             ColumnFitting::Fit(&lb, lb.findChild<ListBoxHeading*>(), 4, {}, {4}, {1, 2, 3});
         }},
        {"a QIF statement's lines", [](SpecialListbox& lb) {
             FillStatement(lb, lb.findChild<ListBoxHeading*>(), QStringLiteral("GB29NWBK60161331926819"));
         }},
        {"a ledger keeping room for larger figures", [](SpecialListbox& lb) {
             FillLedger(lb, 30);
             lb.SetFiguresRoom(6, {*Currency::FromText(QStringLiteral("-98765432109.87"))});
             ColumnFitting::Fit(&lb, lb.findChild<ListBoxHeading*>(), 4, {}, {4}, {1, 2, 3});
         }},
        {"the import page's Known list of three accounts", [](SpecialListbox& lb) { FillKnown(lb); }},
        {"a Known list of ids of 4 to 22 characters", [](SpecialListbox& lb) { FillKnown(lb, kIdsOfManyLengths); }},
        {"a Known list of ids alike in their first 8 and last 4 characters",
         [](SpecialListbox& lb) { FillKnown(lb, kIdsAlikeAtTheirEnds); }},
        {"an expense's ledger of eleven-digit figures", [](SpecialListbox& lb) { FillElevenDigitLedger(lb, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The columns at every list width, in the first window; the same in every other.
        QHash<int, QVector<int>> first;
        for (const int windowWidth : {800, 958, 960, 1600}) {
            SCOPED_TRACE(testing::Message() << "a window " << windowWidth << " px wide");
            QWidget window;
            window.resize(windowWidth, 400);
            auto* lb = new SpecialListbox(&window);
            new ListBoxHeading(lb);
            lb->setGeometry(0, 0, std::min(windowWidth, 700), 380);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            c.fill(*lb);
            QApplication::processEvents();
            const int narrowest = std::max(ColumnFitting::FloorWidth(lb) - 80, 120);
            const int widest = ColumnFitting::WholeWidth(lb) + 60;
            ASSERT_LT(narrowest + 200, widest);
            QVector<int> before;
            for (int width = narrowest; width <= widest; ++width) {
                lb->resize(width, 380);   // a shown list refits within its resize
                QVector<int> columns;
                for (int column = 0; column < lb->ColumnCount(); ++column)
                    columns << lb->columnWidth(column);
                EXPECT_EQ(lb->horizontalScrollBar()->value(), 0) << width << " px";
                int moved = 0;
                for (int column = 0; column < before.size(); ++column) {
                    moved += std::abs(columns[column] - before[column]);
                    if (columns[column] < before[column]) {
                        ADD_FAILURE() << "column " << column << " narrows from " << before[column] << " to " << columns[column]
                                      << " px as the list grows to " << width << " px";
                        break;
                    }
                }
                if (moved > 1)
                    ADD_FAILURE() << "the columns move by " << moved << " px as the list grows to " << width << " px";
                if (!first.contains(width))
                    first.insert(width, columns);
                else if (first.value(width) != columns)
                    ADD_FAILURE() << "at " << width << " px the columns differ from those in the first window";
                before = columns;
            }
        }
    }
}

// The order a list gives way in, at every width from where it scrolls to past its whole
// width. In a Known list an account's id shows whole or by its first 8 characters and its last 4
// ("CURRENTA…UNT1", never "…CC1" nor "CURR…ACC1") until the line ids and types are at a letter,
// the payees at their title and the posting pop-up at a letter beside its arrows; wherever the
// list is as wide as its readable least it shows so (an id of up to 13 characters, which that
// would not shorten, whole), each end a character more for as long as two ids would show alike
// so, no two alike; at that least the column is as wide as the widest id so shown (or its title),
// no wider, so that what is measured is what is painted; and a cut id shows whole in its tool
// tip. Ids of 4, 8, 11, 12, 13, 15 and 22 characters, one the same on every row, and ids alike
// in their first 8 and last 4 characters. In a ledger of eleven-digit figures whose Debit or
// Credit the rows leave blank, a figure's or date's title is cut only where every code shows no
// more than the end that tells its rows apart (a code the same on every row, a letter) and the
// payees no more than their first 12 characters, and the Payee's title only where every code is
// at its least, its title at its first letter.
TEST(ColumnFitting, AccountsAndTheLeadingTitlesGiveWayInTheirTurnAtEveryWidth)
{
    using Check = std::function<void(const SpecialListbox&, const ListBoxHeading*)>;
    int given = 0;   // widths at which an account or a leading title gave way
    const auto leastBeside = [&given](const SpecialListbox& lb, const ListBoxHeading* heading, const QVector<int>& columns,
                                      const QVector<int>& titled, const std::string& why) {
        ++given;
        for (const int c : columns) {
            const int least = LeastRoom(lb, heading, c, titled.contains(c));
            EXPECT_LE(lb.columnWidth(c), least + 1)
                << "\"" << lb.InitialValue.split(u'\t').value(c).toStdString() << "\" keeps " << lb.columnWidth(c)
                << " px, its least " << least << " px, while " << why;
        }
    };
    const Check accountsLast = [&](const SpecialListbox& lb, const ListBoxHeading* heading) {
        for (int r = 0; r < lb.ListCount(); ++r) {
            const QString shown = lb.FittedShown(r, 1);
            if (ShownByItsCharacters(shown, lb.WholeShown(r, 1)))
                continue;
            const std::string why = "the account shows \"" + shown.toStdString() + "\"";
            leastBeside(lb, heading, {2, 4, 6}, {6}, why);
            // The posting pop-up offers accounts' ids too: it gives way in its turn, and keeps
            // no more than its readable least meanwhile.
            EXPECT_LE(lb.columnWidth(8), IdsReadableRoom(lb, heading, 8, kShortChart, 0))
                << "the posting pop-up keeps " << lb.columnWidth(8) << " px while " << why;
            return;
        }
    };
    const Check leadingTitlesInTurn = [&](const SpecialListbox& lb, const ListBoxHeading* heading) {
        const QStringList titles = lb.InitialValue.split(u'\t');
        const auto cut = [&](int c) { return ShownTitle(heading, &lb, c, titles[c]) != titles[c]; };
        if (cut(5)) {
            leastBeside(lb, heading, {0, 1, 2, 4}, {}, "\"Payee\" shows \"" + ShownTitle(heading, &lb, 5, titles[5]).toStdString() + "\"");
            return;
        }
        for (const int c : {3, 6, 7, 8}) {
            if (!cut(c))
                continue;
            const std::string why = "\"" + titles[c].toStdString() + "\" shows \"" + ShownTitle(heading, &lb, c, titles[c]).toStdString() + "\"";
            // The account, originator and type, each the same on every row, at a letter; the
            // references by their end alone; the payees by their first 12 characters at the most.
            leastBeside(lb, heading, {0, 1, 2}, {}, why);
            for (int r = 0; r < lb.ListCount(); ++r) {
                EXPECT_TRUE(lb.FittedShown(r, 4).startsWith(QChar(0x2026)) || lb.columnWidth(4) <= LeastRoom(lb, heading, 4) + 1)
                    << "the reference \"" << lb.FittedShown(r, 4).toStdString() << "\" while " << why;
                const qsizetype at = lb.FittedShown(r, 5).indexOf(QChar(0x2026));
                EXPECT_LE(at < 0 ? lb.FittedShown(r, 5).size() : at, 13)
                    << "the payee \"" << lb.FittedShown(r, 5).toStdString() << "\" while " << why;
            }
            return;
        }
    };
    int readableMet = 0;   // widths from the readable least on at which the accounts' ids were read
    // The ids of a Known list, each end showing `more` characters beyond its 8 or 4 to tell them
    // apart.
    const auto idsByTheirCharacters = [&readableMet](const SpecialListbox& lb, const ListBoxHeading* heading, int more) {
        const QFontMetrics metrics(lb.font());
        const int head = 8 + more;
        const int tail = 4 + more;
        const bool readable = lb.width() >= ColumnFitting::ReadableWidth(&lb);
        readableMet += readable;
        int least = LeastRoom(lb, heading, 1, true);   // the column at its readable least
        for (int r = 0; r < lb.ListCount(); ++r) {
            const QString whole = lb.WholeShown(r, 1);
            const QString shown = lb.FittedShown(r, 1);
            EXPECT_LE(metrics.horizontalAdvance(shown), lb.TextRoom(1)) << "\"" << shown.toStdString() << "\"";
            EXPECT_EQ(lb.model()->index(r, 1).data(Qt::ToolTipRole).toString(),
                      shown == whole ? QString() : ShownText::ToolTip(whole))
                << "\"" << shown.toStdString() << "\"";
            const bool cut = whole.size() > head + tail + 1;
            least = std::max(least, metrics.horizontalAdvance(cut ? whole.left(head) + QChar(0x2026) + whole.right(tail) : whole)
                                        + SpecialListbox::kColumnPadding);
            if (!readable)
                continue;
            if (!cut) {
                EXPECT_EQ(shown, whole);
            } else {
                EXPECT_TRUE(ShownByItsCharacters(shown, whole, head, tail))
                    << "\"" << shown.toStdString() << "\" for " << whole.toStdString();
            }
        }
        if (readable) {
            const QStringList alike = AlikeCodeFaults(&lb, 1);
            EXPECT_TRUE(alike.isEmpty()) << alike.join(u'\n').toStdString();
        }
        // Each end of a cut id is measured by its characters' advances rounded up.
        if (lb.width() == ColumnFitting::ReadableWidth(&lb)) {
            EXPECT_LE(lb.columnWidth(1), least + 2);
        }
    };
    struct Case
    {
        const char* what;
        std::function<void(SpecialListbox&)> fill;
        Check check;
        int more = -1;   // for a Known list, what its ids show beyond their first 8 and last 4
    };
    const auto known = [](const QStringList& ids) { return [ids](SpecialListbox& lb) { FillKnown(lb, ids); }; };
    const Case cases[] = {
        {"a Known list of three accounts", [](SpecialListbox& lb) { FillKnown(lb); }, accountsLast, 0},
        {"ids of 4, 8, 11 and 12 characters", known({"BANK", "SAVINGS1", "CURRENTACC1", "CURRENTACC12"}), accountsLast, 0},
        {"ids of 13, 15 and 22 characters", known({"CURRENTACC123", "CURRENTACCOUNT1", "GB29NWBK60161331926819"}),
         accountsLast, 0},
        {"one id of 22 characters", known({"GB29NWBK60161331926819"}), accountsLast, 0},
        {"ids alike in their first 8 and last 4, apart at their ninth",
         known({"GB29NWBK60161331926819", "GB29NWBK70161331926819", "BANK"}), accountsLast, 1},
        {"ids alike in their first 8 and last 4, apart at their seventh from the end",
         known({"GB29NWBK60161331926819", "GB29NWBK60161339926819"}), accountsLast, 3},
        {"an expense's ledger, Credit blank", [](SpecialListbox& lb) { FillElevenDigitLedger(lb, false); }, leadingTitlesInTurn},
        {"a revenue's ledger, Debit blank", [](SpecialListbox& lb) { FillElevenDigitLedger(lb, true); }, leadingTitlesInTurn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpecialListbox lb;
        auto* heading = new ListBoxHeading(&lb);
        lb.resize(1600, 400);
        lb.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
        c.fill(lb);
        QApplication::processEvents();
        const bool failedBefore = ::testing::Test::HasFailure();
        int met = 0;   // widths at which the list shows without scrolling
        given = 0;
        readableMet = 0;
        for (int width = ColumnFitting::FloorWidth(&lb) - 200; width <= ColumnFitting::WholeWidth(&lb) + 20; ++width) {
            SCOPED_TRACE(testing::Message() << width << " px");
            lb.resize(width, 400);
            if (lb.horizontalScrollBar()->maximum() > 0)
                continue;
            ++met;
            for (int r = 0; r < lb.ListCount(); ++r)
                for (int column = 0; column < lb.ColumnCount(); ++column) {
                    if (lb.ColumnType(column) == u"C" || lb.ColumnType(column) == u"D") {
                        ASSERT_EQ(lb.FittedShown(r, column), lb.WholeShown(r, column)) << "row " << r << " column " << column;
                    }
                }
            c.check(lb, heading);
            if (c.more >= 0)
                idsByTheirCharacters(lb, heading, c.more);
            if (!failedBefore && ::testing::Test::HasFailure())
                break;
        }
        EXPECT_GT(met, 300);
        EXPECT_GT(given, 20);
        if (c.more >= 0) {
            EXPECT_GT(readableMet, 100);
        }
    }
}

// The Known list's posting pop-up offers the chart's accounts' ids, among them
// GB29NWBK60161331926819 and GB29NWBK60161331936819, alike in their first 8 and last 4
// characters, and 12345612345678, each picked on some lines. At every width from where the list
// scrolls to past its whole width: while a payee shows fewer than its first 12 characters the
// pop-up keeps no more than its ids by their first 9 and last 5 characters (the ends that tell
// them apart), beside its arrows; while a pick shows less than that (or whole), the payees show
// their title; while the pop-up holds more than a letter, each pick shows whole, by those ends
// or by its last characters ("…26819"), never two alike while it holds the last 5 that tell the
// ids apart, nor two line ids meanwhile, and a cut one whole in its tool tip. A pick of any of
// them moves no column.
TEST(ColumnFitting, APopUpOfAccountsIdsGivesWayByTheIdsEnds)
{
    const QStringList chart = {"12345612345678", "BANK", "GB29NWBK60161331926819", "GB29NWBK60161331936819", "OFFICE"};
    SpecialListbox lb;
    auto* heading = new ListBoxHeading(&lb);
    lb.resize(1600, 400);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    FillKnown(lb, {"SAVINGS", "CURRENTACC1"}, chart);
    QApplication::processEvents();
    const int readableRoom = IdsReadableRoom(lb, heading, 8, chart, 1);
    const int payeeLeast = LeastRoom(lb, heading, 6, true);
    // The pop-up as wide as the last 5 characters of each id, which tell them apart.
    int oneEndRoom = LeastRoom(lb, heading, 8);
    for (const QString& id : chart)
        oneEndRoom = std::max(oneEndRoom, QFontMetrics(lb.font()).horizontalAdvance(SpecialListbox::CodeEnd(id, 5, true))
                                              + SpecialListbox::kColumnPadding + SpecialListbox::kPopupArrows);
    oneEndRoom += 2;
    int cutPayee = 0;   // widths at which a payee showed fewer than its first 12 characters
    int cutPick = 0;    // widths at which a pick showed less than its ends
    int byEnds = 0;     // widths at which a pick showed by its first and last characters
    const bool failedBefore = ::testing::Test::HasFailure();
    for (int width = ColumnFitting::FloorWidth(&lb) - 200; width <= ColumnFitting::WholeWidth(&lb) + 20; ++width) {
        SCOPED_TRACE(testing::Message() << width << " px, the posting pop-up " << lb.columnWidth(8) << " px");
        lb.resize(width, 400);
        if (lb.horizontalScrollBar()->maximum() > 0)
            continue;
        bool payeeCut = false;
        for (int r = 0; r < lb.ListCount(); ++r) {
            const QString shown = lb.FittedShown(r, 6);
            const qsizetype at = shown.indexOf(QChar(0x2026));
            payeeCut = payeeCut || (at >= 0 && at < 12);
        }
        if (payeeCut) {
            ++cutPayee;
            EXPECT_LE(lb.columnWidth(8), readableRoom) << "while a payee shows fewer than its first 12 characters";
        }
        const bool aboveLeast = lb.columnWidth(8) > LeastRoom(lb, heading, 8) + 1;
        bool pickCut = false;
        bool pickByEnds = false;
        for (int r = 0; r < lb.ListCount(); ++r) {
            const QString whole = lb.WholeShown(r, 8);
            const QString shown = lb.FittedShown(r, 8);
            EXPECT_LE(QFontMetrics(lb.font()).horizontalAdvance(shown), lb.columnWidth(8) - SpecialListbox::kPopupArrows)
                << "\"" << shown.toStdString() << "\"";
            EXPECT_EQ(lb.model()->index(r, 8).data(Qt::ToolTipRole).toString(),
                      shown == whole ? QString() : ShownText::ToolTip(whole))
                << "\"" << shown.toStdString() << "\"";
            if (ShownByItsCharacters(shown, whole, 9, 5)) {
                pickByEnds = pickByEnds || shown != whole;
                continue;
            }
            pickCut = true;
            EXPECT_TRUE(!aboveLeast || (shown.startsWith(QChar(0x2026)) && whole.endsWith(shown.mid(1))))
                << "\"" << shown.toStdString() << "\" for " << whole.toStdString();
        }
        if (pickCut) {
            ++cutPick;
            EXPECT_LE(lb.columnWidth(6), payeeLeast + 1) << "the payee while a pick is cut";
        }
        byEnds += pickByEnds;
        if (lb.columnWidth(8) >= oneEndRoom) {
            for (const int c : {2, 8}) {
                const QStringList alike = AlikeCodeFaults(&lb, c);
                EXPECT_TRUE(alike.isEmpty()) << "column " << c << ":\n" << alike.join(u'\n').toStdString();
            }
        }
        if (!failedBefore && ::testing::Test::HasFailure())
            break;
    }
    EXPECT_GT(cutPayee, 20);
    EXPECT_GT(cutPick, 20);
    EXPECT_GT(byEnds, 0);

    // No pick moves a column: the pop-up is measured on every id it offers.
    for (const int width : {ColumnFitting::ReadableWidth(&lb), ColumnFitting::WholeWidth(&lb)}) {
        SCOPED_TRACE(width);
        lb.resize(width, 400);
        const auto before = Placed(lb);
        for (const QString& pick : chart + QStringList{QString()}) {
            lb.CellPopupValue(0, 8, pick);
            lb.ResizeCols(false);
            EXPECT_EQ(Placed(lb), before) << "after \"" << pick.toStdString() << "\" was picked";
        }
    }
}

// Emptied, a list shows all its titles where they fit, not the widths of the rows it held.
TEST(ColumnFitting, AnEmptiedListShowsItsTitlesAgain)
{
    SpecialListbox lb;
    lb.InitialValue = QStringLiteral("Account ID\tOriginator\tPayee\tAmount");
    for (int i = 0; i < 3; ++i) {
        lb.AddRow();
        lb.CellValue(i, 0, QStringLiteral("GB29NWBK60161331926819"));
        lb.CellValue(i, 1, QStringLiteral("BNK"));
        lb.CellValue(i, 2, QStringLiteral("Timberline Garden Supplies Wholesale Limited"));
        lb.CellValue(i, 3, *Currency::FromText(QStringLiteral("-123456789.12")));
    }
    auto* heading = new ListBoxHeading(&lb);
    lb.resize(420, 200);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    ColumnFitting::Fit(&lb, heading, 2, {}, {2}, {0, 1});
    // A little short of the titles beside the rows' readable least (its three rows show no
    // scroll bar): a title is cut.
    lb.resize(ColumnFitting::ReadableWidth(&lb) - lb.verticalScrollBar()->sizeHint().width() - 8, 200);
    const QFontMetrics titles(SpecialListbox::LayoutFont(heading->TextFont, heading->TextSize));
    const QStringList names = lb.InitialValue.split(u'\t');
    int cut = 0;
    for (int column = 0; column < 4; ++column)
        cut += ShownTitle(heading, &lb, column, names[column]) != names[column];
    ASSERT_GT(cut, 0);
    lb.DeleteAllRows();
    QTest::qWait(20);
    for (int column = 0; column < 4; ++column)
        EXPECT_GE(lb.columnWidth(column), titles.horizontalAdvance(names[column])) << "column " << column;
}

} // namespace
