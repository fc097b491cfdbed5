// Long statements imported where the system refuses room part way, each run in a child process
// whose address space is limited: what the run tells is what the book holds.
#include "support/ImportBook.h"

#include "db/DBModule.h"
#include "db/imDB.h"
#include "import/ImportRun.h"
#include "support/ChildBook.h"
#include "support/InChild.h"
#include "support/LongStatement.h"

#include <QDir>
#include <QFileInfo>
#include <sys/resource.h>

namespace {

using ImportRoom = ImportBook;

} // namespace

// A 100,000-record QIF statement whose every record names a payee of its own, and a 100,000-line
// OFX one without identifiers (the reader makes a key for each line), imported on a book in a
// file, whose pages take the program's own room, with the room left limited as the run begins
// (its heap filled, and the address space it may map anew limited): from none to more than the
// whole run takes, so that room runs out at each stage of its writing. Every child ends by
// itself, and each run ends with every line in the book, told as imported, or refused in words
// naming its file with nothing in the book.
TEST_P(ImportRoom, EachRunIsInTheBookWholeOrRefusedNamingItsFile)
{
    if (!kAddressSpaceLimits)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    constexpr int kLines = 100000;
    const QString qif = QDir(home.path()).filePath("payees.qif");
    const QString ofx = QDir(home.path()).filePath("unkeyed.ofx");
    ASSERT_TRUE(LongStatement::WriteOver(qif, LongStatement::QIFOfPayees(kLines)));
    ASSERT_TRUE(LongStatement::WriteOver(ofx, LongStatement::OFXOfLines(kLines, false)));
    const QString transTypes = QDir(home.path()).filePath("TransTypes.json");
    ASSERT_TRUE(LongStatement::WriteOver(transTypes, R"({"FileInfo": {"FileName": "TransTypes", "Copyright": )"
                                                     R"("Copyright © Aldric Software 2025"}, "Body": {"Transfers": []}})"));
    const QSet<QString> chart = DBModule::CaselessIDs(DBModule::AllAccounts());
    int written = 0;
    int refused = 0;
    for (const QString& path : {qif, ofx}) {
        const QString name = QFileInfo(path).fileName();
        const QString noRoom = name + ": the statement lines are more than the memory left to import them; close other "
                                      "programs and import them again. Nothing was imported.";
        for (int mb = 0; mb <= 40; mb += 4) {
            SCOPED_TRACE(QStringLiteral("%1 with %2 MB to map as the run begins").arg(name).arg(mb).toStdString());
            const ChildEnd end = InChild([&] {
                if (!OpenTheBookInChild())
                    return QByteArray("the book did not open");
                ImportRun::Lines lines;
                QStringList messages;
                if (!ImportRun::ReadStatements({path}, path.endsWith(".qif"), "BANK", lines, messages))
                    return messages.join('\n').toUtf8();
                // The room left is what the limit lets the program map anew: none is left in its heap.
                Ballast ballast;
                const ImportRun::Outcome outcome = ImportRun::Run(lines, transTypes, chart, [&](qint64 done, qint64) {
                    if (const qint64 held = done == 1 ? ProcessFigure("VmSize") : 0; held > 0 && LimitAddressSpace(held, 0)) {
                        ballast.Fill();
                        LimitAddressSpace(held, quint64(mb) << 20);
                    }
                    return true;
                });
                ballast.GiveAll();
                LimitAddressSpace(0, RLIM_INFINITY);
                return (QStringList{outcome.Written() ? "written" : "not written", QString::number(outcome.parked)}
                        + outcome.messages + dialogs->messages)
                    .join('\n')
                    .toUtf8();
            });
            ASSERT_TRUE(end.Normal()) << end.Described().toStdString();
            const qint64 inBook = Count("SELECT COUNT(*) FROM ImpTrans");
            const QStringList told = QString::fromUtf8(end.told).split('\n');
            if (told.front() == "written") {
                ++written;
                EXPECT_EQ(told, QStringList({"written", QString::number(kLines)}));
                EXPECT_EQ(inBook, kLines);
            } else {
                ++refused;
                EXPECT_EQ(told, QStringList({"not written", "0", noRoom}));
                EXPECT_EQ(inBook, 0);
            }
            imDB::db->SQLExecute("DELETE FROM ImpTrans");
        }
    }
    // The limits reach from runs refused to runs written whole.
    EXPECT_GT(written, 0);
    EXPECT_GT(refused, 0);
}

// On a server the book's pages are the server's: a book in a file is where the program's room runs out.
INSTANTIATE_TEST_SUITE_P(AFile, ImportRoom, ::testing::Values(1), EngineName);
