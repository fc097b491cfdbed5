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
    // Sizes the columns after a refill: dates and amounts show whole, short texts too, and
    // the long texts share what is left, `flexColumn` taking any room to spare; the list
    // keeps doing so when it is resized.
    // `wholeTexts` names text columns that show whole as well.
    static void FitColumns(SpecialListbox* list, ListBoxHeading* heading, int flexColumn,
                           const QVector<int>& wholeTexts = {});
    // The widths `FitColumns` gives to columns needing `need` pixels in `available` pixels;
    // `whole` columns are served first.
    static QVector<int> FairWidths(const QVector<int>& need, const QVector<bool>& whole, int available,
                                   int flexColumn);
};
