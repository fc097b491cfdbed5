/*
 * Queues a single look at the active pop-up menu for the next turn of the event loop, so it must
 * be called before the code that opens the menu and blocks in it.
 */
#include "support/MenuChoice.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

void ChooseFromNextMenu(const QString& shown, std::function<void(QMenu*)> look)
{
    QTimer::singleShot(0, [shown, look = std::move(look)] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // With no menu up at that moment, neither `look` nor a click happens.
        if (!menu)
            return;
        if (look)
            look(menu);
        for (QAction* action : menu->actions()) {
            // The text without its shortcut marks is what the menu draws.
            if (!action->isSeparator() && action->iconText() == shown) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        QTest::keyClick(menu, Qt::Key_Escape);
    });
}
