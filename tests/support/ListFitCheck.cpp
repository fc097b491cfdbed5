/*
 * Checks a laid-out list by working out the room its texts need from font metrics and margins, and
 * comparing that with the column widths and with the text FittedShown says is drawn. The functions
 * that return a string list gather faults, an empty list meaning none, while the Expect functions
 * report to the test framework directly. ExpectColumnsFit ties most of it together: it measures
 * cells, asks CodeFaults about codes, and then works out the least width each column may have.
 */
#include "support/ListFitCheck.h"

#include "controls/ListBoxHeading.h"
#include "controls/list/TypedListGrid.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHash>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

int DrawnCellWidth(const SpecialListbox* list, int row, int column)
{
    // A text 50 pixels wide needs 60 when left-aligned and 58 otherwise.
    const int left = list->ColumnAlignment(column) <= 1 ? 6 : 4;
    return left + QFontMetrics(list->font()).horizontalAdvance(list->Cell(row, column)) + 4;
}

int WordCellRoom(const SpecialListbox* list)
{
    // The 10 is the two left-aligned margins of DrawnCellWidth, 6 and 4, so both results can be
    // compared directly. Texts shorter than the word are allowed for by the minimum taken in
    // ExpectColumnsFit.
    return QFontMetrics(list->font()).horizontalAdvance(QStringLiteral("Wholesale")) + 10;
}

int LeastCellRoom(const SpecialListbox* list)
{
    return QFontMetrics(list->font()).horizontalAdvance(QStringLiteral("W\u2026")) + 10;
}

QString ShownTitle(const ListBoxHeading* heading, const SpecialListbox* list, int column, const QString& title)
{
    const QFontMetrics metrics(SpecialListbox::LayoutFont(heading->TextFont, heading->TextSize));
    const int alignment = list->ColumnAlignment(column);
    const int margin = alignment == 2 ? 0 : alignment == 3 || alignment == 4 ? 4 : 6;
    // The space added for alignments 3 and 4 takes part in the eliding, so a title that fits only
    // without it is shortened. It is trimmed off again so that the result compares with the plain
    // title.
    const QString text = alignment == 3 || alignment == 4 ? title + u' ' : title;
    // The margin is kept on both sides: a 60-pixel column with margin 6 leaves 48 for the title,
    // and a column with no room left shows an empty one.
    const int limit = list->columnWidth(column) - 2 * margin;
    return limit <= 0 ? QString() : metrics.elidedText(text, Qt::ElideRight, limit).trimmed();
}

void ExpectTitlesWhole(const char* name, const SpecialListbox* list, const ListBoxHeading* heading,
                       const QVector<int>& columns)
{
    // A column beyond the last title gets an empty text from value(), which passes.
    const QStringList titles = list->InitialValue.split(u'\t');
    for (const int c : columns) {
        EXPECT_EQ(ShownTitle(heading, list, c, titles.value(c)), titles.value(c))
            << name << " cuts the title of column " << c << " (" << list->columnWidth(c) << " px, "
            << list->ListCount() << " rows)";
    }
}

namespace {

// The room a column's title takes shortened to its first letter and an ellipsis, within the
// margins its heading keeps by the column's alignment.
int ShortTitleRoom(const SpecialListbox* list, int column)
{
    const ListBoxHeading* heading = list->findChild<ListBoxHeading*>();
    const QString title = list->InitialValue.split(u'\t').value(column);
    // With 0 the caller's maximum falls back on what the cells need.
    if (!heading || title.isEmpty())
        return 0;
    const QFontMetrics metrics(SpecialListbox::LayoutFont(heading->TextFont, heading->TextSize));
    const int alignment = list->ColumnAlignment(column);
    const int margin = alignment == 2 ? 0 : alignment == 3 || alignment == 4 ? 4 : 6;
    return metrics.horizontalAdvance(title.left(1) + QChar(0x2026)) + 2 * margin;
}

// Where a row shows what for which code, for a fault's message.
QString ShownWhere(const SpecialListbox* list, int row, int column)
{
    return QStringLiteral("row %1 shows \"%2\" for \"%3\" (%4 px)")
        .arg(row)
        .arg(list->FittedShown(row, column), list->Cell(row, column))
        .arg(list->columnWidth(column));
}

} // namespace

void ExpectColumnsFit(const char* name, const SpecialListbox* list, const QVector<int>& wholeColumns,
                      const QVector<int>& names, const QVector<int>& codes, bool namesWhole)
{
    SCOPED_TRACE(name);
    // Both are fatal because the rest relies on them: need.last() below must have a row, and the
    // widths and viewport mean something only once the list is laid out.
    ASSERT_GT(list->ListCount(), 0);
    ASSERT_TRUE(list->isVisible());
    for (int c : wholeColumns + (namesWhole ? names : QVector<int>{})) {
        for (int r = 0; r < list->ListCount(); ++r) {
            if (names.contains(c) && list->Cell(r, c).size() > 30)
                continue;   // a longer name may be cut (its tool tip shows it whole)
            if (list->Cell(r, c).trimmed().isEmpty())
                continue;   // a blank (a zero amount) shows nothing to cut
            EXPECT_LE(DrawnCellWidth(list, r, c), list->columnWidth(c))
                << "column " << c << " cuts \"" << list->Cell(r, c).toStdString() << "\"";
        }
    }
    for (int c : codes) {
        const QStringList faults = CodeFaults(list, c);
        EXPECT_TRUE(faults.isEmpty()) << "column " << c << ":\n" << faults.join(u'\n').toStdString();
    }
    // Each column's least: a word, or beside names or codes a letter and an ellipsis, or what
    // shows more than half of its rows whole when that is less; the figures, codes and types
    // their width.
    QVector<int> least(list->ColumnCount(), 0);
    // Sums the least the whole list could take. Figures and codes count at the width they have
    // now, as they are not asked to shrink, and the other columns at their minimum or their
    // shortened title, whichever is wider.
    int leastSum = 0;
    for (int c = 0; c < list->ColumnCount(); ++c) {
        QVector<int> need;
        // Blank cells count as 0, so a column blank in more than half of its rows may have a
        // minimum of 0.
        for (int r = 0; r < list->ListCount(); ++r)
            need << (list->Cell(r, c).trimmed().isEmpty() ? 0 : DrawnCellWidth(list, r, c));
        std::sort(need.begin(), need.end());
        const int widest = need.last();
        // Sorted needs of 0, 20, 30 and 90 give index 2, so 30 pixels, which shows three of the
        // four rows whole.
        const int most = need[need.size() / 2];   // shows more than half of the rows whole
        EXPECT_FALSE(list->isColumnHidden(c)) << "column " << c;
        const bool besideNames = !(names + codes).isEmpty() && !names.contains(c);
        // With a widest text of 90, a most of 70 and a word of 65, the minimum is 65; beside names
        // or codes it drops to the room of a letter and an ellipsis.
        least[c] = std::min({widest, most, besideNames ? LeastCellRoom(list) : WordCellRoom(list)});
        // The grid keeps 2 pixels of a text's room beyond what it draws, for rounding.
        leastSum += wholeColumns.contains(c) || codes.contains(c)
                        ? list->columnWidth(c)
                        : std::max(least[c] + SpecialListbox::kColumnPadding - 10, ShortTitleRoom(list, c));
    }
    // Where those do not fit, the names and other texts give way to a letter before the list
    // scrolls.
    const bool givesWay = leastSum > list->viewport()->width();
    for (int c = 0; c < list->ColumnCount(); ++c) {
        const bool text = !wholeColumns.contains(c) && !codes.contains(c);
        // If the minimums sum to 430 in a 400-pixel view, a text column may go down to the letter
        // and ellipsis, while figures and codes are still held to their own minimum.
        EXPECT_GE(list->columnWidth(c), givesWay && text ? std::min(least[c], LeastCellRoom(list)) : least[c])
            << "column " << c << " (the least of every column " << leastSum << " px in " << list->viewport()->width() << ")";
    }
}

QStringList CodeFaults(const SpecialListbox* list, int column, const std::function<bool(const QString&)>& isCode)
{
    constexpr int kEnds = 4;
    QStringList faults;
    const int rows = list->ListCount();
    // Blank rows apart (an opening balance has no account).
    bool oneValue = rows > 1;
    QString value;
    // Compares each filled cell with the filled one before it and stops at the first difference. A
    // column of several blank rows also counts as one value, whereas a single row never does and
    // is always checked. The isCode filter plays no part here.
    for (int r = 0; r < rows && oneValue; ++r) {
        const QString text = list->Cell(r, column);
        if (text.isEmpty())
            continue;
        oneValue = value.isEmpty() || text == value;
        value = text;
    }
    if (oneValue)
        return faults;
    const QFontMetrics metrics(list->font());
    const int left = list->ColumnAlignment(column) <= 1 ? 6 : 4;
    for (int r = 0; r < rows; ++r) {
        const QString code = list->Cell(r, column);
        if (code.trimmed().isEmpty() || (isCode && !isCode(code)))
            continue;
        const QString shown = list->FittedShown(r, column);
        const qsizetype cut = shown.indexOf(QChar(0x2026));
        // The ellipsis is one character, so "ABCD…WXYZ" has its cut at 4 and 9 - 4 - 1 = 4
        // characters after it, which just passes. A shortened text without an ellipsis has a cut
        // of -1 and fails.
        const bool ends = shown == code
                          || (cut >= kEnds && shown.size() - cut - 1 >= kEnds && code.startsWith(shown.left(cut))
                              && code.endsWith(shown.mid(cut + 1)));
        if (!ends)
            faults << ShownWhere(list, r, column) + QStringLiteral(": not its ends");
        if (left + metrics.horizontalAdvance(shown) + 4 > list->columnWidth(column))
            faults << ShownWhere(list, r, column) + QStringLiteral(": wider than its column");
    }
    return faults + AlikeCodeFaults(list, column, isCode);
}

bool ShownByItsCharacters(const QString& shown, const QString& whole, int head, int tail)
{
    // "CURRENTA…UNT1" is cut at 8 with 13 - 8 - 1 = 4 characters after it, so it just meets the
    // default head and tail.
    const qsizetype cut = shown.indexOf(QChar(0x2026));
    return shown == whole
           || (cut >= head && shown.size() - cut - 1 >= tail && whole.startsWith(shown.left(cut))
               && whole.endsWith(shown.mid(cut + 1)));
}

QStringList AlikeCodeFaults(const SpecialListbox* list, int column, const std::function<bool(const QString&)>& isCode)
{
    QStringList faults;
    QHash<QString, QString> codeOf;   // by the text shown
    for (int r = 0; r < list->ListCount(); ++r) {
        const QString code = list->Cell(r, column);
        if (code.trimmed().isEmpty() || (isCode && !isCode(code)))
            continue;
        const QString shown = list->FittedShown(r, column);
        // A text not met before falls back on the row's own code and so compares equal; rows
        // repeating one code are no fault either.
        const QString other = codeOf.value(shown, code);
        if (other != code)
            faults << ShownWhere(list, r, column) + QStringLiteral(", as for \"%1\"").arg(other);
        // The latest code replaces the earlier one, so codes A, B, A under one shown text give two
        // faults, each naming the row before.
        codeOf.insert(shown, code);
    }
    return faults;
}

QStringList ReadableTextFaults(const SpecialListbox* list)
{
    QStringList faults;
    const QStringList titles = list->InitialValue.split(u'\t');
    // Only the part of the viewport not clipped by its parents counts, in the same coordinates as
    // columnViewportPosition.
    const QRect shown = list->viewport()->visibleRegion().boundingRect();
    for (int c = 0; c < list->ColumnCount(); ++c) {
        const QString title = titles.value(c);
        if (list->isColumnHidden(c) || !QStringList{"Payee", "Description", "Memo"}.contains(title))
            continue;
        const int left = list->columnViewportPosition(c);
        // QRect::right() is the last pixel inside, so a view of 300 pixels from 0 gives 299, and
        // the 1 added lets a column ending at 300 pass.
        if (left < shown.left() || left + list->columnWidth(c) > shown.right() + 1)
            faults << QStringLiteral("%1 lies out of view (%2 to %3 px, the view %4 to %5)")
                          .arg(title).arg(left).arg(left + list->columnWidth(c)).arg(shown.left()).arg(shown.right() + 1);
        // The limit of four is shared by all the columns, which keeps a failure's message short.
        for (int r = 0; r < list->ListCount() && faults.size() < 4; ++r) {
            const QString text = list->FittedShown(r, c);
            const qsizetype cut = text.indexOf(QChar(0x2026));
            // Without an ellipsis the text must equal the cell; with one, the ellipsis must come
            // after at least 12 characters.
            if (cut < 0 ? text != list->Cell(r, c) : cut < 12)
                faults << QStringLiteral("%1 row %2 shows \"%3\" for \"%4\" (%5 px)")
                              .arg(title).arg(r).arg(text, list->Cell(r, c)).arg(list->columnWidth(c));
        }
    }
    return faults;
}

void SaveListShot(QWidget* page, const QString& name)
{
    const QString folder = qEnvironmentVariable("KELVORA_LIST_SHOTS");
    if (folder.isEmpty())
        return;
    // Lets pending layout and paint events run, so that the picture shows the settled page. Saving
    // creates no folder, so the named one must exist already.
    QApplication::processEvents();
    page->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
