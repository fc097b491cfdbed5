// A COMMIT that fails, on each real engine: nothing is left open that a later COMMIT would
// write, and the transaction tells what the book holds.
#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"
#include "support/EveryEngineTest.h"
#include "support/FailingCommit.h"

#include "db/DBImpTrans.h"
#include "db/DBTransaction.h"
#include "db/imDB.h"
#include "db/imDB_SQLITE.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

using Outcome = DBTransaction::Outcome;
using State = imDBInterface::TransactionState;

class FailedCommit : public EveryEngineTest
{
protected:
    // Parks a line of that FITID; false when the database refused it.
    static bool Park(const QString& fitid)
    {
        DBImpTrans line;
        line.AcctID = QStringLiteral("BANK");
        line.FITID = fitid;
        line.Payee = QStringLiteral("PAYEE ") + fitid;
        return line.SaveData();
    }

    // The FITIDs of the parked lines, in order.
    static QStringList Parked()
    {
        QStringList fitids;
        for (RecordSetPtr rs = imDB::db->SQLSelect("SELECT FITID FROM ImpTrans ORDER BY FITID"); rs && !rs->AtEnd();
             rs->MoveNext())
            fitids << rs->Field("FITID").StringValue();
        return fitids;
    }

    // A later transaction writes its own line and nothing of the one before it.
    void ExpectALaterTransactionWritesItsOwnAlone(const QStringList& before)
    {
        {
            DBTransaction later;
            ASSERT_TRUE(later.IsOpen()) << imDB::db->ErrorMessage().toStdString();
            ASSERT_TRUE(Park("LATER"));
            ASSERT_TRUE(later.Commit()) << later.Failure().toStdString();
        }
        EXPECT_EQ(Parked(), before + QStringList{"LATER"});
        EXPECT_EQ(DBTransaction::Depth(), 0);
    }

    imDB_SQLITE* Engine() const { return dynamic_cast<imDB_SQLITE*>(imDB::db.get()); }

};

// The cases that only a SQLite file shows.
class FailedCommitOnAFile : public FailedCommit
{
};

} // namespace

// Ways the engine refuses a transaction at its end, each with what the book then holds. A deferred
// constraint that fails leaves the transaction open on SQLite (it is rolled back), and ends it on
// PostgreSQL, whose answer then leaves doubt though nothing was written; a cubeSQL server cannot
// be asked. A statement refused inside the transaction makes the engine give all of it up (a
// trigger's ROLLBACK on SQLite, any failure on PostgreSQL): what the program sends after it is
// refused, never written outside the transaction it believes open.
TEST_P(FailedCommit, NothingIsLeftOpenAndTheBookHoldsNothingOfIt)
{
    ASSERT_TRUE(Park("BEFORE"));
    imDB::db->SQLExecute(FailingCommit::Tables(GetParam()));
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    struct Case
    {
        const char* name;
        QString failing;          // run inside it, after a line is parked
        bool refusedAfter;        // a line parked after it is refused
        Outcome told[3];          // SQLite, PostgreSQL, cubeSQL
    };
    const Case cases[] = {
        {"a deferred constraint", "INSERT INTO refers (k) VALUES (7)", false,
         {Outcome::NotWritten, Outcome::InDoubt, Outcome::InDoubt}},
        {"a statement the engine gives the transaction up for",
         FailingCommit::Refusing(GetParam(), "ImpTrans", "FITID", "REFUSED"), true,
         {Outcome::NotWritten, Outcome::InDoubt, Outcome::InDoubt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            DBTransaction transaction;
            ASSERT_TRUE(transaction.IsOpen());
            ASSERT_TRUE(Park("IN"));
            imDB::db->SQLExecute(c.failing);
            ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
            if (c.refusedAfter) {
                EXPECT_FALSE(Park("REFUSED"));
                EXPECT_FALSE(Park("AFTER"));
            }
            EXPECT_FALSE(transaction.Commit());
            EXPECT_FALSE(transaction.Failure().isEmpty());
            EXPECT_EQ(transaction.Ended(), c.told[GetParam() - 1]);
            EXPECT_FALSE(transaction.IsOpen());
            if (GetParam() != 3) {
                EXPECT_EQ(imDB::db->InTransaction(), State::None);
            }
        }
        EXPECT_EQ(Parked(), QStringList{"BEFORE"});
        ExpectALaterTransactionWritesItsOwnAlone({"BEFORE"});
        imDB::db->SQLExecute("DELETE FROM ImpTrans WHERE FITID = 'LATER'");
    }
}

// A COMMIT that waits for another connection's read on the same SQLite file, and gives up:
// the transaction stays open, and is rolled back.
TEST_P(FailedCommitOnAFile, ACommitKeptWaitingByAReaderIsRolledBack)
{
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(Engine()->dbFile).constData(), &reader, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_busy_timeout(Engine()->Handle(), 20);
    {
        DBTransaction transaction;
        ASSERT_TRUE(Park("IN"));
        // The reader stands on a row: its lock lets no COMMIT write the file.
        sqlite3_stmt* reading = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT mKey FROM Accounts UNION ALL SELECT 1", -1, &reading, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);
        EXPECT_FALSE(transaction.Commit());
        EXPECT_EQ(transaction.Ended(), Outcome::NotWritten);
        EXPECT_EQ(imDB::db->InTransaction(), State::None);
        sqlite3_finalize(reading);
    }
    sqlite3_close_v2(reader);
    sqlite3_busy_timeout(Engine()->Handle(), 5000);
    EXPECT_EQ(Parked(), QStringList());
    ExpectALaterTransactionWritesItsOwnAlone({});
}

// A ROLLBACK refused as well leaves the transaction open, owed a rollback: every statement tries
// it first and is refused while it fails, so that neither a read of what was never written nor a
// later COMMIT comes before it. Once it can be rolled back, the book holds nothing of it.
TEST_P(FailedCommitOnAFile, ARollbackRefusedIsOwedAndNothingPassesIt)
{
    bool refuse = true;
    // The library's own refusal of the statements that end a transaction.
    const auto authorise = [](void* refusing, int action, const char*, const char*, const char*, const char*) {
        return action == SQLITE_TRANSACTION && *static_cast<bool*>(refusing) ? SQLITE_DENY : SQLITE_OK;
    };
    {
        DBTransaction transaction;
        ASSERT_TRUE(Park("IN"));
        sqlite3_set_authorizer(Engine()->Handle(), authorise, &refuse);
        EXPECT_FALSE(transaction.Commit());
        EXPECT_EQ(transaction.Ended(), Outcome::NotWritten);
    }
    EXPECT_EQ(imDB::db->InTransaction(), State::Open);
    EXPECT_EQ(Parked(), QStringList());
    EXPECT_TRUE(imDB::db->Error());
    EXPECT_TRUE(imDB::db->ErrorMessage().startsWith("A transaction that failed could not be rolled back yet"))
        << imDB::db->ErrorMessage().toStdString();
    {
        DBTransaction later;
        EXPECT_FALSE(later.IsOpen());
        EXPECT_FALSE(Park("LATER"));
        EXPECT_FALSE(later.Commit());
    }
    imDB::db->SQLExecute("COMMIT");
    EXPECT_TRUE(imDB::db->Error());

    refuse = false;
    EXPECT_EQ(Parked(), QStringList());
    EXPECT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(imDB::db->InTransaction(), State::None);
    sqlite3_set_authorizer(Engine()->Handle(), nullptr, nullptr);
    ExpectALaterTransactionWritesItsOwnAlone({});
}

INSTANTIATE_TEST_SUITE_P(Engines, FailedCommit, ::testing::Values(1, 2, 3), EveryEngineName);
INSTANTIATE_TEST_SUITE_P(SQLite, FailedCommitOnAFile, ::testing::Values(1));
