/*
 * Runs ZipShell on real files in a temporary folder, in the background mode, where results come as
 * signals, and with Mode 0, where the caller reads the outcome after the call. The background
 * tests connect their signal spies before they start an operation and then let the event loop run
 * until it ends. Unusual or hostile archives are built with ZipMaker, written into the folder and
 * given to SafeEntries, Decompress or both. Tests of refused archives look at the disk as well as
 * at the signals, since nothing unpacked may remain.
 */
#include "ZipMaker.h"
#include "updater/KvupException.h"
#include "updater/ZipShell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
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
        // QFile::open makes no missing folders, so they have to exist first.
        QDir().mkpath(QFileInfo(Path(relative)).absolutePath());
        QFile file(Path(relative));
        // ASSERT_TRUE returns without a value, so this helper must stay void; a failure ends the
        // helper, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Each test gets a new fixture and so an empty folder, which is removed with it.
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
    // Compress returns before the work is done; the end is noticed only once the event loop runs,
    // in wait below.
    EXPECT_EQ(shell.CurrentOperation(), ZipShell::Compressing);
    ASSERT_TRUE(compressed.wait(10000));
    EXPECT_EQ(compressed.at(0).at(0).toString(), Path(odd + ".zip"));
    EXPECT_EQ(shell.CurrentOperation(), ZipShell::NoOperation);
    EXPECT_EQ(ZipShell::ContentsOf(Path(odd + ".zip")), odd);

    QDir().mkpath(Path("into"));
    shell.Compress(Path(odd), Path("into"));
    ASSERT_TRUE(compressed.wait(10000));
    // The spy keeps the earlier signal, so the second run is entry 1. The target names a folder;
    // the shell adds the archive's name.
    EXPECT_EQ(compressed.at(1).at(0).toString(), Path("into/" + odd + ".zip"));

    QDir().mkpath(Path("unpack"));
    // The packed folder still stands beside its zip. Moving the zip to a folder of its own makes
    // sure that the file read below came out of the archive.
    QFile::rename(Path(odd + ".zip"), Path("unpack/a.zip"));
    shell.Decompress(Path("unpack/a.zip"));
    EXPECT_EQ(shell.CurrentOperation(), ZipShell::Decompressing);
    ASSERT_TRUE(decompressed.wait(10000));
    EXPECT_EQ(decompressed.at(0).at(0).toString(), Path("unpack/a.zip"));
    // With no target given, the second argument reports the archive's own folder.
    EXPECT_EQ(decompressed.at(0).at(1).toString(), Path("unpack"));
    QFile unpacked(Path("unpack/" + odd + "/inner/file.txt"));
    ASSERT_TRUE(unpacked.open(QIODevice::ReadOnly));
    EXPECT_EQ(unpacked.readAll(), QByteArray("content"));
    EXPECT_TRUE(errors.isEmpty());

    MakeFile("not.zip", "this is no archive");
    shell.Decompress(Path("not.zip"), Path("nowhere"));
    ASSERT_TRUE(errors.wait(10000));
    // Still the one completion from before: a failed run signals Error only.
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
    // A signal left to the event loop would be raised here, so the empty spies below rule out late
    // ones too.
    QCoreApplication::processEvents();
    EXPECT_TRUE(compressed.isEmpty());
    EXPECT_TRUE(decompressed.isEmpty());
}

TEST_F(ZipShellTest, UnsafeArchivesAreRefusedBeforeAnythingIsWritten)
{
    // escape is where the entry would land, seen from work/down. Unpacked into
    // work/down/decompressed, "app/../../escaped.txt" goes down into app, up to decompressed, up
    // again to work/down, and ends as work/down/escaped.txt.
    const struct { const char* name; ZipMaker::Kind kind; const char* escape; } cases[] = {
        {"app/../../escaped.txt", ZipMaker::File, "escaped.txt"},
        {"../escaped.txt", ZipMaker::File, "escaped.txt"},
        {"/tmp/kvup-absolute-escape.txt", ZipMaker::File, "/tmp/kvup-absolute-escape.txt"},
        {"app/link", ZipMaker::Link, "decompressed/app/link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZipMaker maker;
        // Harmless entries come first: unpacking in order would already have written them when it
        // met the bad one, and the missing folder checked below would exist.
        maker.Add("app/", {}, ZipMaker::Folder);
        maker.Add("app/Kelvora", "#!/bin/sh\n");
        // A link's stored content is its target, here /etc.
        maker.Add(c.name, c.kind == ZipMaker::Link ? QByteArray("/etc") : QByteArray("outside"), c.kind);
        QDir().mkpath(Path("work/down"));
        ASSERT_TRUE(maker.Write(Path("work/down/bad.zip")));
        EXPECT_FALSE(ZipShell::SafeEntries(Path("work/down/bad.zip")));
        ZipShell shell;
        QSignalSpy errors(&shell, &ZipShell::Error);
        QSignalSpy decompressed(&shell, &ZipShell::DecompressCompleted);
        shell.Decompress(Path("work/down/bad.zip"), Path("work/down/decompressed"));
        // wait counts only signals raised after it starts, so the refusal must come through the
        // event loop, not from inside Decompress.
        ASSERT_TRUE(errors.wait(5000));
        EXPECT_TRUE(decompressed.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(Path("work/down/decompressed")));
        // filePath returns an absolute name unchanged, so the /tmp case is looked up in /tmp
        // itself.
        EXPECT_FALSE(QFileInfo::exists(QDir(Path("work/down")).filePath(c.escape)));
        QDir(Path("work")).removeRecursively();
    }
    ZipMaker good;
    good.Add("app/", {}, ZipMaker::Folder);
    good.Add("app/Kelvora", "#!/bin/sh\n");
    ASSERT_TRUE(good.Write(Path("good.zip")));
    QStringList names;
    EXPECT_TRUE(ZipShell::SafeEntries(Path("good.zip"), &names));
    // Names keep the archive's order, and folders their closing slash.
    EXPECT_EQ(names, QStringList({"app/", "app/Kelvora"}));
}

TEST_F(ZipShellTest, BombsStopAtTheLimitAndLeaveNothing)
{
    const QString message = QStringLiteral(
        "The downloaded file would unpack to more than 1024 MB, or to more than 100 times its own size.");
    // A qint64, because 2 * (1 << 30) would overflow an int.
    constexpr qint64 kGiB = qint64(1) << 30;
    // 2 GiB of zeros in about 2 MB, saying so or claiming a thousand bytes; 300 MB in
    // about 300 KB is within the size limit but not the ratio.
    // Run in the background the shell signals its error once; blocking, it only answers.
    const struct { const char* name; qint64 size; qint64 declared; int mode; bool besideItself; int signalled; } cases[] = {
        {"says its size", 2 * kGiB, -1, 1, false, 1},
        {"says a size within the limit, but not the ratio", 300 << 20, -1, 1, false, 1},
        {"hides its size", 2 * kGiB, 1000, 1, false, 1},
        {"hides its size, unpacked beside itself", 2 * kGiB, 1000, 1, true, 1},
        {"hides its size, blocking", 2 * kGiB, 1000, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stands there before unpacking, so that a clean-up which empties the whole folder is
        // noticed.
        MakeFile("work/down/kept.txt");
        ZipMaker bomb;
        bomb.Add("app/", {}, ZipMaker::Folder);
        bomb.Add("app/Kelvora", "#!/bin/sh\n");
        bomb.AddZeros("app/data.bin", c.size, c.declared);
        const QString archive = Path("work/down/bomb.zip");
        ASSERT_TRUE(bomb.Write(archive));
        // Checks the test's own archive: 2 GiB must fit in under 2,386,092 bytes and 300 MB in
        // under 349,525, a ratio above 900 where 100 is the limit.
        EXPECT_LT(QFileInfo(archive).size(), c.size / 900);

        ZipShell shell;
        shell.Mode = c.mode;
        QSignalSpy errors(&shell, &ZipShell::Error);
        QSignalSpy decompressed(&shell, &ZipShell::DecompressCompleted);
        // Unpacked beside itself, the output would mix with bomb.zip and kept.txt, and only the
        // new files may go.
        shell.Decompress(archive, c.besideItself ? QString() : Path("work/down/decompressed"));
        // Waits for the state, not for a signal, as the blocking case raises none and is idle
        // already when Decompress returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shell.CurrentOperation() == ZipShell::NoOperation; }, 30000));
        EXPECT_EQ(errors.size(), c.signalled);
        EXPECT_TRUE(decompressed.isEmpty());
        EXPECT_EQ(shell.ErrorCode(), -1);
        EXPECT_EQ(shell.ErrorMessage(), message);
        EXPECT_FALSE(shell.IsRunning());
        // Nothing unpacked is left; what was there before stays.
        EXPECT_EQ(QDir(Path("work/down")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                  QStringList({"bomb.zip", "kept.txt"}));
        QDir(Path("work")).removeRecursively();
    }
}

TEST_F(ZipShellTest, EntriesWithoutAModeArePlainFilesAndFolders)
{
    // What many zip writers make: no file-type bits, and here no permission bits either.
    ZipMaker maker;
    maker.Add("app/", {}, ZipMaker::Folder);
    maker.Add("app/Kelvora", "#!/bin/sh\n", ZipMaker::Modeless);
    // With no file-type bits, only the closing slash tells that this is a folder.
    maker.Add("app/lib/", {}, ZipMaker::Modeless);
    maker.Add("app/lib/part.so", "part", ZipMaker::Modeless);
    ASSERT_TRUE(maker.Write(Path("plain.zip")));
    QStringList names;
    EXPECT_TRUE(ZipShell::SafeEntries(Path("plain.zip"), &names));
    EXPECT_EQ(names, QStringList({"app/", "app/Kelvora", "app/lib/", "app/lib/part.so"}));

    ZipShell shell;
    QSignalSpy decompressed(&shell, &ZipShell::DecompressCompleted);
    QSignalSpy errors(&shell, &ZipShell::Error);
    shell.Decompress(Path("plain.zip"), Path("out"));
    ASSERT_TRUE(decompressed.wait(10000));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(QFileInfo(Path("out/app/lib")).isDir());
    QFile part(Path("out/app/lib/part.so"));
    EXPECT_TRUE(QFileInfo(part).isFile());
    // The mask drops Qt's User bits (0x0700), which depend on who runs the test. Left are owner,
    // group and others: 0x4000 + 0x2000 + 0x0040 + 0x0004 = 0x6044, or rw-r--r--.
    EXPECT_EQ(int(part.permissions() & 0x7077),
              int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(part.open(QIODevice::ReadOnly));
    EXPECT_EQ(part.readAll(), QByteArray("part"));
}
