// A file saved whole or not at all, and what a save killed midway leaves: removed at the next
// save of that file or the next start, but never a file this program did not make.
#include "core/FileSave.h"
#include "core/PlainFile.h"

#include "support/AppTestEnv.h"
#include "support/KilledSave.h"
#include "support/PipeWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Make(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// The owner's, group's and others' permissions (Qt adds the running user's own).
QFileDevice::Permissions Mode(const QString& path)
{
    return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// The files of a folder beside the one named, by name.
QStringList Beside(const QString& path)
{
    QStringList names = QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(QFileInfo(path).fileName());
    return names;
}

// The number of a program that has ended.
qint64 EndedProgram()
{
    QProcess ended;
    ended.start("true", {});
    EXPECT_TRUE(ended.waitForStarted());
    const qint64 pid = ended.processId();
    EXPECT_TRUE(ended.waitForFinished());
    return pid;
}

class FileSaveTest : public AppTestEnv
{
protected:
    void SetUp() override
    {
        AppTestEnv::SetUp();
        folder = QDir(DataHome()).filePath("Kelvora/Data/JSON");
        ASSERT_TRUE(QDir().mkpath(folder));
        file = QDir(folder).filePath("VATRates.json");
    }

    QString folder;
    QString file;
};

// The preferences files a start is told of, in the per-user application folder.
QStringList PreferencesFiles(const QString& userFolder)
{
    return {QDir(userFolder).filePath("Kelvora.prefs"), QDir(userFolder).filePath("Kvup_Preferences")};
}

QByteArray Listed(qint64 pid, const QByteArray& path)
{
    return QByteArray::number(pid) + ' ' + path + '\n';
}

nlink_t Links(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_nlink : 0;
}

TEST_F(FileSaveTest, WritesWholeKeepsPermissionsAndLinksAndLeavesNothingBeside)
{
    ASSERT_TRUE(FileSave::Write(file, "first"));
    EXPECT_EQ(Contents(file), "first");
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(FileSave::Write(file, "second"));
    EXPECT_EQ(Contents(file), "second");
    EXPECT_EQ(Mode(file), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(FileSave::Write(file, "third", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    EXPECT_EQ(Mode(file), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(Beside(file), QStringList());
    EXPECT_FALSE(QFileInfo::exists(FileSave::ListPath()));

    // A link stays a link; the file it names takes the text.
    const QString link = QDir(folder).filePath("Linked.json");
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_TRUE(FileSave::Write(link, "through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Contents(file), "through the link");

    // A folder that cannot be written: false, and the old file as it was.
    const QString locked = QDir(folder).filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    Make(QDir(locked).filePath("YearStart.json"), "old");
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    if (::geteuid() != 0) {   // root writes anywhere
        EXPECT_FALSE(FileSave::Write(QDir(locked).filePath("YearStart.json"), "new"));
        EXPECT_EQ(Contents(QDir(locked).filePath("YearStart.json")), "old");
    }
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A kill in the middle of a save: the file keeps its old text, and the temporary file goes at
// the next save of that file, or at the next start (the start's sweep of every file). A file of
// the same shape that this program did not make is left alone either way.
TEST_F(FileSaveTest, AKilledSavesLeftoverGoesAtTheNextSaveOrStartAndNothingElse)
{
    const QString others[] = {
        QDir(folder).filePath("VATRates.json.MUZvem"),         // another program's temporary file
        QDir(folder).filePath("VATRates.json.AbCdEfGhIjKl"),   // the shape of ours, not made by us
        QDir(folder).filePath("VATRates.json.bak"),
    };
    for (const bool atStart : {false, true}) {
        SCOPED_TRACE(atStart ? "at the next start" : "at the next save");
        ASSERT_TRUE(FileSave::Write(file, "old rates"));
        for (const QString& other : others)
            Make(other, "the user's own");

        const QString leftover = KilledSave(file);
        ASSERT_FALSE(leftover.isEmpty()) << "no temporary file was seen";
        EXPECT_TRUE(QFileInfo::exists(leftover));
        EXPECT_EQ(Contents(file), "old rates");

        if (atStart)
            FileSave::RemoveLeftovers();
        else
            ASSERT_TRUE(FileSave::Write(file, "new rates"));
        EXPECT_FALSE(QFileInfo::exists(leftover));
        for (const QString& other : others)
            EXPECT_EQ(Contents(other), "the user's own") << other.toStdString();
        EXPECT_EQ(Contents(file), atStart ? "old rates" : "new rates");
        EXPECT_FALSE(QFileInfo::exists(FileSave::ListPath()));
    }
}

// Only what the list names, of the shape this program gives, and made by no running program,
// is removed; a save of another file leaves this file's leftovers for their own save or a start.
TEST_F(FileSaveTest, TheListDecidesWhatGoes)
{
    QProcess running;
    running.start("sleep", {"30"});
    ASSERT_TRUE(running.waitForStarted());
    const qint64 gone = EndedProgram();

    struct Case { QString path; qint64 pid; bool removed; };
    const Case cases[] = {
        {file + ".ended0000001", gone, true},
        {file + ".ownNumber001", QCoreApplication::applicationPid(), true},
        {file + ".stillRunning", running.processId(), false},
        {file + ".short", gone, false},
        {file + ".with-a-dash", gone, false},
        {QDir(folder).filePath("DefaultAccounts.json.ended0000002"), gone, false},   // another file's
    };
    QByteArray list;
    for (const Case& c : cases) {
        Make(c.path, "made");
        list += QByteArray::number(c.pid) + ' ' + c.path.toUtf8() + '\n';
    }
    // A line that a kill cut short is no entry.
    const QString cut = file + ".cutShort0001";
    Make(cut, "made");
    list += QByteArray::number(gone) + ' ' + cut.toUtf8();
    Make(FileSave::ListPath(), list);

    ASSERT_TRUE(FileSave::Write(file, "rates"));
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(c.path), !c.removed) << c.path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(cut));

    // At a start, every file's leftovers go; a running program's save stays listed.
    FileSave::RemoveLeftovers();
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("DefaultAccounts.json.ended0000002")));
    EXPECT_TRUE(QFileInfo::exists(file + ".stillRunning"));
    EXPECT_TRUE(Contents(FileSave::ListPath()).contains(".stillRunning"));
    running.kill();
    running.waitForFinished();
    FileSave::RemoveLeftovers();
    EXPECT_FALSE(QFileInfo::exists(file + ".stillRunning"));
    EXPECT_FALSE(QFileInfo::exists(FileSave::ListPath()));
}

// Lines that no save of this program wrote, each naming a file of the temporary shape that the
// program never made: no sweep removes one, while the leftover of a killed save still goes.
TEST_F(FileSaveTest, NoListedLineRemovesAFileTheProgramDidNotMake)
{
    const QString victim = QDir(home.path()).filePath("victim");
    ASSERT_TRUE(QDir().mkpath(victim));
    const QString linked = QDir(folder).filePath("linked");
    ASSERT_TRUE(QFile::link(victim, linked));
    const QByteArray gone = QByteArray::number(EndedProgram());
    struct Case { const char* what; QByteArray pid; QString listed; QString victim; };
    const Case cases[] = {
        {"another folder", gone, victim + "/notes.txt.abcdefghijkl", victim + "/notes.txt.abcdefghijkl"},
        {"out by ..", gone, folder + "/../../../../victim/up.txt.abcdefghijkl", victim + "/up.txt.abcdefghijkl"},
        {"relative", gone, "victim/rel.txt.abcdefghijkl", victim + "/rel.txt.abcdefghijkl"},
        {"a linked folder", gone, linked + "/VATRates.json.abcdefghijkl", victim + "/VATRates.json.abcdefghijkl"},
        {"this program's number", QByteArray::number(QCoreApplication::applicationPid()),
         victim + "/own.txt.abcdefghijkl", victim + "/own.txt.abcdefghijkl"},
        {"a number beyond any program's", "2147483648", victim + "/big.txt.abcdefghijkl",
         victim + "/big.txt.abcdefghijkl"},
    };
    const QString leftover = KilledSave(file);
    ASSERT_FALSE(leftover.isEmpty()) << "no temporary file was seen";
    QByteArray list = Contents(FileSave::ListPath());
    for (const Case& c : cases) {
        Make(c.victim, "the user's own");
        list += c.pid + ' ' + c.listed.toUtf8() + '\n';
    }
    Make(FileSave::ListPath(), list);
    // The same lines, brought in by saves whose paths hold a line end.
    const QString injected = victim + "/injected.txt.abcdefghijkl";
    Make(injected, "the user's own");
    for (const char* end : {"\n", "\r\n", "\r"}) {
        const QString path = file + end + gone + ' ' + injected + end + "1 ";
        // Its folder stands, so that only the line end keeps the save from the list.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        EXPECT_FALSE(FileSave::Write(path, "rates")) << QByteArray(end).toHex().toStdString();
    }
    EXPECT_FALSE(Contents(FileSave::ListPath()).contains("injected"));

    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home.path()));
    FileSave::RemoveLeftovers();
    ASSERT_TRUE(FileSave::Write(QDir(victim).filePath("saved.txt"), "a save in that folder"));
    QDir::setCurrent(cwd);

    EXPECT_FALSE(QFileInfo::exists(leftover));
    for (const Case& c : cases)
        EXPECT_EQ(Contents(c.victim), "the user's own") << c.what;
    EXPECT_EQ(Contents(injected), "the user's own");
    EXPECT_FALSE(Contents(FileSave::ListPath()).contains('\r'));
}

// The list is the program's own file: a link there is never followed, a pipe never waited on.
TEST_F(FileSaveTest, TheListIsNeverFollowedNorWaitedOn)
{
    const QString diary = QDir(home.path()).filePath("diary.txt");
    Make(diary, "dear diary");
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a named pipe" : "a link to the user's file");
        QFile::remove(FileSave::ListPath());
        std::optional<PipeWatch> watch;
        if (pipe) {
            watch.emplace(FileSave::ListPath());
            ASSERT_TRUE(watch->Made());
        } else {
            ASSERT_TRUE(QFile::link(diary, FileSave::ListPath()));
        }
        EXPECT_TRUE(FileSave::Write(file, "rates"));
        FileSave::RemoveLeftovers();
        EXPECT_EQ(Contents(file), "rates");
        EXPECT_EQ(Contents(diary), "dear diary");
        if (pipe) {
            EXPECT_FALSE(watch->Opened());
            EXPECT_TRUE(watch->StillAPipe());
        } else {
            EXPECT_TRUE(QFileInfo(FileSave::ListPath()).isSymLink());
        }
    }
}

// A save through links writes the file that the last of them names, and every link stays.
TEST_F(FileSaveTest, ASaveThroughLinksWritesTheFileTheyFinallyName)
{
    const QString elsewhere = QDir(home.path()).filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString real = QDir(elsewhere).filePath("Rates.json");
    const QString first = QDir(folder).filePath("VATRates.json");
    const QString second = QDir(elsewhere).filePath("Second.json");
    struct Case { const char* what; QString firstNames; QString secondNames; bool realBefore; };
    const Case cases[] = {
        {"two links", second, real, true},
        {"two relative links", "../../../../elsewhere/Second.json", "Rates.json", true},
        {"two links to no file yet", second, real, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& path : {first, second, real})
            QFile::remove(path);
        if (c.realBefore)
            Make(real, "old rates");
        ASSERT_TRUE(QFile::link(c.firstNames, first));
        ASSERT_TRUE(QFile::link(c.secondNames, second));

        ASSERT_TRUE(FileSave::Write(first, "new rates"));
        EXPECT_EQ(Contents(real), "new rates");
        EXPECT_TRUE(QFileInfo(first).isSymLink());
        EXPECT_TRUE(QFileInfo(second).isSymLink());
        EXPECT_EQ(Contents(first), "new rates");
        EXPECT_EQ(Beside(first), QStringList());
        EXPECT_EQ(Beside(real), QStringList{"Second.json"});
        EXPECT_FALSE(QFileInfo::exists(FileSave::ListPath()));
    }
}

// A folder, a named pipe or a socket where the file belongs is never replaced.
TEST_F(FileSaveTest, NothingIsSavedOverWhatIsNoPlainFile)
{
    QLocalServer socket;
    const QString socketPath = QDir(folder).filePath("Socket.json");
    ASSERT_TRUE(socket.listen(socketPath));
    const QString pipePath = QDir(folder).filePath("Pipe.json");
    PipeWatch pipe(pipePath);
    ASSERT_TRUE(pipe.Made());
    const QString folderPath = QDir(folder).filePath("Folder.json");
    ASSERT_TRUE(QDir().mkpath(folderPath));
    const QString linkToPipe = QDir(folder).filePath("LinkToPipe.json");
    ASSERT_TRUE(QFile::link(pipePath, linkToPipe));
    struct Case { QString path; QString error; };
    const Case cases[] = {
        {folderPath, "It is a folder, not a file."},
        {pipePath, "It is a named pipe, not a file."},
        {linkToPipe, "It is a named pipe, not a file."},
        {socketPath, "It is a socket, not a file."},
    };
    for (const Case& c : cases) {
        FileSave save(c.path);
        EXPECT_FALSE(save.Begin()) << c.path.toStdString();
        EXPECT_EQ(save.Error(), c.error);
        EXPECT_FALSE(FileSave::Write(c.path, "text")) << c.path.toStdString();
    }
    EXPECT_TRUE(QFileInfo(folderPath).isDir());
    EXPECT_TRUE(pipe.StillAPipe());
    EXPECT_FALSE(pipe.Opened());
    EXPECT_TRUE(QFileInfo(linkToPipe).isSymLink());
    EXPECT_EQ(PlainFile::KindAt(socketPath), PlainFile::Kind::Socket);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"Folder.json", "LinkToPipe.json", "Pipe.json", "Socket.json"}));
}

// A writer that fills the file by name, as the workbook writer does: the listed temporary file
// takes its place when committed, and goes with the list's line when abandoned.
TEST_F(FileSaveTest, AWriterFillsTheListedTemporaryFileByName)
{
    const auto fill = [](const QString& name, const char* text) {
        std::FILE* out = std::fopen(QFile::encodeName(name).constData(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs(text, out);
        std::fclose(out);
    };
    Make(file, "old rates");
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "abandoned");
        const QByteArray before = Contents(file);
        FileSave save(file);
        ASSERT_TRUE(save.Begin());
        EXPECT_EQ(QFileInfo(save.Temporary()).dir(), QDir(folder));
        EXPECT_EQ(Contents(FileSave::ListPath()),
                  QByteArray::number(QCoreApplication::applicationPid()) + ' ' + save.Temporary().toUtf8() + '\n');
        fill(save.Temporary(), commit ? "new rates" : "half");
        if (commit)
            EXPECT_TRUE(save.Commit()) << save.Error().toStdString();
        else
            save.Abandon();
        EXPECT_EQ(Contents(file), commit ? QByteArray("new rates") : before);
        EXPECT_FALSE(QFileInfo::exists(save.Temporary()));
        EXPECT_FALSE(QFileInfo::exists(FileSave::ListPath()));
    }
}

// A killed save in a folder the user chose (a workbook's) leaves a file that only the next save
// of the same file may take away: a start does not reach into the user's folders.
TEST_F(FileSaveTest, ALeftoverInAFolderTheUserChoseGoesAtTheNextSaveOfItsFile)
{
    const QString chosen = QDir(home.path()).filePath("Exports");
    ASSERT_TRUE(QDir().mkpath(chosen));
    const QString workbook = QDir(chosen).filePath("Ledger.xlsx");
    const QString leftover = KilledSave(workbook);
    ASSERT_FALSE(leftover.isEmpty()) << "no temporary file was seen";

    FileSave::RemoveLeftovers();
    EXPECT_TRUE(QFileInfo::exists(leftover));
    EXPECT_TRUE(Contents(FileSave::ListPath()).contains(leftover.toUtf8()));
    ASSERT_TRUE(FileSave::Write(QDir(chosen).filePath("Other.xlsx"), "another workbook"));
    EXPECT_TRUE(QFileInfo::exists(leftover));

    ASSERT_TRUE(FileSave::Write(workbook, "the workbook"));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(Contents(workbook), "the workbook");
    EXPECT_FALSE(QFileInfo::exists(FileSave::ListPath()));
}

} // namespace

namespace {

// Lines that name a user's file otherwise than a save names its temporary file: each leaves the
// file it reaches for, at a save of the file it seems to belong to and at a start, while what a
// killed save left of each of the program's own files still goes.
TEST_F(FileSaveTest, HostileListingsLeaveTheUsersFiles)
{
    const QString app = QDir(DataHome()).filePath("Kelvora");
    const QString daybooks = QDir(folder).filePath("SalesDayBook");
    ASSERT_TRUE(QDir().mkpath(daybooks));
    const QString diary = QDir(home.path()).filePath("diary.txt");
    Make(diary, "dear diary");
    const QByteArray gone = QByteArray::number(EndedProgram());
    // What a killed save leaves, of each kind of file the program saves in its own folders.
    const QString ownFiles[] = {file, QDir(daybooks).filePath("Shop.json"), QDir(app).filePath("Kelvora.prefs"),
                                QDir(app).filePath("Kvup_Preferences")};
    QStringList leftovers;
    for (const QString& own : ownFiles) {
        Make(own, "the user's own");
        leftovers << KilledSave(own);
        ASSERT_FALSE(leftovers.constLast().isEmpty()) << "no temporary file was seen";
    }

    const QString hardLink = file + ".hardLinked01";
    ASSERT_EQ(::link(QFile::encodeName(diary).constData(), QFile::encodeName(hardLink).constData()), 0);
    struct Case { const char* what; QByteArray listed; QString victim; };
    const Case cases[] = {
        {"a NUL after a control file", QFile::encodeName(file) + QByteArray("\0.abcdefghijkl", 14), file},
        {"a NUL after a daybook definition",
         QFile::encodeName(QDir(daybooks).filePath("Shop.json")) + QByteArray("\0.abcdefghijkl", 14),
         QDir(daybooks).filePath("Shop.json")},
        {"a NUL after the preferences", QFile::encodeName(QDir(app).filePath("Kelvora.prefs")) + QByteArray("\0.abcdefghijkl", 14),
         QDir(app).filePath("Kelvora.prefs")},
        {"a NUL after a folder", QFile::encodeName(daybooks) + QByteArray("\0/Shop.json.abcdefghijkl", 24),
         QDir(daybooks).filePath("Shop.json.abcdefghijkl")},
        {"a file the program never saves", QFile::encodeName(QDir(app).filePath("Backup2024.tar.abcdefghijkl")),
         QDir(app).filePath("Backup2024.tar.abcdefghijkl")},
        {"no control file", QFile::encodeName(QDir(folder).filePath("notes.txt.Abcdefghijkl")),
         QDir(folder).filePath("notes.txt.Abcdefghijkl")},
        {"a hard link to the user's file", QFile::encodeName(hardLink), hardLink},
        {"bytes that are no text", QFile::encodeName(folder) + "/\xffVATRates.json.abcdefghijkl",
         QDir(folder).filePath(QString(QChar(0xFFFD)) + "VATRates.json.abcdefghijkl")},
        {"a slash written in two bytes", QFile::encodeName(folder) + "/Data\xc0\xafVATRates.json.abcdefghijkl",
         QFile::decodeName(QFile::encodeName(folder) + "/Data\xc0\xafVATRates.json.abcdefghijkl")},
        {"half of a character beyond the first plane",
         QFile::encodeName(folder) + "/\xed\xa0\x80VATRates.json.abcdefghijkl",
         QFile::decodeName(QFile::encodeName(folder) + "/\xed\xa0\x80VATRates.json.abcdefghijkl")},
    };
    QByteArray list = Contents(FileSave::ListPath());
    for (const Case& c : cases) {
        if (!QFileInfo::exists(c.victim))
            Make(c.victim, "the user's own");
        list += gone + ' ' + c.listed + '\n';
    }
    Make(FileSave::ListPath(), list);
    // A file under the very bytes that are no text, which no name of Qt's reaches.
    const QByteArray noText = QFile::encodeName(folder) + "/\xffVATRates.json.abcdefghijkl";
    const int made = ::open(noText.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(made, 0);
    ::close(made);

    ASSERT_TRUE(FileSave::Write(file, "the user's own"));
    EXPECT_FALSE(QFileInfo::exists(leftovers.constFirst()));
    FileSave::RemoveLeftovers(PreferencesFiles(app));
    for (const Case& c : cases)
        EXPECT_EQ(Contents(c.victim), c.victim == hardLink ? "dear diary" : "the user's own") << c.what;
    EXPECT_EQ(Links(diary), 2u);
    EXPECT_EQ(::access(noText.constData(), F_OK), 0);
    for (const QString& leftover : leftovers)
        EXPECT_FALSE(QFileInfo::exists(leftover)) << leftover.toStdString();
}

// The list is rewritten only through a name made for it there and then, and never written
// through a name the user's file also has; a line appended after one a kill cut short starts a
// line of its own, so that the save it lists is swept all the same.
TEST_F(FileSaveTest, TheListIsWrittenThroughNoNameOfTheUsers)
{
    QProcess running;
    running.start("sleep", {"30"});
    ASSERT_TRUE(running.waitForStarted());
    const qint64 gone = EndedProgram();
    const QByteArray stillRunning = Listed(running.processId(), QFile::encodeName(file + ".stillRunning"));
    Make(file + ".stillRunning", "made");

    // The list's own name as a second name of an empty file of the user's, which reads as an
    // empty list; and the name a list was once staged under, as a second name of the diary.
    // The running program's save stays listed where the list was the program's own.
    struct Case { const char* what; QString victim; QByteArray text; QString planted; nlink_t links; QByteArray list; };
    const Case cases[] = {
        {"a hard link at the list", QDir(home.path()).filePath("empty.txt"), "", FileSave::ListPath(), 1, "<missing>"},
        {"a hard link beside the list", QDir(home.path()).filePath("diary.txt"), "dear diary",
         FileSave::ListPath() + ".new", 2, stillRunning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.victim, c.text);
        Make(FileSave::ListPath(), stillRunning + Listed(gone, QFile::encodeName(file + ".endedLong001")));
        QFile::remove(c.planted);
        ASSERT_EQ(::link(QFile::encodeName(c.victim).constData(), QFile::encodeName(c.planted).constData()), 0);

        ASSERT_TRUE(FileSave::Write(file, "rates"));
        FileSave::RemoveLeftovers();
        EXPECT_EQ(Contents(c.victim), c.text);
        EXPECT_EQ(Links(c.victim), c.links);
        EXPECT_EQ(Contents(FileSave::ListPath()), c.list);
        QFile::remove(c.planted);
    }

    Make(FileSave::ListPath(), stillRunning + QByteArray::number(gone) + ' ' + QFile::encodeName(file + ".cut"));
    const QString killed = KilledSave(file);
    ASSERT_FALSE(killed.isEmpty()) << "no temporary file was seen";
    EXPECT_TRUE(Contents(FileSave::ListPath()).endsWith(QFile::encodeName(killed) + '\n'));
    FileSave::RemoveLeftovers();
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_EQ(Contents(FileSave::ListPath()), stillRunning);
    EXPECT_EQ(Beside(FileSave::ListPath()).filter(".SavesUnderWay"), QStringList());
    running.kill();
    running.waitForFinished();
}

// A rewrite of the list that a kill cut short leaves its staged copy beside the list: it goes at
// the next start, unless its program still runs or the name is a second name of a user's file.
TEST_F(FileSaveTest, AListRewriteAKillCutShortGoesAtTheNextStart)
{
    QProcess running;
    running.start("sleep", {"30"});
    ASSERT_TRUE(running.waitForStarted());
    const QString gone = QString::number(EndedProgram());
    const QString diary = QDir(home.path()).filePath("diary.txt");
    Make(diary, "dear diary");
    const QString staged = FileSave::ListPath() + '.' + gone + ".abcdefghijkl";
    const QString stillRunning = FileSave::ListPath() + '.' + QString::number(running.processId()) + ".abcdefghijkl";
    const QString linked = FileSave::ListPath() + '.' + gone + ".ABCDEFGHIJKL";
    Make(staged, "half a list");
    Make(stillRunning, "half a list");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(linked).path()));
    ASSERT_EQ(::link(QFile::encodeName(diary).constData(), QFile::encodeName(linked).constData()), 0);

    FileSave::RemoveLeftovers();
    EXPECT_FALSE(QFileInfo::exists(staged));
    EXPECT_TRUE(QFileInfo::exists(stillRunning));
    EXPECT_EQ(Contents(linked), "dear diary");
    EXPECT_EQ(Links(diary), 2u);
    running.kill();
    running.waitForFinished();
}

// A list far longer than saves leave was not written by them: it is replaced unread, and one of
// megabytes that is a second name of a user's file leaves that file as it was.
TEST_F(FileSaveTest, AListLongerThanSavesLeaveIsReplaced)
{
    QProcess running;
    running.start("sleep", {"30"});
    ASSERT_TRUE(running.waitForStarted());
    const QString users = QDir(home.path()).filePath("users.txt");
    for (const int lines : {5000, 80000}) {
        SCOPED_TRACE(lines);
        QByteArray list;
        for (int i = 0; i < lines; ++i)
            list += Listed(running.processId(), QFile::encodeName(file) + '.' + QByteArray::number(100000000000 + i));
        const bool linked = lines > 5000;
        Make(linked ? users : FileSave::ListPath(), list);
        if (linked) {
            ASSERT_EQ(::link(QFile::encodeName(users).constData(), QFile::encodeName(FileSave::ListPath()).constData()),
                      0);
        }
        FileSave::RemoveLeftovers();
        EXPECT_FALSE(QFileInfo::exists(FileSave::ListPath()));
        if (linked) {
            EXPECT_EQ(Contents(users), list);
            EXPECT_EQ(Links(users), 1u);
        }
    }
    running.kill();
    running.waitForFinished();
}

// A start after many killed saves: every leftover listed, in a few folders and in folders deep
// below them, goes, each folder opened once for all its leftovers: a folder swapped for a link
// to the user's folder after the first of them went still loses the rest of them, and the
// user's files of the same names behind the link stay. Beside them in the list and in their
// folders, what a save never leaves stays: a second name of a user's file, a link, a folder, a
// named pipe, a file in a folder reached through a link, a folder that is not there. A list of
// hundreds of kilobytes, its lines of long names, is read whole, and what a start leaves listed
// (a running program's save, a leftover in a folder the user chose) stays listed as it was.
TEST_F(FileSaveTest, ManyLeftoversInAFewFoldersGoEachFolderOpenedOnce)
{
    const QString sales = QDir(folder).filePath("SalesDayBook");
    const QString layouts = QDir(folder).filePath("PrintControl");
    // Below as many folders as a walk ever holds open, in two folders side by side.
    QString deep = QDir(folder).filePath("deep");
    for (int level = 0; level < 40; ++level)
        deep += "/d";
    const QString deepLeft = deep + "/left";
    const QString deepRight = deep + "/right";
    // Named as a folder that is not there begins.
    const QString besideMissing = QDir(folder).filePath("Goner");
    // Names long enough that the list runs to hundreds of kilobytes.
    const QString longNames = QDir(folder).filePath(QString(200, 'L') + '/' + QString(200, 'M') + '/' + QString(200, 'N'));
    const QString victim = QDir(home.path()).filePath("victim");
    const QString exports = QDir(home.path()).filePath("Exports");
    for (const QString& made : {sales, layouts, deepLeft, deepRight, besideMissing, longNames, victim, exports})
        ASSERT_TRUE(QDir().mkpath(made));
    const QString diary = QDir(home.path()).filePath("diary.txt");
    Make(diary, "dear diary");
    // Programs started before the pipe below is watched: a program begun while its watch holds
    // the pipe would hold it too, for a moment, and be taken for a sweep that opened it.
    const qint64 ended = EndedProgram();
    const QByteArray gone = QByteArray::number(ended);
    // Left listed: a save still under way, and a leftover in a folder the user chose.
    QProcess running;
    running.start("sleep", {"30"});
    ASSERT_TRUE(running.waitForStarted());
    const QByteArray stillListed = Listed(running.processId(), QFile::encodeName(file + ".stillRunning"))
                                   + Listed(ended, QFile::encodeName(QDir(exports).filePath("Ledger.xlsx.abcdefghijkl")));
    Make(file + ".stillRunning", "made");
    Make(QDir(exports).filePath("Ledger.xlsx.abcdefghijkl"), "made");

    struct Folder { QString path; int leftovers; int padding; };
    const Folder folders[] = {{folder, 120, 0}, {sales, 120, 0}, {layouts, 120, 0}, {deepLeft, 6, 0}, {deepRight, 6, 0},
                              {besideMissing, 6, 0}, {longNames, 400, 200}};
    QList<QStringList> byFolder;
    for (const Folder& f : folders) {
        QStringList names;
        for (int i = 0; i < f.leftovers; ++i) {
            const QString leftover = QStringLiteral("%1/Book%2%3.json.x%4")
                                         .arg(f.path)
                                         .arg(i)
                                         .arg(QString(f.padding, 'x'))
                                         .arg(i, 11, 10, QChar('0'));
            Make(leftover, "half a file");
            names << leftover;
        }
        byFolder << names;
    }
    // The user's files behind the link that takes the place of the layouts' folder.
    for (const QString& leftover : byFolder[2])
        Make(QDir(victim).filePath(QFileInfo(leftover).fileName()), "the user's own");

    const QString hardLink = QDir(folder).filePath("Hard.json.hardLinked01");
    ASSERT_EQ(::link(QFile::encodeName(diary).constData(), QFile::encodeName(hardLink).constData()), 0);
    const QString symLink = QDir(sales).filePath("Linked.json.symLinked001");
    ASSERT_TRUE(QFile::link(diary, symLink));
    const QString aFolder = QDir(folder).filePath("Folder.json.aFolder00001");
    ASSERT_TRUE(QDir().mkpath(aFolder));
    const QString pipePath = QDir(sales).filePath("Pipe.json.aNamedPipe01");
    PipeWatch pipe(pipePath);
    ASSERT_TRUE(pipe.Made());
    const QString linkedFolder = QDir(folder).filePath("linked");
    ASSERT_TRUE(QFile::link(victim, linkedFolder));
    const QString behindLink = QDir(victim).filePath("VATRates.json.abcdefghijkl");
    Make(behindLink, "the user's own");
    const QString missing = QDir(folder).filePath("Gone/VATRates.json.abcdefghijkl");
    const QStringList stay = {hardLink, symLink, aFolder, pipePath, QDir(linkedFolder).filePath("VATRates.json.abcdefghijkl"),
                              missing};

    // The list as saves write it, one save after another in whatever folder: the folders
    // interleaved, what must stay among them.
    QByteArray list;
    QStringList leftovers;
    for (int i = 0; i < 400; ++i) {
        for (const QStringList& names : byFolder) {
            if (i < names.size()) {
                list += gone + ' ' + QFile::encodeName(names[i]) + '\n';
                leftovers << names[i];
            }
        }
        if (i >= 20 && i - 20 < stay.size())
            list += gone + ' ' + QFile::encodeName(stay[i - 20]) + '\n';
    }
    list += stillListed;
    ASSERT_GT(list.size(), 300 * 1024);
    Make(FileSave::ListPath(), list);

    QStringList removed;
    FileSave::SetBeforeRemoval([&](const QString& temporary) {
        removed << temporary;
        if (temporary.startsWith(layouts + '/') && !QFileInfo(layouts).isSymLink()) {
            ASSERT_TRUE(QDir(folder).rename("PrintControl", "PrintControl.moved"));
            ASSERT_TRUE(QFile::link(victim, layouts));
        }
    });
    FileSave::RemoveLeftovers();
    FileSave::SetBeforeRemoval(nullptr);

    removed.sort();
    leftovers.sort();
    EXPECT_EQ(removed.join('\n').toStdString(), leftovers.join('\n').toStdString());
    for (const QString& leftover : leftovers) {
        const QString where = leftover.startsWith(layouts + '/') ? QString(leftover).replace(layouts, layouts + ".moved")
                                                                 : leftover;
        EXPECT_FALSE(QFileInfo::exists(where)) << where.toStdString();
    }
    for (const QString& leftover : byFolder[2])
        EXPECT_EQ(Contents(QDir(victim).filePath(QFileInfo(leftover).fileName())), "the user's own");
    EXPECT_EQ(Contents(diary), "dear diary");
    EXPECT_EQ(Links(diary), 2u);
    EXPECT_TRUE(QFileInfo(symLink).isSymLink());
    EXPECT_TRUE(QFileInfo(aFolder).isDir());
    EXPECT_FALSE(pipe.Opened());
    EXPECT_TRUE(pipe.StillAPipe());
    EXPECT_EQ(Contents(behindLink), "the user's own");
    EXPECT_EQ(Contents(FileSave::ListPath()), stillListed);
    running.kill();
    running.waitForFinished();
}

// A folder swapped for a link to the user's folder between the look at a leftover and its
// removal: the leftover goes from the folder that was looked at, and the user's file of the
// same name behind the link stays.
TEST_F(FileSaveTest, AFolderSwappedForALinkLeadsTheSweepNowhereElse)
{
    const QString layouts = QDir(folder).filePath("PrintControl");
    ASSERT_TRUE(QDir().mkpath(layouts));
    const QString victim = QDir(home.path()).filePath("victim");
    ASSERT_TRUE(QDir().mkpath(victim));
    Make(QDir(victim).filePath("PrintLedger.json.abcdefghijkl"), "the user's own");
    const QString leftover = QDir(layouts).filePath("PrintLedger.json.abcdefghijkl");
    Make(leftover, "half a layout");
    Make(FileSave::ListPath(), Listed(EndedProgram(), QFile::encodeName(leftover)));

    int swaps = 0;
    FileSave::SetBeforeRemoval([&](const QString& temporary) {
        EXPECT_EQ(temporary, leftover);
        ++swaps;
        ASSERT_TRUE(QDir(folder).rename("PrintControl", "PrintControl.moved"));
        ASSERT_TRUE(QFile::link(victim, layouts));
    });
    FileSave::RemoveLeftovers();
    FileSave::SetBeforeRemoval(nullptr);
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(Contents(QDir(victim).filePath("PrintLedger.json.abcdefghijkl")), "the user's own");
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("PrintControl.moved/PrintLedger.json.abcdefghijkl")));
}

} // namespace
