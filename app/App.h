#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class AldricPrefs;
class MainMenuBar;
class QMainWindow;
namespace Kvup { class UpdateInitiater; }

// The application object: created once by main before any window. It installs the
// menu bar, runs start-up in Event_Open and closes the database when the
// application quits (Event_CancelClose).
class App : public QObject
{
    Q_OBJECT
public:
    App();
    ~App() override;

    // The live application object, or nullptr outside a run.
    static App* Current();

    // Quit on the last window's close, the preferences store, the version text, AppSetup.
    void Event_Open();
    // Closes the open database; never cancels the quit (always false).
    bool Event_CancelClose();

    // The window shown once start-up is done. Closing it writes the preferences.
    QMainWindow* OpenDefaultWindow();

    // The application's version, set once in the build.
    int MajorVersion = KELVORA_VERSION_MAJOR;
    int MinorVersion = KELVORA_VERSION_MINOR;
    int BugVersion = KELVORA_VERSION_BUG;
    int StageCode = KELVORA_VERSION_STAGE;   // 0 development, 1 alpha, 2 beta, 3 final
    int NonReleaseVersion = KELVORA_VERSION_NONRELEASE;

    // An accepted update's installer, shared with the update window; started when the
    // last holder lets it go at the end of the run. Written only by Kvup::StartUpdate/CancelUpdate.
    std::shared_ptr<Kvup::UpdateInitiater> UpdateInitiater;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<AldricPrefs> mPrefs;
    QMainWindow* mWindow = nullptr;
    QPointer<MainMenuBar> mMenuBar;
};
