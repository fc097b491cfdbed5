#include "UpdaterTestEnv.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QDirIterator>
#include <QRandomGenerator>

using namespace Kvup;

namespace {

class KvupFiles : public UpdaterTestEnv
{
protected:
    QString Path(const QString& relative) const { return QDir(sandbox.path()).filePath(relative); }

    void MakeFile(const QString& relative, const QByteArray& content = "x")
    {
        QDir().mkpath(QFileInfo(Path(relative)).absolutePath());
        QFile file(Path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Opens the sandbox to every user, so that "nobody" can walk it.
    void OpenToAll(const QString& folder, QFileDevice::Permissions files)
    {
        const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QFile::setPermissions(sandbox.path(), all);
        QFile::setPermissions(folder, all);
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile::setPermissions(path, QFileInfo(path).isDir() ? all : files);
        }
    }
};

} // namespace

TEST_F(KvupFiles, TheRunningBundle)
{
    const struct { const char* executable; const char* bundle; } cases[] = {
        {"/Users/a/Sample.app/Contents/MacOS/Sample", "/Users/a/Sample.app"},
        {"/Users/a/Sample.app/contents/MacOS/Sample", "/Users/a/Sample.app"},
        {"/opt/kelvora/bin/Kelvora", "/opt/kelvora/bin"},
        {"/Kelvora", "/"},
    };
    for (const auto& c : cases) {
        SetCurrentProgram({1, c.executable});
        EXPECT_EQ(TrueExecutableFile(), QString::fromUtf8(c.bundle)) << c.executable;
    }
}

TEST_F(KvupFiles, DigestsInChunksEqualTheWholeFile)
{
    QByteArray content(2500000, '\0');
    for (char& byte : content)
        byte = char(QRandomGenerator::global()->bounded(256));
    MakeFile("big.bin", content);
    MakeFile("empty.bin", "");
    EXPECT_EQ(HashOfFile(Path("big.bin")),
              QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(HashOfFile(Path("empty.bin")), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(HashOfFile(Path("missing.bin")), QString());
    EXPECT_EQ(HashOfFile(sandbox.path()), QString());
    EXPECT_EQ(HashOfFile(QString()), QString());
}

TEST_F(KvupFiles, TemporaryFoldersAreNewEmptyAndPrivate)
{
    const QString first = GetTemporaryFolder();
    const QString second = GetTemporaryFolder();
    EXPECT_NE(first, second);
    for (const QString& folder : {first, second}) {
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_TRUE(QDir(folder).isEmpty());
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_EQ(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
        EXPECT_TRUE(QFileInfo(folder).permissions() & QFileDevice::WriteOwner);
        DeleteRecursive(folder);
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
}

TEST_F(KvupFiles, DeletingATreeRemovesLinksNotTheirTargets)
{
    MakeFile("tree/a/b/c/file.txt");
    MakeFile("tree/top.txt");
    MakeFile("outside/keep.txt");
    ASSERT_TRUE(QFile::link(Path("outside"), Path("tree/a/to-outside")));
    ASSERT_TRUE(QFile::link(Path("outside/keep.txt"), Path("tree/keep-link.txt")));
    DeleteRecursive(Path("tree"));
    EXPECT_FALSE(QFileInfo::exists(Path("tree")));
    EXPECT_TRUE(QFileInfo::exists(Path("outside/keep.txt")));

    ASSERT_TRUE(QFile::link(Path("outside"), Path("lone-link")));
    DeleteRecursive(Path("lone-link"));
    EXPECT_FALSE(QFileInfo(Path("lone-link")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(Path("outside/keep.txt")));

    DeleteRecursive(Path("never-there"));
    DeleteRecursive(QString());
    EXPECT_TRUE(QFileInfo::exists(Path("outside")));
}

TEST_F(KvupFiles, WriteableTreesAndLinkCycles)
{
    MakeFile("tree/a/b/c/file.txt");
    ASSERT_TRUE(QFile::link(Path("tree"), Path("tree/a/loop")));
    EXPECT_TRUE(IsWriteableRecursive(Path("tree")));
    EXPECT_TRUE(IsWriteableRecursive(Path("tree/a/b/c/file.txt")));
    EXPECT_FALSE(IsWriteableRecursive(Path("missing")));
    EXPECT_FALSE(IsWriteableRecursive(QString()));
}

TEST_F(KvupFiles, NotWriteableAsAnUnprivilegedUser)
{
    const auto rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther;
    MakeFile("tree/a/b/c/file.txt");
    MakeFile("tree/a/other.txt");
    OpenToAll(Path("tree"), rw);
    const QString tree = Path("tree");
    const QString deep = Path("tree/a/b/c/file.txt");
    EXPECT_EQ(RunAsNobody([&] { return IsWriteableRecursive(tree) ? 1 : 0; }), 1);

    QFile::setPermissions(deep, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_EQ(RunAsNobody([&] { return IsWriteableRecursive(tree) ? 1 : 0; }), 0);
    EXPECT_EQ(RunAsNobody([&] { return IsWriteableRecursive(deep) ? 1 : 0; }), 0);
    EXPECT_EQ(RunAsNobody([&] { return IsWriteableRecursive(Path("tree/a/other.txt")) ? 1 : 0; }), 1);

    // A folder that is not writeable is judged without looking inside.
    QFile::setPermissions(deep, rw);
    QFile::setPermissions(Path("tree/a"), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                               | QFileDevice::ExeOther);
    EXPECT_EQ(RunAsNobody([&] { return IsWriteableRecursive(Path("tree/a")) ? 1 : 0; }), 0);
    EXPECT_EQ(RunAsNobody([&] { return IsWriteableRecursive(tree) ? 1 : 0; }), 0);
}

TEST_F(KvupFiles, BundleAccessorsOnTheInstalledLayout)
{
    mavaFolders folders;
    const QString program = QCoreApplication::applicationDirPath();
    EXPECT_EQ(folders.folderContents(), program);
    EXPECT_EQ(folders.folderMacOS(), program);
    EXPECT_EQ(folders.folderFrameworks(), program);
    EXPECT_EQ(folders.BundleParent(), program);
    EXPECT_EQ(folders.folderApplication(), QFileInfo(program).absolutePath());
    EXPECT_EQ(folders.BundleIdentifier(), QStringLiteral("org.kelvora.Kelvora"));
    const QString support = folders.folderSupport();
    EXPECT_EQ(support, QDir(DataHome()).filePath("org.kelvora.Kelvora"));
    EXPECT_TRUE(QFileInfo(support).isDir());
    EXPECT_EQ(mavaFolders().folderSupport(), support);
}
