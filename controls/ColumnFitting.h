#pragma once

#include <QVector>

class ListBoxHeading;
class SpecialListbox;

// The one rule for a list's column widths, the same at every width. Dates and figures take
// their widest text and their title, never less; pop-ups, yes/no columns, centred or
// right-aligned columns and texts the caller wants whole take their widest text. Codes (ids,
// types, originators, references) keep the first 8 characters of their widest value (all of a
// shorter one); other texts keep a letter and an ellipsis; names keep a word, or in a list with
// codes, a letter. Every column keeps at least its title's first letter and an ellipsis, and
// an empty column among filled ones no more (an empty list shows its figures' titles whole).
// What is left goes to the cells that are cut, never to a title while a cell is cut: first to
// the names (accounts, payees) until they show whole, then to the codes whole, then to the
// other texts up to a word each, then to a code column whose rows all hold one value, then to
// the other texts up to their widest; then the titles show whole, and the flexible column takes
// what is over. Only when those floors are wider than the list does it scroll sideways, every
// column at its floor and the view on its amounts (and its dates, when both fit), so that what
// leaves the view is the texts and codes; the view starts at a column's edge, never showing the
// end of a column without its start. A cut text shows whole in its tool tip.
class ColumnFitting
{
public:
    // Fits the list now and keeps it fitted when it is resized or refilled (the heading's
    // `Resize` and the grid's `ResizeCols` refit a fitted list with the same choices).
    // `flexColumn` -1 picks the widest text column. `wholeTexts` are shown whole like figures;
    // `nameColumns` are names, shown whole before the codes and the other texts;
    // `codeColumns` are codes (ids, types, originators, references), never cut below their
    // first characters.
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
    // first characters and titles, its other texts shortened to a letter, frame and vertical
    // scroll bar included; 0 before its first fitting.
    static int NamesWidth(const SpecialListbox* list);
    // The least width before the list scrolls sideways, every column at its floor, frame and
    // vertical scroll bar included; 0 before its first fitting.
    static int FloorWidth(const SpecialListbox* list);
    // The widths for columns needing `need` pixels in `available` pixels: `whole` columns get
    // their need; the others their need when all fit, else a share in proportion to it, at
    // least their `minimum`. The sum exceeds `available` when the whole columns and minimums do.
    static QVector<int> FairWidths(const QVector<int>& need, const QVector<bool>& whole, int available,
                                   int flexColumn, const QVector<int>& minimum = {});
};
