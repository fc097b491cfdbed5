// A file saved whole or not at all, and what a save killed midway leaves: removed at the next
// save of that file or the next start, but never a file this program did not make.
#include "core/FileSave.h"

#include "support/AppTestEnv.h"
#include "support/KilledSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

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
    QProcess ended;
    ended.start("true", {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());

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

} // namespace
