#pragma once

#include <QColor>

class ListBoxHeading;
class QTableView;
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
    // The height at which a list shows every row it holds: its rows, its frame and the heading
    // drawn over its top, as they are drawn, not as a list still to be laid out holds them.
    static int AllRowsHeight(const QTableView* list);
};
