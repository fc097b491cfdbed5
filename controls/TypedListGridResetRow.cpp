/*
 * Sets the list's index to RowID 50 ms after the timer starts; starting it again before then
 * restarts the wait, giving one Action.
 */
#include "controls/TypedListGridResetRow.h"

#include "controls/TypedListGrid.h"

#include <QDebug>

SpecialListboxResetRow::SpecialListboxResetRow(QObject* parent)
    : QTimer(parent)
{
    setInterval(50);
    setSingleShot(true);
    connect(this, &QTimer::timeout, this, &SpecialListboxResetRow::Action);
}

void SpecialListboxResetRow::Action()
{
    qDebug().noquote() << "In the timer Action.";
    if (LBox)
        LBox->SetListIndex(static_cast<int>(RowID));
    qDebug().noquote() << "Executed the timer.";
}
