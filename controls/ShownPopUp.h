#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QAction;
class QComboBox;
class QMenu;

// A pop-up's items from the book or a file (account ids and names, daybook definitions' names,
// VAT rates, a list cell's choices): each shown as the lists show it, on its one line with its
// controls and characters without width escaped, and each keeping its value as written, which is
// what is read back (`currentData`, the chosen action's `data`), never the text shown.
class ShownPopUp
{
public:
    // One item: the text shown escaped, the value kept as its data.
    static void Add(QComboBox* popUp, const QString& text, const QVariant& value);
    // One item of a pop-up menu: the text shown escaped, its "&" drawn as written rather than
    // taken for a shortcut mark, the text as written kept as its data.
    static QAction* Add(QMenu* menu, const QString& text);
    // Items whose values are their texts as written.
    static void Add(QComboBox* popUp, const QStringList& texts);
    // Chooses the first item whose value is the text in any case; none for an empty text or
    // when no item holds it.
    static void Choose(QComboBox* popUp, const QString& value);
};
