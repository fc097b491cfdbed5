#pragma once

#include <QVector>

class ListBoxHeading;
class SpecialListbox;

// The one rule for a list's column widths: dates, figures, pop-ups, yes/no columns and the
// named code/type columns take their widest text and their title, never less (an empty
// amount column is as wide as its title); the texts share what is left in proportion to
// their widest text, never narrower than a word and their title, the flexible one (payee,
// name) taking what is over. When all that is wider than the list, the columns keep their
// widths and the list scrolls sideways, so an ellipsis only ever shortens a text, which its
// tool tip then shows whole.
class ColumnFitting
{
public:
    // Fits the list now and keeps it fitted when it is resized or refilled (the heading's
    // `Resize` and the grid's `ResizeCols` refit a fitted list with the same choices).
    // `flexColumn` -1 picks the widest text column. When the texts do not all fit,
    // `firstColumn` (a name) gets its whole need before the other texts share the rest, as
    // long as they keep their minimum; -1 lets every text share.
    static void Fit(SpecialListbox* list, ListBoxHeading* heading, int flexColumn,
                    const QVector<int>& wholeTexts = {}, int firstColumn = -1);
    // Fits again a list fitted before, measuring what it shows now; false when it never was.
    static bool Refit(SpecialListbox* list);
    // The width at which a fitted list shows every column whole, frame and vertical scroll
    // bar included; 0 before its first fitting.
    static int WholeWidth(const SpecialListbox* list);
    // The least width at which a fitted list shows its figures and codes whole and its texts
    // at their minimum, frame and vertical scroll bar included; 0 before its first fitting.
    static int LeastWidth(const SpecialListbox* list);
    // The widths for columns needing `need` pixels in `available` pixels: `whole` columns get
    // their need; the others their need when all fit, else a share in proportion to it, at
    // least their `minimum`. The sum exceeds `available` when the whole columns and minimums do.
    static QVector<int> FairWidths(const QVector<int>& need, const QVector<bool>& whole, int available,
                                   int flexColumn, const QVector<int>& minimum = {});
};
