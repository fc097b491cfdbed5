#include "support/ListFitCheck.h"

#include "controls/ListBoxHeading.h"
#include "controls/TypedListGrid.h"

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
    const int left = list->ColumnAlignment(column) <= 1 ? 6 : 4;
    return left + QFontMetrics(list->font()).horizontalAdvance(list->Cell(row, column)) + 4;
}

int WordCellRoom(const SpecialListbox* list)
{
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
    const QString text = alignment == 3 || alignment == 4 ? title + u' ' : title;
    const int limit = list->columnWidth(column) - 2 * margin;
    return limit <= 0 ? QString() : metrics.elidedText(text, Qt::ElideRight, limit).trimmed();
}

void ExpectTitlesWhole(const char* name, const SpecialListbox* list, const ListBoxHeading* heading,
                       const QVector<int>& columns)
{
    const QStringList titles = list->InitialValue.split(u'\t');
    for (const int c : columns) {
        EXPECT_EQ(ShownTitle(heading, list, c, titles.value(c)), titles.value(c))
            << name << " cuts the title of column " << c << " (" << list->columnWidth(c) << " px, "
            << list->ListCount() << " rows)";
    }
}

void ExpectColumnsFit(const char* name, const SpecialListbox* list, const QVector<int>& wholeColumns,
                      const QVector<int>& names, const QVector<int>& codes, bool namesWhole)
{
    SCOPED_TRACE(name);
    ASSERT_GT(list->ListCount(), 0);
    ASSERT_TRUE(list->isVisible());
    for (int c : wholeColumns + (namesWhole ? names : QVector<int>{})) {
        for (int r = 0; r < list->ListCount(); ++r) {
            if (names.contains(c) && list->Cell(r, c).size() > 30)
                continue;   // a longer name may be cut (its tool tip shows it whole)
            EXPECT_LE(DrawnCellWidth(list, r, c), list->columnWidth(c))
                << "column " << c << " cuts \"" << list->Cell(r, c).toStdString() << "\"";
        }
    }
    for (int c : codes) {
        const QStringList faults = CodeFaults(list, c);
        EXPECT_TRUE(faults.isEmpty()) << "column " << c << ":\n" << faults.join(u'\n').toStdString();
    }
    for (int c = 0; c < list->ColumnCount(); ++c) {
        QVector<int> need;
        for (int r = 0; r < list->ListCount(); ++r)
            need << (list->Cell(r, c).trimmed().isEmpty() ? 0 : DrawnCellWidth(list, r, c));
        std::sort(need.begin(), need.end());
        const int widest = need.last();
        const int most = need[need.size() / 2];   // shows more than half of the rows whole
        EXPECT_FALSE(list->isColumnHidden(c)) << "column " << c;
        const bool besideNames = !(names + codes).isEmpty() && !names.contains(c);
        EXPECT_GE(list->columnWidth(c), std::min({widest, most, besideNames ? LeastCellRoom(list) : WordCellRoom(list)}))
            << "column " << c;
    }
}

QStringList CodeFaults(const SpecialListbox* list, int column, const std::function<bool(const QString&)>& isCode)
{
    constexpr int kEnds = 4;
    QStringList faults;
    const int rows = list->ListCount();
    bool oneValue = rows > 1;
    for (int r = 1; r < rows && oneValue; ++r)
        oneValue = list->Cell(r, column) == list->Cell(0, column);
    if (oneValue)
        return faults;
    const QFontMetrics metrics(list->font());
    const int left = list->ColumnAlignment(column) <= 1 ? 6 : 4;
    QHash<QString, QString> codeOf;   // by the text shown
    for (int r = 0; r < rows; ++r) {
        const QString code = list->Cell(r, column);
        if (code.trimmed().isEmpty() || (isCode && !isCode(code)))
            continue;
        const QString shown = list->ShownText(r, column);
        const QString where = QStringLiteral("row %1 shows \"%2\" for \"%3\" (%4 px)")
                                  .arg(r)
                                  .arg(shown, code)
                                  .arg(list->columnWidth(column));
        const qsizetype cut = shown.indexOf(QChar(0x2026));
        const bool ends = shown == code
                          || (cut >= kEnds && shown.size() - cut - 1 >= kEnds && code.startsWith(shown.left(cut))
                              && code.endsWith(shown.mid(cut + 1)));
        if (!ends)
            faults << where + QStringLiteral(": not its ends");
        if (left + metrics.horizontalAdvance(shown) + 4 > list->columnWidth(column))
            faults << where + QStringLiteral(": wider than its column");
        const QString other = codeOf.value(shown, code);
        if (other != code)
            faults << where + QStringLiteral(", as for \"%1\"").arg(other);
        codeOf.insert(shown, code);
    }
    return faults;
}

void SaveListShot(QWidget* page, const QString& name)
{
    const QString folder = qEnvironmentVariable("KELVORA_LIST_SHOTS");
    if (folder.isEmpty())
        return;
    QApplication::processEvents();
    page->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
