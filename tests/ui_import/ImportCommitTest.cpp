// An import whose COMMIT is refused room, on real books, each in a child process: what the run
// tells, and what the page then does, is what the book holds.
#include "support/ImportBook.h"

#include "core/Common.h"
#include "db/DBImpTrans.h"
#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/imDB.h"
#include "import/ImportRun.h"
#include "support/ChildBook.h"
#include "support/InChild.h"
#include "support/LongStatement.h"
#include "ui/import/ccImportOFX.h"

#include <QDir>
#include <sys/resource.h>

namespace {

class ImportCommit : public ImportBook
{
protected:
    void SetUp() override
    {
        ImportBook::SetUp();
        if (IsSkipped())
            return;
        Common::folderJSON = QDir(home.path()).filePath("json");
        QDir().mkpath(Common::folderJSON);
        transTypes = QDir(Common::folderJSON).filePath("TransTypes.json");
        ASSERT_TRUE(LongStatement::WriteOver(transTypes, R"({"FileInfo": {"FileName": "TransTypes", "Copyright": )"
                                                         R"("Copyright © Aldric Software 2025"}, "Body": {"Transfers": []}})"));
    }
    void TearDown() override
    {
        Common::folderJSON.clear();
        ImportBook::TearDown();
    }

    QString transTypes;
};

} // namespace

// The room the COMMIT of a run is left, after its last line is written, swept from none to
// enough: the heap is filled and that much handed back, and all of it once the run looks in the
// book. Below what the COMMIT needs to be sent, the transaction stays open and is rolled back,
// or owed a rollback that a later transaction's first statement makes, so that it writes its own
// line alone. On PostgreSQL there is room between, where the server commits and its answer is
// refused room: the run looks in the book, finds its lines, and tells them imported, and the page
// runs the payee rules on them as on any written run (a rule posts the payees "SHOP 1…").
TEST_P(ImportCommit, ARunIsToldAsTheBookHoldsItWhateverRoomItsCommitIsLeft)
{
    if (!kAddressSpaceLimits)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    constexpr int kLines = 40;
    const QString ofx = QDir(home.path()).filePath("bank.ofx");
    ASSERT_TRUE(LongStatement::WriteOver(ofx, LongStatement::OFXOfLines(kLines)));
    AddRule("BANK", "SHOP 1", "RENT");
    const QSet<QString> chart = DBModule::CaselessIDs(DBModule::AllAccounts());
    const QString noRoom = QStringLiteral("bank.ofx: the statement lines are more than the memory left to import them; "
                                          "close other programs and import them again. Nothing was imported.");
    QList<qint64> room;
    for (qint64 bytes = 0; bytes < 1024; bytes += 32)
        room << bytes;
    room << 1024 << 2048 << 4096 << 8192 << 16384 << 32768 << 65536;
    int notWritten = 0;
    int inDoubt = 0;
    int written = 0;
    for (const qint64 bytes : room) {
        SCOPED_TRACE(QStringLiteral("%1 bytes left to the commit").arg(bytes).toStdString());
        const ChildEnd end = InChild([&] {
            if (!OpenTheBookInChild())
                return QByteArray("the book did not open");
            ImportRun::Lines lines;
            QStringList messages;
            if (!ImportRun::ReadStatements({ofx}, false, QString(), lines, messages))
                return messages.join('\n').toUtf8();
            Ballast ballast;
            bool limited = false;
            bool looked = false;
            const ImportRun::Outcome outcome = ImportRun::Run(lines, transTypes, chart, [&](qint64 done, qint64 total) {
                if (!limited && done == total) {
                    limited = LimitAddressSpace(ProcessFigure("VmSize"), 0);
                    ballast.Fill(size_t(bytes));
                } else if (limited && done == 0) {
                    looked = true;
                    ballast.GiveAll();
                    LimitAddressSpace(0, RLIM_INFINITY);
                }
                return true;
            });
            ballast.GiveAll();
            LimitAddressSpace(0, RLIM_INFINITY);
            QStringList told{outcome.Written() ? "written" : outcome.state == ImportRun::State::Unknown ? "unknown"
                                                                                                      : "not written",
                             looked ? "looked" : "not looked", QString::number(outcome.posted),
                             QString::number(outcome.parked)};
            told << outcome.messages;
            if (outcome.Written()) {
                // As the page does after a written run.
                ccImportOFX page;
                page.UpdateFilters();
            } else {
                DBTransaction later;
                DBImpTrans line;
                line.AcctID = "BANK";
                line.FITID = "LATER";
                if (!later.IsOpen() || !line.SaveData() || !later.Commit())
                    told << "the later transaction failed";
            }
            return (told + dialogs->messages).join('\n').toUtf8();
        });
        ASSERT_TRUE(end.Normal()) << end.Described().toStdString();
        const QStringList told = QString::fromUtf8(end.told).split('\n');
        const qint64 parked = Count("SELECT COUNT(*) FROM ImpTrans");
        const qint64 movements = Count("SELECT COUNT(*) FROM AcMov");
        if (told.front() == "written") {
            ++(told[1] == "looked" ? inDoubt : written);
            EXPECT_EQ(told.mid(2), QStringList({"0", QString::number(kLines)}));
            // Eleven lines of the rule's payees posted, each in two movements; the rest still parked.
            EXPECT_EQ(parked, kLines - 11);
            EXPECT_EQ(movements, 22);
        } else {
            ++notWritten;
            EXPECT_EQ(told, QStringList({"not written", "not looked", "0", "0", noRoom}));
            EXPECT_EQ(parked, 1);
            EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE FITID = 'LATER'"), 1);
            EXPECT_EQ(movements, 0);
        }
        imDB::db->SQLExecute("DELETE FROM ImpTrans");
        imDB::db->SQLExecute("DELETE FROM AcMov");
        imDB::db->SQLExecute("DELETE FROM Transactions");
    }
    EXPECT_GT(notWritten, 0);
    EXPECT_GT(written, 0);
    // Only a server can commit a run and lose the answer.
    if (GetParam() == 2)
        EXPECT_GT(inDoubt, 0);
    else
        EXPECT_EQ(inDoubt, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportCommit, ::testing::Values(1, 2), EngineName);
