#pragma once

#include "print/kvCell.h"
#include "print/kvPrinterCommon.h"

#include <QColor>
#include <QList>
#include <QString>
#include <vector>

class Graphics;
class QPaintDevice;

// One printed row: cells side by side whose widths are percentages of the row's
// width, neighbours sharing one pixel so that their borders coincide.
class kvLine
{
public:
    kvLine(const QString& columnPercentages, qint64 totalWidth);

    void CellBox(qint64 column, const kvBox& value);
    void CellText(qint64 column, const QString& value);
    void CellFont(qint64 column, const kvFont& value);
    void CellTextColor(qint64 column, const QColor& value);
    void CellAlignment(qint64 column, const QString& value);
    void CellVAlignment(qint64 column, const QString& value);
    void CellBackColor(qint64 column, const QColor& value);
    void CellBoxColor(qint64 column, const QColor& value);

    void SetFont(const kvFont& font);
    // The tallest cell's height; every cell keeps it as its least height.
    qint64 Height(QPaintDevice* device = nullptr);
    // Draws the cells on g (the row's height, its left edge at the row's).
    void Print(Graphics& g);
    void ResetWidth(qint64 width);
    void CalculateWidths();

    qint64 ColumnCount = -1;
    QList<qint64> ColumnWidth;
    std::vector<kvCell> Cells;
    qint64 TotalWidth = 0;
    kvFont Font;
    qint64 TabHeader = -1;
    qint64 Block = -1;   // the rows printed together, -1 for none
    bool HeaderFooter = false;
    qint64 PageNumber = -1;

private:
    // The cell of a valid column, or nullptr after logging the setter's diagnostic.
    kvCell* CellAt(qint64 column, const char* setter);

    QString ColPCs;
};
