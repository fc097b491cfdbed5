#include "UpdaterTestEnv.h"
#include "updater/UpdateChecker.h"

#include <QFile>

using namespace Kvup;

namespace {

class KvupPreferences : public UpdaterTestEnv
{
protected:
    QString Folder() const { return QDir(home.path()).filePath("prefs"); }
    QString File() const { return QDir(Folder()).filePath("Kvup_Preferences"); }

    void Write(const QByteArray& text)
    {
        QDir().mkpath(Folder());
        QFile file(File());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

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
    EXPECT_EQ(Read(), QByteArray("{\n  \"IgnoreVersionsPref\": []\n}"));
}

TEST_F(KvupPreferences, SkippedVersionsRoundTripAndOtherMembersGo)
{
    Write(R"({"ignoreVersionsPref": ["9.9"], "Other": 1, "IgnoreVersionsPref": ["1.2.3", "2.0b1"], "UpdateURLPref": "x"})");
    {
        UpdateChecker checker(Folder());
        EXPECT_EQ(checker.IgnoredVersions(), QStringList({"1.2.3", "2.0b1"}));
        checker.IgnoreVersion("1.2.3");
        checker.IgnoreVersion("");
        checker.IgnoreVersion("3.0");
        EXPECT_EQ(checker.IgnoredVersions(), QStringList({"1.2.3", "2.0b1", "3.0"}));
    }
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
    EXPECT_EQ(Read(), QByteArray("{\n  \"IgnoreVersionsPref\": []\n}"));
}

TEST_F(KvupPreferences, DamagedFilesCountAsAbsent)
{
    // Nested far deeper than any stack holds, inside the very member that is read.
    const QByteArray deep = R"({"IgnoreVersionsPref": )" + QByteArray(200000, '[') + QByteArray(200000, ']') + "}";
    for (const QByteArray& text : {QByteArray("{not json"), QByteArray(R"({"IgnoreVersionsPref": "1.2"})"),
                                   QByteArray("[1, 2]"), QByteArray(), deep}) {
        SCOPED_TRACE(text.left(40).toStdString());
        Write(text);
        EXPECT_NO_THROW({
            UpdateChecker checker(Folder());
            EXPECT_TRUE(checker.IgnoredVersions().isEmpty());
        });
        EXPECT_EQ(Read(), QByteArray("{\n  \"IgnoreVersionsPref\": []\n}"));
    }
}

TEST_F(KvupPreferences, AFailedWriteIsOnlyLogged)
{
    // A folder where the file should be: nothing can be written, and nothing is raised.
    QDir().mkpath(File());
    EXPECT_NO_THROW({
        UpdateChecker checker(Folder());
        checker.IgnoreVersion("1.0.1");
    });
    EXPECT_TRUE(QFileInfo(File()).isDir());
}
