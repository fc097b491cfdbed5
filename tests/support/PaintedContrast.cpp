/*
 * Judges whether text can be read from the pixels a list has painted, not from the colours it was
 * told to use. SelectedRowFaults takes one picture of the viewport and hands it with each cell of
 * the selected rows to MeasurePainted, which finds the background by counting pixels and then the
 * text colour by its distance from that background. Cells that give no measurement are passed
 * over, neither counted nor reported.
 */
#include "support/PaintedContrast.h"

#include "controls/list/TypedListGrid.h"
#include "core/kvExtendsGraphics.h"

#include <QAbstractItemView>
#include <QHash>
#include <QItemSelectionModel>

namespace {

constexpr double kReadable = 4.5;

// The commonest colour of the pixels in the area that `take` keeps.
QColor Commonest(const QImage& image, const QRect& area, const std::function<bool(int x, int y)>& take)
{
    QHash<QRgb, int> counts;
    // The alpha byte is masked off, so pixels that differ in it alone count as one colour.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (take(x, y))
                ++counts[image.pixel(x, y) & 0xFFFFFF];
    QRgb commonest = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    return QColor(commonest);
}

} // namespace


QColor TextColour(const QImage& image, const QRect& area, const std::function<QColor(int y)>& backgroundAt)
{
    // Stays an invalid colour when the area holds no pixel.
    QColor text;
    double furthest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QColor background = backgroundAt(y);
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel(image.pixel(x, y));
            const double contrast = kvExtendsGraphics::Contrast(pixel, background);
            if (contrast > furthest) {
                furthest = contrast;
                text = pixel;
            }
        }
    }
    return text;
}

std::optional<PaintedText> MeasurePainted(const QImage& shot, const QAbstractItemView* list, const QModelIndex& index)
{
    const QString text = index.data(Qt::DisplayRole).toString().trimmed();
    QRect cell = list->visualRect(index);
    // A cell partly scrolled out of view may show none of its text.
    if (text.isEmpty() || !shot.rect().contains(cell) || cell.width() < 8 || cell.height() < 8)
        return std::nullopt;
    const auto* grid = qobject_cast<const SpecialListbox*>(list);
    const QString type = grid ? grid->ColumnType(index.column()) : QString();
    if (type == u"B")
        return std::nullopt;   // a yes/no cell's glyph is a picture, its word measured elsewhere
    // A cell 40 pixels wide keeps 6 and is dropped by the width check below; one of 42 keeps 8 and
    // is measured.
    if (type == u"L")
        cell.adjust(17, 0, -17, 0);   // the pop-up arrows stand at both ends
    if (cell.width() < 8)
        return std::nullopt;
    PaintedText painted;
    painted.background = Commonest(shot, cell, [](int, int) { return true; });
    // The background must be known first, since the text is found by its contrast with it; one
    // colour serves for each row of pixels here.
    painted.text = TextColour(shot, cell, [&](int) { return painted.background; });
    painted.contrast = kvExtendsGraphics::Contrast(painted.text, painted.background);
    return painted;
}

QStringList SelectedRowFaults(QAbstractItemView* list, const QString& name, int* measured)
{
    QStringList faults;
    // visualRect answers in the viewport's coordinates, so the picture must be of the viewport and
    // not of the whole view with its headers.
    const QImage shot = list->viewport()->grab().toImage();
    const QAbstractItemModel* model = list->model();
    // selectedRows gives only rows selected in all their columns; a row with a few cells selected
    // is not looked at.
    for (const QModelIndex& selected : list->selectionModel()->selectedRows()) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(selected.row(), c);
            const std::optional<PaintedText> painted = MeasurePainted(shot, list, index);
            if (!painted)
                continue;
            // Added to and never reset here, so one counter can run over several lists, and a
            // caller can tell "no faults" from "nothing measured".
            if (measured)
                ++*measured;
            // Exactly 4.5 passes. The message rounds to two places, so a fault at 4.497 is printed
            // as 4.50:1.
            if (painted->contrast < kReadable)
                faults << QStringLiteral("%1, selected row %2, column %3 \"%4\": %5 on %6 (%7:1)")
                              .arg(name)
                              .arg(selected.row())
                              .arg(c)
                              .arg(index.data(Qt::DisplayRole).toString())
                              .arg(painted->text.name(), painted->background.name())
                              .arg(painted->contrast, 0, 'f', 2);
        }
    }
    return faults;
}
