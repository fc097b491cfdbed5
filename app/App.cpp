#include "app/App.h"

#include "app/CommonStartup.h"
#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/FileSave.h"
#include "core/CommonPrefs.h"
#include "ui/main/MainMenuBar.h"
#include "db/imDB.h"
#include "controls/KVUtilsWindows.h"
#include "controls/LockWaitNote.h"
#include "ui/main/Main.h"
#include "updater/Kvup.h"
#include "updater/UpdateInitiater.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>

namespace {
App* g_app = nullptr;
}

App::App()
{
    g_app = this;
    mMenuBar = MainMenuBar::Instance();
    // The layers below learn of the application only through what it installs here.
    KVUtils::SetDefaultDialogHandler(&QtDialogHandler());
    LockWaitNote::Install();
    Kvup::Application.InitiaterHolder = [this] { return &UpdateInitiater; };
    Kvup::Application.VersionString = [this] {
        return Kvup::VersionStringFor(MajorVersion, MinorVersion, BugVersion, StageCode, NonReleaseVersion);
    };
    Kvup::Application.MainWindow = [] { return static_cast<QWidget*>(Main::Existing()); };
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { Event_CancelClose(); });
}

App::~App()
{
    if (Common::Prefs == mPrefs.get())
        Common::Prefs = nullptr;
    // A menu bar that no window took is still ours.
    if (mMenuBar && !mMenuBar->parent())
        delete mMenuBar;
    if (g_app == this) {
        g_app = nullptr;
        Kvup::Application = {};
        KVUtils::SetDefaultDialogHandler(nullptr);
        LockWait::SetWatchers({});
    }
    // UpdateInitiater goes last with the object itself.
}

App* App::Current()
{
    return g_app;
}

void App::Event_Open()
{
    QApplication::setQuitOnLastWindowClosed(true);
    // What saves killed in an earlier run left behind goes before anything is read or saved: of
    // the control files, and of the two preferences files (the main window checks for updates
    // as "Kelvora").
    FileSave::RemoveLeftovers({AldricPrefs::DefaultFilePath(), Kvup::PreferencesFile(QStringLiteral("Kelvora"))});
    mPrefs = std::make_unique<AldricPrefs>();
    Common::Prefs = mPrefs.get();
    Common::AppVersion = QStringLiteral("Version %1.%2.%3").arg(MajorVersion).arg(MinorVersion).arg(BugVersion);
    Common::AppSetup();
}

bool App::Event_CancelClose()
{
    if (imDB::db)
        imDB::db->Close();
    return false;
}

QMainWindow* App::OpenDefaultWindow()
{
    auto* window = new QMainWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Kelvora"));
    window->setMenuBar(MainMenuBar::Instance());
    window->resize(900, 600);
    window->installEventFilter(this);
    mWindow = window;
    connect(window, &QObject::destroyed, this, [this, window] {
        if (mWindow == window)
            mWindow = nullptr;
    });
    window->show();
    return window;
}

bool App::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mWindow && event->type() == QEvent::Close)
        Common::SetPrefs();
    return QObject::eventFilter(watched, event);
}
