#pragma once

#include <QColor>
#include <QImage>
#include <QModelIndex>
#include <QRect>
#include <QStringList>

#include <functional>
#include <optional>

class QAbstractItemView;

// Contrast measured on the pixels a list paints, its text antialiased as on the screen.

// The colour a text is drawn in: its pixel furthest in contrast from the background behind it,
// which is the text's own colour where a stroke covers a pixel whole (its edges are blended).
QColor TextColour(const QImage& image, const QRect& area, const std::function<QColor(int y)>& backgroundAt);

// A cell's text as painted in `shot` (a picture of the list's viewport): the commonest colour of
// the cell is its background, the pixel furthest from it its text. None for an empty cell, one
// not wholly in view, one too small to hold text or a yes/no glyph (a picture); a pop-up's
// arrows are left out.
struct PaintedText
{
    QColor text;
    QColor background;
    double contrast = 0;
};
std::optional<PaintedText> MeasurePainted(const QImage& shot, const QAbstractItemView* list, const QModelIndex& index);

// The cells in view of the selected rows of `list` whose text reads below 4.5:1 as painted;
// `measured` counts the cells measured.
QStringList SelectedRowFaults(QAbstractItemView* list, const QString& name, int* measured = nullptr);
