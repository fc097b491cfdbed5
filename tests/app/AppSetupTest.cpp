/*
 * Checks the program's start: AppSetup creating the user's folders and copying the bundle's seed
 * files into them, the loaders that follow, and App's open and quit events. Tests that change the
 * seeds work on a copy of the bundle under the test's home folder. Paths are worked out here from
 * the test environment and then compared with what Common holds. Dialog messages are collected by
 * a recorder, so a test can demand silence or an exact text.
 */
#include "support/AppTestEnv.h"
#include "core/AldricPrefs.h"
#include "app/App.h"
#include "app/CommonStartup.h"
#include "core/Common.h"
#include "core/JSONIn.h"
#include "ui/main/MainMenuBar.h"
#include "support/DialogRecorder.h"
#include "support/KilledSave.h"
#include "support/PipeWatch.h"
#include "core/FileSave.h"
#include "db/imDB.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>

#include <optional>

namespace {

// A file that cannot be opened reads as "<missing>", so two absent files compare equal. Where that
// could hide a failure, the test checks first that the file exists.
QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the folders on the way and replaces any earlier content. ASSERT_TRUE leaves only this
// helper when it fails; the calling test is marked as failed but runs on.
void WriteFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The seeds that go directly into the JSON folder under the same names they have in the bundle's
// Base folder. The day book skeletons and print layouts go into subfolders and are tested
// separately.
const QStringList kControlFiles = {"DBHandling.json", "AccountChanges.json", "YearStart.json",
                                   "DefaultAccounts.json", "VATRates.json", "TransTypes.json"};

class AppSetupTest : public AppTestEnv
{
protected:
    QString JsonFolder() const { return QDir(UserFolder()).filePath("Data/JSON"); }
    QString Base() const { return QDir(BuiltResources()).filePath("Base"); }

    // Seeds from a copy of the bundle that the test may change.
    QString CopyOfBundle()
    {
        // Keeps the relative paths, so the copy has the bundle's structure. The resources folder
        // is switched at the end, so this has to be called before AppSetup or App opens for the
        // copy to be used.
        const QString root = QDir(home.path()).filePath("bundle");
        QDirIterator it(BuiltResources(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = QDir(root).filePath(QDir(BuiltResources()).relativeFilePath(file));
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(file, target);
        }
        mavaFolders::SetResourcesFolder(root);
        return root;
    }

    DialogRecorder dialogs;
};

} // namespace

TEST_F(AppSetupTest, FirstStartCreatesTheFoldersAndCopiesEverySeed)
{
    // Makes sure that this is a true first start, with nothing left in place by the test
    // environment.
    EXPECT_FALSE(QFileInfo::exists(UserFolder()));
    Common::AppSetup();

    EXPECT_EQ(Common::folderJSON, JsonFolder());
    EXPECT_EQ(Common::folderSalesDayBook, QDir(JsonFolder()).filePath("SalesDayBook"));
    EXPECT_EQ(Common::folderExpensesDayBook, QDir(JsonFolder()).filePath("ExpensesDayBook"));
    EXPECT_EQ(Common::folderPrintControl, QDir(JsonFolder()).filePath("PrintControl"));
    EXPECT_EQ(Common::folderBase, Base());
    EXPECT_EQ(Common::folderSQL, QDir(BuiltResources()).filePath("SQL"));
    for (const QString& folder : {Common::folderJSON, Common::folderSalesDayBook, Common::folderExpensesDayBook,
                                  Common::folderPrintControl, Common::folderSQL})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();

    for (const QString& name : kControlFiles) {
        // Without this check, a seed missing from both places would pass the comparison that
        // follows.
        EXPECT_TRUE(QFileInfo(QDir(Base()).filePath(name)).isFile()) << "bundle lacks " << name.toStdString();
        EXPECT_EQ(Contents(QDir(JsonFolder()).filePath(name)), Contents(QDir(Base()).filePath(name))) << name.toStdString();
    }
    // The bundle spells the folder "SalesDaybook" and the user's folder is "SalesDayBook"; the
    // same holds for the expenses. On a file system that tells upper from lower case the two names
    // must be kept apart.
    EXPECT_EQ(Contents(QDir(Common::folderSalesDayBook).filePath("skel.json")),
              Contents(QDir(Base()).filePath("SalesDaybook/skel.json")));
    EXPECT_EQ(Contents(QDir(Common::folderExpensesDayBook).filePath("skel.json")),
              Contents(QDir(Base()).filePath("ExpensesDaybook/skel.json")));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}

TEST_F(AppSetupTest, UserFilesAreNeverOverwrittenAndDeletedSeedsComeBack)
{
    Common::AppSetup();
    const QString rates = QDir(JsonFolder()).filePath("VATRates.json");
    const QString skel = QDir(Common::folderSalesDayBook).filePath("skel.json");
    // Differs from the seed but is still JSON with its FileInfo entry, because AppSetup runs its
    // loaders over the user's folder as well.
    const QByteArray edited = "{\"FileInfo\":{\"Copyright\":\"Aldric Software\"},\"Body\":{\"VATAccount\":\"MINE\"}}";
    WriteFile(rates, edited);
    WriteFile(skel, edited);
    ASSERT_TRUE(QFile::remove(QDir(JsonFolder()).filePath("YearStart.json")));

    // The first repeat has to restore the deleted file and leave the edited ones; the second shows
    // that a further start changes nothing either.
    Common::AppSetup();
    Common::AppSetup();
    EXPECT_EQ(Contents(rates), edited);
    EXPECT_EQ(Contents(skel), edited);
    EXPECT_EQ(Contents(QDir(JsonFolder()).filePath("YearStart.json")), Contents(QDir(Base()).filePath("YearStart.json")));
}

TEST_F(AppSetupTest, PrintLayoutsAreCopiedOneByOneWithoutReplacingTheUsers)
{
    const QString bundle = CopyOfBundle();
    // A layout that only a later bundle brings.
    QFile::remove(QDir(bundle).filePath("Base/PrintControl/PrintPandL.json"));
    // Short texts that are not JSON make it plain which version of a layout is in place; here only
    // the copying counts.
    WriteFile(QDir(bundle).filePath("Base/PrintControl/PrintAccount.json"), "bundle account");
    WriteFile(QDir(bundle).filePath("Base/PrintControl/PrintLedger.json"), "bundle ledger");
    WriteFile(QDir(bundle).filePath("Base/PrintControl/.hidden layout"), "every item, whatever its name");
    Common::AppSetup();
    const QString layouts = Common::folderPrintControl;
    EXPECT_EQ(Contents(QDir(layouts).filePath(".hidden layout")), "every item, whatever its name");
    EXPECT_EQ(Contents(QDir(layouts).filePath("PrintAccount.json")), "bundle account");
    EXPECT_EQ(Contents(QDir(layouts).filePath("PrintLedger.json")), "bundle ledger");

    // Both sides change after the first start, so the comparison shows which one wins: the user's
    // ledger layout stays although the bundle has a newer one, while the layout the user did not
    // have yet is added.
    WriteFile(QDir(layouts).filePath("PrintLedger.json"), "user ledger");
    WriteFile(QDir(bundle).filePath("Base/PrintControl/PrintLedger.json"), "new bundle ledger");
    WriteFile(QDir(bundle).filePath("Base/PrintControl/PrintPandL.json"), "bundle pandl");
    Common::AppSetup();
    EXPECT_EQ(Contents(QDir(layouts).filePath("PrintLedger.json")), "user ledger");
    EXPECT_EQ(Contents(QDir(layouts).filePath("PrintPandL.json")), "bundle pandl");
}

// A save killed midway in an earlier run: its temporary file is gone once the program has
// started again, of a control file and of both preferences files alike, and a file of the same
// shape that the program did not make is still there, listed or not.
TEST_F(AppSetupTest, AKilledSavesLeftoverIsGoneAfterTheNextStart)
{
    Common::AppSetup();
    const QString rates = QDir(JsonFolder()).filePath("VATRates.json");
    // Kept to show at the end that clearing the leftovers did not touch the control file itself.
    const QByteArray seeded = Contents(rates);
    // Has the look of a temporary file beside the real one but is not entered in the list of
    // saves, so the start must leave it alone.
    const QString foreign = rates + ".Xy12Zw34Ab56";
    WriteFile(foreign, "not ours");
    WriteFile(rates + ".MUZvem", "not ours either");
    QStringList leftovers;
    for (const QString& saved : {rates, QDir(UserFolder()).filePath("Kelvora.prefs"),
                                 QDir(UserFolder()).filePath("Kvup_Preferences")}) {
        // Leaves the temporary file of an interrupted save behind and returns its path. An empty
        // path means that none was seen, and the rest of the test would then prove nothing.
        leftovers << KilledSave(saved);
        ASSERT_FALSE(leftovers.constLast().isEmpty()) << "no temporary file was seen";
        ASSERT_TRUE(QFileInfo::exists(leftovers.constLast()));
    }
    // A user's file beside the preferences, listed as though a save had left it.
    const QString backup = QDir(UserFolder()).filePath("Backup2024.tar.abcdefghijkl");
    WriteFile(backup, "the user's backup");
    // Runs a command that ends at once, to get the id of a process that is no longer running. The
    // list then names the backup as the work of a program that has ended.
    QProcess ended;
    ended.start("true", {});
    ASSERT_TRUE(ended.waitForStarted());
    // The id must be read before waitForFinished, because QProcess reports 0 once the process is
    // gone. A line of the list is the id, a space, the file's path and a line end.
    const QByteArray line = QByteArray::number(ended.processId()) + ' ' + QFile::encodeName(backup) + '\n';
    ASSERT_TRUE(ended.waitForFinished());
    QFile list(FileSave::ListPath());
    // Appends, so that whatever the interrupted saves entered in the list stays there for the
    // start to work through.
    ASSERT_TRUE(list.open(QIODevice::Append));
    list.write(line);
    list.close();

    App app;
    app.Event_Open();
    for (const QString& leftover : leftovers)
        EXPECT_FALSE(QFileInfo::exists(leftover)) << leftover.toStdString();
    EXPECT_EQ(Contents(foreign), "not ours");
    EXPECT_EQ(Contents(rates + ".MUZvem"), "not ours either");
    EXPECT_EQ(Contents(backup), "the user's backup");
    EXPECT_EQ(Contents(rates), seeded);
    // Only the line of the file the program never saves stays, for a save of its own file.
    EXPECT_EQ(Contents(FileSave::ListPath()), line);
}

// A named pipe where a file of the start belongs: the start never opens it, says what stands
// there, goes on with the rest, and saves nothing over it.
TEST_F(AppSetupTest, AStartGoesOnPastANamedPipeWhereAFileBelongs)
{
    // One of the cases puts the pipe in place of a seed, which must not happen in the real bundle.
    const QString bundle = CopyOfBundle();
    const QString notAFile = "Unable to open JSON File. It is a named pipe, not a file.\n\nFile: ";
    const QString prefs = QDir(UserFolder()).filePath("Kelvora.prefs");
    struct Case { QString path; QString message; };
    // Pairs each path with the full message expected for it. The preferences have a text of their
    // own, the JSON files share one. The bundle's file has to stay the last case, because the
    // check after the loop looks at the user's folder as the last round left it.
    const Case cases[] = {
        {prefs, "Kelvora.prefs could not be read: it is a named pipe, not a file. It is left as it was, and the "
                "preferences of this run are not saved.\n\nFile: " + prefs},
        {QDir(JsonFolder()).filePath("VATRates.json"), notAFile + QDir(JsonFolder()).filePath("VATRates.json")},
        {QDir(JsonFolder()).filePath("YearStart.json"), notAFile + QDir(JsonFolder()).filePath("YearStart.json")},
        {QDir(JsonFolder()).filePath("DBHandling.json"), notAFile + QDir(JsonFolder()).filePath("DBHandling.json")},
        {QDir(JsonFolder()).filePath("DefaultAccounts.json"),
         notAFile + QDir(JsonFolder()).filePath("DefaultAccounts.json")},
        {QDir(JsonFolder()).filePath("AccountChanges.json"),
         notAFile + QDir(JsonFolder()).filePath("AccountChanges.json")},
        {QDir(bundle).filePath("Base/VATRates.json"), notAFile + QDir(bundle).filePath("Base/VATRates.json")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Each round begins without user files, so the control files other than the pipe are
        // seeded afresh. The JSON folder is made again because the pipe needs a folder to stand
        // in.
        QDir(UserFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(JsonFolder()));
        QFile::remove(c.path);
        // Held in an optional so that the watch can be ended before its file is removed at the end
        // of the round.
        std::optional<PipeWatch> pipe;
        pipe.emplace(c.path);
        ASSERT_TRUE(pipe->Made());
        dialogs.messages.clear();
        {
            // The inner scope destroys the App before the pipe is examined, so the check also
            // covers whatever closing it does.
            App app;
            app.Event_Open();
            ASSERT_NE(Common::Prefs, nullptr);
            // Saves on purpose: when the pipe stands in place of the preferences, this must not
            // replace it with a file.
            Common::Prefs->SaveData();
            // Holds in the round where YearStart.json itself is the pipe too, so the year start
            // does not depend on that file being readable.
            EXPECT_TRUE(Common::YearStart.isValid());
        }
        // The start may have opened a database, and the next round removes the folder, so it is
        // closed first.
        if (imDB::db)
            imDB::db->Close();
        // A start without books asks to quit; no later test may meet that request.
        QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall);
        EXPECT_TRUE(dialogs.messages.contains(c.message)) << dialogs.messages.join(" | ").toStdString();
        EXPECT_FALSE(pipe->Opened());
        EXPECT_TRUE(pipe->StillAPipe());
        pipe.reset();
        QFile::remove(c.path);
    }
    // Nothing was copied from the pipe in the seed's place.
    EXPECT_FALSE(QFileInfo::exists(QDir(JsonFolder()).filePath("VATRates.json")));
}

TEST_F(AppSetupTest, ReadOnlySeedsBecomeTheUsersOwnWritableCopies)
{
    const QString bundle = CopyOfBundle();
    const QString seed = QDir(bundle).filePath("Base/VATRates.json");
    // QFile::copy passes the permissions of its source on to the copy. Without a further step the
    // user would get a file that cannot be saved.
    QFile::setPermissions(seed, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    Common::AppSetup();
    const QString copy = QDir(JsonFolder()).filePath("VATRates.json");
    EXPECT_EQ(Contents(copy), Contents(seed));
    EXPECT_TRUE(QFileInfo(copy).permissions() & QFile::WriteOwner);
}

// With nothing to copy, the folders must still appear, the bundle's own Base folder among them,
// and a control file without a seed simply stays absent.
TEST_F(AppSetupTest, ABundleWithoutSeedsStartsAllTheSame)
{
    const QString empty = QDir(home.path()).filePath("empty-bundle");
    QDir().mkpath(empty);
    mavaFolders::SetResourcesFolder(empty);
    Common::AppSetup();
    EXPECT_TRUE(QFileInfo(QDir(empty).filePath("Base")).isDir());
    EXPECT_TRUE(QFileInfo(Common::folderJSON).isDir());
    EXPECT_FALSE(QFileInfo::exists(QDir(JsonFolder()).filePath("VATRates.json")));
}

TEST_F(AppSetupTest, LoadersRunInTheirFixedOrderAfterSeeding)
{
    QStringList order;
    bool seededFirst = false;
    // Receives a loader's name as the start reaches it. The check at the first name shows that
    // seeding came before any loader in the list.
    Common::StartupTrace = [&](const QString& name) {
        if (order.isEmpty())
            seededFirst = QFileInfo::exists(QDir(JsonFolder()).filePath("VATRates.json"));
        order << name;
    };
    Common::AppSetup();
    // The callback refers to variables of this test, so it must be gone before they are.
    Common::StartupTrace = nullptr;
    EXPECT_TRUE(seededFirst);
    EXPECT_EQ(order, QStringList({"loadVATRates", "loadSDBJSON", "loadEDBJSON", "SetYearStart", "OpenTheDatabase",
                                  "loadDefaultAccounts", "doChangedAccounts", "UpdatePLYears"}));
}

TEST_F(AppSetupTest, EverySeedPassesTheOriginTest)
{
    QDirIterator it(Base(), {"*.json"}, QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        JSONIn reader;
        reader.InFile(file);
        EXPECT_FALSE(reader.InvalidCopyright) << file.toStdString();
        EXPECT_TRUE(reader.FileDate.isValid()) << file.toStdString();
        ++count;
    }
    // Keeps the loop from passing over an empty folder. Eight are the six control files and the
    // two day book skeletons.
    EXPECT_GE(count, 8);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}

TEST_F(AppSetupTest, OpenEventSetsVersionPrefsAndRunsSetup)
{
    {
        // The scope ends this App before the checks below, which expect its destruction to clear
        // both the current App and the preferences.
        App app;
        EXPECT_EQ(App::Current(), &app);
        EXPECT_EQ(app.MajorVersion, 1);
        EXPECT_EQ(app.MinorVersion, 0);
        EXPECT_EQ(app.BugVersion, 0);
        app.Event_Open();
        EXPECT_EQ(Common::AppVersion, "Version 1.0.0");
        ASSERT_NE(Common::Prefs, nullptr);
        EXPECT_EQ(Common::Prefs->FilePath(), QDir(UserFolder()).filePath("Kelvora.prefs"));
        EXPECT_TRUE(QFileInfo::exists(QDir(JsonFolder()).filePath("DBHandling.json")));
        EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
        EXPECT_FALSE(app.Event_CancelClose());   // no database open: nothing to close, quit goes on
        EXPECT_FALSE(app.UpdateInitiater);
    }
    EXPECT_EQ(Common::Prefs, nullptr);
    EXPECT_EQ(App::Current(), nullptr);

    // The numbers are changed before the open event, since that is where the version text is put
    // together.
    App later;
    later.MajorVersion = 3;
    later.MinorVersion = 0;
    later.BugVersion = 12;
    later.Event_Open();
    EXPECT_EQ(Common::AppVersion, "Version 3.0.12");
}

TEST_F(AppSetupTest, StartsShowsItsWindowAndQuitsCleanly)
{
    App app;
    app.Event_Open();
    // Set in memory here and read back from disk at the end through a new preferences object,
    // which shows that closing saved it.
    Common::Prefs->SetStringValue("Database", "LastDB", "Books");
    QMainWindow* window = app.OpenDefaultWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Kelvora");
    EXPECT_EQ(window->menuBar(), MainMenuBar::Instance());
    EXPECT_TRUE(window->isVisible());
    // Becomes null when the window is deleted, which is how the test sees that the window did not
    // outlive the quit.
    QPointer<QMainWindow> watch(window);

    // Quit from the menu, as the user would; the event loop must end by itself.
    QTimer::singleShot(0, MainMenuBar::Instance()->FileQuit, &QAction::trigger);
    // Ends the event loop with code 1 after ten seconds, so a quit that does not work fails the
    // test instead of hanging it.
    QTimer guard;
    bool timedOut = false;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { timedOut = true; QCoreApplication::exit(1); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
    // Deletions requested with deleteLater may still be waiting when the loop has ended, so they
    // are carried out here before the window is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    // Closing the window wrote the preferences.
    AldricPrefs reread;
    EXPECT_EQ(reread.StringValue("Database", "LastDB", ""), "Books");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}

// A seed that cannot be copied (its name is a link into a folder that is gone) is said, naming
// the file and the reason; the start goes on.
TEST_F(AppSetupTest, ASeedCopyThatFailsIsSaid)
{
    ASSERT_TRUE(QDir().mkpath(JsonFolder()));
    const QString target = QDir(JsonFolder()).filePath("VATRates.json");
    // Qt's exists test follows links, so a link to nothing counts as an absent file although the
    // name is taken.
    ASSERT_TRUE(QFile::link(QDir(home.path()).filePath("gone/VATRates.json"), target));
    Common::AppSetup();
    const QString said = "VATRates.json could not be saved: ";
    const QStringList found = dialogs.messages.filter(said);
    ASSERT_EQ(found.size(), 1) << dialogs.messages.join(" | ").toStdString();
    EXPECT_TRUE(found.first().startsWith(said)) << found.first().toStdString();
    // Only the start and the end of the message are compared; the reason between them may differ
    // from system to system.
    EXPECT_TRUE(found.first().endsWith("\n\nFile: " + target)) << found.first().toStdString();
    // The database is opened by a loader that runs after the seeding, so this shows that the start
    // went on past the failed copy.
    EXPECT_TRUE(imDB::IsOpen());
}
