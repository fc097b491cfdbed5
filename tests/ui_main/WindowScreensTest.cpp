// The window as a bookkeeper uses it, on a book of some 790 movements: thirty-character
// account names, forty-four-character payees, nine-digit balances, codes that differ only
// after their first letters and a statement of 60 lines with 24-digit FITIDs. Every work area
// and page with an account picked that has movements, the sheets filled in, the window
// restarted with the preferences the first run stored, at its least size (788 x 564), snapped
// to half of a 1920 x 1080 screen (960 x 1040, 958 within a window manager's borders), at
// 1120 x 739 and maximised on a 1366 x 768
// screen. Each cell's text is measured against its column with the font it is drawn in:
// figures whole and in view with the pop-ups the user picks from, names of 30 characters or
// less whole, codes showing what tells them apart, no column cut while another keeps room its
// cells do not need, nor cut on most of its rows while others are wider than most of their
// rows need by the room that would show most of its own, no code or name cut short by room
// that a column cut on most of its rows anyway keeps, the names of a list in view, no heading
// cut to an ellipsis, every selected row reading at 4.5:1 as painted, every
// sheet on the screen and over the window, text boxes showing the start of their text. The
// pictures go to a folder outside the sources.
#include "UiMainTestEnv.h"

#include "support/ListFitCheck.h"
#include "support/PaintedContrast.h"
#include "support/SeededControlFiles.h"
#include "support/WidgetPlacing.h"

#include "core/Common.h"
#include "controls/kvStepBar.h"
#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/NamesBand.h"
#include "controls/PagePanelHeader.h"
#include "controls/SideBarControl.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBAcMov.h"
#include "db/DBTransactions.h"
#include "ui/import/ccImportOFX.h"
#include "ui/import/wGetAccount.h"
#include "ui/daybooks/wAddDaybookEntry.h"
#include "posting/CommonLoaders.h"
#include "posting/DayBookInOut.h"
#include "posting/EntryWriter.h"
#include "ui/daybooks/wAddBankTransaction.h"
#include "ui/daybooks/wAddExpensesTransaction.h"
#include "ui/daybooks/wAddSalesTransaction.h"
#include "ui/daybooks/wAddSplitExpensesTransaction.h"
#include "ui/daybooks/wAddSplitSalesTransaction.h"
#include "ui/daybooks/wAddSplitTransaction.h"
#include "ui/main/AccountLedger.h"
#include "ui/main/ccActData.h"
#include "ui/daybooks/wShowAcMov.h"
#include "ui/main/ccAllAccountsDisplay.h"
#include "ui/main/ccBankingTab.h"
#include "ui/main/ccLedgerAssets.h"
#include "ui/main/ccLedgerTab.h"
#include "ui/main/ccMovements.h"
#include "controls/kvaSplitter.h"
#include "ui/main/ccMain.h"
#include "ui/main/ccSalesLedger.h"
#include "ui/main/ccSalesTab.h"
#include "ui/main/ListLook.h"
#include "ui/main/wAddAccount.h"
#include "ui/main/wSelectDB.h"
#include "ui/main/wTransfer.h"
#include "ui/maintenance/wDaybook.h"
#include "ui/reports/ccPandLList.h"
#include "ui/reports/ccReportsTab.h"
#include "ui/reports/wDoPandL.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QAbstractSpinBox>
#include <QScreen>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

struct WindowSize
{
    const char* name;
    int width;    // 0: the window's least size
    int height;
    int screen;   // 0: the 1366 x 768 laptop screen, 1: the 1920 x 1080 monitor to its right
};

// The window at its least size, on the right half of a 1920-pixel screen (its client area
// whole, and within the 1-pixel borders a window manager draws), at its default size, and
// maximised on a 1366 x 768 screen (a 30-pixel title bar above it).
const WindowSize kSizes[] = {{"least", 0, 0, 0},
                             {"half", 960, 1040, 1},
                             {"snapped", 958, 1040, 1},   // half a screen under a window manager: a border each side
                             {"default", 1120, 739, 0},
                             {"maximised", 1366, 738, 0}};
constexpr QSize kLeastSize(788, 564);

constexpr int kShortName = 30;   // names this long or shorter are never cut
constexpr const char* kBasis = "Garden Goods Trade Sales 2026";
constexpr const char* kSheetPayee = "Riverside Allotment Society 02";   // typed into the sheets
constexpr int kSpare = 8;        // room within the measuring's rounding and margins is none to spare
constexpr const char* kLongDefinition = "Four Way Split of Trade Sales by Division";   // 41 characters

bool IsFigure(const QString& type)
{
    return type == u"C" || type == u"N" || type == u"I" || type == u"D";
}

// Amounts and balances: the last a list lets leave its view.
bool IsAmount(const QString& type)
{
    return type == u"C" || type == u"N" || type == u"I";
}

bool HasSpace(const QString& text)
{
    for (const QChar ch : text)
        if (ch.isSpace())
            return true;
    return false;
}

// A text without spaces that is no name: an id, a type, a reference.
bool IsCode(const QString& text, const QSet<QString>& names)
{
    return !HasSpace(text.trimmed()) && !names.contains(text.trimmed());
}

// The room `text` takes in a cell of `column` as the grid draws it: 6 pixels in when
// left-aligned (4 otherwise) and 4 clear of the right edge; a pop-up keeps its arrows' room.
int Drawn(const SpecialListbox* list, int column, const QString& text)
{
    const int left = list->ColumnAlignment(column) <= 1 ? 6 : 4;
    const int arrows = list->ColumnType(column) == u"L" ? 34 : 0;
    return left + QFontMetrics(list->font()).horizontalAdvance(text) + 4 + arrows;
}

// The room a yes/no cell takes as the grid draws it: its glyph a square as high as the font,
// its word beside it, 4 pixels clear of either edge.
int DrawnBox(const SpecialListbox* list, const QString& text)
{
    const QFontMetrics metrics(list->font());
    int width = 8;
    for (const QChar ch : text)
        width += ch == SpecialListbox::SpecialTick().at(0) || ch == SpecialListbox::SpecialCross().at(0)
                     ? metrics.height()
                     : metrics.horizontalAdvance(ch);
    return width;
}

// The room a cell of the column is kept whatever it shows: a pop-up's widest choice, a yes/no
// box's wider word, any other cell its own text.
int DrawnKept(const SpecialListbox* list, int row, int column)
{
    const QString type = list->ColumnType(column);
    if (type == u"B")
        return std::max(DrawnBox(list, list->Cell(row, column)),
                        std::max(DrawnBox(list, list->BooleanShown(true)), DrawnBox(list, list->BooleanShown(false))));
    int widest = Drawn(list, column, list->Cell(row, column));
    if (type == u"L")
        for (const QString& choice : list->DropList(row, column).split(u'|'))
            widest = std::max(widest, Drawn(list, column, choice));
    return widest;
}

// A column of texts or codes that shows nothing on any row: it gives up its room. A figure or
// date column keeps its title, empty or not.
bool EmptyColumn(const SpecialListbox* list, int column)
{
    const QString type = list->ColumnType(column);
    if (type == u"L" || type == u"B" || IsFigure(type))
        return false;
    for (int r = 0; r < list->ListCount(); ++r)
        if (!list->Cell(r, column).trimmed().isEmpty())
            return false;
    return list->ListCount() > 0;
}

// The part of a widget the window shows, in the widget's own coordinates.
QRect Shown(const QWidget* widget)
{
    return widget->visibleRegion().boundingRect();
}

QString NameOf(const QWidget* widget)
{
    return WidgetPlacing::NameOf(widget);
}

// The names that show whole wherever they stand: the accounts', the daybook definitions' and
// the payee typed into a sheet.
QSet<QString> Names()
{
    QSet<QString> names = {QString::fromLatin1(kSheetPayee)};
    const RecordSetPtr rs = imDB::db->SQLSelect("SELECT acName FROM Accounts");
    for (; rs && !rs->AtEnd(); rs->MoveNext())
        names.insert(rs->Field("acName").StringValue());
    for (const QString& definition : Common::SDBJson + Common::EDBJson)
        names.insert(definition);
    return names;
}

// The room a title takes drawn whole in its heading: the margins the heading keeps by the
// column's alignment.
int DrawnTitle(const ListBoxHeading* heading, const SpecialListbox* list, int column, const QString& title)
{
    const QFontMetrics metrics(SpecialListbox::LayoutFont(heading->TextFont, heading->TextSize));
    const int alignment = list->ColumnAlignment(column);
    const int margin = alignment == 2 ? 0 : alignment == 3 || alignment == 4 ? 4 : 6;
    const QString text = alignment == 3 || alignment == 4 ? title + u' ' : title;
    return metrics.horizontalAdvance(text) + 2 * margin;
}

// Whether a list's column holds the account a statement's line is of (the import page's lists'
// Account ID): it reads by its first 8 characters beside its last 4.
bool AccountColumn(const SpecialListbox* list, int column)
{
    return column == 1 && (list->objectName() == u"lbI" || list->objectName() == u"lbI1");
}

// A code cut to `chars` characters of each end, its start `lead` characters more; whole where
// that would be no shorter.
QString CodeShown(const QString& code, int chars, int lead)
{
    return code.size() > 2 * chars + lead + 1 ? code.left(chars + lead) + QChar(0x2026) + code.right(chars) : code;
}

// The fewest characters of each end, 4 at least, that tell the codes apart, the start `lead`
// characters more.
int TellingEnds(const QSet<QString>& codes, int lead)
{
    for (int chars = 4;; ++chars) {
        QSet<QString> shown;
        bool cut = false;
        for (const QString& code : codes) {
            const QString ends = CodeShown(code, chars, lead);
            cut = cut || ends != code;
            shown.insert(ends);
        }
        if (shown.size() == codes.size() || !cut)
            return chars;
    }
}

// How the text columns of a list show their rows: those cut on most of their rows, and those
// wider than most of their rows need, beyond what shows more than half of them whole, their
// title whole and the least a column keeps (a word, or the ends that tell its codes
// apart). A column of one code on every row tells nothing apart: it gives way first, down to
// a word. A column of codes that differ is made whole before the names and other texts.
struct RowsShown
{
    QStringList cut;
    QStringList wide;
    QVector<int> wideColumns;
    QVector<int> cutLack;   // the room each column cut on most rows lacks to show most of them whole
    int wideSpare = 0;      // the room the wide columns keep beyond what most of their rows need
};

RowsShown ShownRows(const SpecialListbox* list, const ListBoxHeading* heading, const QSet<QString>& names)
{
    RowsShown shown;
    const QStringList titles = list->InitialValue.split(u'\t');
    const int rows = list->ListCount();
    if (rows == 0)
        return shown;
    for (int c = 0; c < list->ColumnCount(); ++c) {
        if (list->isColumnHidden(c) || list->ColumnType(c) != u"S" || list->ColumnAlignment(c) >= 2)
            continue;
        QVector<int> need;
        QSet<QString> codes;
        bool oneValue = rows > 1;
        bool allCodes = true;
        int widest = 0;
        for (int r = 0; r < rows; ++r) {
            const QString text = list->Cell(r, c);
            need << (text.trimmed().isEmpty() ? 0 : Drawn(list, c, text));
            widest = std::max(widest, need.last());
            oneValue = oneValue && text == list->Cell(0, c);
            if (text.trimmed().isEmpty())
                continue;
            if (IsCode(text, names))
                codes.insert(text);
            else
                allCodes = false;
        }
        const int width = list->columnWidth(c);
        const int cutRows = int(std::count_if(need.begin(), need.end(), [width](int n) { return n > width; }));
        std::sort(need.begin(), need.end());
        int most = need[rows / 2];
        const int title = heading && !titles.value(c).isEmpty() ? DrawnTitle(heading, list, c, titles.value(c)) : 0;
        int least = std::max(std::min(widest, Drawn(list, c, QStringLiteral("Wholesale"))), title);
        const int lead = AccountColumn(list, c) ? 4 : 0;
        if (oneValue && allCodes && !codes.isEmpty()) {
            // No more than a word, or its 8 characters (an account's first 8 and last 4), which a
            // code keeps.
            most = least = std::max(least, Drawn(list, c, CodeShown(*codes.cbegin(), 4, lead)));
        } else if (!codes.isEmpty()) {
            const int chars = TellingEnds(codes, lead);
            for (const QString& code : std::as_const(codes))
                least = std::max(least, Drawn(list, c, CodeShown(code, chars, lead)));
        }
        if (!oneValue && cutRows * 2 > rows) {
            shown.cut << QStringLiteral("%1 (%2 of %3 rows, %4 px)").arg(titles.value(c)).arg(cutRows).arg(rows).arg(width);
            shown.cutLack << need[rows / 2] - width;
        } else if (width > std::max(most, least) + kSpare && (!allCodes || oneValue)) {
            shown.wide << QStringLiteral("%1 (%2 px, most rows need %3)").arg(titles.value(c)).arg(width).arg(std::max(most, least));
            shown.wideColumns << c;
            shown.wideSpare += width - std::max(most, least);
        }
    }
    return shown;
}

// How often the checks of room met a column cut on most of its rows: without one, they
// checked nothing.
int g_cutOnMostRowsMet = 0;

// No text column is cut on most of its rows while others are wider than most of their rows
// need by the room that would show most of its rows whole: a column that stays cut on most
// rows whatever it is given is no reason to cut the others.
void CheckMostRows(const SpecialListbox* list, const ListBoxHeading* heading, const QSet<QString>& names,
                   const std::string& name)
{
    const RowsShown shown = ShownRows(list, heading, names);
    g_cutOnMostRowsMet += !shown.cut.isEmpty();
    EXPECT_TRUE(std::all_of(shown.cutLack.begin(), shown.cutLack.end(), [&](int lack) { return lack > shown.wideSpare; }))
        << name << " cuts " << shown.cut.join(", ").toStdString() << " while " << shown.wide.join(", ").toStdString()
        << " is wider than most of its rows need";
}

// No column is cut while another keeps room it does not need: room beyond its widest cell (a
// pop-up's widest choice, a yes/no box's wider word), the amounts it is given to keep room for
// (a ledger's figures of the accounts of the type shown) and its title whole (the titles show
// whole before any column gets more than its readable least).
void CheckFreeRoom(const SpecialListbox* list, const ListBoxHeading* heading, const std::string& name)
{
    const QStringList titles = list->InitialValue.split(u'\t');
    const QVector<int> figuresRoom = list->FiguresRoomWidths(list->font());
    QStringList cut;
    QStringList spare;
    for (int c = 0; c < list->ColumnCount(); ++c) {
        if (list->isColumnHidden(c))
            continue;
        int widest = 0;
        for (int r = 0; r < list->ListCount(); ++r)
            if (!list->Cell(r, c).trimmed().isEmpty() || list->ColumnType(c) == u"L")   // an empty pop-up keeps its arrows
                widest = std::max(widest, DrawnKept(list, r, c));
        const int width = list->columnWidth(c);
        const QString title = titles.value(c);
        int keep = widest;
        if (figuresRoom.value(c) > 0)
            keep = std::max(keep, figuresRoom.value(c) + SpecialListbox::kColumnPadding);
        if (heading && !title.isEmpty())
            keep = std::max(keep, DrawnTitle(heading, list, c, title));
        if (widest > width)
            cut << QStringLiteral("%1 (%2 of %3 px)").arg(title).arg(width).arg(widest);
        else if (width > keep + kSpare)
            spare << QStringLiteral("%1 (%2 px for %3)").arg(title).arg(width).arg(keep);
    }
    EXPECT_TRUE(cut.isEmpty() || spare.isEmpty())
        << name << " cuts " << cut.join(", ").toStdString() << " while " << spare.join(", ").toStdString()
        << " keeps room it does not need";
}

// What a text column holds, in the order room goes to it when short: codes that differ, names,
// other texts; -1 for a column that is no text, empty, or the same on every row.
int TextRank(const SpecialListbox* list, int column, const QSet<QString>& names)
{
    if (list->ColumnType(column) != u"S" || list->ListCount() < 2)
        return -1;
    bool allCodes = true;
    bool anyName = false;
    bool oneValue = true;
    bool filled = false;
    for (int r = 0; r < list->ListCount(); ++r) {
        const QString text = list->Cell(r, column);
        oneValue = oneValue && text == list->Cell(0, column);
        if (text.trimmed().isEmpty())
            continue;
        filled = true;
        allCodes = allCodes && IsCode(text, names);
        anyName = anyName || names.contains(text.trimmed());
    }
    if (!filled || oneValue)
        return -1;
    return allCodes ? 0 : anyName ? 1 : 2;
}

// The room a text column's rows take shown by their first 12 characters, or whole when shorter.
int ReadableRoom(const SpecialListbox* list, int column)
{
    int room = 0;
    for (int r = 0; r < list->ListCount(); ++r) {
        const QString text = list->Cell(r, column);
        room = std::max(room, Drawn(list, column, text.size() > 12 ? text.left(12) + QChar(0x2026) : text));
    }
    return room;
}

// Room goes where it makes cells whole, by rank: no code, and no name of 30 characters or
// less, is cut short by room that a column of a lower rank keeps beyond its readable least and
// its title while it is cut on most of its rows whatever it is given (a description, a payee of 44
// characters).
void CheckGivesWayFirst(const SpecialListbox* list, const ListBoxHeading* heading, const QSet<QString>& names,
                        const std::string& name)
{
    const QStringList titles = list->InitialValue.split(u'\t');
    const int rows = list->ListCount();
    QVector<int> rank(list->ColumnCount(), -1);
    QVector<int> spare(list->ColumnCount(), -1);   // room beyond its least, of a column cut on most rows
    for (int c = 0; c < list->ColumnCount(); ++c) {
        if (list->isColumnHidden(c))
            continue;
        rank[c] = TextRank(list, c, names);
        int cutRows = 0;
        for (int r = 0; r < rows; ++r)
            cutRows += Drawn(list, c, list->Cell(r, c)) > list->columnWidth(c);
        if (rank[c] > 0 && cutRows * 2 > rows) {
            const int title = heading && !titles.value(c).isEmpty() ? DrawnTitle(heading, list, c, titles.value(c)) : 0;
            spare[c] = list->columnWidth(c) - std::max(ReadableRoom(list, c), title) - kSpare;
            ++g_cutOnMostRowsMet;
        }
    }
    QStringList faults;
    const QRect shown = Shown(list->viewport());
    for (int c = 0; c < list->ColumnCount(); ++c) {
        if (rank[c] < 0 || rank[c] > 1 || list->columnViewportPosition(c) + list->columnWidth(c) <= shown.left())
            continue;
        for (int r = 0; r < rows; ++r) {
            const QString text = list->Cell(r, c);
            const bool counted = rank[c] == 0 ? IsCode(text, names) : names.contains(text.trimmed()) && text.size() <= kShortName;
            const int lack = Drawn(list, c, text) - list->columnWidth(c);
            if (!counted || lack <= 0)
                continue;
            for (int d = 0; d < list->ColumnCount(); ++d) {
                if (rank[d] > rank[c] && spare[d] >= lack) {
                    faults << QStringLiteral("\"%1\" (%2 px short) while %3, cut on most of its rows, keeps %4 px beyond its least")
                                  .arg(text).arg(lack).arg(titles.value(d)).arg(spare[d]);
                    break;
                }
            }
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << name << " cuts " << faults.join(u'\n').toStdString();
}

// A list whose floors do not fit keeps in view, with its amounts, the start of the names that
// tell its rows apart: the account's name, not only its description.
void CheckNamesInView(const SpecialListbox* list, const QSet<QString>& names, const std::string& name)
{
    const QRect shown = Shown(list->viewport());
    for (int c = 0; c < list->ColumnCount(); ++c) {
        if (list->isColumnHidden(c) || TextRank(list, c, names) != 1)
            continue;
        const int left = list->columnViewportPosition(c);
        EXPECT_TRUE(left >= shown.left() - SpecialListbox::kColumnPadding / 2 && left + LeastCellRoom(list) <= shown.right() + 1)
            << name << " leaves the names of column " << c << " out of view (from " << left << " px, "
            << list->columnWidth(c) << " px wide, the view " << shown.left() << " to " << shown.right() << ")";
    }
}

// Only the user scrolls a list sideways: every list shown starts at its first column.
void CheckAtFirstColumn(const QAbstractScrollArea* list, const std::string& name)
{
    EXPECT_EQ(list->horizontalScrollBar()->value(), 0) << name << " starts scrolled sideways";
}

// The list starts at its first column and shows `columns` whole in its view.
void ExpectColumnsInView(const SpecialListbox* list, const QVector<int>& columns, const char* what)
{
    QStringList widths;
    for (int c = 0; c < list->ColumnCount(); ++c)
        widths << QString::number(list->columnWidth(c));
    SCOPED_TRACE(std::string(what) + ", columns " + widths.join(u',').toStdString());
    ASSERT_GT(list->ListCount(), 0);
    EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
    for (const int c : columns) {
        const int left = list->columnViewportPosition(c);
        EXPECT_TRUE(left >= 0 && left + list->columnWidth(c) <= list->viewport()->width())
            << "column " << c << " lies out of view (" << left << " to " << left + list->columnWidth(c) << " px of "
            << list->viewport()->width() << ")";
        for (int r = 0; r < list->ListCount(); ++r)
            EXPECT_LE(Drawn(list, c, list->Cell(r, c)), list->columnWidth(c)) << "column " << c << " row " << r;
    }
}

// A list from which the user picks the account a page shows.
bool IsChooser(const QWidget* list)
{
    return qobject_cast<const ccAllAccountsDisplay*>(list->parentWidget()) || list->window()->inherits("wGetAccount")
           || qobject_cast<const QTableWidget*>(list);
}

// Measures every cell of every list `top` shows against its column, whatever the column's
// title: figures whole, their headings whole and amounts and pop-ups in view; codes (a text
// without spaces that is no name) showing what tells them apart; every name of 30 characters or
// less whole in a chooser, and elsewhere too at sizes above the least (`roomy`); no column cut
// while another has room to spare, nor cut on most rows while others keep the room that would
// show most of them; room going by rank, and the names in view. No heading is cut to an
// ellipsis alone, but over a column of texts or codes empty on every row, which gives up its room.
void CheckLists(QWidget* top, const QString& view, bool roomy)
{
    const QSet<QString> names = Names();
    SCOPED_TRACE(view.toStdString());
    QHash<const QTableView*, const ListBoxHeading*> headings;
    for (const ListBoxHeading* heading : top->findChildren<ListBoxHeading*>())
        headings.insert(heading->AssociatedListbox(), heading);
    for (SpecialListbox* list : top->findChildren<SpecialListbox*>()) {
        if (!list->isVisible() || Shown(list).isEmpty())
            continue;
        const std::string name = NameOf(list).toStdString();
        const QRect shown = Shown(list->viewport());
        const QStringList titles = list->InitialValue.split(u'\t');
        const ListBoxHeading* heading = headings.value(list);
        const RowsShown rows = ShownRows(list, heading, names);
        CheckAtFirstColumn(list, name);
        // At half a screen and wider the payees, descriptions and memos read.
        if (roomy) {
            const QStringList unreadable = ReadableTextFaults(list);
            EXPECT_TRUE(unreadable.isEmpty()) << name << ":\n" << unreadable.join(u'\n').toStdString();
        }
        // Short of the room for every column's readable least and every title whole, a title may
        // be cut and the codes may give way below their telling ends; and a name may be cut
        // while another text keeps its readable least.
        const bool shortOfRoom = ColumnFitting::ReadableWidth(list) > list->width() + 1;
        bool textAtReadable = shortOfRoom;
        for (int c = 0; c < list->ColumnCount() && !textAtReadable; ++c) {
            if (list->isColumnHidden(c) || list->ColumnType(c) != u"S" || list->ColumnAlignment(c) >= 2)
                continue;
            bool cut = false;
            for (int r = 0; r < list->ListCount() && !cut; ++r)
                cut = Drawn(list, c, list->Cell(r, c)) > list->columnWidth(c) && !IsCode(list->Cell(r, c), names);
            textAtReadable = cut && list->columnWidth(c) <= ReadableRoom(list, c) + kSpare;
        }
        QVector<bool> namesGiveWay(list->ColumnCount(), false);
        for (int c = 0; c < list->ColumnCount(); ++c) {
            int cutNames = 0;
            for (int r = 0; r < list->ListCount(); ++r)
                cutNames += Drawn(list, c, list->Cell(r, c)) > list->columnWidth(c);
            namesGiveWay[c] = cutNames * 2 < list->ListCount()
                              && std::all_of(rows.wideColumns.begin(), rows.wideColumns.end(), [c](int w) { return w == c; });
        }
        for (int c = 0; c < list->ColumnCount(); ++c) {
            if (list->isColumnHidden(c))
                continue;
            const QString type = list->ColumnType(c);
            const int width = list->columnWidth(c);
            for (int r = 0; r < list->ListCount(); ++r) {
                const QString text = list->Cell(r, c);
                if (text.trimmed().isEmpty())
                    continue;
                const bool isName = names.contains(text.trimmed());
                if (IsFigure(type)) {
                    EXPECT_LE(Drawn(list, c, text), width) << name << " cuts the figure \"" << text.toStdString()
                                                           << "\" in column " << c;
                }
                if (type == u"B") {
                    EXPECT_LE(DrawnBox(list, text), width) << name << " cuts the box \"" << text.toStdString()
                                                           << "\" in column " << c;
                }
                // Above the least, a name may be cut only where its column shows most of its rows
                // whole and no other column keeps room beyond what most of its rows need: the room
                // went where it makes more of the list's cells whole.
                if (isName && text.size() <= kShortName
                    && (IsChooser(list) || (roomy && !namesGiveWay[c] && !textAtReadable))) {
                    EXPECT_LE(Drawn(list, c, text), width)
                        << name << " cuts \"" << text.toStdString() << "\" in column " << c << " (" << width << " px)"
                        << (rows.wide.isEmpty() ? "" : " while " + rows.wide.join(", ").toStdString() + " is wider than most of its rows need");
                }
            }
            const QString title = titles.value(c);
            // A column of texts or codes empty on every row gives up its room, its title in its tool tip.
            if (heading && !title.isEmpty() && !EmptyColumn(list, c)) {
                const QString drawn = ShownTitle(heading, list, c, title);
                EXPECT_FALSE(drawn.isEmpty() || drawn.startsWith(QChar(0x2026)))
                    << name << " cuts the heading \"" << title.toStdString() << "\" to \"" << drawn.toStdString() << "\" ("
                    << width << " px, " << list->ListCount() << " rows)";
                if (!shortOfRoom) {
                    EXPECT_EQ(drawn, title) << name << " cuts the heading of column " << c << " (" << width << " px)";
                }
            }
            // However short of room, two rows holding different codes never show alike in a
            // window of half a screen or more, nor the statement lines' FITIDs at any size.
            if (list->IsCodeColumn(c) && (roomy || title == u"FITID")) {
                const QStringList alike = AlikeCodeFaults(list, c);
                EXPECT_TRUE(alike.isEmpty()) << name << " column " << c << " shows codes alike:\n"
                                             << alike.mid(0, 6).join(u'\n').toStdString();
            }
            if (!IsFigure(type) && type != u"L" && type != u"B" && !shortOfRoom) {
                const QStringList faults = CodeFaults(list, c, [&](const QString& text) { return IsCode(text, names); });
                EXPECT_TRUE(faults.isEmpty()) << name << " column " << c << " codes:\n" << faults.join(u'\n').toStdString();
            }
            // A list scrolled sideways shows a column from its start, or not at all: never the
            // end of a date or a name without its beginning.
            const int start = list->columnViewportPosition(c);
            EXPECT_TRUE(start + width <= 0 || start >= -SpecialListbox::kColumnPadding / 2)
                << name << " shows column " << c << " from " << -start << " px into it (" << width << " px)";
            // The first column, which names the row, stays in view; in a list that need not
            // scroll, the amounts too, and the pop-ups and boxes the user picks in (a statement
            // line's account and its filter box).
            const bool scrolls = list->horizontalScrollBar()->maximum() > 0;
            if (c == 0 || (!scrolls && (IsAmount(type) || type == u"L" || (type == u"B" && list->ColEdit().value(c) == u"Y")))) {
                const int left = list->columnViewportPosition(c);
                EXPECT_GE(left, shown.left()) << name << " column " << c << " lies left of the view";
                EXPECT_LE(left + width, shown.right() + 1)
                    << name << " column " << c << " lies past the view (" << left + width << " > " << shown.right() + 1 << ")";
            }
        }
        CheckFreeRoom(list, heading, name);
        CheckMostRows(list, heading, names, name);
        CheckGivesWayFirst(list, heading, names, name);
        CheckNamesInView(list, names, name);
    }
    // The plain lists of account names.
    for (QTableWidget* list : top->findChildren<QTableWidget*>()) {
        if (!list->isVisible() || Shown(list).isEmpty())
            continue;
        CheckAtFirstColumn(list, NameOf(list).toStdString());
        const QFontMetrics metrics(list->font());
        for (int r = 0; r < list->rowCount(); ++r) {
            for (int c = 0; c < list->columnCount(); ++c) {
                const QTableWidgetItem* item = list->item(r, c);
                if (!item || item->text().size() > kShortName)
                    continue;
                EXPECT_LE(metrics.horizontalAdvance(item->text()) + 8,
                          std::min(list->columnWidth(c), Shown(list->viewport()).width()))
                    << NameOf(list).toStdString() << " cuts \"" << item->text().toStdString() << "\"";
            }
        }
    }
}

// No page is wider than its window: nothing it shows reaches past the window's right edge, and
// no page is scrolled sideways, nor can it be.
void CheckWithinWindow(const QWidget* window, const QString& view)
{
    QStringList faults;
    WidgetPlacing::CollectPastTheWindow(window, faults);
    EXPECT_TRUE(faults.isEmpty()) << view.toStdString() << ":\n" << faults.mid(0, 8).join(u'\n').toStdString();
}

// A sheet lies on the free area of its window's screen, and over the window when it is no
// wider than the window: it does not grow past the window's edge while the other side has room.
void CheckSheetPlace(const QWidget* sheet, const QWidget* window, const QString& view)
{
    const QRect frame = sheet->frameGeometry();
    const QRect area = window->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(frame)) << view.toStdString() << " leaves the screen: " << frame.x() << "," << frame.y()
                                      << " " << frame.width() << " x " << frame.height();
    const QRect over = window->frameGeometry();
    if (frame.width() <= over.width()) {
        EXPECT_TRUE(frame.left() >= over.left() && frame.right() <= over.right())
            << view.toStdString() << " (" << frame.left() << " to " << frame.right() << ") passes the window's edge ("
            << over.left() << " to " << over.right() << ")";
    }
}

// Every text box shows the start of its text, and the whole text where it is not long.
void CheckTextBoxes(const QWidget* top, const QString& view)
{
    for (QLineEdit* edit : top->findChildren<QLineEdit*>()) {
        if (!edit->isVisible() || edit->text().isEmpty() || qobject_cast<const QAbstractSpinBox*>(edit->parentWidget()))
            continue;
        const QRect inside = edit->contentsRect();
        EXPECT_EQ(edit->cursorPositionAt(QPoint(inside.left() + 4, inside.center().y())), 0)
            << view.toStdString() << ": " << NameOf(edit).toStdString() << " shows \"" << edit->text().toStdString()
            << "\" from past its start";
    }
}

QString ShotFolder(const char* size)
{
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("kelvora-screens/%1").arg(QLatin1String(size)));
    QDir().mkpath(folder);
    return folder;
}

// Every ledger page: its work area and its tab.
struct LedgerPage
{
    const char* name;
    int area;
    int tab;
};
const LedgerPage kLedgerPages[] = {{"Sales, Ledger", 0, 1},
                                   {"Expenses, Ledger", 1, 1},
                                   {"Banking, Ledger", 2, 1},
                                   {"Ledger, Assets and Liabilities", 3, 0},
                                   {"Ledger, Expenses and Revenue", 3, 1}};

} // namespace

class WindowScreensTest : public UiMainTest, public ::testing::WithParamInterface<WindowSize>
{
protected:
    void SetUp() override
    {
        UiMainTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Seed());
        ASSERT_NO_FATAL_FAILURE(Book());
        ASSERT_NO_FATAL_FAILURE(Definition());
        folder = ShotFolder(GetParam().name);
        ASSERT_NO_FATAL_FAILURE(Open());
    }

    // Starts the window at the size under test and opens the book.
    void Open()
    {
        window = Main::Instance();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const WindowSize size = GetParam();
        if (!size.width) {
            EXPECT_EQ(window->minimumSize(), kLeastSize);
        }
        window->resize(size.width ? QSize(size.width, size.height) : window->minimumSize());
        // Snapped to the right half of its screen, maximised under a title bar, else centred.
        QScreen* screen = QGuiApplication::screens().value(size.screen);
        ASSERT_EQ(screen->name(), size.screen ? QStringLiteral("Monitor") : QStringLiteral("Laptop"));
        const QRect area = screen->availableGeometry();
        const QSize frame = window->frameGeometry().size();
        if (size.screen == 1)
            window->move(area.right() + 1 - frame.width(), area.top());
        else if (size.width == area.width())
            window->move(area.left(), area.bottom() + 1 - frame.height());
        else
            window->move(area.left() + (area.width() - frame.width()) / 2, area.top() + (area.height() - frame.height()) / 2);
        QApplication::processEvents();
        ASSERT_EQ(window->screen(), screen);
        QTest::mouseClick(window->btnStart, Qt::LeftButton);
        QApplication::processEvents();
        work = window->AppMain;
    }

    // Quits as the user does, and starts again with what the preferences file holds.
    void Restart()
    {
        ASSERT_TRUE(window->close());
        delete Main::Existing();
        QApplication::processEvents();
        window = nullptr;
        work = nullptr;
        prefs = std::make_unique<AldricPrefs>();
        Common::Prefs = prefs.get();
        Open();
    }

    void TearDown() override
    {
        Common::folderJSON.clear();
        Common::folderBase.clear();
        Common::folderSalesDayBook.clear();
        Common::folderExpensesDayBook.clear();
        Common::folderPrintControl.clear();
        UiMainTest::TearDown();
    }

    bool Minimum() const { return GetParam().width == 0; }

    // The control files a first start copies into the user's folder, with one daybook each.
    void Seed()
    {
        ASSERT_NO_FATAL_FAILURE(SeededControlFiles::Seed(BuiltResources(), home.path(), {}, {}));
        ASSERT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
    }

    void Post(const QString& origin, const QString& type, const QDate& date, const QString& payee,
              const QString& reference, const std::vector<std::pair<QString, QString>>& legs)
    {
        DBTransactions header;
        header.DtPosted = date;
        header.AcctID = legs.front().first;
        header.TrnAmount = Money(legs.front().second.toLatin1().constData());
        header.Posted = "Y";
        header.VATBasis = "STANDARD";
        header.Origin = origin;
        std::vector<DBAcMov> movements;
        for (const auto& [account, amount] : legs) {
            DBAcMov m;
            m.Originator = origin;
            m.AcctID = account;
            m.DtPosted = date;
            m.TrnType = type;
            m.Payee = payee;
            m.RefNum = reference;
            m.TrnAmt = Money(amount.toLatin1().constData());
            movements.push_back(m);
        }
        ASSERT_TRUE(EntryWriter::SaveEntry(header, movements)) << recorder->messages.join("\n").toStdString();
    }

    // Names of thirty characters that differ only at their end, payees of forty-four,
    // nine-digit figures and balances below zero, in this month and the last.
    void Book()
    {
        AddAccount("BANK1", "Business Current Account No 01", "B", Money("-123456789.12"), Money("-99999999.99"));
        AddAccount("BANK2", "Business Current Account No 02", "B", Money("987654321.98"));
        AddAccount("DEBTORS", "Debtors of the Northern Region", "A", Money("-888888888.88"));
        AddAccount("LONGLOAN", "Long Term Loan from the Bank 2", "L", Money("-999999999.99"));
        AddAccount("OFFICE", "Office Supplies and Stationery", "E", Money("0"));
        AddAccount("GARDENSALES", "Sales of Garden Goods to Trade", "R", Money("0"));
        AddAccount("CONSULTING", "Consultancy Fees for the Month", "R", Money("0"));
        AddAccount("RENTS", "Rents Received for the Gardens", "R", Money("0"));   // no movements
        const QString payees[] = {"Timberline Garden Supplies Wholesale Limited",
                                  "Northern Counties Office Stationery Supplies",
                                  "Allotment Holders Association"};
        for (int i = 0; i < 24; ++i) {
            const QDate day = QDate(2026, 11, 20).addDays(i);
            const QString reference = QStringLiteral("INV-2026-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
            const QString payee = payees[i % 3];
            const QString big = QStringLiteral("%1.%2").arg(123456789 - i * 1111).arg(10 + i);
            const QString bigNegative = u'-' + big;
            switch (i % 4) {
            case 0:
                Post("SDB", "SALES", day, payee, reference,
                     {{"DEBTORS", big}, {"GARDENSALES", bigNegative}});
                break;
            case 1:
                Post("EDB", "EXPENSE", day, payee, reference,
                     {{"LONGLOAN", bigNegative}, {"OFFICE", big}});
                break;
            case 2:
                Post("BNK", "DIRECTDEBIT", day, payee, reference,
                     {{"BANK1", bigNegative}, {"LONGLOAN", big}});
                break;
            default:
                Post("BNK", "DEBIT", day, payee, reference,
                     {{"BANK2", bigNegative}, {"DEBTORS", big}});
                break;
            }
        }
        Post("SDB", "SALES", QDate(2026, 12, 3), payees[2], "INV-2026-0100",
             {{"DEBTORS", "-1200.00"}, {"CONSULTING", "1000.00"}, {"VAT", "200.00"}});
        // Two sales shared over four accounts: their daybook rows say where in a long text.
        for (int day : {4, 9})
            Post("SDB", "SALES", QDate(2026, 12, day), payees[0], QStringLiteral("INV-2026-01%1").arg(day, 2, 10, QLatin1Char('0')),
                 {{"DEBTORS", "4800.00"}, {"GARDENSALES", "-1000.00"}, {"CONSULTING", "-1000.00"},
                  {"SALES", "-1000.00"}, {"BANKINTEREST", "-1000.00"}, {"VAT", "-800.00"}});
        // A year's trade: some 370 entries more from April on, a few a day.
        for (int i = 0; i < 370; ++i) {
            const QDate day = QDate(2026, 4, 1).addDays(i * 256 / 370);
            const QString reference = QStringLiteral("INV-2026-%1").arg(i + 200, 4, 10, QLatin1Char('0'));
            const QString amount = QStringLiteral("%1.%2").arg(98765432 - i * 2113).arg(10 + i % 90);
            const QString negative = u'-' + amount;
            if (i % 3 == 0)
                Post("SDB", "SALES", day, payees[i % 3], reference, {{"DEBTORS", amount}, {"GARDENSALES", negative}});
            else if (i % 3 == 1)
                Post("EDB", "EXPENSE", day, payees[i % 3], reference, {{"BANK2", negative}, {"OFFICE", amount}});
            else
                Post("BNK", "DEBIT", day, payees[i % 3], reference, {{"BANK1", negative}, {"DEBTORS", amount}});
        }
        // A busy December for the debtors: 300 receipts whose references run on, alike but
        // for their last three digits.
        for (int i = 0; i < 300; ++i)
            Post("BNK", "DEBIT", QDate(2026, 12, 1 + i % 28), payees[i % 3], QStringLiteral("INV-2026-%1").arg(i + 600, 6, 10, QLatin1Char('0')),
                 {{"BANK2", i % 2 ? "-987.10" : "1234.12"}, {"DEBTORS", i % 2 ? "987.10" : "-1234.12"}});
        // A bookkeeper's descriptions say more than the names do.
        imDB::db->SQLExecute("UPDATE Accounts SET acDesc = acName || ' - as the accountant keeps it'");
        ASSERT_FALSE(imDB::db->Error());
    }

    // A sales daybook definition whose name is 29 characters long.
    void Definition()
    {
        QFile file(QDir(Common::folderSalesDayBook).filePath(QString::fromLatin1(kBasis) + ".json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(R"({"FileInfo": {"FileName": ")") + kBasis
                   + R"(", "FileType": "Daybook Control File", "FileAuthor": "Aldric Software", "FileDate": "2026-01-01",
                   "Copyright": "Copyright \u00a9 Aldric Software 2025"}, "Body": {"VATBasis": "STANDARD", "PostTo": [{"AccountID": "GARDENSALES", "Percentage": 60},
                   {"AccountID": "CONSULTING", "Percentage": 40}]}})");
        file.close();
        Common::loadSDBJSON();
        ASSERT_TRUE(Common::SDBJson.contains(QString::fromLatin1(kBasis)));
        // An expenses definition whose name is 41 characters long.
        QFile longer(LongDefinitionPath());
        ASSERT_TRUE(longer.open(QIODevice::WriteOnly));
        longer.write(QByteArray(R"({"FileInfo": {"FileName": ")") + kLongDefinition
                     + R"(", "FileType": "Daybook Control File", "FileAuthor": "Aldric Software", "FileDate": "2026-01-01",
                     "Copyright": "Copyright \u00a9 Aldric Software 2025"}, "Body": {"VATBasis": "STANDARD", "PostTo": [{"AccountID": "OFFICE", "Percentage": 100}]}})");
        longer.close();
        Common::loadEDBJSON();
        ASSERT_TRUE(Common::EDBJson.contains(QString::fromLatin1(kLongDefinition)));
    }

    static QString LongDefinitionPath()
    {
        return QDir(Common::folderExpensesDayBook).filePath(QString::fromLatin1(kLongDefinition) + ".json");
    }

    // A bank statement for the import page: 60 lines of a known account and 60 of an unknown
    // one, without references, their 24-digit FITIDs alike in their first characters.
    QStringList Statements()
    {
        const char* types[] = {"DIRECTDEBIT", "DEBIT", "CREDIT"};
        const char* payees[] = {"Timberline Garden Supplies Wholesale Limited", "Northern Counties Office Stationery Supplies",
                                "Allotment Holders Association"};
        QByteArray lines;
        for (int i = 0; i < 60; ++i) {
            const QByteArray amount = QByteArray(i % 3 == 2 ? "" : "-") + QByteArray::number(123456789 - i * 1234567) + ".12";
            lines += QByteArray("<STMTTRN><TRNTYPE>") + types[i % 3] + "<DTPOSTED>"
                     + QDate(2026, 11, 1).addDays(i).toString("yyyyMMdd").toLatin1() + "<TRNAMT>" + amount + "<FITID>"
                     + QByteArray("2026120100000000") + QByteArray::number(12345678 + i * 7919).rightJustified(8, '0')
                     + "<NAME>" + payees[i % 3] + "</STMTTRN>";
        }
        QStringList files;
        // The statement's account is its bank id and account number together: the known one
        // has no bank id, so that it reads as the chart's BANK1.
        const std::pair<const char*, const char*> accounts[] = {{"", "BANK1"}, {"GB29NWBK", "60161331926819"}};
        for (const auto& [bank, account] : accounts) {
            const QString path = QDir(home.path()).filePath(QStringLiteral("%1%2.ofx").arg(QLatin1String(bank), QLatin1String(account)));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            const QByteArray bankId = *bank ? QByteArray("<BANKID>") + bank : QByteArray();
            file.write("OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>GBP"
                       "<BANKACCTFROM>"
                       + bankId + "<ACCTID>" + QByteArray(account) + "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>" + lines
                       + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>");
            files << path;
        }
        return files;
    }

    // What the user sees now: pictured, and checked from the widgets.
    void Look(QWidget* top, const QString& view)
    {
        QApplication::processEvents();
        QTest::qWait(5);
        top->grab().save(QDir(folder).filePath(view + QStringLiteral(".png")));
        CheckLists(top, view, !Minimum());
        if (top == window)
            CheckWithinWindow(window, view);
        // Totals, fields and pop-ups show what they hold whole: a total cut at its left
        // would lose its parenthesis and read as positive.
        QStringList cuts;
        WidgetPlacing::CollectCuts(top, cuts);
        EXPECT_TRUE(cuts.isEmpty()) << view.toStdString() << ":\n" << cuts.join("\n").toStdString();
        if (top != window) {
            CheckSheetPlace(top, window, view);
            CheckTextBoxes(top, view);
        }
        if (Minimum()) {
            QStringList overlaps;
            WidgetPlacing::CollectPlacing(top, overlaps, false);
            EXPECT_TRUE(overlaps.isEmpty()) << view.toStdString() << ":\n" << overlaps.join("\n").toStdString();
        }
        CheckSelections(top, view);
    }

    // The selected row of every list shown reads at 4.5:1 as painted: the account picked in a
    // chooser, and in a list with none selected its first row, picked.
    static void CheckSelections(QWidget* top, const QString& view)
    {
        QStringList faults;
        for (QAbstractItemView* list : top->findChildren<QAbstractItemView*>()) {
            if (!list->isVisible() || Shown(list).isEmpty() || list->model()->rowCount() == 0
                || (!qobject_cast<SpecialListbox*>(list) && !qobject_cast<QTableWidget*>(list)))
                continue;
            if (!list->selectionModel()->hasSelection()) {
                list->selectionModel()->select(list->model()->index(0, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                QApplication::processEvents();
            }
            // The row picked is the one the user sees, in the window the user works in, the
            // list taking the keys as after a click.
            list->scrollTo(list->selectionModel()->selectedRows().value(0));
            list->window()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(list->window()));
            list->setFocus();
            QApplication::processEvents();
            int measured = 0;
            faults << SelectedRowFaults(list, NameOf(list), &measured);
            EXPECT_GT(measured, 0) << view.toStdString() << ": " << NameOf(list).toStdString() << " shows no selected text";
        }
        EXPECT_TRUE(faults.isEmpty()) << view.toStdString() << ":\n" << faults.join("\n").toStdString();
    }

    // The accounts that have movements, by their number.
    static QHash<QString, int> Movements()
    {
        QHash<QString, int> movements;
        const RecordSetPtr rs = imDB::db->SQLSelect("SELECT AcctID, COUNT(*) AS n FROM AcMov GROUP BY AcctID");
        for (; rs && !rs->AtEnd(); rs->MoveNext())
            movements.insert(rs->Field("AcctID").StringValue(), int(rs->Field("n").IntegerValue()));
        return movements;
    }

    static QSet<QString> Moved()
    {
        const QHash<QString, int> movements = Movements();
        return QSet<QString>(movements.keyBegin(), movements.keyEnd());
    }

    // Picks, in each list of accounts that chooses what a page shows, the account with the
    // most movements (`rank` 1 the next most, and so on), as the user does to see a busy
    // month, and sees its month filled.
    void ChooseAccounts(QWidget* page, int rank = 0)
    {
        const QHash<QString, int> moved = Movements();
        // The row of the account so ranked among a list's accounts that have movements.
        auto ranked = [&](int rows, const std::function<QString(int)>& account) {
            QVector<int> order;
            for (int r = 0; r < rows; ++r)
                if (moved.value(account(r)) > 0)
                    order << r;
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return moved.value(account(a)) > moved.value(account(b)); });
            return order.value(rank, -1);
        };
        for (AccountLedger* ledger : page->findChildren<AccountLedger*>()) {
            if (!ledger->isVisible())
                continue;
            QTableWidget* list = ledger->findChild<QTableWidget*>();
            ASSERT_NE(list, nullptr);
            const int picked = ranked(list->rowCount(), [list](int r) { return list->item(r, 0)->data(Qt::UserRole).toString(); });
            ASSERT_GE(picked, 0) << "no account of rank " << rank << " by its movements in " << NameOf(ledger).toStdString();
            list->setCurrentCell(picked, 0);
            list->selectRow(picked);
            QApplication::processEvents();
            EXPECT_GT(ledger->ActData()->lbDat()->ListCount(), 0) << NameOf(ledger).toStdString();
        }
        if (auto* assets = page->findChild<ccLedgerAssets*>(); assets && assets->isVisible()) {
            SpecialListbox* chooser = assets->AllAccountsDisplay()->lbAc();
            const int picked = ranked(chooser->ListCount(), [chooser](int r) { return chooser->RowTag(r).toString(); });
            ASSERT_GE(picked, 0) << "no account of rank " << rank << " by its movements in the ledger's chooser";
            chooser->SetListIndex(picked);
            QApplication::processEvents();
            EXPECT_GT(assets->Movements()->lbM()->ListCount(), 0);
        }
        QApplication::processEvents();
    }

    static void ClickTab(PagePanelHeader* header, int tab) { ASSERT_TRUE(WidgetPlacing::ClickTab(header, tab)); }

    PagePanelHeader* ShowArea(int area) { return WidgetPlacing::ShowArea(work, area); }

    // Shows a ledger page, given back in `shown`.
    void ShowLedgerPage(const LedgerPage& page, QWidget*& shown)
    {
        PagePanelHeader* header = ShowArea(page.area);
        ASSERT_NE(header, nullptr) << page.name;
        ASSERT_NO_FATAL_FAILURE(ClickTab(header, page.tab));
        shown = header->LinkedPagePanel()->currentWidget();
    }

    // Every page of the area, and every tab of a page.
    void LookThrough(int area, const QString& areaName)
    {
        PagePanelHeader* header = ShowArea(area);
        ASSERT_NE(header, nullptr) << areaName.toStdString();
        for (int page = 0; page < header->Header.size(); ++page) {
            ClickTab(header, page);
            const QString pageName = run + areaName + u'-' + QString::number(page);
            QWidget* shown = header->LinkedPagePanel()->currentWidget();
            if (auto* import = shown->findChild<ccImportOFX*>(); import && import->lbI->ListCount() == 0) {
                import->ImportOFX(Statements());
                ASSERT_EQ(import->lbI->ListCount(), 60);
                ASSERT_EQ(import->lbI1->ListCount(), 60);
            }
            // Before an account is picked too, the page keeps within the window.
            QApplication::processEvents();
            CheckWithinWindow(window, pageName + QStringLiteral(" before a pick"));
            ASSERT_NO_FATAL_FAILURE(ChooseAccounts(shown));
            const QList<QTabWidget*> tabs = shown->findChildren<QTabWidget*>();
            if (tabs.isEmpty()) {
                Look(window, pageName);
                continue;
            }
            for (QTabWidget* inner : tabs) {
                for (int i = 0; i < inner->count(); ++i) {
                    inner->setCurrentIndex(i);
                    ASSERT_NO_FATAL_FAILURE(ChooseAccounts(inner->currentWidget()));
                    Look(window, pageName + u'-' + inner->tabText(i).simplified().replace(u' ', u'_'));
                }
            }
        }
    }

    // Opens a sheet as its page does and looks at it, at its own size and, with the window at
    // its minimum, at the sheet's minimum too.
    void LookAtSheet(const QString& name, const std::function<void()>& open,
                     const std::function<void(QDialog*)>& fill = {})
    {
        bool seen = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!sheet || !sheet->isVisible())
                return;
            watch.stop();
            seen = true;
            if (fill)
                fill(sheet);
            Look(sheet, QStringLiteral("sheet-") + name);
            if (Minimum() && sheet->minimumSize() != sheet->size()) {
                sheet->resize(sheet->minimumSize());
                Look(sheet, QStringLiteral("sheet-") + name + QStringLiteral("-least"));
            }
            sheet->reject();
        });
        watch.start();
        open();
        watch.stop();
        EXPECT_TRUE(seen) << name.toStdString() << " did not open";
        EXPECT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
        recorder->messages.clear();
    }

    Main* window = nullptr;
    ccMain* work = nullptr;
    QString folder;
    QString run;   // what the pictures' names begin with
};

namespace {

// A sales sheet filled in as the user does: the long basis, an account, payee and amount.
template <class Sheet>
void FillEntry(Sheet* sheet)
{
    sheet->puJSON()->setCurrentIndex(sheet->puJSON()->findText(QString::fromLatin1(kBasis)));
    ASSERT_GE(sheet->puJSON()->currentIndex(), 0);
    sheet->puAccount()->setCurrentIndex(sheet->puAccount()->findData(QStringLiteral("DEBTORS")));
    ASSERT_GE(sheet->puAccount()->currentIndex(), 0);
    sheet->txtPayee()->setText(QString::fromLatin1(kSheetPayee));
    sheet->txtRef()->setText(QStringLiteral("INV-2026-0001"));
    sheet->txtAmt()->setText(QStringLiteral("123456789.12"));
    QApplication::processEvents();
}

} // namespace

TEST_P(WindowScreensTest, EveryAreaAndSheetInUseShowsNamesCodesAndFiguresAndNothingOverlaps)
{
    const char* areas[] = {"sales", "expenses", "banking", "ledger", "reports", "maintenance"};
    g_cutOnMostRowsMet = 0;
    for (int area = 0; area < 6; ++area)
        ASSERT_NO_FATAL_FAILURE(LookThrough(area, QString::fromLatin1(areas[area])));
    // Below the maximised window the long descriptions and payees are cut on most rows; the
    // maximised window shows most rows of every column whole.
    if (QByteArrayView(GetParam().name) != "maximised") {
        EXPECT_GT(g_cutOnMostRowsMet, 0);
    }

    if (Minimum()) {
        // At the least size the P&L List shows its years and its four figures, and the known
        // statement lines their date, amount, posting and filter.
        PagePanelHeader* reports = ShowArea(4);
        ASSERT_NE(reports, nullptr);
        ASSERT_NO_FATAL_FAILURE(ClickTab(reports, 2));
        ExpectColumnsInView(work->ReportsTab->PandLList->lbP(), {0, 1, 2, 3, 4}, "P&L List");
        PagePanelHeader* banking = ShowArea(2);
        ASSERT_NE(banking, nullptr);
        ASSERT_NO_FATAL_FAILURE(ClickTab(banking, 3));
        ccImportOFX* import = work->BankingTab->ImportOFX;
        import->TabPanel1->setCurrentWidget(import->lbI1->parentWidget());
        QApplication::processEvents();
        ExpectColumnsInView(import->lbI1, {0, 7, 8, 9}, "Import, Known");
    }

    LookAtSheet("account", [this] { wAddAccount::Instance()->ShowWindow(window, QStringLiteral("A"), QString()); });
    LookAtSheet("transfer", [this] { wTransfer::ShowWindow(window, QStringLiteral("BANK1")); });
    LookAtSheet("sale", [this] { wAddSalesTransaction::Instance()->ShowWindow(window); },
                [](QDialog* sheet) { FillEntry(static_cast<wAddDaybookEntry*>(sheet)); });
    LookAtSheet("expense", [this] { wAddExpensesTransaction::Instance()->ShowWindow(window); });
    LookAtSheet("bank", [this] { wAddBankTransaction::Instance()->ShowWindow(window); });
    // The split wizard at its second step, its lines built from the long definition.
    LookAtSheet("split-sale", [this] { wAddSplitSalesTransaction::Instance()->ShowWindow(window); },
                [](QDialog* sheet) {
                    auto* wizard = static_cast<wAddSplitTransaction*>(sheet);
                    FillEntry(wizard);
                    wizard->StepBar()->SetCurrentStep(1);
                    wizard->StepBar_Action(1);
                    QApplication::processEvents();
                    EXPECT_EQ(wizard->ppTran()->currentIndex(), 1);
                    EXPECT_GE(wizard->lbT()->ListCount(), 3);
                });
    LookAtSheet("split-expense", [this] { wAddSplitExpensesTransaction::Instance()->ShowWindow(window); });
    // The first transaction's movements: its reference is INV-2026-0001.
    const RecordSetPtr first = imDB::db->SQLSelect("SELECT MIN(mKey) AS k FROM Transactions");
    ASSERT_TRUE(first && !first->AtEnd());
    const qint64 key = first->Field("k").IntegerValue();
    LookAtSheet("movements", [&] { wShowAcMov::Instance()->ShowWindow(window, key); },
                [](QDialog* sheet) {
                    const auto lists = sheet->findChildren<SpecialListbox*>();
                    ASSERT_FALSE(lists.isEmpty());
                    EXPECT_GE(lists.first()->ListCount(), 2);
                });
    LookAtSheet("daybook-definition", [] {
        auto definition = std::make_unique<DayBookInOut>();
        definition->InFile(LongDefinitionPath());
        wDaybook::Instance()->ShowWindow(std::move(definition), QStringLiteral("E"));
    }, [](QDialog* sheet) {
        // The 41-character name shows whole.
        const QLineEdit* name = sheet->findChild<QLineEdit*>(QStringLiteral("txtFileName"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QString::fromLatin1(kLongDefinition));
        EXPECT_GE(name->contentsRect().width() - 8, name->fontMetrics().horizontalAdvance(name->text()))
            << name->width() << " px";
    });
    LookAtSheet("books", [this] { wSelectDB::Instance()->ShowWindow(window); });
    LookAtSheet("statement-account", [this] { wGetAccount().ShowWindow(window); });
    LookAtSheet("profit-and-loss", [this] { wDoPandL::Instance()->ShowMe(window); });

    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("ledger-0.png")));
}

// The ledgers as the user left them: an account with movements picked in each, the choosers
// dragged wide, the window closed, and started again with the preferences it stored. What
// the program chose for a long payee is no width of the user's: the names come back whole.
TEST_P(WindowScreensTest, AfterARestartWithTheStoredPreferencesTheLedgersShowTheirNamesWhole)
{
    const char* areas[] = {"sales", "expenses", "banking", "ledger"};
    for (int area = 0; area < 4; ++area)
        ASSERT_NO_FATAL_FAILURE(LookThrough(area, QString::fromLatin1(areas[area])));
    // The user drags each chooser wide, over most of the page (tall where it stands above its
    // ledger), and a place given side by side is stored: it brings back neither a month scrolled
    // sideways nor a payee cut short of its first characters. A height is no width: it lasts
    // the run alone.
    auto ledgerDividers = [this] {
        QList<kvaSplitter*> found;
        for (kvaSplitter* splitter : window->findChildren<kvaSplitter*>())
            if (qobject_cast<AccountLedger*>(splitter->parentWidget()) || qobject_cast<ccLedgerAssets*>(splitter->parentWidget()))
                found << splitter;
        return found;
    };
    QStringList beside;
    for (kvaSplitter* splitter : ledgerDividers()) {
        splitter->SetPosition(std::max(splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height(), 1) * 4 / 5);
        if (splitter->orientation() == Qt::Horizontal)
            beside << splitter->NameForPrefs;
    }
    ASSERT_NO_FATAL_FAILURE(Restart());
    run = QStringLiteral("restart-");
    for (int area = 0; area < 4; ++area)
        ASSERT_NO_FATAL_FAILURE(LookThrough(area, QString::fromLatin1(areas[area])));
    for (kvaSplitter* splitter : ledgerDividers())
        EXPECT_EQ(splitter->KeptPosition(Qt::Horizontal) > 0, beside.contains(splitter->NameForPrefs))
            << splitter->NameForPrefs.toStdString() << ": a place given side by side comes back, and no other";
    // An empty month does not keep the list narrow either.
    PagePanelHeader* header = ShowArea(0);
    ASSERT_NE(header, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickTab(header, 1));
    ccSalesLedger* ledger = work->SalesTab->SalesLedger;
    ASSERT_TRUE(ledger->isVisible());
    ASSERT_FALSE(Moved().contains(QStringLiteral("RENTS")));
    ledger->ActData()->Update(QStringLiteral("RENTS"));
    QApplication::processEvents();
    Look(window, QStringLiteral("restart-sales-empty"));
}

// Picking accounts one after another keeps the ledger page still, and whichever way the
// chooser stands, the ledger's codes and headings read and the chooser does not take the
// page's width beside a ledger that needs it.
class LedgerArrangementTest : public WindowScreensTest
{
};

TEST_P(LedgerArrangementTest, StaysFromAccountToAccountAndShowsTheCodesOfTheLedger)
{
    PagePanelHeader* header = ShowArea(3);
    ASSERT_NE(header, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickTab(header, 0));
    auto* assets = header->LinkedPagePanel()->currentWidget()->findChild<ccLedgerAssets*>();
    ASSERT_NE(assets, nullptr);
    SpecialListbox* chooser = assets->AllAccountsDisplay()->lbAc();
    auto pick = [&](const char* id) {
        for (int r = 0; r < chooser->ListCount(); ++r)
            if (chooser->RowTag(r).toString() == QLatin1String(id))
                chooser->SetListIndex(r);
        QApplication::processEvents();
        return assets->kvaSplitter1()->orientation();
    };
    const Qt::Orientation first = pick("LONGLOAN");
    const SpecialListbox* ledger = assets->Movements()->lbM();
    ASSERT_GT(ledger->ListCount(), 2);
    Look(window, QStringLiteral("ledger-arranged"));
    // Beside the ledger or above it, the chooser as wide as its names and types and no wider.
    EXPECT_LE(chooser->width(), ColumnFitting::WholeWidth(chooser));
    EXPECT_EQ(pick("DEBTORS"), first);
    EXPECT_EQ(pick("LONGLOAN"), first);
}

// A busy month read on every ledger page, snapped to half a screen and maximised: with the
// busiest account picked, then the next busiest, every list on the page shows every title
// whole (its heading has no tool tip to give for it), every figure whole in view, and every
// payee, description and memo its first 12 characters. A list narrower than its titles whole
// beside those figures and first characters cannot show them all: there a title keeps its
// first letter at least. Maximised, every list has that room. A column of texts or codes empty
// on every row (a reference of none) gives up its room first, its title in its tool tip; a
// figure column keeps its title though empty (a credit of none).
class LedgerTitlesTest : public WindowScreensTest
{
protected:
    // The room `list` needs to show every title whole beside its figures whole and its
    // payees', descriptions' and memos' first 12 characters, whatever its other columns show.
    static int TitlesRoom(const SpecialListbox* list, const ListBoxHeading* heading)
    {
        const QStringList titles = list->InitialValue.split(u'\t');
        int room = 0;
        for (int c = 0; c < list->ColumnCount(); ++c) {
            if (list->isColumnHidden(c) || EmptyColumn(list, c))
                continue;
            int least = titles.value(c).isEmpty() ? 0 : DrawnTitle(heading, list, c, titles.value(c));
            if (IsFigure(list->ColumnType(c))) {
                for (int r = 0; r < list->ListCount(); ++r)
                    least = std::max(least, Drawn(list, c, list->Cell(r, c)));
            } else if (QStringList{"Payee", "Description", "Memo"}.contains(titles.value(c))) {
                least = std::max(least, ReadableRoom(list, c));
            }
            room += least;
        }
        return room;
    }

    void CheckTitlesFiguresAndPayees(QWidget* page, const std::string& view) const
    {
        int lists = 0;
        for (const ListBoxHeading* heading : page->findChildren<ListBoxHeading*>()) {
            const QTableView* list = heading->AssociatedListbox();
            if (!heading->isVisible() || !list || !list->isVisible() || Shown(list).isEmpty())
                continue;
            ++lists;
            const std::string name = view + ", " + NameOf(list).toStdString();
            const auto* grid = qobject_cast<const SpecialListbox*>(list);
            const int room = grid ? TitlesRoom(grid, heading) : 0;
            const bool titlesFit = room <= list->viewport()->width();
            if (QByteArrayView(GetParam().name) == "maximised") {
                EXPECT_TRUE(titlesFit) << name << " needs " << room << " px for its titles, its figures and its payees in "
                                       << list->viewport()->width();
            }
            for (int c = 0; c < list->model()->columnCount(); ++c) {
                const QString title = heading->Heading().value(c);
                if (list->isColumnHidden(c) || title.isEmpty() || (grid && EmptyColumn(grid, c)))
                    continue;
                const QPoint over(list->viewport()->x() + list->columnViewportPosition(c) + list->columnWidth(c) / 2,
                                  heading->height() / 2);
                if (titlesFit) {
                    EXPECT_EQ(heading->TitleTip(over), QString())
                        << name << " cuts the title \"" << title.toStdString() << "\" of column " << c << " ("
                        << list->columnWidth(c) << " px)";
                } else if (grid) {
                    const QString drawn = ShownTitle(heading, grid, c, title);
                    EXPECT_TRUE(!drawn.isEmpty() && drawn.startsWith(title.left(1)))
                        << name << " cuts the title \"" << title.toStdString() << "\" to \"" << drawn.toStdString() << "\"";
                }
            }
            if (!grid)
                continue;
            for (int c = 0; c < grid->ColumnCount(); ++c) {
                if (!IsFigure(grid->ColumnType(c)))
                    continue;
                const int left = grid->columnViewportPosition(c);
                EXPECT_TRUE(left >= 0 && left + grid->columnWidth(c) <= grid->viewport()->width())
                    << name << " leaves the figures of column " << c << " out of view";
                for (int r = 0; r < grid->ListCount(); ++r)
                    if (!grid->Cell(r, c).trimmed().isEmpty()) {   // a blank shows nothing to cut
                        EXPECT_LE(Drawn(grid, c, grid->Cell(r, c)), grid->columnWidth(c))
                            << name << " cuts the figure \"" << grid->Cell(r, c).toStdString() << "\" in column " << c;
                    }
            }
            const QStringList unreadable = ReadableTextFaults(grid);
            EXPECT_TRUE(unreadable.isEmpty()) << name << ":\n" << unreadable.mid(0, 4).join(u'\n').toStdString();
        }
        EXPECT_GE(lists, 2) << view << ": the accounts and the month";
    }
};

TEST_P(LedgerTitlesTest, EveryTitleFigureAndPayeeReadsWithTheBusiestAccountsPicked)
{
    for (const LedgerPage& page : kLedgerPages) {
        QWidget* shown = nullptr;
        ASSERT_NO_FATAL_FAILURE(ShowLedgerPage(page, shown));
        for (const int rank : {0, 1}) {
            const std::string view = std::string(page.name) + (rank ? ", the next busiest account" : ", the busiest account");
            ASSERT_NO_FATAL_FAILURE(ChooseAccounts(shown, rank)) << view;
            QApplication::processEvents();
            CheckTitlesFiguresAndPayees(shown, view);
        }
    }
}

// Every ledger page stands as it opened through the picks of a bookkeeper's day (the busiest
// account, the next busiest and the one of fewest movements) and a refill of its names. The names
// stand beside the month or above it as the room and the book choose, and the list of names keeps
// the width and height it opened at; at half a screen, at the default size and maximised on a
// laptop.
class LedgerPicksTest : public WindowScreensTest
{
};

TEST_P(LedgerPicksTest, APickNeverMovesTheNamesBetweenBesideAndAboveNorResizesTheirList)
{
    const QHash<QString, int> moved = Movements();
    for (const LedgerPage& page : kLedgerPages) {
        SCOPED_TRACE(page.name);
        QWidget* shown = nullptr;
        ASSERT_NO_FATAL_FAILURE(ShowLedgerPage(page, shown));
        QApplication::processEvents();
        // The list of names, the month it stands beside or above, and the account of each row.
        QAbstractItemView* names = nullptr;
        const QWidget* month = nullptr;
        QStringList ids;
        std::function<void(int)> pick;
        std::function<void()> refill;
        if (auto* ledger = shown->findChild<AccountLedger*>()) {
            auto* list = ledger->findChild<QTableWidget*>();
            ASSERT_NE(list, nullptr);
            names = list;
            month = ledger->ActData()->lbDat();
            for (int r = 0; r < list->rowCount(); ++r)
                ids << list->item(r, 0)->data(Qt::UserRole).toString();
            pick = [list](int row) {
                list->setCurrentCell(row, 0);
                list->selectRow(row);
            };
            refill = [ledger] { ledger->Update(); };
        } else {
            auto* assets = shown->findChild<ccLedgerAssets*>();
            ASSERT_NE(assets, nullptr);
            SpecialListbox* chooser = assets->AllAccountsDisplay()->lbAc();
            names = chooser;
            month = assets->Movements()->lbM();
            for (int r = 0; r < chooser->ListCount(); ++r)
                ids << chooser->RowTag(r).toString();
            pick = [chooser](int row) { chooser->SetListIndex(row); };
            refill = [assets] { assets->Update(); };
        }
        ASSERT_FALSE(names->selectionModel()->hasSelection()) << "a page opens with no account picked";
        // The rows by their accounts' movements, the busiest first, each account once; the third
        // pick is the account of fewest movements left.
        QList<int> rows;
        for (int r = 0; r < ids.size(); ++r)
            if (ids.indexOf(ids[r]) == r)
                rows << r;
        ASSERT_GE(rows.size(), 2);
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return moved.value(ids[a]) > moved.value(ids[b]); });
        const QList<int> picks = {rows[0], rows[1], rows.last()};
        ASSERT_GT(moved.value(ids[picks[0]]), moved.value(ids[picks[2]]));

        auto standing = [&] {
            const QRect list(names->mapTo(window, QPoint()), names->size());
            const QRect ledger(month->mapTo(window, QPoint()), month->size());
            const char* where = list.right() < ledger.left() ? "beside" : list.bottom() < ledger.top() ? "above" : "over";
            return QStringLiteral("names %1 the month, their list %2 x %3 px")
                .arg(QLatin1String(where))
                .arg(list.width())
                .arg(list.height())
                .toStdString();
        };
        const std::string before = standing();
        for (const int row : picks) {
            pick(row);
            QApplication::processEvents();
            EXPECT_EQ(standing(), before) << "after picking " << ids[row].toStdString() << " (" << moved.value(ids[row])
                                          << " movements)";
        }
        refill();
        QApplication::processEvents();
        EXPECT_EQ(standing(), before) << "refilled";
        window->grab().save(QDir(folder).filePath(QStringLiteral("picked-") + QString::fromLatin1(page.name).replace(QStringLiteral(", "), QStringLiteral("-")).replace(u' ', u'_') + ".png"));
    }
}

// The window resized slowly across half a screen, every ledger, daybook and import list
// shown with a busy account picked (on Ledger, Assets and Liabilities the bank, then the
// debtors): the lists give way by their own room in one order. From 958 pixels on (half a
// screen within a window manager's borders) every payee, description and memo shows its
// first 12 characters on every row; while the window grows no column of a list narrows where
// the page keeps its arrangement, and a page changes its arrangement once at most.
class HalfAScreenTest : public WindowScreensTest
{
protected:
    // Shows page `tab` of work area `area` (and tab `inner` of a page of tabs), its busiest
    // accounts picked, or `account` on a ledger of all accounts.
    void ShowPage(int area, int tab, int inner, const char* account)
    {
        PagePanelHeader* header = ShowArea(area);
        ASSERT_NE(header, nullptr);
        ASSERT_NO_FATAL_FAILURE(ClickTab(header, tab));
        QWidget* shown = header->LinkedPagePanel()->currentWidget();
        if (auto* import = shown->findChild<ccImportOFX*>(); import && import->lbI->ListCount() == 0)
            import->ImportOFX(Statements());
        if (inner >= 0) {
            auto* tabs = shown->findChild<QTabWidget*>();
            ASSERT_NE(tabs, nullptr);
            tabs->setCurrentIndex(inner);
        }
        auto* assets = shown->findChild<ccLedgerAssets*>();
        if (!account || !assets) {
            ASSERT_NO_FATAL_FAILURE(ChooseAccounts(shown));
            return;
        }
        SpecialListbox* chooser = assets->AllAccountsDisplay()->lbAc();
        for (int r = 0; r < chooser->ListCount(); ++r)
            if (chooser->RowTag(r).toString() == QLatin1String(account))
                chooser->SetListIndex(r);
        QApplication::processEvents();
        ASSERT_GT(assets->Movements()->lbM()->ListCount(), 2) << account;
    }
};

TEST_P(HalfAScreenTest, ListsGiveWayInOneOrderAndPayeesReadFromHalfAScreenOn)
{
    struct Page
    {
        const char* name;
        int area;
        int tab;
        int inner;
        const char* account;
        bool payees;   // it shows a list of payees
    };
    const Page pages[] = {
        {"Sales, Ledger", 0, 1, -1, nullptr, true},
        {"Sales, Daybook", 0, 2, -1, nullptr, false},
        {"Expenses, Ledger", 1, 1, -1, nullptr, true},
        {"Expenses, Daybook", 1, 2, -1, nullptr, false},
        {"Banking, Ledger", 2, 1, -1, nullptr, true},
        {"Banking, Daybook", 2, 2, -1, nullptr, false},
        {"Banking, Import, Unknown", 2, 3, 0, nullptr, true},
        {"Banking, Import, Known", 2, 3, 1, nullptr, true},
        {"Ledger, Assets and Liabilities, the bank", 3, 0, -1, "BANK1", true},
        {"Ledger, Assets and Liabilities, the debtors", 3, 0, -1, "DEBTORS", true},
        {"Ledger, Expenses and Revenue", 3, 1, -1, nullptr, true},
    };
    constexpr int kFrom = 900;
    constexpr int kTo = 1000;
    constexpr int kHalf = 958;
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        window->resize(kFrom, 1040);
        QApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(ShowPage(page.area, page.tab, page.inner, page.account));
        QHash<const SpecialListbox*, QVector<int>> before;   // each list's width and its columns'
        QVector<int> arrangedBefore;
        int rearranged = 0;
        int readLists = 0;
        for (int width = kFrom; width <= kTo; ++width) {
            window->resize(width, 1040);
            QApplication::processEvents();
            const std::string at = std::to_string(width) + " px";
            CheckWithinWindow(window, QString::fromStdString(at));
            QList<SpecialListbox*> lists;
            for (SpecialListbox* list : window->findChildren<SpecialListbox*>())
                if (list->isVisible() && list->window() == window && !Shown(list).isEmpty())
                    lists << list;
            // How high each list stands: a chooser put above or beside moves the others.
            QVector<int> arranged;
            for (const SpecialListbox* list : std::as_const(lists))
                arranged << list->mapTo(window, QPoint()).y();
            if (!arrangedBefore.isEmpty() && arranged != arrangedBefore) {
                ++rearranged;
                before.clear();
            }
            arrangedBefore = arranged;
            for (const SpecialListbox* list : std::as_const(lists)) {
                const std::string name = NameOf(list).toStdString();
                EXPECT_EQ(list->horizontalScrollBar()->value(), 0) << name << " at " << at << " starts scrolled sideways";
                QVector<int> widths = {list->width()};
                for (int c = 0; c < list->ColumnCount(); ++c)
                    widths << list->columnWidth(c);
                const QVector<int> last = before.value(list);
                for (int i = 0; i < last.size() && i < widths.size(); ++i)
                    if (widths[i] < last[i]) {
                        ADD_FAILURE() << name << (i ? " column " + std::to_string(i - 1) : std::string(" itself")) << " narrows from "
                                      << last[i] << " to " << widths[i] << " px as the window grows to " << at;
                        break;
                    }
                before.insert(list, widths);
                if (width >= kHalf && list->ListCount() > 0) {
                    const QStringList unreadable = ReadableTextFaults(list);
                    EXPECT_TRUE(unreadable.isEmpty()) << name << " at " << at << ":\n" << unreadable.mid(0, 4).join(u'\n').toStdString();
                    readLists += list->InitialValue.split(u'\t').contains(QStringLiteral("Payee"));
                }
            }
        }
        EXPECT_LE(rearranged, 1) << "the page changes its arrangement back and forth";
        EXPECT_EQ(readLists > 0, page.payees) << "lists of payees met: " << readLists;
        window->grab().save(QDir(folder).filePath(QString::fromLatin1(page.name).replace(QStringLiteral(", "), QStringLiteral("-")).replace(u' ', u'_') + ".png"));
    }
}

// Where the names stand above the month, the band they stand in is used: the month's own
// controls (the dates and buttons of the Ledger pages, the month, year and buttons of the
// Sales, Expenses and Banking ledgers) stand beside the names, so that no stretch of the band
// wider than 200 pixels is blank, and the month's list gains the row they took. Snapped to
// half a screen every page stands its names above the month; maximised, the Ledger pages do.
class LedgerBandTest : public WindowScreensTest
{
protected:
    // A page's list of names, its month's list and the month's own controls.
    struct Band
    {
        QWidget* names = nullptr;
        SpecialListbox* month = nullptr;
        QList<QWidget*> controls;
    };

    static Band BandOf(QWidget* shown)
    {
        Band band;
        if (auto* ledger = shown->findChild<AccountLedger*>()) {
            ccActData* data = ledger->ActData();
            band.names = ledger->findChild<QTableWidget*>();
            band.month = data->lbDat();
            band.controls = {data->Label1(), data->puMonth(), data->Label2(), data->txtYear(), data->btnPrint(), data->btnExcel()};
        } else if (auto* assets = shown->findChild<ccLedgerAssets*>()) {
            ccMovements* movements = assets->Movements();
            band.names = assets->AllAccountsDisplay();
            band.month = movements->lbM();
            band.controls = {movements->Label1(), movements->fromDate(), movements->Label2(), movements->toDate(),
                             movements->btnTransfer(), movements->btnPrint(), movements->btnExcel()};
        }
        return band;
    }

    QRect InWindow(const QWidget* widget) const { return QRect(widget->mapTo(window, QPoint()), widget->size()); }

    // The widest stretch of the band beside the names, from the names' left to the month's
    // right and as high as the names, that no control shown lies across.
    int WidestBlank(const Band& band) const
    {
        const QRect names = InWindow(band.names);
        const QRect month = InWindow(band.month);
        QList<std::pair<int, int>> taken = {{names.left(), names.right()}};
        for (const QWidget* control : band.controls) {
            const QRect at = InWindow(control);
            if (control->isVisible() && at.top() <= names.bottom() && at.bottom() >= names.top())
                taken.append({at.left(), at.right()});
        }
        std::sort(taken.begin(), taken.end());
        int widest = 0;
        int from = names.left();
        for (const auto& [left, right] : taken) {
            widest = std::max(widest, left - from);
            from = std::max(from, right + 1);
        }
        return std::max(widest, month.right() + 1 - from);
    }
};

TEST_P(LedgerBandTest, AboveTheMonthTheMonthsControlsStandBesideTheNames)
{
    const bool maximised = QByteArrayView(GetParam().name) == "maximised";
    for (const LedgerPage& page : kLedgerPages) {
        SCOPED_TRACE(page.name);
        QWidget* shown = nullptr;
        ASSERT_NO_FATAL_FAILURE(ShowLedgerPage(page, shown));
        ASSERT_NO_FATAL_FAILURE(ChooseAccounts(shown));
        QApplication::processEvents();
        const Band band = BandOf(shown);
        ASSERT_NE(band.names, nullptr);
        const bool ofAllAccounts = shown->findChild<ccLedgerAssets*>() != nullptr;
        const bool above = InWindow(band.names).bottom() < InWindow(band.month).top();
        if (!maximised || ofAllAccounts) {
            ASSERT_TRUE(above) << "the names stand beside the month";
        }
        if (!above)
            continue;   // beside the month nothing changes
        // A few names show whole above the month: the list scrolls only past a third of the page.
        const auto* names = qobject_cast<const QTableView*>(band.names);
        if (!names)
            names = band.names->findChild<const QTableView*>();
        ASSERT_NE(names, nullptr);
        if (names->model()->rowCount() <= 7) {
            EXPECT_EQ(names->verticalScrollBar()->maximum(), 0)
                << names->model()->rowCount() << " names in a list " << names->height() << " px high";
        }
        EXPECT_LE(WidestBlank(band), 200) << "names " << band.names->width() << " px wide in a band of "
                                          << InWindow(band.month).right() + 1 - InWindow(band.names).left() << " px";
        // Maximised the Ledger pages' movements have room for a row more than below their controls.
        if (maximised && ofAllAccounts) {
            const int rows = band.month->viewport()->height() / band.month->verticalHeader()->defaultSectionSize();
            EXPECT_GE(rows, 15) << "whole rows of movements shown";
        }
        window->grab().save(QDir(folder).filePath(QStringLiteral("band-") + QString::fromLatin1(page.name).replace(QStringLiteral(", "), QStringLiteral("-")).replace(u' ', u'_') + ".png"));
    }
}

// At every width at which the names stand above the month, from half a screen up to where
// they go beside it, the room the controls leave in the band is shared out: no stretch of it
// wider than 200 px is blank.
class LedgerBandWidthsTest : public LedgerBandTest
{
};

TEST_P(LedgerBandWidthsTest, NoWidthLeavesABlankStretchBesideTheNames)
{
    const int height = window->height();
    for (const LedgerPage& page : kLedgerPages) {
        SCOPED_TRACE(page.name);
        window->resize(GetParam().width, height);
        QApplication::processEvents();
        QWidget* shown = nullptr;
        ASSERT_NO_FATAL_FAILURE(ShowLedgerPage(page, shown));
        ASSERT_NO_FATAL_FAILURE(ChooseAccounts(shown));
        int aboveUpTo = 0;
        for (int width = GetParam().width; width <= 1900; width += 12) {
            window->resize(width, height);
            QApplication::processEvents();
            QApplication::processEvents();
            const Band band = BandOf(shown);
            if (InWindow(band.names).bottom() >= InWindow(band.month).top())
                break;   // beside the month from here on
            aboveUpTo = width;
            EXPECT_LE(WidestBlank(band), 200) << "at " << width << " px";
        }
        EXPECT_GE(aboveUpTo, GetParam().width) << "the names stand beside the month at half a screen";
    }
}

// At the window's least widths the names stand above the month with no room for the month's
// controls beside them: alone in their band, they keep to its left, whether the window opened
// there or was narrowed to there from where the names stood beside the month (1900 px) or the
// controls beside them (half a screen).
class LedgerBandAloneTest : public LedgerBandTest
{
};

TEST_P(LedgerBandAloneTest, NamesAloneInTheirBandKeepToItsLeft)
{
    const int height = window->height();
    for (const LedgerPage& page : kLedgerPages) {
        SCOPED_TRACE(page.name);
        QWidget* shown = nullptr;
        ASSERT_NO_FATAL_FAILURE(ShowLedgerPage(page, shown));
        ASSERT_NO_FATAL_FAILURE(ChooseAccounts(shown));
        const auto* namesBand = shown->findChild<NamesBand*>();
        ASSERT_NE(namesBand, nullptr);
        int alone = 0;
        for (const int from : {kLeastSize.width(), 1900, 958}) {
            window->resize(from, height);
            QApplication::processEvents();
            for (int width = kLeastSize.width(); width <= kLeastSize.width() + 12; width += 2) {
                window->resize(width, height);
                QApplication::processEvents();
                QApplication::processEvents();
                const Band band = BandOf(shown);
                if (InWindow(band.names).bottom() >= InWindow(band.month).top() || namesBand->HoldsControls())
                    continue;
                ++alone;
                EXPECT_EQ(InWindow(band.names).left(), InWindow(namesBand).left())
                    << "at " << width << " px from " << from << " px: names " << band.names->width()
                    << " px wide in a band of " << namesBand->width();
            }
        }
        if (shown->findChild<ccLedgerAssets*>()) {
            EXPECT_GT(alone, 0) << "the names alone above the movements at the least widths";
        }
    }
}

// The month's controls move between the band and their month as the window, snapped to half
// a screen, grows past where the names go beside the month and narrows again: they keep their
// dates, their month and year and their enabled state, they still reload the month, the one
// that had the keys keeps them, and the keys go from the names through the controls to the
// month's list.
class LedgerBandMovesTest : public LedgerBandTest
{
};

TEST_P(LedgerBandMovesTest, TheControlsKeepTheirStateTheirHandlersTheKeysAndTheirOrderAsTheyMove)
{
    // The widgets after `from` in the window's focus chain that the Tab key gives the keys to.
    auto tabOrder = [this](QWidget* from) {
        QList<QWidget*> order;
        for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled() && !w->focusProxy())
                order << w;
        return order;
    };
    auto checkOrder = [&](QWidget* names, const QList<QWidget*>& controls, QWidget* month, const char* where) {
        const QList<QWidget*> order = tabOrder(names);
        qsizetype last = -1;
        for (QWidget* control : controls) {
            if (!control->isEnabled())
                continue;
            const qsizetype at = order.indexOf(control);
            EXPECT_GT(at, last) << where << ": " << NameOf(control).toStdString() << " out of the keys' order";
            last = std::max(last, at);
        }
        EXPECT_GT(order.indexOf(month), last) << where << ": the month's list comes after its controls";
    };
    const QSize narrow = window->size();
    const QSize wide(1900, narrow.height());
    auto resize = [this](QSize size) {
        window->resize(size);
        QApplication::processEvents();
        QApplication::processEvents();
    };
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // The Ledger page of assets and liabilities: dates, the transfer button and a reload.
    {
        PagePanelHeader* header = ShowArea(3);
        ASSERT_NE(header, nullptr);
        ASSERT_NO_FATAL_FAILURE(ClickTab(header, 0));
        QWidget* shown = header->LinkedPagePanel()->currentWidget();
        ASSERT_NO_FATAL_FAILURE(ChooseAccounts(shown));
        auto* assets = shown->findChild<ccLedgerAssets*>();
        ccMovements* movements = assets->Movements();
        QWidget* names = assets->AllAccountsDisplay()->lbAc();
        const QList<QWidget*> controls = {movements->fromDate(), movements->toDate(), movements->btnTransfer(),
                                          movements->btnPrint(), movements->btnExcel()};
        ASSERT_EQ(assets->kvaSplitter1()->orientation(), Qt::Vertical);
        EXPECT_FALSE(movements->isAncestorOf(movements->fromDate())) << "the dates stand in the band";
        checkOrder(names, controls, movements->lbM(), "above");
        movements->fromDate()->setDate(QDate(2026, 11, 1));
        QApplication::processEvents();
        const int rows = movements->lbM()->ListCount();
        ASSERT_TRUE(movements->btnTransfer()->isEnabled());
        movements->toDate()->setFocus();
        QApplication::processEvents();

        resize(wide);
        ASSERT_EQ(assets->kvaSplitter1()->orientation(), Qt::Horizontal) << "the names beside the movements";
        EXPECT_TRUE(movements->isAncestorOf(movements->fromDate())) << "the dates back above the movements";
        EXPECT_EQ(movements->fromDate()->date(), QDate(2026, 11, 1));
        EXPECT_EQ(movements->toDate()->date(), QDate(2026, 12, 31));
        EXPECT_TRUE(movements->btnTransfer()->isEnabled());
        EXPECT_EQ(movements->lbM()->ListCount(), rows);
        EXPECT_TRUE(movements->toDate()->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == movements->toDate())
            << "the keys went to " << (QApplication::focusWidget() ? NameOf(QApplication::focusWidget()).toStdString() : "none");
        checkOrder(names, controls, movements->lbM(), "beside");
        // The dates still reload the movements.
        movements->toDate()->setDate(QDate(2026, 11, 30));
        QApplication::processEvents();
        EXPECT_LT(movements->lbM()->ListCount(), rows) << "December's movements left out";
        const int november = movements->lbM()->ListCount();
        // A refill empties the movements and switches the transfer button off.
        assets->Update();
        QApplication::processEvents();
        ASSERT_FALSE(movements->btnTransfer()->isEnabled());

        resize(narrow);
        ASSERT_EQ(assets->kvaSplitter1()->orientation(), Qt::Vertical);
        EXPECT_FALSE(movements->isAncestorOf(movements->fromDate())) << "the dates in the band again";
        EXPECT_EQ(movements->fromDate()->date(), QDate(2026, 11, 1));
        EXPECT_EQ(movements->toDate()->date(), QDate(2026, 11, 30));
        EXPECT_FALSE(movements->btnTransfer()->isEnabled());
        ASSERT_NO_FATAL_FAILURE(ChooseAccounts(shown));
        EXPECT_EQ(movements->lbM()->ListCount(), november);
        EXPECT_TRUE(movements->btnTransfer()->isEnabled());
        checkOrder(names, controls, movements->lbM(), "above again");
        movements->fromDate()->setDate(QDate(2026, 11, 25));
        QApplication::processEvents();
        EXPECT_LT(movements->lbM()->ListCount(), november) << "from the 25th";
    }

    // The Sales ledger: the month and year, and a reload.
    {
        PagePanelHeader* header = ShowArea(0);
        ASSERT_NE(header, nullptr);
        ASSERT_NO_FATAL_FAILURE(ClickTab(header, 1));
        QWidget* shown = header->LinkedPagePanel()->currentWidget();
        ASSERT_NO_FATAL_FAILURE(ChooseAccounts(shown));
        auto* ledger = shown->findChild<AccountLedger*>();
        ccActData* data = ledger->ActData();
        QWidget* names = ledger->findChild<QTableWidget*>();
        const QList<QWidget*> controls = {data->puMonth(), data->txtYear(), data->btnPrint(), data->btnExcel()};
        ASSERT_EQ(ledger->WindowSplitter1()->orientation(), Qt::Vertical);
        EXPECT_FALSE(data->isAncestorOf(data->puMonth())) << "the month stands in the band";
        checkOrder(names, controls, data->lbDat(), "above");
        data->puMonth()->setCurrentIndex(10);   // November
        QApplication::processEvents();
        const int rows = data->lbDat()->ListCount();
        data->txtYear()->setFocus();
        QApplication::processEvents();

        resize(wide);
        ASSERT_EQ(ledger->WindowSplitter1()->orientation(), Qt::Horizontal) << "the names beside the month";
        EXPECT_TRUE(data->isAncestorOf(data->puMonth())) << "the month back above its list";
        EXPECT_EQ(data->puMonth()->currentIndex(), 10);
        EXPECT_EQ(data->txtYear()->text(), QStringLiteral("2026"));
        EXPECT_EQ(data->lbDat()->ListCount(), rows);
        EXPECT_EQ(QApplication::focusWidget(), data->txtYear());
        checkOrder(names, controls, data->lbDat(), "beside");
        data->puMonth()->setCurrentIndex(11);   // December
        QApplication::processEvents();
        const int december = data->lbDat()->ListCount();
        EXPECT_NE(december, rows) << "the month chosen reloads the list";

        resize(narrow);
        ASSERT_EQ(ledger->WindowSplitter1()->orientation(), Qt::Vertical);
        EXPECT_FALSE(data->isAncestorOf(data->puMonth())) << "the month in the band again";
        EXPECT_EQ(data->puMonth()->currentIndex(), 11);
        EXPECT_EQ(data->lbDat()->ListCount(), december);
        checkOrder(names, controls, data->lbDat(), "above again");
        data->puMonth()->setCurrentIndex(10);
        QApplication::processEvents();
        EXPECT_EQ(data->lbDat()->ListCount(), rows) << "the month chosen reloads the list";
    }
}

INSTANTIATE_TEST_SUITE_P(Sweep, HalfAScreenTest, ::testing::Values(WindowSize{"sweep", 900, 1040, 1}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return std::string(info.param.name); });

// Snapped to half the 1920-pixel screen and maximised on the 1366-pixel one.
INSTANTIATE_TEST_SUITE_P(Sizes, LedgerTitlesTest, ::testing::Values(kSizes[2], kSizes[4]),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Sizes, LedgerArrangementTest, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Sizes, WindowScreensTest, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Sizes, LedgerPicksTest, ::testing::Values(kSizes[2], kSizes[3], kSizes[4]),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Sizes, LedgerBandTest, ::testing::Values(kSizes[2], kSizes[4]),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Snapped, LedgerBandWidthsTest, ::testing::Values(kSizes[2]),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Snapped, LedgerBandMovesTest, ::testing::Values(kSizes[2]),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Least, LedgerBandAloneTest, ::testing::Values(kSizes[0]),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return std::string(info.param.name); });
