/*
 * Polls on each turn of the event loop until the sheet is visible, then acts on it once.
 */
#include "support/SheetShown.h"

#include <QDialog>
#include <QTimer>

void WhenShown(std::function<QDialog*()> instance, std::function<void(QDialog*)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, [poll, instance, act] {
        QDialog* sheet = instance();
        if (!sheet || !sheet->isVisible())
            return;
        // Stopped before act, which may run an event loop in which the timer would fire again.
        poll->stop();
        poll->deleteLater();
        act(sheet);
    });
    poll->start();
}
