#pragma once

#include <QMenuBar>

class QAction;
class QMenu;

// The program's one menu bar: File (Quit, Open Different Database) and Edit
// (the standard editing commands, acting on the focused text field).
class MainMenuBar : public QMenuBar
{
    Q_OBJECT
public:
    // The single menu bar, created on first use. A window that takes it owns it;
    // when that window goes, the next call builds a new one.
    static MainMenuBar* Instance();

    QMenu* FileMenu = nullptr;
    QAction* FileQuit = nullptr;
    QAction* FileOpenDifferentDatabase = nullptr;   // handled by the main window

    QMenu* EditMenu = nullptr;
    QAction* EditUndo = nullptr;
    QAction* EditSeparator1 = nullptr;
    QAction* EditCut = nullptr;
    QAction* EditCopy = nullptr;
    QAction* EditPaste = nullptr;
    QAction* EditClear = nullptr;
    QAction* EditSeparator2 = nullptr;
    QAction* EditSelectAll = nullptr;

private:
    MainMenuBar();
    void Untitled0();
    void Untitled1();
    QAction* Item(QMenu* menu, const QString& name, const QString& text, const QString& shortcut);
    QAction* Separator(QMenu* menu, const QString& name);
};
