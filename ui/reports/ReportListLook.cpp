/*
 * Dresses a report list in a fixed order: column set-up, then font, formats and colours, and last
 * a heading that is laid over the list and fitted to its columns.
 */
#include "ui/reports/ReportListLook.h"

#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/list/TypedListGrid.h"
#include "ui/main/ListLook.h"

ListBoxHeading* ReportListLook::Apply(SpecialListbox* list, int flexColumn, const QVector<int>& wholeTexts)
{
    ListLook::LedgerColumns(list);
    list->SetTextFont(QStringLiteral("Gill Sans"), 14);
    list->NumberFormat = list->CurrencyFormat;
    // Three sections, for positive, negative and zero: 1234 shows as 1,234 and a space, -1234 as
    // (1,234), zero as a blank.
    list->IntegerFormat = QStringLiteral("#,###,###,###\\ ;(#,###,###,###);\\ ");
    list->CurrencyColor = QColor(0x00, 0x80, 0x40);
    list->NumberColor = QColor(0x00, 0x80, 0x40);
    list->AlternateColor = QColor(0xDF, 0xFF, 0xC2);
    list->HighlightColor = QColor(0xFF, 0xCC, 0x66);
    list->SetScrollBarVertical(true);
    list->SetScrollBarHorizontal(false);

    ListBoxHeading* heading = ListLook::NewHeading(list, 14, QColor(0x00, 0x00, 0xFF), QColor(0xFF, 0xFF, 0x66),
                                                   QColor(0xFF, 0xFF, 0xD1), QColor(0xCC, 0xCC, 0xCC));
    heading->RefreshHeader();
    ColumnFitting::Fit(list, heading, flexColumn, wholeTexts);   // the titles show before the first fill
    return heading;
}
