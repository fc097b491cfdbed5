/*
 * Checks how UpdateChecker loads and saves the list of skipped versions, and how the two update
 * settings are read from Kvup.json, when the file is right, broken, of the wrong type or no file
 * at all. A checker reads when it is made and saves when it goes, so it lives in an inner block
 * and the bytes on disk are compared after that block. The settings tests point the resources
 * folder at a bundle of their own and set it back afterwards. What the user is told is compared as
 * the whole list of dialogs, so a repeated message fails too.
 */
#include "UpdaterTestEnv.h"
#include "support/PipeWatch.h"
#include "updater/UpdateChecker.h"

#include <QFile>
#include <optional>

using namespace Kvup;

namespace {

class KvupPreferences : public UpdaterTestEnv
{
protected:
    QString Folder() const { return QDir(home.path()).filePath("prefs"); }
    QString File() const { return QDir(Folder()).filePath("Kvup_Preferences"); }

    // The file is closed as the function ends, so a checker made afterwards finds the whole text.
    void Write(const QByteArray& text)
    {
        QDir().mkpath(Folder());
        QFile file(File());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // A file that is missing or cannot be opened also gives an empty array.
    QByteArray Read() const
    {
        QFile file(File());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(KvupPreferences, AbsentFileIsWrittenWithAnEmptyList)
{
    QDir().mkpath(Folder());
    {
        UpdateChecker checker(Folder());
        EXPECT_TRUE(checker.IgnoredVersions().isEmpty());
        EXPECT_EQ(checker.PrefFilePath(), File());
    }
    // The file is written although no version was skipped. The comparison is byte for byte: two
    // spaces of indent and no line break at the end.
    EXPECT_EQ(Read(), QByteArray("{\n  \"IgnoreVersionsPref\": []\n}"));
}

TEST_F(KvupPreferences, SkippedVersionsRoundTripAndOtherMembersGo)
{
    // Member names are matched with their case, so 9.9 under the lower-case name must not reach
    // the list.
    Write(R"({"ignoreVersionsPref": ["9.9"], "Other": 1, "IgnoreVersionsPref": ["1.2.3", "2.0b1"], "UpdateURLPref": "x"})");
    {
        UpdateChecker checker(Folder());
        EXPECT_EQ(checker.IgnoredVersions(), QStringList({"1.2.3", "2.0b1"}));
        // Of these three calls only the last adds something: 1.2.3 is already listed and an empty
        // version is dropped.
        checker.IgnoreVersion("1.2.3");
        checker.IgnoreVersion("");
        checker.IgnoreVersion("3.0");
        EXPECT_EQ(checker.IgnoredVersions(), QStringList({"1.2.3", "2.0b1", "3.0"}));
    }
    // The file is written anew from the list alone, which is why Other, UpdateURLPref and the
    // lower-case member are gone.
    EXPECT_EQ(Read(), QByteArray("{\n  \"IgnoreVersionsPref\": [\n    \"1.2.3\",\n    \"2.0b1\",\n    \"3.0\"\n  ]\n}"));
    {
        UpdateChecker checker(Folder());
        checker.ResetIgnored();
    }
    EXPECT_EQ(Read(), QByteArray("{\n  \"IgnoreVersionsPref\": []\n}"));
}

TEST_F(KvupPreferences, WrongCaseOnlyIsIgnored)
{
    Write(R"({"ignoreVersionsPref": ["9.9"]})");
    {
        UpdateChecker checker(Folder());
        EXPECT_TRUE(checker.IgnoredVersions().isEmpty());
    }
    // The lower-case member counts as no list at all, so the save replaces it and 9.9 is lost.
    EXPECT_EQ(Read(), QByteArray("{\n  \"IgnoreVersionsPref\": []\n}"));
}

TEST_F(KvupPreferences, AnUnreadableFileIsKeptAsideAndANewOneWritten)
{
    // Nested far deeper than any stack holds, inside the very member that is read.
    const QByteArray deep = R"({"IgnoreVersionsPref": )" + QByteArray(200000, '[') + QByteArray(200000, ']') + "}";
    // A broken object, a trailing comma, valid JSON that is a list and not an object, an empty
    // file, and nesting 200000 deep, which a parser recursing once per level could not survive.
    for (const QByteArray& text : {QByteArray("{not json"), QByteArray(R"({"IgnoreVersionsPref": ["1.2"],})"),
                                   QByteArray("[1, 2]"), QByteArray(), deep}) {
        // Cut to 40 characters, since the deep text is over 400000 long.
        SCOPED_TRACE(text.left(40).toStdString());
        Write(text);
        dialogs.messages.clear();
        // The checker is made and destroyed inside the macro, so an exception from loading would
        // be caught as a failure here.
        EXPECT_NO_THROW({
            UpdateChecker checker(Folder());
            EXPECT_TRUE(checker.IgnoredVersions().isEmpty());
        });
        const QString kept = File() + ".unreadable";
        EXPECT_EQ(dialogs.messages, QStringList{"Kvup_Preferences could not be read. It was kept as "
                                                "Kvup_Preferences.unreadable beside the new preferences, which start "
                                                "empty.\n\nFile: " + kept});
        QFile keptFile(kept);
        ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(keptFile.readAll(), text);
        // Removed so that the next round can find only a copy made in that round.
        keptFile.remove();
        EXPECT_EQ(Read(), QByteArray("{\n  \"IgnoreVersionsPref\": []\n}"));
    }
}

TEST_F(KvupPreferences, AMemberOfTheWrongTypeIsRefusedAndKeptUntilTheUserChooses)
{
    struct Case { QByteArray text; QString message; };
    const Case cases[] = {
        {R"({"IgnoreVersionsPref": "1.2"})", "Kvup_Preferences: IgnoreVersionsPref \"1.2\" is not a list of texts."},
        {R"({"IgnoreVersionsPref": [1.2]})", "Kvup_Preferences: IgnoreVersionsPref [1.2] is not a list of texts."},
        {R"({"IgnoreVersionsPref": null})", "Kvup_Preferences: IgnoreVersionsPref null is not a list of texts."},
        {R"({"IgnoreVersionsPref": {}})", "Kvup_Preferences: IgnoreVersionsPref {} is not a list of texts."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Write(c.text);
        dialogs.messages.clear();
        {
            UpdateChecker checker(Folder());
            EXPECT_TRUE(checker.IgnoredVersions().isEmpty());
        }
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        // Unlike an unreadable file, this one is neither moved aside nor rewritten: the wrong
        // value stays, byte for byte, while the user has chosen nothing.
        EXPECT_EQ(Read(), c.text);
        // A version the user skips is a right value: it is saved.
        {
            // This checker meets the same wrong value again; skipping 2.0 gives it a list worth
            // saving, and that replaces the refused one.
            UpdateChecker checker(Folder());
            checker.IgnoreVersion("2.0");
        }
        EXPECT_EQ(Read(), QByteArray("{\n  \"IgnoreVersionsPref\": [\n    \"2.0\"\n  ]\n}"));
    }
}

TEST_F(KvupPreferences, WhatIsNoFileWhereTheFileBelongsIsSaidAndLeftAlone)
{
    // Nothing can be read or written there: the user is told once, and nothing is raised; a
    // pipe is never opened.
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a named pipe" : "a folder");
        // Clears what the round before left, so the path is free for the pipe after the folder.
        QDir(Folder()).removeRecursively();
        QDir().mkpath(Folder());
        std::optional<PipeWatch> watch;
        if (pipe)
            watch.emplace(File());
        else
            QDir().mkpath(File());
        dialogs.messages.clear();
        // Two checkers in a row, each with a version to save, may give one message between them:
        // neither the second load nor the saves repeat it. The path is the same in both rounds,
        // yet the message is expected again when a pipe stands there instead of a folder.
        for (int run = 0; run < 2; ++run) {
            EXPECT_NO_THROW({
                UpdateChecker checker(Folder());
                checker.IgnoreVersion("1.0.1");
            });
        }
        EXPECT_EQ(dialogs.messages, QStringList{"Kvup_Preferences could not be read: it is "
                                                + QString(pipe ? "a named pipe" : "a folder")
                                                + ", not a file. It is left as it was, and the preferences of this "
                                                  "run are not saved.\n\nFile: "
                                                + File()});
        if (pipe) {
            // Opening a pipe for reading can block until a writer comes, so the kind has to be
            // found out without opening it.
            EXPECT_FALSE(watch->Opened());
            EXPECT_TRUE(watch->StillAPipe());
        } else {
            EXPECT_TRUE(QFileInfo(File()).isDir());
            EXPECT_TRUE(QDir(File()).isEmpty());
        }
    }
}

// A settings file that cannot be opened or is no JSON object gives no settings, so nothing is
// checked, and says so once with the file's name; it is left as it was.
TEST_F(KvupPreferences, AnUnreadableSettingsFileIsSaidAndGivesNoSettings)
{
    const QString bundle = QDir(home.path()).filePath("bundle");
    const QString path = QDir(bundle).filePath("Updater/Kvup.json");
    const QByteArray json = R"({"UpdateURL": "http://127.0.0.1:1/"})";
    // Little-endian UTF-16: the byte order mark, then each ASCII character followed by a zero
    // byte, so { becomes 7B 00. The JSON itself is right; only its encoding makes it unreadable.
    QByteArray utf16("\xFF\xFE");
    for (const char c : json)
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    enum Stands { AFile, AFolder, APipe };
    struct Case { const char* name; QByteArray text; Stands stands; QString message; };
    const Case cases[] = {
        {"empty", "", AFile, "Unable to read JSON File.\n\nFile: " + path},
        {"UTF-16", utf16, AFile, "Unable to read JSON File.\n\nFile: " + path},
        {"not JSON", "UpdateURL = http://127.0.0.1:1/", AFile, "Unable to read JSON File.\n\nFile: " + path},
        {"a list", "[\"http://127.0.0.1:1/\"]", AFile, "Unable to read JSON File.\n\nFile: " + path},
        {"a folder", "", AFolder, "Unable to open JSON File. It is a folder, not a file.\n\nFile: " + path},
        {"a named pipe", "", APipe, "Unable to open JSON File. It is a named pipe, not a file.\n\nFile: " + path},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(bundle).removeRecursively();
        QDir().mkpath(QDir(bundle).filePath("Updater"));
        // Declared inside the loop, so each watch ends with its round, before the bundle is
        // removed for the next.
        std::optional<PipeWatch> pipe;
        if (c.stands == AFolder) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else if (c.stands == APipe) {
            pipe.emplace(path);
            ASSERT_TRUE(pipe->Made());
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.text);
        }
        mavaFolders::SetResourcesFolder(bundle);
        dialogs.messages.clear();
        // Both settings come from the same file, yet one message is expected below: the second
        // read fails silently.
        EXPECT_EQ(SettingUpdateURL(), "");
        EXPECT_EQ(SettingServerPublicRSAKey(), "");
        // Set back before the checks, so an assertion that leaves the test early does not carry
        // this bundle into the next one.
        mavaFolders::SetResourcesFolder(QString());
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        if (pipe) {
            EXPECT_FALSE(pipe->Opened());
            EXPECT_TRUE(pipe->StillAPipe());
        }
        if (c.stands == AFile) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), c.text);
        }
    }
}

TEST_F(KvupPreferences, ASettingOfTheWrongTypeIsRefusedAndNotUsed)
{
    // A bundle of the test's own whose settings file was edited by hand.
    const QString bundle = QDir(home.path()).filePath("bundle");
    QDir().mkpath(QDir(bundle).filePath("Updater"));
    QFile file(QDir(bundle).filePath("Updater/Kvup.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Valid JSON with a number and a list where texts belong, so the file can be read and each
    // setting is judged by itself.
    const QByteArray text = R"({"UpdateURL": 8080, "ServerPublicRSAKey": ["key"]})";
    file.write(text);
    // Flushes the text before the settings are read, and lets the same QFile be opened again for
    // reading below.
    file.close();
    mavaFolders::SetResourcesFolder(bundle);
    dialogs.messages.clear();
    EXPECT_EQ(SettingUpdateURL(), "");
    EXPECT_EQ(SettingServerPublicRSAKey(), "");
    mavaFolders::SetResourcesFolder(QString());
    // One message for each setting, in the order they were asked for, unlike the single message
    // for a file that cannot be read.
    EXPECT_EQ(dialogs.messages, (QStringList{"Kvup.json: UpdateURL 8080 is not a text.",
                                             "Kvup.json: ServerPublicRSAKey [\"key\"] is not a text."}));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
}

// The file that became a folder or a named pipe while the check ran: the save at its end says so,
// naming the file and what stands there, and leaves it as it is.
TEST_F(KvupPreferences, ASaveThatFailsIsTold)
{
    Write(R"({"IgnoreVersionsPref": ["1.0"]})");
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder" : "pipe");
        dialogs.messages.clear();
        std::optional<PipeWatch> pipe;
        {
            // The order matters: the checker loads the good file first, and only then is the file
            // swapped, so the load succeeds and the save at the end of the block is what fails.
            UpdateChecker checker(Folder());
            checker.IgnoreVersion("2.0");
            ASSERT_TRUE(QFile::remove(File()));
            if (folder)
                ASSERT_TRUE(QDir().mkpath(File()));
            else
                pipe.emplace(File());
        }
        // Only the save is reported, and the text differs from the one for a file that could not
        // be read at the start.
        EXPECT_EQ(dialogs.messages, QStringList{QString("Kvup_Preferences could not be saved: it is %1, not a file.\n\nFile: ")
                                                    .arg(folder ? "a folder" : "a named pipe")
                                                + File()});
        if (pipe) {
            EXPECT_FALSE(pipe->Opened());
            EXPECT_TRUE(pipe->StillAPipe());
            pipe.reset();
        }
        // The first call clears the folder of one round and the second the pipe of the other, so
        // Write can put a plain file there again.
        QDir(File()).removeRecursively();
        QFile::remove(File());
        Write(R"({"IgnoreVersionsPref": ["1.0"]})");
    }
}
