/*
 * Runs a program replacement from end to end in a sandbox, with small recorder executables
 * standing for the old and the new program. Most tests unpack a new version, fill in an
 * UpdateInitiater and let the last reference to it go, which is what sets the install off; others
 * run kvup_updater.sh directly to read its exit status and errors. The script works in a process
 * of its own, so tests poll the record file or the script's log before they look at the folders.
 * The current program has to be set before the initiater goes.
 */
#include "UpdaterTestEnv.h"
#include "app/App.h"
#include "updater/UpdateInitiater.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

using namespace Kvup;

namespace {

class Installer : public UpdaterTestEnv
{
protected:
    void SetUp() override
    {
        UpdaterTestEnv::SetUp();
        // QuitChecks is static and outlives the test, so TearDown has to set it again.
        UpdateInitiater::QuitChecks = 2;
        // Must come before Place, which writes this path into the executable it makes.
        record = QDir(sandbox.path()).filePath("record.txt");
        Place(QDir(sandbox.path()).filePath("app"), "Kelvora");
    }

    void TearDown() override
    {
        // A literal, not a value saved in SetUp: later tests in this process see 10 whatever stood
        // there before.
        UpdateInitiater::QuitChecks = 10;
        UpdaterTestEnv::TearDown();
    }

    // The running program: an executable in folder, with a process that has ended.
    void Place(const QString& folder, const QString& name)
    {
        // A second call, as in the odd path test, points oldExecutable and the current program at
        // the new place; the first executable stays on disk.
        QDir().mkpath(folder);
        oldExecutable = QDir(folder).filePath(name);
        Write(oldExecutable, Recorder("old", record));
        SetCurrentProgram({EndedProcessId(), oldExecutable});
    }

    // The unpacked new version: the executable and two companions.
    QString Unpacked(const QString& name = "Kelvora-1.0.1")
    {
        const QString folder = QDir(sandbox.path()).filePath("download/decompressed/" + name);
        QDir().mkpath(folder + "/lib");
        Write(folder + "/Kelvora", Recorder("new", record));
        Write(folder + "/lib/part.so", "new part");
        Write(folder + "/notes.txt", "new notes");
        return folder;
    }

    // The fatal assertion is possible because the function returns void; it ends Write, not the
    // calling test. Text files get the executable bit too, which the tests do not mind.
    static void Write(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the content, and Linux refuses to execute a file that is still open for
        // writing.
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    // A missing record and an empty one both give an empty string, so comparing with QString()
    // means that neither program has written anything.
    QString Recorded() const
    {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Sleeps without running an event loop, so a condition that waits for queued signals would not
    // come true here.
    static bool WaitFor(const std::function<bool()>& done, int milliseconds = 15000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!done() && !deadline.hasExpired())
            QThread::msleep(50);
        // Asked once more after the deadline, so a condition met during the last sleep still
        // counts.
        return done();
    }

    // Hidden entries are not listed, since the filter lacks QDir::Hidden.
    QStringList TemporaryItems() const { return QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    // The script's log in the one temporary folder a release made.
    QString ScriptLog() const
    {
        // With no item, value(0) is an empty name, but the size check below runs before open, so
        // nothing is opened. Callers get an empty log then and can keep polling.
        const QStringList items = TemporaryItems();
        QFile log(QDir(QDir(tmp).filePath(items.value(0))).filePath("kvup_updater.log"));
        return items.size() == 1 && log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // The local pointer is the only reference, so the install is set off as this function returns.
    void Release(const QString& folder)
    {
        auto initiater = std::make_shared<UpdateInitiater>();
        initiater->ReplacementAppFolder = folder;
        initiater->ReplacementExecutableName = "Kelvora";
    }

    // Runs the installer script directly, to see its exit status.
    int RunScript(const QStringList& arguments, QString* errors)
    {
        QProcess script;
        // The arguments go to bash as a list, so no shell splits or expands them on the way to the
        // script.
        script.start("/bin/bash", QStringList{QDir(SourceResources()).filePath("Updater/kvup_updater.sh")} + arguments);
        script.waitForFinished(30000);
        *errors = QString::fromUtf8(script.readAllStandardError());
        return script.exitCode();
    }

    // Shared by the old and the new recorder, so its text tells which of them ran and with which
    // arguments.
    QString record;
    QString oldExecutable;
};

} // namespace

TEST_F(Installer, ReleaseReplacesTheProgramAndStartsTheNewOne)
{
    // An existing companion makes the script replace an item, where lib is merely added.
    Write(QDir(programFolder).filePath("notes.txt"), "old notes");
    const QString folder = Unpacked();
    {
        auto initiater = std::make_shared<UpdateInitiater>();
        initiater->ReplacementAppFolder = folder;
        initiater->ReplacementExecutableName = "Kelvora";
        // Only top-level names are listed: lib, but not lib/part.so. The executable is left out
        // although the name is passed as "kelvora", so its case does not matter.
        EXPECT_EQ(UpdateInitiater::GetManifest(folder, "kelvora"), QStringList({"lib", "notes.txt"}));
    }
    ASSERT_TRUE(WaitFor([&] { return Recorded().contains("new"); })) << Recorded().toStdString();
    // The exact comparison also shows that the old program was not started besides the new one.
    EXPECT_EQ(Recorded(), QStringLiteral("new [--kvup-success] [1.0]\n"));
    // The new program can write its record before the script has cleaned up, so the folder checks
    // wait for the temporary folder to go.
    ASSERT_TRUE(WaitFor([&] { return TemporaryItems().isEmpty(); }));
    QFile notes(QDir(programFolder).filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("new notes"));
    EXPECT_TRUE(QFileInfo::exists(QDir(programFolder).filePath("lib/part.so")));
    // Only the new items remain: no backup of the old program or of what was replaced.
    EXPECT_EQ(QDir(programFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"Kelvora", "lib", "notes.txt"}));
    EXPECT_EQ(dialogs.messages, QStringList());
}

TEST_F(Installer, OddPathsAreTakenLiterally)
{
    // Spaces, both kinds of quotes, a variable and a command substitution: if the script expanded
    // any of them, it would look for a path that does not exist.
    const QString odd = QDir(sandbox.path()).filePath("my \"odd\" $HOME `id` it's");
    Place(odd, "Kel vora $x");
    const QString folder = Unpacked("new 'one' $PATH `x`");
    {
        auto initiater = std::make_shared<UpdateInitiater>();
        initiater->ReplacementAppFolder = folder;
        initiater->ReplacementExecutableName = "Kelvora";
    }
    ASSERT_TRUE(WaitFor([&] { return Recorded().contains("new"); })) << Recorded().toStdString();
    EXPECT_EQ(Recorded(), QStringLiteral("new [--kvup-success] [1.0]\n"));
    // The new executable keeps its own name instead of taking over the old one, so the old file
    // has to be removed rather than overwritten.
    EXPECT_TRUE(QFileInfo::exists(QDir(odd).filePath("Kelvora")));
    EXPECT_TRUE(QFileInfo::exists(QDir(odd).filePath("lib/part.so")));
    // The removal may come after the new program has started, so it is waited for.
    ASSERT_TRUE(WaitFor([&] { return !QFileInfo::exists(QDir(odd).filePath("Kel vora $x")); }));
}

TEST_F(Installer, NewExecutableMissingRestoresTheOldOne)
{
    const QString folder = Unpacked();
    // The companions stay, so the folder and its manifest look usable and only the executable's
    // move can fail.
    QFile::remove(folder + "/Kelvora");
    {
        auto initiater = std::make_shared<UpdateInitiater>();
        initiater->ReplacementAppFolder = folder;
        initiater->ReplacementExecutableName = "Kelvora";
    }
    ASSERT_TRUE(WaitFor([&] { return Recorded().contains("old"); })) << Recorded().toStdString();
    EXPECT_EQ(Recorded(), QStringLiteral("old [--kvup-fail]\n"));
    EXPECT_TRUE(QFileInfo::exists(oldExecutable));
    // No lib or notes.txt beside the old executable: nothing of the new version stays behind after
    // the failure.
    EXPECT_EQ(QDir(programFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"Kelvora"}));
}

TEST_F(Installer, ACompanionThatCannotMoveInPutsEverythingBack)
{
    Write(QDir(programFolder).filePath("notes.txt"), "old notes");
    const QString folder = Unpacked();
    QString errors;
    // A manifest name that is not in the unpacked folder fails the move after others went in.
    const int status = RunScript({"999999", oldExecutable, "1.0", folder, "Kelvora", tmp, "1", "lib", "missing",
                                  "notes.txt"},
                                 &errors);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(errors.contains("Could not move in new application")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("Attempting to restore old application and launch it"));
    ASSERT_TRUE(WaitFor([&] { return Recorded().contains("old"); }));
    EXPECT_EQ(Recorded(), QStringLiteral("old [--kvup-fail]\n"));
    QFile notes(QDir(programFolder).filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("old notes"));
    EXPECT_EQ(QDir(programFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"Kelvora", "notes.txt"}));
    // What had gone in is moved back to the unpacked folder, not deleted.
    EXPECT_TRUE(QFileInfo::exists(folder + "/Kelvora"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/lib/part.so"));
}

TEST_F(Installer, OldProcessThatNeverEndsOrOldExecutableMissing)
{
    const QString folder = Unpacked();
    QProcess running;
    // A real process that outlives the script's checks, so the script has to give up by itself.
    running.start("sleep", {"30"});
    ASSERT_TRUE(running.waitForStarted());
    QString errors;
    EXPECT_EQ(RunScript({QString::number(running.processId()), oldExecutable, "1.0", folder, "Kelvora", tmp, "2"},
                        &errors),
              1);
    EXPECT_TRUE(errors.contains("STARTING UPDATE OF Kelvora"));
    EXPECT_TRUE(errors.contains("ERROR: Could not update app, it never quit")) << errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(oldExecutable));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Kelvora"));
    // The process is ended and reaped here; the second half passes another id, so the script gets
    // past the waiting and fails at the rename.
    running.kill();
    running.waitForFinished();

    QFile::remove(oldExecutable);
    EXPECT_EQ(RunScript({"999999", oldExecutable, "1.0", folder, "Kelvora", tmp, "2"}, &errors), 1);
    // The script adds a suffix after the dash, so only the fixed part of the name is compared.
    EXPECT_TRUE(errors.contains("Could not rename old application to " + oldExecutable + "-")) << errors.toStdString();
    // That nothing starts cannot be waited for, so a wrongly started program gets a fixed time to
    // write its record.
    QThread::msleep(300);
    EXPECT_EQ(Recorded(), QString());
    EXPECT_TRUE(QFileInfo::exists(folder + "/Kelvora"));
}

TEST_F(Installer, ReleaseWithTheOldProgramStillRunningTouchesNothing)
{
    const QString folder = Unpacked();
    QProcess running;
    running.start("sleep", {"30"});
    ASSERT_TRUE(running.waitForStarted());
    // Replaces the ended process id that Place had set, and must come before Release.
    SetCurrentProgram({running.processId(), oldExecutable});
    Release(folder);
    ASSERT_TRUE(WaitFor([&] { return ScriptLog().contains("ERROR: Could not update app, it never quit"); }))
        << ScriptLog().toStdString();
    // Only after the log says the script gave up: ended earlier, the process would let the install
    // go on.
    running.kill();
    running.waitForFinished();
    EXPECT_TRUE(ScriptLog().startsWith("Kvup Update Script: STARTING UPDATE OF Kelvora\n"));
    EXPECT_EQ(Recorded(), QString());
    EXPECT_EQ(QDir(programFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"Kelvora"}));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Kelvora"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/lib/part.so"));
    // A failed install keeps its private folder and script.
    const QString scriptFolder = QDir(tmp).filePath(TemporaryItems().value(0));
    const auto privateOnly = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    // The mask keeps the user, group and other digits and drops the separate owner digit 0x7000.
    // Read, write and execute for the user make 0x0700, so any group or other bit fails the
    // comparison.
    EXPECT_EQ(QFileInfo(scriptFolder).permissions() & 0x0777, privateOnly);
    EXPECT_EQ(QFileInfo(QDir(scriptFolder).filePath("kvup_updater.sh")).permissions() & 0x0777, privateOnly);
}

TEST_F(Installer, ReleaseWithTheOldExecutableMissingStartsNothing)
{
    const QString folder = Unpacked();
    QFile::remove(oldExecutable);
    Release(folder);
    ASSERT_TRUE(WaitFor([&] { return ScriptLog().contains("Could not rename old application to " + oldExecutable + "-"); }))
        << ScriptLog().toStdString();
    QThread::msleep(300);
    EXPECT_EQ(Recorded(), QString());
    EXPECT_TRUE(QDir(programFolder).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder + "/Kelvora"));
    // The script stops at the failed rename, before it touches the new version.
    EXPECT_FALSE(ScriptLog().contains("Moving new application"));
}

TEST_F(Installer, AFailedPreparationIsReportedAndLeavesNothing)
{
    const QString folder = Unpacked();
    const QString noResources = QDir(sandbox.path()).filePath("no-resources");
    QDir().mkpath(noResources);
    mavaFolders::SetResourcesFolder(noResources);
    Release(folder);
    // Checked without waiting: the script is copied while the initiater goes, so the message is
    // there when Release returns.
    EXPECT_EQ(dialogs.messages, QStringList{"Could not complete update - The installer script cannot be copied."});
    EXPECT_EQ(TemporaryItems(), QStringList());
    QThread::msleep(300);
    EXPECT_EQ(Recorded(), QString());
    EXPECT_EQ(QDir(programFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"Kelvora"}));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Kelvora"));
}

TEST_F(Installer, CancelledOrVanishedInstallsNothing)
{
    App app;
    const QString folder = Unpacked();
    {
        auto cancelled = std::make_shared<UpdateInitiater>();
        cancelled->ReplacementAppFolder = folder;
        cancelled->ReplacementExecutableName = "Kelvora";
        cancelled->Cancel();
    }
    {
        auto parked = std::make_shared<UpdateInitiater>();
        parked->ReplacementAppFolder = folder;
        parked->ReplacementExecutableName = "Kelvora";
        StartUpdate(parked);
        // The app now holds a second reference, so the end of this block does not set the install
        // off.
        EXPECT_EQ(app.UpdateInitiater, parked);
    }
    CancelUpdate();
    EXPECT_FALSE(app.UpdateInitiater);
    // With nothing parked any more, a second call must do no harm.
    CancelUpdate();
    {
        auto vanished = std::make_shared<UpdateInitiater>();
        vanished->ReplacementAppFolder = QDir(sandbox.path()).filePath("gone");
        vanished->ReplacementExecutableName = "Kelvora";
    }
    {
        // Never filled in: its destruction must neither install nor report anything.
        UpdateInitiater empty;
    }
    // One pause covers all four initiaters, since none of them may start anything.
    QThread::msleep(500);
    EXPECT_EQ(TemporaryItems(), QStringList());
    EXPECT_EQ(Recorded(), QString());
    EXPECT_TRUE(QFileInfo::exists(oldExecutable));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}
