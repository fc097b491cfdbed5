#pragma once

#include <QColor>
#include <QVector>

class ListBoxHeading;
class QWidget;
class SpecialListbox;

// The looks the lists of the main window share.
class ListLook
{
public:
    // A drawn heading in Gill Sans over a top-to-bottom gradient band.
    static ListBoxHeading* NewHeading(QWidget* list, int textSize, const QColor& text, const QColor& top,
                                      const QColor& bottom, const QColor& outline);
    // A ledger list: no heading row of its own, dates centred, amounts right, negatives in red.
    static void LedgerColumns(SpecialListbox* list);
    // Sizes the columns by the one rule of `ColumnFitting`: dates, amounts and `wholeTexts`
    // show whole, `codeColumns` (ids, types, references) their first characters, then
    // `nameColumns` (accounts, payees) whole, then the codes whole as room allows; the other
    // texts share what is left, then the titles, `flexColumn` taking any room to spare. The
    // list stays fitted when resized, and its heading's `Resize` refits it after a refill.
    static void FitColumns(SpecialListbox* list, ListBoxHeading* heading, int flexColumn,
                           const QVector<int>& wholeTexts = {}, const QVector<int>& nameColumns = {},
                           const QVector<int>& codeColumns = {});
    // The width at which a list sized by `FitColumns` shows every column whole, frame and
    // vertical scroll bar included; 0 before its first fitting.
    static int WholeWidth(const SpecialListbox* list);
    // The widths `FitColumns` gives to columns needing `need` pixels in `available` pixels:
    // `whole` columns get their need; the others an even share, at least their `minimum`.
    // The sum exceeds `available` when the whole columns and minimums do.
    static QVector<int> FairWidths(const QVector<int>& need, const QVector<bool>& whole, int available,
                                   int flexColumn, const QVector<int>& minimum = {});
};
