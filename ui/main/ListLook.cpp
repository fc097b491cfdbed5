/*
 * Dresses lists for the main window and measures them. NewHeading and LedgerColumns only set
 * properties and read none of the list's data, while AllRowsHeight reads the list's headers and
 * frame as they stand, so its result holds only until rows or heading change.
 */
#include "ui/main/ListLook.h"

#include "controls/ListBoxHeading.h"
#include "controls/list/TypedListGrid.h"

#include <QHeaderView>

ListBoxHeading* ListLook::NewHeading(QWidget* list, int textSize, const QColor& text, const QColor& top,
                                     const QColor& bottom, const QColor& outline)
{
    auto* heading = new ListBoxHeading(list);
    heading->SetTextFont(QStringLiteral("Gill Sans"), textSize);
    heading->TextColor = text;
    heading->BackColorTop = top;
    heading->BackColorBottom = bottom;
    heading->GradientFillOrientation = 0;
    heading->OutlineColor = outline;
    return heading;
}

void ListLook::LedgerColumns(SpecialListbox* list)
{
    list->SetHasHeading(false);
    list->DateFormat = "dd-mmm-yyyy";
    list->CurrencyFormat = "#,###,###,##0.00\\ ;(#,###,###,##0.00);\\ ";
    list->StringAlign = 0;
    list->BooleanAlign = 0;
    list->NumberAlign = 1;
    list->CurrencyAlign = 1;
    list->DateAlign = 2;
    list->IntegerAlign = 2;
    list->PopupListAlign = 2;
    list->TextColor = QColor(0, 0, 255);
    list->DateColor = QColor(0, 128, 64);
    list->IntegerColor = QColor(0, 0, 0);
    list->NegativeCurrencyColor = QColor(255, 0, 0);
    list->NegativeNumberColor = QColor(255, 0, 0);
    list->NegativeIntegerColor = QColor(255, 0, 0);
    list->BackgroundColor = QColor(255, 255, 255);
    list->GradientFill = false;
    list->TrueText = "Yes";
    list->FalseText = "No";
    list->EditableColumns = QString();
}

int ListLook::AllRowsHeight(const QTableView* list)
{
    const QHeaderView* heading = list->horizontalHeader();
    // The vertical header's length is the sum of the row heights: ten rows of 20 in a frame of 1
    // give 202, or 226 under a heading 24 high. isHidden tells only of a heading hidden on
    // purpose, so one in a list not yet on screen still counts.
    return list->verticalHeader()->length() + 2 * list->frameWidth() + (heading->isHidden() ? 0 : heading->height());
}
