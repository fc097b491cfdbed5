#include "support/ListFitCheck.h"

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

void ExpectColumnsFit(const char* name, const SpecialListbox* list, const QVector<int>& wholeColumns,
                      const QVector<int>& names, const QVector<int>& codes)
{
    SCOPED_TRACE(name);
    ASSERT_GT(list->ListCount(), 0);
    ASSERT_TRUE(list->isVisible());
    const bool allInView = list->horizontalScrollBar()->maximum() == 0;
    for (int c : wholeColumns + names) {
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
        const bool besideNames = !(names + codes).isEmpty() && !names.contains(c) && allInView;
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
