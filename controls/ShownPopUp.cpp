/*
 * Fills combo boxes and menus with the visible form of each text and keeps the text or value
 * itself as the entry's data, which Choose compares.
 */
#include "controls/ShownPopUp.h"

#include "core/ShownText.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

void ShownPopUp::Add(QComboBox* popUp, const QString& text, const QVariant& value)
{
    popUp->addItem(ShownText::Visible(text), value);
}

QAction* ShownPopUp::Add(QMenu* menu, const QString& text)
{
    // A menu takes a single & as a shortcut mark, so "A & B" goes in as "A && B".
    QAction* action = menu->addAction(ShownText::Visible(text).replace(u'&', QStringLiteral("&&")));
    action->setData(text);
    return action;
}

void ShownPopUp::Add(QComboBox* popUp, const QStringList& texts)
{
    for (const QString& text : texts)
        Add(popUp, text, text);
}

void ShownPopUp::Choose(QComboBox* popUp, const QString& value)
{
    // Stays so when the value is empty or no entry's data matches; letter case is ignored.
    popUp->setCurrentIndex(-1);
    for (int i = 0; !value.isEmpty() && i < popUp->count(); ++i) {
        if (popUp->itemData(i).toString().compare(value, Qt::CaseInsensitive) == 0) {
            popUp->setCurrentIndex(i);
            return;
        }
    }
}
