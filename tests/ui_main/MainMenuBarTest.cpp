/*
 * Checks the application's menu bar from its static contents through to live key presses and
 * edits. The first test compares both menus with a table of expected entries, while the other two
 * put the bar on a shown window and drive its actions. Those two make the window active, and give
 * a field the focus, before relying on shortcuts or edit commands, because Qt routes both by the
 * active window and focused widget.
 */
#include "ui/main/MainMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Entry { const char* name; const char* text; const char* shortcut; bool separator; };

// Entries are compared by position, so their order matters. The size is asserted first, which
// keeps actions[i++] within the list; a failed assertion leaves this helper only, and the calling
// test carries on.
void ExpectMenu(QMenu* menu, std::initializer_list<Entry> entries)
{
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(entries.size()));
    qsizetype i = 0;
    for (const Entry& e : entries) {
        QAction* a = actions[i++];
        EXPECT_EQ(a->objectName(), e.name);
        EXPECT_EQ(a->isSeparator(), e.separator) << e.name;
        if (e.separator)
            continue;
        EXPECT_EQ(a->text(), e.text) << e.name;
        // An empty string makes an empty QKeySequence, so an entry listed with "" must have no
        // shortcut at all.
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(e.shortcut))) << e.name;
        EXPECT_TRUE(a->isEnabled()) << e.name;
        EXPECT_TRUE(a->isVisible()) << e.name;
    }
}

} // namespace

TEST(MainMenuBar, MenusItemsAndShortcuts)
{
    MainMenuBar* bar = MainMenuBar::Instance();
    EXPECT_EQ(MainMenuBar::Instance(), bar);
    const QList<QAction*> menus = bar->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->menu(), bar->FileMenu);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(bar->FileMenu->objectName(), "FileMenu");
    EXPECT_EQ(menus[1]->menu(), bar->EditMenu);
    EXPECT_EQ(menus[1]->text(), "&Edit");

    ExpectMenu(bar->FileMenu, {{"FileQuit", "&Quit", "Ctrl+Q", false},
                               {"FileOpenDifferentDatabase", "Open Different Database", "Ctrl+D", false}});
    ExpectMenu(bar->EditMenu, {{"EditUndo", "&Undo", "Ctrl+Z", false},
                               {"EditSeparator1", "", "", true},
                               {"EditCut", "Cu&t", "Ctrl+X", false},
                               {"EditCopy", "&Copy", "Ctrl+C", false},
                               {"EditPaste", "&Paste", "Ctrl+V", false},
                               {"EditClear", "&Delete", "", false},
                               {"EditSeparator2", "", "", true},
                               {"EditSelectAll", "Select &All", "Ctrl+A", false}});
    EXPECT_EQ(bar->FileQuit->menuRole(), QAction::QuitRole);
    EXPECT_TRUE(bar->EditClear->shortcut().isEmpty());
}

TEST(MainMenuBar, TheWindowShowsTheSameBarAndCtrlDChoosesOpenDifferentDatabase)
{
    QMainWindow window;
    MainMenuBar* bar = MainMenuBar::Instance();
    window.setMenuBar(bar);
    EXPECT_EQ(window.menuBar(), bar);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // activateWindow() only asks the window system; this sets Qt's own active window, which
    // shortcut matching depends on.
    QApplication::setActiveWindow(&window);

    // The spy keeps counting through the whole test, hence 1 after the first key press and 2 after
    // the second.
    QSignalSpy chosen(bar->FileOpenDifferentDatabase, &QAction::triggered);
    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(chosen.count(), 1);

    // Also while the user is typing in a field, whose own key bindings may claim Ctrl+D.
    auto* field = new QLineEdit(&window);
    window.setCentralWidget(field);
    field->setText("abc");
    // With the cursor before "abc", a field that took Ctrl+D as delete-forward would leave "bc";
    // at the end of the text nothing would change and the last check could not tell.
    field->setCursorPosition(0);
    field->show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(chosen.count(), 2);
    EXPECT_EQ(field->text(), "abc");
    // The window owned the bar; it goes with it and the next call builds a fresh one.
}

TEST(MainMenuBar, EditCommandsActOnTheFocusedField)
{
    QMainWindow window;
    MainMenuBar* bar = MainMenuBar::Instance();
    window.setMenuBar(bar);
    auto* field = new QLineEdit(&window);
    window.setCentralWidget(field);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);

    field->setText("hello world");
    bar->EditSelectAll->trigger();
    EXPECT_EQ(field->selectedText(), "hello world");
    // Six characters cover "hello " with its space, so deleting them leaves exactly "world".
    field->setSelection(0, 6);
    bar->EditClear->trigger();
    EXPECT_EQ(field->text(), "world");
    // setText() clears the field's undo history, so the deletion is the one step to undo.
    bar->EditUndo->trigger();
    EXPECT_EQ(field->text(), "hello world");
}
