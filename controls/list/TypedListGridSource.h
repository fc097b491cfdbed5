#pragma once

#include "controls/list/TypedListGrid.h"

#include <QVector>

// Rows a list shows without holding them: a list given a source asks it for a page of rows
// whenever a row it does not hold is painted, measured or read, and keeps only the pages used
// last. The source keeps what tells its rows apart (their keys) and reads the rest from where
// they are kept, so that a list of a million rows costs what a few pages do.
class TypedListGridSource
{
public:
    virtual ~TypedListGridSource() = default;

    // How many rows the list shows; fixed while the list shows the source.
    virtual int Rows() const = 0;
    // Writes the `count` rows from `first` on, in order: for each, fill.AddRow(), then its
    // cells and tag. A row that can no longer be read is added empty; a source that cannot
    // read at all adds nothing, and the list shows those rows empty. Asked while the list is
    // painted or measured: it shows no message and opens no window.
    virtual void Fill(int first, int count, SpecialListbox::Filler& fill) = 0;
    // Rows beyond those a measuring samples that may show a column's widest value (the largest
    // amounts, say), so that a figure is never given less than it needs.
    virtual QVector<int> WidestRows() const { return {}; }
};
