#pragma once

#include <QVector>

class ListBoxHeading;
class SpecialListbox;

// The one rule for a list's column widths: dates, figures, pop-ups, yes/no columns and the
// named code/type columns take their widest text and their title, never less (an empty
// amount column is as wide as its title). What is left goes first to the names (accounts,
// payees) until they show whole, then to the other texts, which keep a word's room and share
// the rest in proportion to their widest text; the flexible column takes what is over. In a
// list with names, short of room, the other texts are shortened down to a letter and an
// ellipsis before a name is, and a name down to a word before a figure leaves the view. Only
// when the figures and codes with those least widths are wider than the list does it scroll
// sideways, its names whole and its other texts a word wide. A cut text shows whole in its
// tool tip.
class ColumnFitting
{
public:
    // Fits the list now and keeps it fitted when it is resized or refilled (the heading's
    // `Resize` and the grid's `ResizeCols` refit a fitted list with the same choices).
    // `flexColumn` -1 picks the widest text column. `wholeTexts` are codes and types, shown
    // whole like figures; `nameColumns` are names, shown whole before the other texts.
    static void Fit(SpecialListbox* list, ListBoxHeading* heading, int flexColumn,
                    const QVector<int>& wholeTexts = {}, const QVector<int>& nameColumns = {});
    // Fits again a list fitted before, measuring what it shows now; false when it never was.
    static bool Refit(SpecialListbox* list);
    // The width at which a fitted list shows every column whole, frame and vertical scroll
    // bar included; 0 before its first fitting.
    static int WholeWidth(const SpecialListbox* list);
    // The least width at which a fitted list shows its figures, names and codes whole and its
    // other texts a word wide, frame and vertical scroll bar included; 0 before its first
    // fitting.
    static int LeastWidth(const SpecialListbox* list);
    // The least width at which a fitted list shows its figures, codes and names whole, its
    // other texts shortened to a letter, frame and vertical scroll bar included; 0 before its first
    // fitting.
    static int NamesWidth(const SpecialListbox* list);
    // The widths for columns needing `need` pixels in `available` pixels: `whole` columns get
    // their need; the others their need when all fit, else a share in proportion to it, at
    // least their `minimum`. The sum exceeds `available` when the whole columns and minimums do.
    static QVector<int> FairWidths(const QVector<int>& need, const QVector<bool>& whole, int available,
                                   int flexColumn, const QVector<int>& minimum = {});
};
