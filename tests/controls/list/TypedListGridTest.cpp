#include "core/NumberFormat.h"
#include "core/ShownText.h"
#include "core/kvExtendsDate.h"
#include "core/kvExtendsGraphics.h"
#include "controls/ShownPopUp.h"
#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridFiller.h"
#include "controls/list/TypedListGridResetRow.h"
#include "support/MenuChoice.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTextDocument>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Readable failures for Qt texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

const QString kList = QStringLiteral("#,###,###,##0.00\\ ;(#,###,###,##0.00);\\ ");
const QString kWhole = QStringLiteral("#,###,###,###\\ ;(#,###,###,###);\\ ");

Currency C(const char* text) { return *Currency::FromText(QString::fromLatin1(text)); }

// Long enough for a busy machine to turn the event loop and fire a short timer; reached at once
// when all is well.
bool WaitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(5);
    return done();
}

// A grid set up as the windows' layouts do.
struct Grid
{
    SpecialListbox lb;
    QStringList log;   // the events, in the order raised

    Grid()
    {
        lb.CurrencyFormat = kList;
        lb.NumberFormat = kList;
        lb.IntegerFormat = kWhole;
        lb.SetTextFont(QStringLiteral("Gill Sans"), 14);
        lb.resize(600, 300);
        QObject::connect(&lb, &SpecialListbox::DidResize, [this] { log << "DidResize"; });
        QObject::connect(&lb, &SpecialListbox::CellTextChanged, [this](int r, int c, const QString& t) {
            log << QStringLiteral("Text %1,%2 %3").arg(r).arg(c).arg(t);
        });
        QObject::connect(&lb, &SpecialListbox::CellIntegerChanged, [this](int r, int c, qint64 v) {
            log << QStringLiteral("Integer %1,%2 %3").arg(r).arg(c).arg(v);
        });
        QObject::connect(&lb, &SpecialListbox::CellNumberChanged, [this](int r, int c, double v) {
            log << QStringLiteral("Number %1,%2 %3").arg(r).arg(c).arg(v);
        });
        QObject::connect(&lb, &SpecialListbox::CellCurrencyChanged, [this](int r, int c, Currency v) {
            log << QStringLiteral("Currency %1,%2 %3").arg(r).arg(c).arg(v.ToText(4));
        });
        QObject::connect(&lb, &SpecialListbox::CellDateChanged, [this](int r, int c, const QDate& v) {
            log << QStringLiteral("Date %1,%2 %3").arg(r).arg(c).arg(v.toString(Qt::ISODate));
        });
        QObject::connect(&lb, &SpecialListbox::CellPopUpChanged,
                         [this](int r, int c, const QString& now, const QString& old) {
                             log << QStringLiteral("PopUp %1,%2 %3<-%4").arg(r).arg(c).arg(now, old);
                         });
        QObject::connect(&lb, &SpecialListbox::CellBooleanChanged, [this](int r, int c, bool v) {
            log << QStringLiteral("Boolean %1,%2 %3").arg(r).arg(c).arg(v ? "true" : "false");
        });
    }

    void Show()
    {
        lb.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    }

    QPoint CellCentre(int row, int column)
    {
        return lb.visualRect(lb.model()->index(row, column)).center();
    }

    void Click(int row, int column)
    {
        QTest::mouseClick(lb.viewport(), Qt::LeftButton, {}, CellCentre(row, column));
    }

    QLineEdit* Editor() { return lb.viewport()->findChild<QLineEdit*>(); }

    // The editor closes on the next turn of the event loop.
    void Key(QLineEdit* editor, Qt::Key key)
    {
        QTest::keyClick(editor, key);
        EXPECT_TRUE(WaitFor([this] { return Editor() == nullptr; }));
    }
};

} // namespace

TEST(SpecialListbox, EachTypeShowsItsFormattedTextAndKeepsItsValue)
{
    Grid g;
    g.lb.InitialValue = QStringLiteral("Text\tWhole\tNumber\tAmount\tDate\tChoice\tPosted");
    g.lb.AddRow();
    const QDate date(2024, 3, 5);
    g.lb.CellValue(0, 0, QStringLiteral("Payee"));
    g.lb.CellValue(0, 1, qint64(-1234567));
    g.lb.CellValue(0, 2, 17.5);
    g.lb.CellValue(0, 3, C("1234.5"));
    g.lb.CellValue(0, 4, date);
    g.lb.CellValue(0, 5, QStringList{"Asset", "Bank"});
    g.lb.CellPopupValue(0, 5, QStringLiteral("Bank"));
    g.lb.CellValue(0, 6, true);

    struct Case { int column; const char* type; QString shown; QVariant tag; };
    const Case cases[] = {
        {0, "S", "Payee", QString("Payee")},
        {1, "I", "(1,234,567)", QVariant::fromValue(qint64(-1234567))},
        {2, "N", "17.50 ", 17.5},
        {3, "C", "1,234.50 ", QVariant::fromValue(C("1234.5"))},
        {4, "D", kvExtendsDate::FormattedDate(date, "dd-mmm-yyyy"), QString("2024-03-05 00:00:00")},
        {5, "L", "Bank", QString("Bank")},
        {6, "B", SpecialListbox::SpecialTick() + " Yes", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(g.lb.ColType().value(c.column), QString::fromLatin1(c.type));
        EXPECT_EQ(g.lb.CellValueAsString(0, c.column), c.shown);
        EXPECT_EQ(g.lb.CellTag(0, c.column), c.tag);
    }
    EXPECT_EQ(g.lb.CellValueAsInteger(0, 1), -1234567);
    EXPECT_DOUBLE_EQ(g.lb.CellValueAsNumber(0, 2), 17.5);
    EXPECT_EQ(g.lb.CellValueAsCurrency(0, 3), C("1234.5"));
    EXPECT_EQ(g.lb.CellValueAsDate(0, 4), date);
    EXPECT_TRUE(g.lb.CellValueAsBoolean(0, 6));
    EXPECT_EQ(g.lb.DropList(0, 5), "Asset|Bank");
    // Alignment by type: text left, amounts right, dates and choices centred.
    EXPECT_EQ(g.lb.ColumnAlignment(0), 1);
    EXPECT_EQ(g.lb.ColumnAlignment(3), 3);
    EXPECT_EQ(g.lb.ColumnAlignment(4), 2);
    // A right-aligned column is headed with a trailing blank.
    EXPECT_EQ(g.lb.HeadingText(3), "Amount ");
    EXPECT_EQ(g.lb.HeadingText(0), "Text");
}

TEST(SpecialListbox, ZeroNegativeAndExactAmounts)
{
    Grid g;
    for (int i = 0; i < 4; ++i)
        g.lb.AddRow();
    g.lb.CellValue(0, 0, C("0"));
    g.lb.CellValue(1, 0, C("-12"));
    g.lb.CellValue(2, 0, C("92233720368.5477"));   // beyond a double's exact cents
    g.lb.CellValue(3, 0, Currency());
    g.lb.CellValue(3, 0, QStringList{"x"});        // the array setter blanks the cell
    EXPECT_EQ(g.lb.CellValueAsString(0, 0), " ");
    EXPECT_EQ(g.lb.CellValueAsString(1, 0), "(12.00)");
    EXPECT_EQ(g.lb.CellValueAsString(2, 0), "92,233,720,368.55 ");
    EXPECT_EQ(g.lb.CellValueAsCurrency(2, 0).Raw(), 922337203685477);
    EXPECT_EQ(g.lb.CellValueAsString(3, 0), "");
    EXPECT_EQ(g.lb.ColType().value(0), "L");   // the whole column is re-typed
}

// A list of more cells than are shaped each measures its amounts by their digits: each still
// takes the room it shows, as in a short list, the largest amount the program shows as much as
// one beyond the range, which shows as words.
TEST(SpecialListbox, AnAmountOfALongListTakesTheRoomItShows)
{
    const struct
    {
        const char* what;
        Currency value;
    } cases[] = {{"the largest below zero", -Currency::Largest()},
                 {"the largest", Currency::Largest()},
                 {"one beyond the range", Currency::OutOfRange()}};
    for (const auto& [what, value] : cases) {
        SCOPED_TRACE(what);
        // The room of the amounts' column in a list of `rows` rows, the last showing `value`.
        const auto widest = [&value](int rows) {
            Grid g;
            {
                SpecialListbox::Filler fill(g.lb, QStringLiteral("SC"));
                for (int r = 0; r < rows; ++r) {
                    fill.AddRow();
                    fill.Text(0, QStringLiteral("Rent"));
                    fill.Amount(1, r + 1 < rows ? C("-12.00") : value);
                }
            }
            return g.lb.WidestCellTexts(g.lb.font()).value(1);
        };
        const int shown = widest(3);
        ASSERT_GT(shown, 0);
        const int measured = widest(1500);
        EXPECT_GE(measured, shown);
        // The font's widest digit in place of each of the fourteen, and the rounding of a
        // text's advances summed: no more than those add.
        const QFontMetrics metrics(Grid().lb.font());
        int narrowest = INT_MAX;
        int widestDigit = 0;
        for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
            narrowest = std::min(narrowest, metrics.horizontalAdvance(QChar(digit)));
            widestDigit = std::max(widestDigit, metrics.horizontalAdvance(QChar(digit)));
        }
        EXPECT_LE(measured, shown + 14 * (widestDigit - narrowest) + 2);
    }
}

TEST(SpecialListbox, BooleanTextFollowsItsAlignment)
{
    struct Case { int align; bool value; QString shown; };
    const QString tick = SpecialListbox::SpecialTick();
    const QString cross = SpecialListbox::SpecialCross();
    const Case cases[] = {
        {0, true, tick + " Yes"}, {2, false, cross + " No"},
        {1, true, "Yes " + tick}, {1, false, "No " + cross},
        {3, true, "before"},
    };
    for (const Case& c : cases) {
        SpecialListbox lb;
        lb.AddRow();
        lb.SetCell(0, 0, "before");
        lb.BooleanAlign = c.align;
        lb.CellValue(0, 0, c.value);
        EXPECT_EQ(lb.CellValueAsString(0, 0), c.shown) << c.align;
        EXPECT_EQ(lb.CellValueAsBoolean(0, 0), c.value) << c.align;
    }
}

TEST(SpecialListbox, ColumnsGrowAndEditableColumnsFollowTheLayout)
{
    SpecialListbox lb;
    lb.AddRow();
    lb.CellValue(0, 5, QStringLiteral("x"));
    EXPECT_EQ(lb.ColumnCount(), 6);
    EXPECT_EQ(lb.ColType(), (QStringList{"", "", "", "", "", "S"}));

    // Posting lines of the split-entry wizards: "1,5" with a pop-up column 3.
    lb.EditableColumns = QStringLiteral("1,5");
    lb.CellValue(0, 3, QStringList{"A", "B"});
    lb.CellPopupValue(0, 3, QStringLiteral("A"));
    lb.CellValue(0, 5, C("10"));
    EXPECT_EQ(lb.ColEdit(), (QStringList{"N", "Y", "N", "Y", "N", "Y"}));

    SpecialListbox nine;
    nine.AddRow();
    nine.EditableColumns = QStringLiteral(" 8 , 9 ,-1");
    nine.CellValue(0, 8, QStringLiteral("x"));
    EXPECT_EQ(nine.ColEdit(), (QStringList{"N", "N", "N", "N", "N", "N", "N", "N", "Y"}));
}

TEST(SpecialListbox, EditingThroughTheEditorRaisesTheTypedEvent)
{
    struct Case {
        const char* name;
        std::function<void(SpecialListbox&)> fill;   // fills cell (0, 0)
        QString editorText;                          // what the editor opens with
        const char* typed;                           // nullptr: confirm unchanged
        QString shown;                               // the cell afterwards
        QStringList log;                             // events raised
    };
    const QDate date(2024, 3, 5);
    const Case cases[] = {
        {"amount confirmed", [](SpecialListbox& lb) { lb.CellValue(0, 0, C("-1234.5")); },
         "-1234.50", nullptr, "(1,234.50)", {"DidResize", "Currency 0,0 -1234.5000"}},
        {"amount with separators", [](SpecialListbox& lb) { lb.CellValue(0, 0, C("5")); },
         "5.00", "1,234.56", "1,234.56 ", {"DidResize", "Currency 0,0 1234.5600"}},
        {"amount in full precision keeps what it shows", [](SpecialListbox& lb) { lb.CellValue(0, 0, C("12.3456")); },
         "12.3456", nullptr, "12.35 ", {"DidResize", "Currency 0,0 12.3500"}},
        {"a fraction of a cent is no hidden amount", [](SpecialListbox& lb) { lb.CellValue(0, 0, C("5")); },
         "5.00", "0.0049", " ", {"DidResize", "Currency 0,0 0.0000"}},
        {"unreadable amount refused", [](SpecialListbox& lb) { lb.CellValue(0, 0, C("-7.5")); },
         "-7.50", "abc", "(7.50)", {}},
        {"amount beyond the largest refused", [](SpecialListbox& lb) { lb.CellValue(0, 0, C("-7.5")); },
         "-7.50", "1000000000000000", "(7.50)", {}},
        {"the 64-bit minimum refused", [](SpecialListbox& lb) { lb.CellValue(0, 0, C("-7.5")); },
         "-7.50", "-922337203685477.5808", "(7.50)", {}},
        {"the largest amount shows whole", [](SpecialListbox& lb) { lb.CellValue(0, 0, C("-7.5")); },
         "-7.50", "999,999,999,999.99", "999,999,999,999.99 ", {"DidResize", "Currency 0,0 999999999999.9900"}},
        {"number in full precision", [](SpecialListbox& lb) {
             lb.NumberFormat = QStringLiteral("#,###,###,##0.0\\ ;(#,###,###,##0.0);\\ ");
             lb.CellValue(0, 0, 17.56); },
         "17.56", nullptr, "17.6 ", {"DidResize", "Number 0,0 17.56"}},
        {"whole number cut toward zero", [](SpecialListbox& lb) { lb.CellValue(0, 0, qint64(3)); },
         "3", "-12.9", "(12)", {"DidResize", "Integer 0,0 -12"}},
        {"date", [date](SpecialListbox& lb) { lb.CellValue(0, 0, date); },
         "2024-03-05 00:00:00", "2024-04-01", kvExtendsDate::FormattedDate(QDate(2024, 4, 1), "dd-mmm-yyyy"),
         {"DidResize", "Date 0,0 2024-04-01"}},
        {"text", [](SpecialListbox& lb) { lb.CellValue(0, 0, QStringLiteral("Old")); },
         "Old", "New payee", "New payee", {"DidResize", "Text 0,0 New payee"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g;
        g.lb.EditableColumns = QStringLiteral("0");
        g.lb.AddRow();
        c.fill(g.lb);
        g.Show();
        const QVariant tagBefore = g.lb.CellTag(0, 0);
        g.Click(0, 0);
        QLineEdit* editor = g.Editor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), c.editorText);
        if (c.typed) {
            editor->selectAll();
            QTest::keyClicks(editor, QString::fromUtf8(c.typed));
        }
        g.Key(editor, Qt::Key_Return);
        EXPECT_EQ(g.lb.CellValueAsString(0, 0), c.shown);
        EXPECT_EQ(g.log, c.log);
        if (c.log.isEmpty() || QString::fromLatin1(c.name) == u"text") {
            EXPECT_EQ(g.lb.CellTag(0, 0), tagBefore);   // refused, or the text's tag kept
        }
    }
}

TEST(SpecialListbox, AbandonedEditShowsTheValueAgain)
{
    Grid g;
    g.lb.EditableColumns = QStringLiteral("0");
    g.lb.AddRow();
    g.lb.CellValue(0, 0, C("-1234.5"));
    g.Show();
    g.Click(0, 0);
    QLineEdit* editor = g.Editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "99");
    g.Key(editor, Qt::Key_Escape);
    EXPECT_EQ(g.lb.CellValueAsString(0, 0), "(1,234.50)");
    EXPECT_EQ(g.lb.CellValueAsCurrency(0, 0), C("-1234.5"));
    EXPECT_TRUE(g.log.isEmpty());
}

TEST(SpecialListbox, ListRefilledOnDidResizeStillReportsTheEditedText)
{
    Grid g;
    g.lb.EditableColumns = QStringLiteral("0");
    g.lb.AddRow();
    g.lb.CellValue(0, 0, QStringLiteral("Old"));
    QObject::connect(&g.lb, &SpecialListbox::DidResize, &g.lb, [&g] {
        g.lb.DeleteAllRows();
        g.lb.AddRow();
        g.lb.CellValue(0, 0, QStringLiteral("Refilled"));
    });
    g.Show();
    g.Click(0, 0);
    QLineEdit* editor = g.Editor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "New payee");
    g.Key(editor, Qt::Key_Return);
    EXPECT_EQ(g.log, (QStringList{"DidResize", "Text 0,0 New payee"}));
    EXPECT_EQ(g.lb.CellValueAsString(0, 0), "Refilled");
}

TEST(SpecialListbox, NonEditableCellsOnlySelect)
{
    Grid g;
    g.lb.AddRow();
    g.lb.AddRow();
    g.lb.CellValue(0, 0, C("1"));
    g.lb.CellValue(1, 0, C("2"));
    g.Show();
    g.Click(1, 0);
    EXPECT_EQ(g.Editor(), nullptr);
    EXPECT_EQ(g.lb.ListIndex(), 1);
    EXPECT_EQ(g.lb.CellValueAsString(1, 0), "2.00 ");
    EXPECT_TRUE(g.log.isEmpty());
}

TEST(SpecialListbox, YesNoCellTogglesOnClick)
{
    Grid g;
    g.lb.EditableColumns = QStringLiteral("0");
    g.lb.AddRow();
    g.lb.CellValue(0, 0, true);
    g.Show();
    g.Click(0, 0);
    EXPECT_EQ(g.lb.CellValueAsString(0, 0), SpecialListbox::SpecialCross() + " No");
    EXPECT_FALSE(g.lb.CellValueAsBoolean(0, 0));
    EXPECT_EQ(g.log, QStringList{"Boolean 0,0 false"});
}

TEST(SpecialListbox, PopUpCellOffersItsChoices)
{
    Grid g;
    g.lb.AddRow();
    g.lb.CellValue(0, 0, QStringList{"Asset", "Liability", "-", "Bank"});
    g.lb.CellPopupValue(0, 0, QStringLiteral("bank"));
    g.Show();
    ASSERT_EQ(g.lb.ColEdit().value(0), "Y");

    QStringList seen;
    bool ticked = false;
    // Choose "Liability" from the real menu once it is up.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            seen << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (a->text() == u"Bank")
                ticked = a->isChecked();
        }
        for (QAction* a : menu->actions())
            if (a->text() == u"Liability")
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    });
    g.Click(0, 0);
    EXPECT_EQ(seen, (QStringList{"Asset", "Liability", "-", "Bank"}));
    EXPECT_TRUE(ticked);
    EXPECT_EQ(g.lb.CellValueAsString(0, 0), "Liability");
    EXPECT_EQ(g.lb.CellTag(0, 0).toString(), "Liability");
    EXPECT_EQ(g.log, QStringList{"PopUp 0,0 Liability<-bank"});

    // Dismissing the menu still reports, with the same text twice.
    g.log.clear();
    QTimer::singleShot(0, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            QTest::keyClick(menu, Qt::Key_Escape);
    });
    g.Click(0, 0);
    EXPECT_EQ(g.log, QStringList{"PopUp 0,0 Liability<-Liability"});
}

TEST(SpecialListbox, DropListsSetInAnyRowOrderKeepTheirOwnChoices)
{
    Grid g;
    for (int i = 0; i < 4; ++i)
        g.lb.AddRow();
    QStringList chart{"BANK", "CASH"};
    // Rows set out of order, one left without a list, one list handed to two rows.
    g.lb.CellValue(3, 2, chart);
    g.lb.CellValue(0, 1, QStringList{"A", "B", "C"});
    g.lb.CellValue(1, 2, chart);
    // The caller's list changing afterwards changes no row already set.
    chart.append(QStringLiteral("SALES"));
    g.lb.CellValue(2, 2, chart);
    g.lb.CellValue(0, 2, QStringList{});

    struct Case { int row; int column; const char* list; };
    const Case cases[] = {
        {0, 0, ""}, {0, 1, "A|B|C"}, {0, 2, ""},
        {1, 0, ""}, {1, 1, ""}, {1, 2, "BANK|CASH"},
        {2, 1, ""}, {2, 2, "BANK|CASH|SALES"},
        {3, 0, ""}, {3, 2, "BANK|CASH"},
        {3, 7, ""}, {9, 2, ""}, {-1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(c.row).arg(c.column).toStdString());
        EXPECT_EQ(g.lb.DropList(c.row, c.column), QString::fromLatin1(c.list));
    }

    // A row set again takes its new list; the others keep theirs.
    g.lb.CellValue(1, 2, QStringList{"X"});
    EXPECT_EQ(g.lb.DropList(1, 2), "X");
    EXPECT_EQ(g.lb.DropList(3, 2), "BANK|CASH");
    EXPECT_EQ(g.lb.DropList(2, 2), "BANK|CASH|SALES");

    // The menu of a row set before the others offers that row's own list.
    g.lb.CellPopupValue(3, 2, QStringLiteral("cash"));
    g.Show();
    QStringList seen;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                seen << a->text();
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    });
    g.Click(3, 2);
    EXPECT_EQ(seen, (QStringList{"BANK", "CASH"}));
}

TEST(SpecialListbox, PopUpChoicesShowAsCellsShowThemAndGiveBackTheChoiceAsHeld)
{
    const QString lines = QStringLiteral("First line\nsecond") + QChar(0x202E);
    const QString ampersand = QStringLiteral("R&D");
    const QString zeroWidth = QStringLiteral("BANK") + QChar(0x200B);
    // Each choice: the item's text (a doubled "&" draws as one "&") and what the user reads.
    struct Item { QString choice; QString text; QString shown; };
    const Item items[] = {
        {lines, QStringLiteral("First line\\nsecond\\u202e"), QStringLiteral("First line\\nsecond\\u202e")},
        {ampersand, QStringLiteral("R&&D"), QStringLiteral("R&D")},
        {zeroWidth, QStringLiteral("BANK\\u200b"), QStringLiteral("BANK\\u200b")},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.shown.toStdString());
        Grid g;
        g.lb.AddRow();
        g.lb.CellValue(0, 0, QStringList{lines, QStringLiteral("-"), ampersand, zeroWidth});
        g.lb.CellPopupValue(0, 0, QStringLiteral("r&d"));
        g.Show();

        QStringList texts;
        QStringList shown;
        QStringList ticked;
        ChooseFromNextMenu(item.shown, [&](QMenu* menu) {
            for (QAction* a : menu->actions()) {
                texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
                shown << (a->isSeparator() ? QStringLiteral("-") : a->iconText());
                if (a->isChecked())
                    ticked << a->iconText();
            }
        });
        g.Click(0, 0);
        EXPECT_EQ(texts, (QStringList{items[0].text, "-", items[1].text, items[2].text}));
        EXPECT_EQ(shown, (QStringList{items[0].shown, "-", items[1].shown, items[2].shown}));
        EXPECT_EQ(ticked, QStringList{"R&D"});
        EXPECT_EQ(g.lb.CellValueAsString(0, 0), item.choice);
        EXPECT_EQ(g.lb.CellTag(0, 0).toString(), item.choice);
        EXPECT_EQ(g.log, QStringList{"PopUp 0,0 " + item.choice + "<-r&d"});
    }
}

TEST(SpecialListbox, ResetRowSelectsTheRowOfTheNewContents)
{
    SpecialListbox lb;
    for (int i = 0; i < 6; ++i) {
        lb.AddRow();
        lb.CellValue(i, 0, QStringLiteral("old %1").arg(i));
    }
    lb.ResetRow(2);
    lb.ResetRow(4);   // replaces the row; fires once
    EXPECT_TRUE(lb.ResetRowTimer()->isActive());
    EXPECT_EQ(lb.ResetRowTimer()->interval(), 50);
    lb.DeleteAllRows();
    for (int i = 0; i < 6; ++i) {
        lb.AddRow();
        lb.CellValue(i, 0, QStringLiteral("new %1").arg(i));
    }
    EXPECT_EQ(lb.ListIndex(), -1);
    EXPECT_TRUE(WaitFor([&] { return lb.ListIndex() == 4; }));
    EXPECT_FALSE(lb.ResetRowTimer()->isActive());
}

TEST(SpecialListbox, RowTagsMoveWithTheirRows)
{
    SpecialListbox lb;
    for (int i = 0; i < 3; ++i) {
        lb.AddRow();
        lb.SetRowTag(lb.LastIndex(), qint64(100 + i));
    }
    lb.RemoveRow(0);
    EXPECT_EQ(lb.RowTag(0).toLongLong(), 101);
    EXPECT_EQ(lb.LastIndex(), 2);
    EXPECT_EQ(lb.ListCount(), 2);
}

TEST(SpecialListbox, CellsKeepTheirRowsAndColumnsWhenEitherChanges)
{
    SpecialListbox lb;
    lb.CurrencyFormat = kList;
    for (int i = 0; i < 3; ++i) {
        lb.AddRow();
        lb.CellValue(i, 0, QStringLiteral("row %1").arg(i));
        lb.CellValue(i, 1, C(QByteArray::number(i + 1).constData()));
    }
    lb.SetCellTag(1, 0, QStringLiteral("tag of row 1"));
    // A column added once rows exist: every row keeps its cells, the new ones are empty.
    lb.CellValue(1, 4, QDate(2024, 3, 1));
    ASSERT_EQ(lb.ColumnCount(), 5);
    const struct
    {
        int row, column;
        const char* text;
    } afterGrowing[] = {{0, 0, "row 0"}, {0, 1, "1.00 "}, {0, 4, ""}, {1, 0, "row 1"}, {1, 1, "2.00 "},
                        {2, 0, "row 2"}, {2, 1, "3.00 "}, {2, 2, ""}, {2, 4, ""}};
    for (const auto& c : afterGrowing)
        EXPECT_EQ(lb.Cell(c.row, c.column), QString::fromLatin1(c.text)) << c.row << "," << c.column;
    EXPECT_EQ(lb.CellValueAsDate(1, 4), QDate(2024, 3, 1));
    EXPECT_EQ(lb.CellTag(1, 0).toString(), "tag of row 1");
    // A row removed: the rows below move up with their own cells and tags.
    lb.RemoveRow(0);
    EXPECT_EQ(lb.Cell(0, 0), "row 1");
    EXPECT_EQ(lb.CellTag(0, 0).toString(), "tag of row 1");
    EXPECT_EQ(lb.CellValueAsDate(0, 4), QDate(2024, 3, 1));
    EXPECT_EQ(lb.Cell(1, 0), "row 2");
    EXPECT_EQ(lb.CellValueAsCurrency(1, 1), C("3"));
    EXPECT_FALSE(lb.CellValueAsDate(1, 4).isValid());
    // Columns taken away: what stood in them is gone, what stands before them stays.
    lb.SetColumnCount(2);
    EXPECT_EQ(lb.Cell(0, 0), "row 1");
    EXPECT_EQ(lb.CellValueAsCurrency(1, 1), C("3"));
    EXPECT_EQ(lb.Cell(0, 4), "");
    lb.SetColumnCount(5);
    EXPECT_EQ(lb.Cell(0, 4), "");
    EXPECT_FALSE(lb.CellValueAsDate(0, 4).isValid());

    // A long fill, then a short one into the same list: the short one shows only its own
    // values, none left from the long one.
    {
        SpecialListbox::Filler fill(lb, QStringLiteral("SCSSD"));
        lb.DeleteAllRows();
        fill.Reserve(3000);
        for (int i = 0; i < 3000; ++i) {
            fill.AddRow();
            fill.Text(0, QStringLiteral("long %1").arg(i));
            fill.Amount(1, C("9"));
            fill.Text(3, QByteArrayView("kept?"));
            fill.Date(4, QDate(2024, 1, 1).addDays(i % 300));
        }
    }
    ASSERT_EQ(lb.ListCount(), 3000);
    // Rows far down a long list move up across every thousand rows, and a column added to
    // it keeps every row's cells.
    lb.RemoveRow(5);
    lb.SetColumnCount(6);
    ASSERT_EQ(lb.ListCount(), 2999);
    for (const int row : {4, 5, 1022, 1023, 1024, 2047, 2998}) {
        const int was = row < 5 ? row : row + 1;
        EXPECT_EQ(lb.Cell(row, 0), QStringLiteral("long %1").arg(was)) << row;
        EXPECT_EQ(lb.CellValueAsCurrency(row, 1), C("9")) << row;
        EXPECT_EQ(lb.Cell(row, 3), "kept?") << row;
        EXPECT_EQ(lb.CellValueAsDate(row, 4), QDate(2024, 1, 1).addDays(was % 300)) << row;
        EXPECT_EQ(lb.Cell(row, 5), "") << row;
    }
    lb.SetColumnCount(5);
    lb.DeleteAllRows();
    // The columns taken away and set again while the list is empty, as a page does before a fill.
    lb.SetColumnCount(0);
    {
        SpecialListbox::Filler fill(lb, QStringLiteral("SCSSD"));
        for (int i = 0; i < 2; ++i) {
            fill.AddRow();
            fill.Text(0, QStringLiteral("short %1").arg(i));
        }
    }
    ASSERT_EQ(lb.ListCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lb.Cell(i, 0), QStringLiteral("short %1").arg(i));
        for (int c = 1; c < 5; ++c)
            EXPECT_EQ(lb.Cell(i, c), "") << i << "," << c;
        EXPECT_FALSE(lb.CellTag(i, 1).isValid());
        EXPECT_FALSE(lb.CellValueAsDate(i, 4).isValid());
    }
    // Long again, in fewer columns and then in more than before.
    for (const QString& letters : {QStringLiteral("SD"), QStringLiteral("SCSSDS")}) {
        lb.DeleteAllRows();
        lb.SetColumnCount(0);
        {
            SpecialListbox::Filler fill(lb, letters);
            for (int i = 0; i < 2500; ++i) {
                fill.AddRow();
                fill.Text(0, QStringLiteral("again %1").arg(i));
                fill.Date(letters.size() == 2 ? 1 : 4, QDate(2025, 1, 1).addDays(i % 200));
            }
        }
        ASSERT_EQ(lb.ListCount(), 2500);
        ASSERT_EQ(lb.ColumnCount(), letters.size());
        for (const int row : {0, 1023, 1024, 2499}) {
            EXPECT_EQ(lb.Cell(row, 0), QStringLiteral("again %1").arg(row)) << row;
            EXPECT_EQ(lb.CellValueAsDate(row, letters.size() == 2 ? 1 : 4), QDate(2025, 1, 1).addDays(row % 200)) << row;
            for (int c = 1; c < letters.size(); ++c)   // only the date was given in this fill
                EXPECT_EQ(lb.Cell(row, c).isEmpty(), c != (letters.size() == 2 ? 1 : 4)) << row << "," << c;
        }
    }
}

namespace {

int BoldWidth(const SpecialListbox& lb, const QString& text)
{
    QFont bold = lb.font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(text);
}

void FillPayments(SpecialListbox& lb)
{
    lb.InitialValue = QStringLiteral("Date\tPayee\tAmount");
    const char* payees[] = {"Office supplies and stationery", "Rent", "Bank charges"};
    const char* amounts[] = {"1234.5", "-800", "0"};
    for (int i = 0; i < 3; ++i) {
        lb.AddRow();
        lb.CellValue(i, 0, QDate(2024, 2, 26 + i));
        lb.CellValue(i, 1, QString::fromLatin1(payees[i]));
        lb.CellValue(i, 2, C(amounts[i]));
    }
}

} // namespace

TEST(SpecialListbox, WidthTextUsesSharesWhenColumnsFitAndPixelsWhenNot)
{
    Grid g;
    FillPayments(g.lb);
    g.Show();
    QVector<int> need(3, 0);
    const QStringList titles{"Date", "Payee", "Amount "};   // the amount column is right-aligned
    for (int c = 0; c < 3; ++c) {
        need[c] = BoldWidth(g.lb, titles[c]);
        for (int r = 0; r < 3; ++r)
            need[c] = std::max(need[c], BoldWidth(g.lb, g.lb.Cell(r, c)));
        need[c] += SpecialListbox::kColumnPadding;
    }
    const int total = need[0] + need[1] + need[2] + 16;   // room for the vertical scroll bar
    const QString shares = QStringLiteral("%1%,%2%,*")
                               .arg(NumberFormat::Format(need[0] * 100.0 / total, "#"),
                                    NumberFormat::Format(need[1] * 100.0 / total, "#"));
    const QString pixels = QStringLiteral("%1,%2,%3").arg(need[0]).arg(need[1]).arg(need[2]);

    g.lb.resize(total + 120, 240);
    g.lb.ResizeCols(false);
    EXPECT_EQ(g.lb.ColumnWidths(), shares);
    EXPECT_FALSE(g.lb.ScrollBarHorizontal());
    EXPECT_EQ(g.lb.columnWidth(0) + g.lb.columnWidth(1) + g.lb.columnWidth(2), g.lb.viewport()->width());

    g.lb.resize(total - 40, 240);
    g.lb.ResizeCols(false);
    EXPECT_EQ(g.lb.ColumnWidths(), pixels);
    EXPECT_TRUE(g.lb.ScrollBarHorizontal());
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(g.lb.columnWidth(c), need[c]) << c;

    // Forced, the shares come back; the scroll bar stays on.
    g.lb.ResizeCols(true);
    EXPECT_EQ(g.lb.ColumnWidths(), shares);
    EXPECT_TRUE(g.lb.ScrollBarHorizontal());

    // The shares follow the list when it grows.
    g.lb.resize(total + 300, 240);
    EXPECT_TRUE(WaitFor([&] {
        return g.lb.columnWidth(0) + g.lb.columnWidth(1) + g.lb.columnWidth(2) == g.lb.viewport()->width();
    }));

    // A hidden column stays hidden under shares and keeps its title's width under pixels.
    g.lb.SetColumnWidths(QStringLiteral("0,50%,*"));
    EXPECT_EQ(g.lb.WidthActual(0), 0);
    g.lb.ResizeCols(true);
    EXPECT_TRUE(g.lb.ColumnWidths().startsWith(QStringLiteral("0,")));
    EXPECT_EQ(g.lb.WidthActual(0), 0);

    // More titles than columns: nothing changes.
    const QString before = g.lb.ColumnWidths();
    g.lb.InitialValue += QStringLiteral("\tExtra");
    g.lb.ResizeCols(false);
    EXPECT_EQ(g.lb.ColumnWidths(), before);
}

TEST(SpecialListbox, PaintsRowsByParitySelectionTypeAndSign)
{
    Grid g;
    g.lb.ReadableText = false;   // the colours exactly as set
    g.lb.InitialValue = QStringLiteral("Amount\tDate\tAccount");
    const char* amounts[] = {"1234.5", "-800", "-5"};
    for (int i = 0; i < 3; ++i) {
        g.lb.AddRow();
        g.lb.CellValue(i, 0, C(amounts[i]));
        g.lb.CellValue(i, 1, QDate(2024, 2, 28));
        g.lb.CellValue(i, 2, QStringList{"Bank", "Cash"});
        g.lb.CellPopupValue(i, 2, QStringLiteral("Bank"));
    }
    g.lb.resize(480, 260);
    g.Show();
    g.lb.ResizeCols(true);
    g.lb.SetListIndex(1);
    const QImage shot = g.lb.viewport()->grab().toImage();
    const int h = g.lb.rowHeight(0);

    auto cellRect = [&](int row, int column) {
        return QRect(g.lb.columnViewportPosition(column), row * h, g.lb.columnWidth(column), h);
    };
    auto colourAt = [&](int x, int y) { return QColor(shot.pixel(x, y)); };
    auto hasColour = [&](const QRect& r, const std::function<bool(const QColor&)>& match) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (match(colourAt(x, y)))
                    return true;
        return false;
    };
    auto near = [](const QColor& want) {
        return [want](const QColor& c) {
            return std::abs(c.red() - want.red()) < 24 && std::abs(c.green() - want.green()) < 24
                && std::abs(c.blue() - want.blue()) < 24;
        };
    };

    // Backgrounds: even rows white, odd rows grey, the selected row highlighted, and the
    // empty rows below the last keep alternating.
    EXPECT_EQ(colourAt(2, cellRect(0, 0).center().y()), g.lb.BackgroundColor);
    EXPECT_EQ(colourAt(2, cellRect(1, 0).center().y()), g.lb.HighlightColor);
    EXPECT_EQ(colourAt(2, cellRect(2, 0).center().y()), g.lb.BackgroundColor);
    EXPECT_EQ(colourAt(2, cellRect(3, 0).center().y()), g.lb.AlternateColor);
    EXPECT_EQ(colourAt(2, cellRect(4, 0).center().y()), g.lb.BackgroundColor);

    // Amounts by sign, also in the selected row; the date inverted in the selected row.
    const auto red = near(g.lb.NegativeCurrencyColor);
    EXPECT_FALSE(hasColour(cellRect(0, 0), red));
    EXPECT_TRUE(hasColour(cellRect(1, 0), red));
    EXPECT_TRUE(hasColour(cellRect(2, 0), red));
    EXPECT_TRUE(hasColour(cellRect(0, 1), near(g.lb.DateColor)));
    EXPECT_TRUE(hasColour(cellRect(1, 1), near(QColor(QRgb(0xFF7FBF)))));
    EXPECT_FALSE(hasColour(cellRect(1, 1), near(g.lb.DateColor)));

    // The pop-up cells carry their two arrows on the row's colour; empty rows have none.
    const QColor dark(QRgb(0x7F7F7F));
    for (int row = 0; row < 3; ++row) {
        const QRect cell = cellRect(row, 2);
        const int top = cell.top() + (cell.height() - 13) / 2;
        EXPECT_EQ(colourAt(cell.left() + 7 + 3, top + 6), dark) << row;
        EXPECT_EQ(colourAt(cell.left() + cell.width() - 16 + 5, top + 6), dark) << row;
        EXPECT_EQ(colourAt(cell.left() + 7 + 8, top + 6), QColor(QRgb(0xCCCCCC))) << row;   // the light tip
    }
    const QRect empty = cellRect(3, 2);
    EXPECT_EQ(colourAt(empty.left() + 10, empty.top() + (h - 13) / 2 + 6), g.lb.AlternateColor);
    // The selected pop-up text is drawn in the inverse of the list colour (white).
    EXPECT_TRUE(hasColour(cellRect(1, 2).adjusted(18, 0, -18, 0), near(Qt::white)));
}

// A pop-up cell narrower than its pick shows the pick shortened between its two arrows,
// whichever way it is aligned: no stroke of the text lies over an arrow.
TEST(SpecialListbox, ANarrowPopUpDrawsItsPickBetweenItsArrows)
{
    for (const int align : {0, 1, 2}) {
        SCOPED_TRACE(align);
        Grid g;
        g.lb.ReadableText = false;   // the colours exactly as set
        g.lb.InitialValue = QStringLiteral("Posting");
        g.lb.PopupListAlign = align;
        g.lb.AddRow();
        g.lb.CellValue(0, 0, QStringList{QStringLiteral("Business Current Account No 01")});
        g.lb.CellPopupValue(0, 0, QStringLiteral("Business Current Account No 01"));
        g.lb.resize(300, 120);
        g.Show();
        g.lb.SetColumnWidths(QStringLiteral("80"));
        const QImage shot = g.lb.viewport()->grab().toImage();
        const QRect cell(g.lb.columnViewportPosition(0), 0, g.lb.columnWidth(0), g.lb.rowHeight(0));
        ASSERT_EQ(cell.width(), 80);
        int text = 0;
        int overArrows = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                // The text is black (the list colour), the arrows grey on the row's white.
                if (qGray(shot.pixel(x, y)) > 96)
                    continue;
                ++text;
                overArrows += x < cell.left() + 16 || x >= cell.right() - 16;
            }
        EXPECT_GT(text, 0);
        EXPECT_EQ(overArrows, 0);
        EXPECT_EQ(g.lb.FittedShown(0, 0).back(), QChar(0x2026));
    }
}

// Readable by default: the selected row's texts and figures read on the highlight at the
// selection's contrast, 7:1, so that they are above 4.5:1 as painted (a white text turns to its
// opposite, a red figure stays red but darker), and the other rows' at 4.5:1 on their own
// backgrounds (the red figure lighter on the dark rows).
TEST(SpecialListbox, ReadableTextKeepsHuesAndReadsOnEveryRow)
{
    Grid g;
    g.lb.InitialValue = QStringLiteral("Amount\tAccount");
    EXPECT_TRUE(g.lb.ReadableText);
    g.lb.TextColor = Qt::white;
    g.lb.BackgroundColor = QColor(QRgb(0x336699));
    g.lb.AlternateColor = QColor(QRgb(0x336699));
    g.lb.NegativeCurrencyColor = QColor(255, 0, 0);
    for (int i = 0; i < 2; ++i) {
        g.lb.AddRow();
        g.lb.CellValue(i, 0, C("-99999999.99"));
        g.lb.CellValue(i, 1, QStringLiteral("Debtors of the Northern Region"));
    }
    g.lb.resize(560, 200);
    g.Show();
    g.lb.ResizeCols(true);
    g.lb.SetListIndex(1);
    const QImage shot = g.lb.viewport()->grab().toImage();
    const int h = g.lb.rowHeight(0);
    auto count = [&](int row, int column, const QColor& colour) {
        const QRect r(g.lb.columnViewportPosition(column), row * h, g.lb.columnWidth(column), h);
        int found = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                found += QColor(shot.pixel(x, y)) == colour;
        return found;
    };
    const QColor highlight = g.lb.HighlightColor;
    const QColor figure = kvExtendsGraphics::Readable(QColor(255, 0, 0), {highlight}, kvExtendsGraphics::kSelectionContrast);
    EXPECT_NE(figure, QColor(255, 0, 0));
    EXPECT_EQ(figure.toHsl().hslHue(), 0);
    EXPECT_GE(kvExtendsGraphics::Contrast(figure, highlight), kvExtendsGraphics::kSelectionContrast);
    EXPECT_GT(count(1, 0, figure), 0);
    EXPECT_EQ(count(1, 0, QColor(255, 0, 0)), 0);
    const QColor onDark = kvExtendsGraphics::Readable(QColor(255, 0, 0), {g.lb.BackgroundColor});
    EXPECT_GT(onDark.lightness(), QColor(255, 0, 0).lightness());
    EXPECT_EQ(onDark.toHsl().hslHue(), 0);
    EXPECT_GT(count(0, 0, onDark), 0);
    EXPECT_EQ(count(0, 0, QColor(255, 0, 0)), 0);
    EXPECT_GT(count(1, 1, Qt::black), 0);            // white on the highlight turns black
    EXPECT_EQ(count(1, 1, Qt::white), 0);
    EXPECT_GT(count(0, 1, Qt::white), 0);            // white reads on the dark rows as it is
}

// Dates of neighbouring rows share their text; every date and every format change still
// shows its own text.
TEST(SpecialListbox, DatesShowTheirOwnTextInAnyOrderAndFormat)
{
    Grid g;
    const QDate days[] = {QDate(2024, 6, 5), QDate(2024, 6, 5), QDate(2024, 7, 1), QDate(2024, 6, 5), QDate(1999, 12, 31)};
    for (int r = 0; r < 5; ++r) {
        g.lb.AddRow();
        g.lb.CellValue(r, 0, days[r]);
    }
    for (const char* format : {"dd-mmm-yyyy", "yyyy/mm/dd", "dd-mmm-yyyy"}) {
        g.lb.DateFormat = QString::fromLatin1(format);
        for (int r : {0, 1, 2, 3, 4, 2, 0}) {
            SCOPED_TRACE(format);
            EXPECT_EQ(g.lb.CellValueAsString(r, 0), kvExtendsDate::FormattedDate(days[r], g.lb.DateFormat)) << r;
        }
    }
}

// A text cut short shows whole in its tool tip as it is written: markup in it (a payee from a
// statement) is neither drawn nor a link, and its blanks stay.
TEST(SpecialListbox, ACutTextsToolTipShowsItAsWritten)
{
    Grid g;
    g.lb.InitialValue = QStringLiteral("Payee");
    const QString payees[] = {R"(<a href="http://example.invalid/">fix it here</a> & <b>Co</b>)",
                              "&lt;FEE&gt;  two  blanks", "<font color=white>hidden</font> and more"};
    for (const QString& payee : payees)
        g.lb.AddRow({payee});
    g.lb.SetColumnWidths(QStringLiteral("60"));
    g.Show();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(payees[row].toStdString());
        const QString tip = g.lb.model()->index(row, 0).data(Qt::ToolTipRole).toString();
        ASSERT_FALSE(tip.isEmpty());
        // A tool tip is read as markup when it looks like it: what it shows is the payee.
        QTextDocument shown;
        if (Qt::mightBeRichText(tip))
            shown.setHtml(tip);
        else
            shown.setPlainText(tip);
        EXPECT_EQ(shown.toPlainText().toStdString(), payees[row].toStdString());
    }
}

// A text from the book holding a line end, a tab or a direction override is drawn on its one
// line as written, the character escaped as a message shows it: the cell looks as one holding
// the escape itself, and its column is measured for what it shows.
TEST(SpecialListbox, ATextsControlCharactersShowEscapedOnItsLine)
{
    const struct
    {
        QString kept;
        QString shown;
    } cases[] = {
        {QStringLiteral("First line of payee\nsecond line"), QStringLiteral("First line of payee\\nsecond line")},
        {QStringLiteral("Rent\tMarch"), QStringLiteral("Rent\\tMarch")},
        {QStringLiteral("Bank \u202Efee"), QStringLiteral("Bank \\u202efee")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        Grid kept;
        Grid written;
        for (Grid* g : {&kept, &written}) {
            g->lb.ReadableText = false;
            g->lb.InitialValue = QStringLiteral("Payee\tRef");
            g->lb.AddRow({g == &kept ? c.kept : c.shown, QStringLiteral("R1")});
            g->lb.resize(480, 120);
            g->Show();
            g->lb.ResizeCols(true);
        }
        EXPECT_EQ(kept.lb.FittedShown(0, 0), c.shown);
        EXPECT_EQ(kept.lb.Cell(0, 0), c.kept);   // the value stays as written
        EXPECT_EQ(kept.lb.ColumnWidths(), written.lb.ColumnWidths());
        EXPECT_TRUE(kept.lb.viewport()->grab().toImage() == written.lb.viewport()->grab().toImage());
    }
}

// A code cut short shows what tells it from its neighbours: its start and its end around an
// ellipsis, as many characters of each as the cell holds; any other text its start. The cell
// keeps the whole value, shown whole in its tool tip; the picture is the text shown.
TEST(SpecialListbox, ACutCodeShowsItsEndsAndKeepsItsWholeValue)
{
    Grid g;
    g.lb.InitialValue = QStringLiteral("Code\tText");
    g.lb.TextColor = Qt::black;
    g.lb.AlternateColor = Qt::white;
    struct Case { const char* value; bool cut; };
    const Case cases[] = {{"INV-2026-0012", true},
                          {"202612010000000012345678", true},
                          {"DIRECTDEBIT", true},
                          {"INV", false}};
    for (int i = 0; i < 4; ++i) {
        g.lb.AddRow();
        g.lb.CellValue(i, 0, QString::fromLatin1(cases[i].value));
        g.lb.CellValue(i, 1, QString::fromLatin1(cases[i].value));
    }
    g.lb.SetCodeColumns({0});
    const QFontMetrics metrics(g.lb.font());
    const int width = metrics.horizontalAdvance(QStringLiteral("INV-\u20260012")) + 10;
    g.lb.SetColumnWidths(QStringLiteral("%1,%1").arg(width));
    g.Show();
    const QImage shot = g.lb.viewport()->grab().toImage();
    for (int i = 0; i < 4; ++i) {
        const QString value = QString::fromLatin1(cases[i].value);
        SCOPED_TRACE(cases[i].value);
        const QString code = g.lb.FittedShown(i, 0);
        const QString text = g.lb.FittedShown(i, 1);
        if (!cases[i].cut) {
            EXPECT_EQ(code, value);
            EXPECT_EQ(text, value);
            EXPECT_TRUE(g.lb.model()->index(i, 0).data(Qt::ToolTipRole).toString().isEmpty());
            continue;
        }
        const qsizetype ellipsis = code.indexOf(QChar(0x2026));
        ASSERT_GT(ellipsis, 0) << code.toStdString();
        const QString start = code.left(ellipsis);
        const QString end = code.mid(ellipsis + 1);
        EXPECT_TRUE(value.startsWith(start) && value.endsWith(end)) << code.toStdString();
        EXPECT_GE(start.size(), 3) << code.toStdString();
        EXPECT_EQ(start.size(), end.size()) << code.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(code), width - 10);
        // One character more of each end would not fit.
        EXPECT_GT(metrics.horizontalAdvance(value.left(start.size() + 1) + QChar(0x2026) + value.right(end.size() + 1)),
                  width - 10);
        EXPECT_TRUE(text.startsWith(value.left(3)) && text.endsWith(QChar(0x2026))) << text.toStdString();
        EXPECT_EQ(g.lb.Cell(i, 0), value);
        EXPECT_EQ(g.lb.model()->index(i, 0).data(Qt::ToolTipRole).toString(), ShownText::ToolTip(value));
        // The cell's picture: the text shown, drawn where the grid draws a left-aligned text.
        const QRect cell = g.lb.visualRect(g.lb.model()->index(i, 0));
        QImage drawn(cell.size(), shot.format());
        drawn.fill(g.lb.BackgroundColor);
        QPainter painter(&drawn);
        painter.setFont(g.lb.font());
        painter.setPen(Qt::black);
        painter.drawText(6, metrics.ascent() + (cell.height() - metrics.height()) / 2, code);
        painter.end();
        EXPECT_EQ(shot.copy(cell), drawn) << code.toStdString();
    }
}

// A name written with the joiners its script needs shows in a cell and in a chooser as written,
// measured as it is drawn; a joiner between Latin letters shows escaped, as a message shows it.
TEST(SpecialListbox, NamesShowTheJoinersTheirScriptNeedsAsWritten)
{
    struct Case
    {
        QString name;
        QString shown;
    };
    const QString persian = QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645");
    const QString conjunct = QStringLiteral("\u0915\u094D\u200C\u0937");
    const QString chillu = QStringLiteral("\u0D28\u0D4D\u200D");
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const Case cases[] = {
        {persian, persian},
        {conjunct, conjunct},
        {chillu, chillu},
        {family, family},
        {QStringLiteral("BAN\u200DK"), QStringLiteral("BAN\\u200dK")},
    };
    Grid g;
    g.lb.InitialValue = QStringLiteral("Name\tRef");
    QComboBox chooser;
    QMenu menu;
    for (const Case& c : cases) {
        g.lb.AddRow({c.name, QStringLiteral("R1")});
        ShownPopUp::Add(&chooser, c.name, c.name);
        ShownPopUp::Add(&menu, c.name);
    }
    g.lb.resize(480, 200);
    g.Show();
    g.lb.ResizeCols(true);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.shown.toStdString());
        EXPECT_EQ(g.lb.FittedShown(i, 0), c.shown);
        EXPECT_EQ(g.lb.WholeShown(i, 0), c.shown);
        EXPECT_EQ(g.lb.Cell(i, 0), c.name);
        // Shown whole, so no tip.
        EXPECT_TRUE(g.lb.model()->index(i, 0).data(Qt::ToolTipRole).toString().isEmpty());
        EXPECT_EQ(chooser.itemText(i), c.shown);
        EXPECT_EQ(chooser.itemData(i).toString(), c.name);
        EXPECT_EQ(menu.actions().at(i)->text(), c.shown);
        EXPECT_EQ(menu.actions().at(i)->data().toString(), c.name);
    }
}

// A code cut to its ends never parts a joiner its script keeps from the letters it joins: the
// cut falls before them or after them.
TEST(SpecialListbox, ACutCodeNeverPartsAKeptJoinerFromItsLetters)
{
    const QString persian = QStringLiteral("\u0645\u06CC\u200C\u062E");
    const QString conjunct = QStringLiteral("\u0915\u094D\u200D\u0937");
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const auto joiner = [](QChar c) { return c == QChar(0x200C) || c == QChar(0x200D); };
    for (const QString& code : {persian + "-2026-" + persian, conjunct + conjunct + "12" + conjunct + conjunct,
                                family + "0012" + family}) {
        for (int chars = 1; chars < code.size(); ++chars) {
            // An account's id shows 4 characters more of its start.
            for (const QString& cut : {SpecialListbox::CodeEnds(code, chars), SpecialListbox::CodeEnds(code, chars, 4),
                                       SpecialListbox::CodeEnd(code, chars, true), SpecialListbox::CodeEnd(code, chars, false)}) {
                if (cut == code)
                    continue;
                SCOPED_TRACE(cut.toStdString());
                const qsizetype ellipsis = cut.indexOf(QChar(0x2026));
                ASSERT_GE(ellipsis, 0);
                const QString start = cut.left(ellipsis);
                const QString end = cut.mid(ellipsis + 1);
                ASSERT_TRUE(code.startsWith(start) && code.endsWith(end));
                ASSERT_LT(start.size() + end.size(), code.size());
                EXPECT_FALSE(!start.isEmpty() && (joiner(start.back()) || joiner(code.at(start.size()))));
                EXPECT_FALSE(!end.isEmpty() && (joiner(end.front()) || joiner(code.at(code.size() - end.size() - 1))));
            }
        }
    }
}

// Cells are drawn without optional shaping, whatever font the list has; the list still
// takes its family and size from its window unless it is given a font of its own.
TEST(SpecialListbox, CellFontSkipsOptionalShapingAndFollowsItsWindow)
{
    QWidget window;
    QFont big = window.font();
    big.setPointSize(23);
    window.setFont(big);
    auto* lb = new SpecialListbox(&window);
    EXPECT_EQ(lb->font().pointSize(), 23);
    EXPECT_TRUE(lb->font().styleStrategy() & QFont::PreferNoShaping);
    lb->SetTextFont(QStringLiteral("Gill Sans"), 14);
    EXPECT_EQ(lb->font().pointSize(), SpecialListbox::LayoutFont("Gill Sans", 14).pointSize());
    EXPECT_TRUE(lb->font().styleStrategy() & QFont::PreferNoShaping);
}

TEST(SpecialListbox, FilledTextsStayTheirOwnWhenRepeatedSharedOrEdited)
{
    // A long fill from stored bytes: a few types in any order, references that never repeat,
    // and more distinct payees than a column remembers at once.
    Grid g;
    const char* types[] = {"DEBIT", "CREDIT", "DIRECTDEBIT", "TRANSFER", "FEE"};
    constexpr int kRows = 12000;
    const auto payee = [](int i) { return QByteArray("Payee ") + QByteArray::number((i * 7919) % 5000); };
    {
        SpecialListbox::Filler fill(g.lb, QStringLiteral("SSSC"));
        fill.Reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            fill.AddRow();
            fill.Text(0, QByteArrayView(types[(i * i + i / 3) % 5]));
            fill.Text(1, QByteArrayView(QByteArray("REF-") + QByteArray::number(i)));
            fill.Text(2, QByteArrayView(payee(i)));
            fill.Amount(3, Currency::FromUnits(i));
        }
    }
    ASSERT_EQ(g.lb.ListCount(), kRows);
    for (int i = 0; i < kRows; ++i) {
        ASSERT_EQ(g.lb.Cell(i, 0), QString::fromLatin1(types[(i * i + i / 3) % 5])) << i;
        ASSERT_EQ(g.lb.Cell(i, 1), QStringLiteral("REF-%1").arg(i)) << i;
        ASSERT_EQ(g.lb.Cell(i, 2), QString::fromLatin1(payee(i))) << i;
    }
    // Editing one row's text leaves every row that showed the same text as it was.
    const QString before = g.lb.Cell(5, 0);
    g.lb.SetCell(0, 0, QStringLiteral("CHANGED"));
    EXPECT_EQ(g.lb.Cell(0, 0), QStringLiteral("CHANGED"));
    for (int i = 1; i < kRows; ++i)
        ASSERT_EQ(g.lb.Cell(i, 0), QString::fromLatin1(types[(i * i + i / 3) % 5])) << i;
    EXPECT_EQ(g.lb.Cell(5, 0), before);
}
