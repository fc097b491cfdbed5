#pragma once

#include <QString>
#include <QStringList>

namespace Kvup {

// Keeps an accepted update until the very end of the run. The update window and the
// application object share it; when the last of them lets it go, the installer script
// is started, detached, to put the new version in place once this program has ended.
class UpdateInitiater
{
public:
    UpdateInitiater() = default;
    UpdateInitiater(const UpdateInitiater&) = delete;
    UpdateInitiater& operator=(const UpdateInitiater&) = delete;
    ~UpdateInitiater();

    // The unpacked folder holding the new executable and its companions; empty: nothing to install.
    QString ReplacementAppFolder;
    // The new executable's file name inside ReplacementAppFolder.
    QString ReplacementExecutableName;

    // Forgets the replacement: releasing the object then installs nothing.
    void Cancel() { ReplacementAppFolder.clear(); }

    // How many one-second checks the script makes for the old program's end.
    static inline int QuitChecks = 10;

    // The names directly inside folder, sorted, less leaveOut and ".DS_Store" (letter case ignored).
    static QStringList GetManifest(const QString& folder, const QString& leaveOut);

private:
    void RunScript();
    void RunScriptLinux(const QString& temporaryFolder);
};

} // namespace Kvup
