#include "support/ListFitCheck.h"

#include "controls/ListBoxHeading.h"
#include "controls/TypedListGrid.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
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
    const QFontMetrics metrics(list->font());
    for (int c : codes) {
        for (int r = 0; r < list->ListCount(); ++r) {
            const QString text = list->Cell(r, c);
            const int first = 6 + metrics.horizontalAdvance(text.size() > 8 ? text.left(8) + QChar(0x2026) : text) + 4;
            EXPECT_LE(first, list->columnWidth(c)) << "column " << c << " cuts the code \"" << list->Cell(r, c).toStdString()
                                                   << "\" before its 8th character";
        }
    }
    for (int c = 0; c < list->ColumnCount(); ++c) {
        int widest = 0;
        for (int r = 0; r < list->ListCount(); ++r)
            widest = std::max(widest, DrawnCellWidth(list, r, c));
        EXPECT_FALSE(list->isColumnHidden(c)) << "column " << c;
        const bool besideNames = !(names + codes).isEmpty() && !names.contains(c);
        EXPECT_GE(list->columnWidth(c), std::min(widest, besideNames ? LeastCellRoom(list) : WordCellRoom(list)))
            << "column " << c;
    }
}

void SaveListShot(QWidget* page, const QString& name)
{
    const QString folder = qEnvironmentVariable("KELVORA_LIST_SHOTS");
    if (folder.isEmpty())
        return;
    QApplication::processEvents();
    page->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
