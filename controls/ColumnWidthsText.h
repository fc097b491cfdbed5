#pragma once

#include <QString>
#include <QVector>

class QTableView;

// Turns a column-width text ("25%,51%,*", "100,200,80", "0" hidden) into pixel widths
// and applies it to a table view. Missing entries share the rest like "*".
class ColumnWidthsText
{
public:
    // Pixel width per column for the given width to share out; 0 means hidden.
    static QVector<int> Pixels(const QString& text, int columns, int available);
    // Applies the text to the view's columns, measured against its viewport.
    static void Apply(QTableView* view, const QString& text);
};
