#include "controls/LineEditStart.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

namespace {

const QString kKeeperName = QStringLiteral("LineEditStart");

class StartKeeper final : public QObject
{
public:
    explicit StartKeeper(QLineEdit* edit)
        : QObject(edit)
    {
        setObjectName(kKeeperName);
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        auto* edit = static_cast<QLineEdit*>(watched);
        // The box selects all of its text and puts its cursor at the end; the same
        // selection, made from the end back to the start, shows the text's beginning.
        static_cast<QObject*>(edit)->event(event);
        const int length = int(edit->text().size());
        if (length > 0 && edit->selectedText() == edit->text())
            edit->setSelection(length, -length);
        return true;
    }
};

} // namespace

void LineEditStart::Keep(QWidget* top)
{
    if (!top)
        return;
    for (QLineEdit* edit : top->findChildren<QLineEdit*>()) {
        // The boxes inside date pickers and pop-ups are theirs to manage.
        if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) || qobject_cast<QComboBox*>(edit->parentWidget()))
            continue;
        if (!edit->findChild<QObject*>(kKeeperName, Qt::FindDirectChildrenOnly))
            new StartKeeper(edit);
        if (!edit->hasFocus())
            edit->home(false);
    }
}
