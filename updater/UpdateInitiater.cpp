/*
 * Starts the installer script when the last owner of an accepted update releases it. The
 * destructor leads to RunScript, which checks that there is a folder to install and gets a
 * temporary one; RunScriptLinux then copies the script there and launches it detached with all
 * values as arguments. Both public members must be set before the release, since nothing reads
 * them earlier.
 */
#include "updater/UpdateInitiater.h"

#include "core/KVUtils.h"
#include "core/mavaFolders.h"
#include "updater/Kvup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <stdexcept>

namespace Kvup {

UpdateInitiater::~UpdateInitiater()
{
    RunScript();
}

QStringList UpdateInitiater::GetManifest(const QString& folder, const QString& leaveOut)
{
    QStringList names;
    // Hidden and System bring in dot files and broken links, which a plain listing would leave out
    // of the install. A folder that does not exist gives an empty list.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                           | QDir::System,
                                                       QDir::Name);
    for (const QString& name : entries) {
        if (name.compare(leaveOut, Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String(".DS_Store"), Qt::CaseInsensitive) == 0)
            continue;
        names << name;
    }
    return names;
}

void UpdateInitiater::RunScript()
{
    // An empty path is the normal case of no accepted update; a folder that has since vanished is
    // treated alike, without a message.
    if (ReplacementAppFolder.isEmpty() || !QFileInfo(ReplacementAppFolder).isDir()) {
        ReplacementAppFolder.clear();
        return;
    }
    QString temporaryFolder;
    // This runs inside a destructor, where an escaping exception would end the program, so
    // failures become a message here.
    try {
        temporaryFolder = GetTemporaryFolder();
        if (temporaryFolder.isEmpty())
            throw std::runtime_error("No temporary folder could be made.");
        RunScriptLinux(temporaryFolder);
    } catch (const std::exception& error) {
        // Nothing was started: the folder holds at most an unstarted copy of the script.
        DeleteRecursive(temporaryFolder);
        KVUtils::MsgBox(QStringLiteral("Could not complete update - ") + QString::fromUtf8(error.what()));
    }
}

void UpdateInitiater::RunScriptLinux(const QString& temporaryFolder)
{
    // The script is a fixed file; every value reaches it as an argument, never as script text.
    const QString source = QDir(mavaFolders().folderResources()).filePath(QStringLiteral("Updater/kvup_updater.sh"));
    const QString script = QDir(temporaryFolder).filePath(QStringLiteral("kvup_updater.sh"));
    // QFile::copy does not overwrite, so a leftover script of the same name would make it fail.
    QFile::remove(script);
    if (!QFile::copy(source, script))
        throw std::runtime_error("The installer script cannot be copied.");
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const RunningProgram program = CurrentProgram();
    // The script reads these by position, so their order must match it. Seven values follow the
    // script path, from the process id to QuitChecks; the manifest comes last because its length
    // varies, its first name being the eighth argument.
    QStringList arguments{QStringLiteral("/bin/bash"),
                          script,
                          QString::number(program.processId),
                          QFileInfo(program.executablePath).absoluteFilePath(),
                          AppVersionString(),
                          QFileInfo(ReplacementAppFolder).absoluteFilePath(),
                          ReplacementExecutableName,
                          temporaryFolder,
                          QString::number(QuitChecks)};
    arguments << GetManifest(ReplacementAppFolder, ReplacementExecutableName);
    // The script's own account of its steps stays beside it: a failed install keeps the
    // folder, and with it the reason, where no system log is kept.
    QProcess process;
    // setsid gives the script a session of its own, so that it is not ended along with this
    // program's session.
    process.setProgram(QStringLiteral("setsid"));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QDir(temporaryFolder).filePath(QStringLiteral("kvup_updater.log")));
    // Success means only that setsid was started; how the script itself fares is not known here.
    if (!process.startDetached())
        throw std::runtime_error("The installer script cannot be started.");
}

} // namespace Kvup
