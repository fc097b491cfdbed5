/*
 * Builds the File and Edit menus and carries out their commands. Undo, Cut, Copy, Paste and Select
 * All are sent by slot name to whatever EditTarget finds at that moment, so nothing has to
 * register with the bar. Delete has its own path because it treats each kind of text field
 * differently. Quit closes the windows first and ends the program only when none stays open.
 */
#include "ui/main/MainMenuBar.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

// Becomes null by itself when the owning window destroys the bar, which is how Instance knows to
// build another.
QPointer<MainMenuBar> g_menuBar;

// The text field that the edit commands act on: the focused one, or the field inside it.
QObject* EditTarget()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return nullptr;
    // An editable combo box keeps the keyboard focus itself, so its inner field has to be asked
    // for; one that is not editable has no line edit and is returned as it is.
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->lineEdit())
        return combo->lineEdit();
    if (qobject_cast<QAbstractSpinBox*>(focus)) {
        if (auto* field = focus->findChild<QLineEdit*>())
            return field;
    }
    return focus;
}

// Runs a slot without arguments on the target, whatever its class. A focused table answers
// "selectAll" too, while a button has no such slot and the command passes without effect.
void Invoke(const char* slot)
{
    QObject* target = EditTarget();
    if (!target)
        return;
    // The lookup needs the full signature, "cut()" for "cut", while invokeMethod takes the bare
    // name.
    const QByteArray signature = QByteArray(slot) + "()";
    if (target->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(target, slot);
}

void DeleteSelection()
{
    QObject* target = EditTarget();
    if (auto* field = qobject_cast<QLineEdit*>(target)) {
        // Without a selection, del would remove the character after the cursor. The text cursors
        // below need no such test, as removeSelectedText then does nothing.
        if (field->hasSelectedText() && !field->isReadOnly())
            field->del();
    } else if (auto* text = qobject_cast<QTextEdit*>(target); text && !text->isReadOnly()) {
        text->textCursor().removeSelectedText();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(target); plain && !plain->isReadOnly()) {
        plain->textCursor().removeSelectedText();
    }
}

// Closes every window; quits unless one of them refused to close.
void Quit()
{
    QApplication::closeAllWindows();
    // A window still visible here has refused to close, so the program goes on; popups do not
    // count.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowType() != Qt::Popup)
            return;
    }
    QCoreApplication::quit();
}

} // namespace

MainMenuBar* MainMenuBar::Instance()
{
    if (!g_menuBar)
        g_menuBar = new MainMenuBar();
    return g_menuBar;
}

MainMenuBar::MainMenuBar()
{
    setObjectName(QStringLiteral("MainMenuBar"));
    Untitled0();
    Untitled1();
}

// The action's parent is the bar, since adding an existing action to a menu does not hand over
// ownership; a separator belongs to its menu instead.
QAction* MainMenuBar::Item(QMenu* menu, const QString& name, const QString& text, const QString& shortcut)
{
    auto* action = new QAction(this);
    action->setObjectName(name);
    action->setEnabled(true);
    action->setText(text);
    action->setVisible(true);
    action->setShortcut(QKeySequence(shortcut));
    menu->addAction(action);
    return action;
}

QAction* MainMenuBar::Separator(QMenu* menu, const QString& name)
{
    QAction* action = menu->addSeparator();
    action->setObjectName(name);
    return action;
}

void MainMenuBar::Untitled0()
{
    FileMenu = addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    FileQuit = Item(FileMenu, QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QStringLiteral("Ctrl+Q"));
    // On macOS this role moves the item to the application menu.
    FileQuit->setMenuRole(QAction::QuitRole);
    connect(FileQuit, &QAction::triggered, this, &Quit);
    FileOpenDifferentDatabase = Item(FileMenu, QStringLiteral("FileOpenDifferentDatabase"),
                                     QStringLiteral("Open Different Database"), QStringLiteral("Ctrl+D"));
}

void MainMenuBar::Untitled1()
{
    EditMenu = addMenu(QStringLiteral("&Edit"));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    EditUndo = Item(EditMenu, QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QStringLiteral("Ctrl+Z"));
    EditSeparator1 = Separator(EditMenu, QStringLiteral("EditSeparator1"));
    EditCut = Item(EditMenu, QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QStringLiteral("Ctrl+X"));
    EditCopy = Item(EditMenu, QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QStringLiteral("Ctrl+C"));
    EditPaste = Item(EditMenu, QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QStringLiteral("Ctrl+V"));
    EditClear = Item(EditMenu, QStringLiteral("EditClear"), QStringLiteral("&Delete"), QString());
    EditSeparator2 = Separator(EditMenu, QStringLiteral("EditSeparator2"));
    EditSelectAll = Item(EditMenu, QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), QStringLiteral("Ctrl+A"));

    connect(EditUndo, &QAction::triggered, this, [] { Invoke("undo"); });
    connect(EditCut, &QAction::triggered, this, [] { Invoke("cut"); });
    connect(EditCopy, &QAction::triggered, this, [] { Invoke("copy"); });
    connect(EditPaste, &QAction::triggered, this, [] { Invoke("paste"); });
    // Not sent through Invoke, because a field's "clear" slot would empty it whole instead of
    // removing the selection.
    connect(EditClear, &QAction::triggered, this, &DeleteSelection);
    connect(EditSelectAll, &QAction::triggered, this, [] { Invoke("selectAll"); });
}
