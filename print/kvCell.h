#pragma once

#include "print/kvPrinterCommon.h"

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class Graphics;
class QPaintDevice;

// One cell of a printed row: background, up to four border lines with their own
// dash styles, and a text wrapped to the cell's width (or a picture instead).
class kvCell
{
public:
    kvCell();

    // Draws the cell on a surface of exactly its size, with the lines the last Height left.
    void Print(Graphics& g);
    // Wraps Txt to g's width in the font set on g.
    void Breakout(const Graphics& g);
    // The height the cell needs at this width; a text cell keeps its wrapped lines.
    // Text is measured in the fonts of device (the page being printed), or the screen's.
    qint64 Height(qint64 width, QPaintDevice* device = nullptr);
    // A null image clears the picture, and the text shows again.
    void Picture(const QImage& picture) { iPic = picture; }

    // The dash lengths of a line-style code at a pen width (empty: solid).
    static QList<qreal> DashLengths(qint64 code, double penWidth);

    QString Txt;
    kvFont Font;
    QString Orientation = QStringLiteral("L");
    kvBox Box;
    QColor BackColor = QColor(255, 255, 255);
    QColor BoxColor = QColor(0x99, 0x99, 0x99);
    QString VOrientation = QStringLiteral("C");
    QStringList TxtLines;
    qint64 MaxHeight = 0;
    QImage iPic;
    kvBoxStyle BoxStyle;
    bool Justify = false;

private:
    void PrintPicture(Graphics& g);
    void StyleLine(Graphics& g, qint64 code);
    void SetFontOn(Graphics& g) const;
    void BreakoutWith(const QFontMetricsF& metrics, double width);
};
