#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPainter;
class QPushButton;
class QStackedWidget;
class InfoBar;
class MainMenuBar;
class ccMain;

// The one document window: the splash page with the logo and "Start Application",
// then the work page with the six work areas; the status bar runs along the bottom.
// Every sheet of the program is shown modally within it.
class Main : public QMainWindow
{
    Q_OBJECT

public:
    // The open main window, or a new one that is created and opened first.
    static Main* Instance();
    // The open main window, or none; never creates one.
    static Main* Existing();

    ~Main() override;

    // Controls, under their own names.
    QFrame* mRect = nullptr;
    QWidget* Canvas1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* btnStart = nullptr;
    ccMain* AppMain = nullptr;
    InfoBar* iBar = nullptr;

    // Handlers.
    void Canvas1_Paint(QPainter& g);
    void btnStart_Action();
    bool _fileOpenDifferentDatabase_Action();
    // Shows and refreshes every work area after another database was opened.
    void DatabaseChanged();

    // Events of the window.
    void Event_Open();
    void Event_Close();
    void Event_Resized();
    void Event_Resizing();

    // Items of the window's menu bar.
    QMenu* FileMenu() const;
    QAction* FileQuit() const;
    QAction* FileOpenDifferentDatabase() const;
    QMenu* EditMenu() const;
    QAction* EditUndo() const;
    QAction* EditSeparator1() const;
    QAction* EditCut() const;
    QAction* EditCopy() const;
    QAction* EditPaste() const;
    QAction* EditClear() const;
    QAction* EditSeparator2() const;
    QAction* EditSelectAll() const;

    // Whether the work page is the page shown (the splash page is page 0).
    bool WorkPageShown() const;

    // The fixed notice line of the splash page, and the one of status panel 1.
    static QString Notice();
    static QString StatusNotice();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Main();
    void Layout();
    void CreateControls();
    void AddMenuHandlers();
    void PlaceControls();
    // The open database's name in status panel 4, on its one line as the lists show names.
    void ShowDatabaseName(const QString& name);
    MainMenuBar* Bar() const;

    QWidget* central = nullptr;
    QStackedWidget* ppTop = nullptr;
    bool closed = false;

    static QPointer<Main> instance;
};
