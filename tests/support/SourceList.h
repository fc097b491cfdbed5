#pragma once

#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridSource.h"

#include <QString>
#include <memory>

// Shows the source in a list laid out as the import page's Known list is: a date, a code, a
// payee, an amount, a pop-up and a box, the editable columns as given.
inline void ShowInAKnownList(SpecialListbox& list, std::shared_ptr<TypedListGridSource> source, const QString& editable)
{
    list.InitialValue = QStringLiteral("Date\tCode\tPayee\tAmount\tPosting\tFilter");
    list.SetColumnCount(6);
    list.SetColumnTypes(QStringLiteral("DSSCLB"));
    list.EditableColumns = editable;
    list.resize(700, 400);
    list.ShowSource(std::move(source));
}
