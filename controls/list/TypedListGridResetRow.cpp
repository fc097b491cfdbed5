/*
 * Selects a row 50 ms after the timer is started; LBox and RowID are read only when it fires, so
 * the last values set count, and a null LBox selects nothing.
 */
#include "controls/list/TypedListGridResetRow.h"

#include "controls/ControlDrawing.h"
#include "controls/list/TypedListGrid.h"

SpecialListboxResetRow::SpecialListboxResetRow(QObject* parent)
    : QTimer(parent)
{
    setInterval(50);
    setSingleShot(true);
    connect(this, &QTimer::timeout, this, &SpecialListboxResetRow::Action);
}

void SpecialListboxResetRow::Action()
{
    ControlDrawing::DebugLog(QStringLiteral("In the timer Action."));
    if (LBox)
        LBox->SetListIndex(static_cast<int>(RowID));
    ControlDrawing::DebugLog(QStringLiteral("Executed the timer."));
}
