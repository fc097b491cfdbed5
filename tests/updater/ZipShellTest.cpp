#include "ZipMaker.h"
#include "updater/KvupException.h"
#include "updater/ZipShell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Kvup;

namespace {

class ZipShellTest : public ::testing::Test
{
protected:
    QString Path(const QString& relative) const { return QDir(folder.path()).filePath(relative); }

    void MakeFile(const QString& relative, const QByteArray& content = "x")
    {
        QDir().mkpath(QFileInfo(Path(relative)).absolutePath());
        QFile file(Path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(ZipShellTest, PackUnpackAndListInTheBackground)
{
    // Blanks, quotes, "$" and backquotes reach the tools as one argument each.
    const QString odd = QStringLiteral("it's a \"$HOME\" `x` dir");
    MakeFile(odd + "/inner/file.txt", "content");
    ZipShell shell;
    QSignalSpy compressed(&shell, &ZipShell::CompressCompleted);
    QSignalSpy decompressed(&shell, &ZipShell::DecompressCompleted);
    QSignalSpy errors(&shell, &ZipShell::Error);

    shell.Compress(Path(odd));
    EXPECT_EQ(shell.CurrentOperation(), ZipShell::Compressing);
    ASSERT_TRUE(compressed.wait(10000));
    EXPECT_EQ(compressed.at(0).at(0).toString(), Path(odd + ".zip"));
    EXPECT_EQ(shell.CurrentOperation(), ZipShell::NoOperation);
    EXPECT_EQ(ZipShell::ContentsOf(Path(odd + ".zip")), odd);

    QDir().mkpath(Path("into"));
    shell.Compress(Path(odd), Path("into"));
    ASSERT_TRUE(compressed.wait(10000));
    EXPECT_EQ(compressed.at(1).at(0).toString(), Path("into/" + odd + ".zip"));

    QDir().mkpath(Path("unpack"));
    QFile::rename(Path(odd + ".zip"), Path("unpack/a.zip"));
    shell.Decompress(Path("unpack/a.zip"));
    EXPECT_EQ(shell.CurrentOperation(), ZipShell::Decompressing);
    ASSERT_TRUE(decompressed.wait(10000));
    EXPECT_EQ(decompressed.at(0).at(0).toString(), Path("unpack/a.zip"));
    EXPECT_EQ(decompressed.at(0).at(1).toString(), Path("unpack"));
    QFile unpacked(Path("unpack/" + odd + "/inner/file.txt"));
    ASSERT_TRUE(unpacked.open(QIODevice::ReadOnly));
    EXPECT_EQ(unpacked.readAll(), QByteArray("content"));
    EXPECT_TRUE(errors.isEmpty());

    MakeFile("not.zip", "this is no archive");
    shell.Decompress(Path("not.zip"), Path("nowhere"));
    ASSERT_TRUE(errors.wait(10000));
    EXPECT_EQ(decompressed.size(), 1);
    EXPECT_EQ(shell.CurrentOperation(), ZipShell::NoOperation);
}

TEST_F(ZipShellTest, BlockingModeRaisesNoEvents)
{
    MakeFile("src/a.txt");
    ZipShell shell;
    shell.Mode = 0;
    QSignalSpy compressed(&shell, &ZipShell::CompressCompleted);
    QSignalSpy decompressed(&shell, &ZipShell::DecompressCompleted);
    shell.Compress(Path("src"));
    EXPECT_EQ(shell.ErrorCode(), 0);
    EXPECT_EQ(ZipShell::ContentsOf(Path("src.zip")), QStringLiteral("src"));
    shell.Decompress(Path("src.zip"), Path("out"));
    EXPECT_EQ(shell.CurrentOperation(), ZipShell::NoOperation);
    EXPECT_TRUE(QFileInfo::exists(Path("out/src/a.txt")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(compressed.isEmpty());
    EXPECT_TRUE(decompressed.isEmpty());
}

TEST_F(ZipShellTest, UnsafeArchivesAreRefusedBeforeAnythingIsWritten)
{
    const struct { const char* name; ZipMaker::Kind kind; const char* escape; } cases[] = {
        {"app/../../escaped.txt", ZipMaker::File, "escaped.txt"},
        {"../escaped.txt", ZipMaker::File, "escaped.txt"},
        {"/tmp/kvup-absolute-escape.txt", ZipMaker::File, "/tmp/kvup-absolute-escape.txt"},
        {"app/link", ZipMaker::Link, "decompressed/app/link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZipMaker maker;
        maker.Add("app/", {}, ZipMaker::Folder);
        maker.Add("app/Kelvora", "#!/bin/sh\n");
        maker.Add(c.name, c.kind == ZipMaker::Link ? QByteArray("/etc") : QByteArray("outside"), c.kind);
        QDir().mkpath(Path("work/down"));
        ASSERT_TRUE(maker.Write(Path("work/down/bad.zip")));
        EXPECT_FALSE(ZipShell::SafeEntries(Path("work/down/bad.zip")));
        ZipShell shell;
        QSignalSpy errors(&shell, &ZipShell::Error);
        QSignalSpy decompressed(&shell, &ZipShell::DecompressCompleted);
        shell.Decompress(Path("work/down/bad.zip"), Path("work/down/decompressed"));
        ASSERT_TRUE(errors.wait(5000));
        EXPECT_TRUE(decompressed.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(Path("work/down/decompressed")));
        EXPECT_FALSE(QFileInfo::exists(QDir(Path("work/down")).filePath(c.escape)));
        QDir(Path("work")).removeRecursively();
    }
    ZipMaker good;
    good.Add("app/", {}, ZipMaker::Folder);
    good.Add("app/Kelvora", "#!/bin/sh\n");
    ASSERT_TRUE(good.Write(Path("good.zip")));
    QStringList names;
    EXPECT_TRUE(ZipShell::SafeEntries(Path("good.zip"), &names));
    EXPECT_EQ(names, QStringList({"app/", "app/Kelvora"}));
}
