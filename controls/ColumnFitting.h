#pragma once

#include <QVector>

class ListBoxHeading;
class SpecialListbox;

// The one rule for a list's column widths, the same at every width. Dates and figures take
// their widest text and their title, never less; pop-ups, yes/no columns, centred or
// right-aligned columns and texts the caller wants whole take their widest text. Codes (ids,
// types, originators, references) keep their ends, as many characters of each (4 at least) as
// tell their rows apart, and the grid shows a code cut short by its ends ("INV-…0012"); a code
// column whose rows all hold one value tells nothing apart and keeps a letter. Names keep a
// word, or in a list with codes, a letter; other texts a word, or beside names a letter (no
// more than most of their rows need). Every column keeps at least its title's first letter and
// an ellipsis, and an empty column among filled ones no more (an empty list shows its figures'
// titles whole). What is left goes to the cells that are cut, where it makes the most of them
// whole, never to a title while a cell is cut: first each column gets the room that shows more
// than half of its rows whole where the room allows (codes, then names, then the other texts),
// so that a column wide for a few rows gives way to one cut on most of them; then rank by rank
// (codes, names such as accounts and payees, other texts) the columns that show most of their
// rows show them all where the room allows, before the columns of the rank that stay cut on
// most rows whatever they are given (a description, a long payee) share what is left: these
// give way first. Then a code column whose rows all hold one value; then the titles show whole,
// and the flexible column takes what is over. What most rows need is read from every row of a
// list of up to 256, else from the rows in view and 256 rows spread over it. When the floors
// are wider than the list, its names and other texts give way to a letter, so that the names
// that tell its rows apart stay in view; only when even that is too wide does it scroll
// sideways, every column at its floor and the view on its amounts and the pop-ups and boxes the
// user picks in (and its dates, when all fit), so that what leaves the view is the texts and
// codes, the room in view going by the same rule; the view starts at a column's edge, never
// showing the end of a column without its start. A cut text shows whole in its tool tip.
class ColumnFitting
{
public:
    // Fits the list now and keeps it fitted when it is resized or refilled (the heading's
    // `Resize` and the grid's `ResizeCols` refit a fitted list with the same choices).
    // `flexColumn` -1 picks the widest text column. `wholeTexts` are shown whole like figures;
    // `nameColumns` are names, shown whole before the codes and the other texts;
    // `codeColumns` are codes (ids, types, originators, references), never cut below the ends
    // that tell their rows apart.
    static void Fit(SpecialListbox* list, ListBoxHeading* heading, int flexColumn,
                    const QVector<int>& wholeTexts = {}, const QVector<int>& nameColumns = {},
                    const QVector<int>& codeColumns = {});
    // Fits again a list fitted before, measuring what it shows now; false when it never was.
    static bool Refit(SpecialListbox* list);
    // The width at which a fitted list shows every column whole, frame and vertical scroll
    // bar included; 0 before its first fitting.
    static int WholeWidth(const SpecialListbox* list);
    // The least width at which a fitted list shows its figures, names and codes whole and its
    // other texts a word wide, frame and vertical scroll bar included; 0 before its first
    // fitting.
    static int LeastWidth(const SpecialListbox* list);
    // The least width at which a fitted list shows its figures and names whole, its codes'
    // telling ends and titles, its other texts shortened to a letter, frame and vertical
    // scroll bar included; 0 before its first fitting.
    static int NamesWidth(const SpecialListbox* list);
    // The least width at which every column keeps its floor (below it the names and other
    // texts give way to a letter before the list scrolls sideways), frame and vertical scroll
    // bar included; 0 before its first fitting.
    static int FloorWidth(const SpecialListbox* list);
    // The widths for columns needing `need` pixels in `available` pixels: `whole` columns get
    // their need; the others their need when all fit, else a share in proportion to it, at
    // least their `minimum`. The sum exceeds `available` when the whole columns and minimums do.
    static QVector<int> FairWidths(const QVector<int>& need, const QVector<bool>& whole, int available,
                                   int flexColumn, const QVector<int>& minimum = {});
};
