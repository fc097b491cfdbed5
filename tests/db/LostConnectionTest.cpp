// A server connection that the server ends under the program (an administrator's
// pg_terminate_backend, a restart, a dropped cubeSQL connection): the statement that meets the
// loss is told in plain words, the connection is made again with the same settings, nothing of
// a transaction open on the lost connection is written or carried on outside it, and what was
// kept for the old connection is not used on the new one.
#include "support/BackendKiller.h"
#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"
#include "support/EngineBook.h"
#include "support/FakeCubeSQLServer.h"
#include "support/PrivatePgServer.h"

#include "db/ConnectionLoss.h"
#include "db/DBImpTrans.h"
#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/KeptBook.h"
#include "db/imDB.h"
#include "db/imDB_CubeSQL.h"
#include "db/imDB_PostgreSQLDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Outcome = DBTransaction::Outcome;
using State = imDBInterface::TransactionState;

const QString kLost = QStringLiteral("The connection to the database server was lost: nothing of the unfinished work "
                                     "was written.");
const QString kUnreachable = QStringLiteral("The database server cannot be reached, so nothing was read or written.");

// Parks a line of that FITID; false when the database refused it.
bool Park(const QString& fitid)
{
    DBImpTrans line;
    line.AcctID = QStringLiteral("BANK");
    line.FITID = fitid;
    line.Payee = QStringLiteral("PAYEE ") + fitid;
    return line.SaveData();
}

// The FITIDs of the parked lines, in order; "unread" when they could not be read.
QStringList Parked()
{
    RecordSetPtr rs = imDB::db->SQLSelect("SELECT FITID FROM ImpTrans ORDER BY FITID");
    if (!rs)
        return {QStringLiteral("unread: ") + imDB::db->ErrorMessage()};
    QStringList fitids;
    for (; !rs->AtEnd(); rs->MoveNext())
        fitids << rs->Field("FITID").StringValue();
    return fitids;
}

class LostConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.IsValid());
        ASSERT_NO_FATAL_FAILURE(book.Open(2, QStringLiteral("Books"), &dialogs));
        if (IsSkipped())
            return;
        pg = *TestPgSettings();
        RecordSetPtr rs = imDB::db->SQLSelect("SELECT current_database() AS name");
        ASSERT_TRUE(rs && !rs->AtEnd());
        database = rs->Field("name").StringValue();
        ASSERT_TRUE(Park("BEFORE"));
    }

    static qint64 Backend()
    {
        RecordSetPtr rs = imDB::db->SQLSelect("SELECT pg_backend_pid() AS pid");
        return rs && !rs->AtEnd() ? rs->Field("pid").IntegerValue() : 0;
    }

    // Ends the program's connection from another one while the program waits for nothing.
    void EndWhileIdle()
    {
        const qint64 backend = Backend();
        ASSERT_GT(backend, 0);
        ASSERT_TRUE(TerminateBackend(pg, database, backend));
    }

    // The program's own statement ends its connection as it runs.
    static void EndByAStatement()
    {
        EXPECT_FALSE(imDB::db->SQLSelect("SELECT pg_terminate_backend(pg_backend_pid())"));
        EXPECT_TRUE(imDB::db->ConnectionLost());
        EXPECT_TRUE(imDB::db->ErrorMessage().startsWith(kLost)) << imDB::db->ErrorMessage().toStdString();
    }

    imDB_PostgreSQLDatabase* Engine() const { return dynamic_cast<imDB_PostgreSQLDatabase*>(imDB::db.get()); }

    TestFolders folders;
    DialogRecorder dialogs;
    PgSettings pg;
    QString database;
    EngineBook book;
};

} // namespace

// The server ends the connection while the program waits for nothing: the next statement finds
// it gone before it is sent, makes it again with the settings it was opened with and runs on
// the new one. Nothing is said: nothing failed. The statements kept prepared for the old
// connection are prepared again on the new one.
TEST_F(LostConnection, AConnectionEndedBetweenStatementsIsMadeAgainBeforeTheNext)
{
    const QString read = QStringLiteral("SELECT FITID FROM ImpTrans WHERE AcctID = ? ORDER BY FITID");
    for (int run = 0; run < 3; ++run)
        ASSERT_TRUE(imDB::db->SQLSelect(read, {QStringLiteral("BANK")}));
    ASSERT_GT(Engine()->PreparedCount(), 0);
    const quint64 before = imDB::db->ConnectionNumber();
    const qint64 backend = Backend();

    EndWhileIdle();
    for (int run = 0; run < 3; ++run) {
        RecordSetPtr rs = imDB::db->SQLSelect(read, {QStringLiteral("BANK")});
        ASSERT_TRUE(rs) << imDB::db->ErrorMessage().toStdString();
        ASSERT_FALSE(rs->AtEnd());
        EXPECT_EQ(rs->Field("FITID").StringValue(), "BEFORE");
    }
    EXPECT_EQ(imDB::db->ConnectionNumber(), before + 1);
    EXPECT_NE(Backend(), backend);
    EXPECT_GT(Engine()->PreparedCount(), 0);
    EXPECT_TRUE(imDB::IsOpen());
    EXPECT_EQ(dialogs.messages, QStringList());
    EXPECT_TRUE(Park("AFTER"));
    EXPECT_EQ(Parked(), (QStringList{"AFTER", "BEFORE"}));
}

// A statement that meets the loss is told in words a bookkeeper reads, the server's own after
// them; the next statement runs on a connection made again.
TEST_F(LostConnection, AStatementThatMeetsTheLossIsToldAndTheNextRunsOnANewConnection)
{
    const quint64 before = imDB::db->ConnectionNumber();
    EndByAStatement();
    EXPECT_EQ(imDB::db->ErrorCode(), imDBInterface::kConnectionLost);
    EXPECT_TRUE(imDB::db->ErrorMessage().contains("\nDetails: ")) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(Parked(), QStringList{"BEFORE"});
    EXPECT_EQ(imDB::db->ConnectionNumber(), before + 1);

    // The same, the statement waiting for another program's lock when an administrator ends it.
    BackendKiller killer(pg, database, QStringLiteral("ImpTrans"), Backend());
    ASSERT_TRUE(killer.Holding()) << killer.Error().toStdString();
    EXPECT_FALSE(imDB::db->SQLSelect("SELECT FITID FROM ImpTrans"));
    EXPECT_TRUE(killer.Killed());
    EXPECT_TRUE(imDB::db->ConnectionLost());
    EXPECT_TRUE(imDB::db->ErrorMessage().startsWith(kLost)) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(Parked(), QStringList{"BEFORE"});
    EXPECT_EQ(imDB::db->ConnectionNumber(), before + 2);
}

// A transaction open when its connection was lost went with it. Every statement the program
// sends for it after the loss is refused, never run on a new connection outside it; going back
// to a savepoint in it is answered (nothing of the step is left), and its COMMIT is refused as
// having written nothing. The book holds nothing of it, and the work after it runs as it should.
TEST_F(LostConnection, ATransactionLostWithItsConnectionWritesNothingAndNothingOfItRunsOutsideIt)
{
    struct Case
    {
        const char* name;
        bool byAStatement;   // met by a statement of the transaction, else found before the next
        bool savepoint;      // the loss falls inside a savepoint the program then goes back from
    };
    const Case cases[] = {
        {"found before a statement", false, false},
        {"met by a statement", true, false},
        {"found inside a savepoint", false, true},
        {"met inside a savepoint", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        {
            DBTransaction transaction;
            ASSERT_TRUE(transaction.IsOpen());
            ASSERT_TRUE(Park("IN"));
            std::unique_ptr<DBTransaction> step;
            if (c.savepoint) {
                step = std::make_unique<DBTransaction>();
                ASSERT_TRUE(step->IsOpen());
                ASSERT_TRUE(Park("STEP"));
            }
            if (c.byAStatement)
                EndByAStatement();
            else
                EndWhileIdle();
            EXPECT_FALSE(Park("AFTER"));
            EXPECT_TRUE(imDB::db->ConnectionLost());
            EXPECT_TRUE(imDB::db->ErrorMessage().startsWith(kLost)) << imDB::db->ErrorMessage().toStdString();
            EXPECT_EQ(imDB::db->InTransaction(), State::Open);
            if (step) {
                // Back from the step into the transaction, which is still the program's to end.
                step->Rollback();
                step.reset();
                EXPECT_EQ(DBTransaction::Depth(), 1);
                EXPECT_FALSE(Park("AFTER THE STEP"));
            }
            EXPECT_FALSE(transaction.Commit());
            EXPECT_EQ(transaction.Ended(), Outcome::NotWritten);
            EXPECT_TRUE(transaction.Failure().startsWith(kLost)) << transaction.Failure().toStdString();
            EXPECT_FALSE(transaction.IsOpen());
            EXPECT_EQ(DBTransaction::Depth(), 0);
            EXPECT_EQ(imDB::db->InTransaction(), State::None);
        }
        // Each refusal was said once, when the transaction ended.
        ASSERT_FALSE(dialogs.messages.isEmpty());
        EXPECT_EQ(dialogs.messages.removeDuplicates(), 0);
        EXPECT_TRUE(dialogs.messages.first().contains(kLost)) << dialogs.messages.join("|").toStdString();

        EXPECT_EQ(Parked(), QStringList{"BEFORE"});
        {
            DBTransaction later;
            ASSERT_TRUE(later.IsOpen()) << imDB::db->ErrorMessage().toStdString();
            ASSERT_TRUE(Park("LATER"));
            ASSERT_TRUE(later.Commit()) << later.Failure().toStdString();
        }
        EXPECT_EQ(Parked(), (QStringList{"BEFORE", "LATER"}));
        imDB::db->SQLExecute("DELETE FROM ImpTrans WHERE FITID = 'LATER'");
    }
}

// A long read (a cursor in a transaction of its own) that meets the loss ends, says so, and
// leaves nothing open: the next read runs on a new connection.
TEST_F(LostConnection, ALongReadThatMeetsTheLossEndsAndTheNextReadRunsAgain)
{
    BackendKiller killer(pg, database, QStringLiteral("ImpTrans"), Backend());
    ASSERT_TRUE(killer.Holding()) << killer.Error().toStdString();
    int rows = 0;
    EXPECT_FALSE(imDB::db->SQLEachLong("SELECT FITID FROM ImpTrans", {}, [&rows](const RowValues&) {
        ++rows;
        return true;
    }));
    EXPECT_TRUE(killer.Killed());
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(imDB::db->ConnectionLost());
    EXPECT_TRUE(imDB::db->ErrorMessage().startsWith(kLost)) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(imDB::db->InTransaction(), State::None);
    EXPECT_TRUE(imDB::db->SQLEachLong("SELECT FITID FROM ImpTrans", {}, [&rows](const RowValues& row) {
        rows += row.Text(0) == "BEFORE";
        return true;
    })) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(rows, 1);
}

// The balances kept for the pages are of one connection: on one made again, which may find a
// book that others changed in any way meanwhile, they are read anew.
TEST_F(LostConnection, WhatWasKeptForTheOldConnectionIsReadAnewOnTheNew)
{
    imDB::db->SQLExecute("INSERT INTO Accounts (acName, acDesc, acctID, acType, opBal, CreditLimit, Notes) "
                         "VALUES ('Bank', '', 'BANK', 'B', 0, 0, '')");
    imDB::db->SQLExecute("INSERT INTO AcMov (Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, RefNum, "
                         "Payee, TrnAmt) VALUES ('BNK', '', 0, 'BANK', '2026-05-01', '', 'BANK', '', 'P', 10)");
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    KeptBook& kept = imDB::db->Kept();
    kept.Update(KeptBook::ForBalances);
    ASSERT_EQ(kept.Balances().CurrentBalance("BANK"), Currency::FromRaw(100000));
    const quint64 version = kept.Version();

    EndWhileIdle();
    kept.Update(KeptBook::ForBalances);
    EXPECT_NE(kept.Version(), version);
    EXPECT_TRUE(kept.Balances().Whole());
    EXPECT_EQ(kept.Balances().CurrentBalance("BANK"), Currency::FromRaw(100000));
}

// A server stopped under the program, and started again: while it is down each step is told
// that it cannot be reached (one try to connect a step, the statements after it refused at once);
// once it is back the next step runs on a new connection with the same settings.
TEST(LostServer, AServerStoppedAndStartedAgainIsReachedAgainAtTheNextStep)
{
    PgSettings shared;
    KELVORA_PG_SETTINGS_OR_SKIP(shared);
    TestFolders folders;
    DialogRecorder dialogs;
    PrivatePgServer server;
    ASSERT_TRUE(server.IsValid()) << server.Error().toStdString();
    ASSERT_TRUE(server.OpenBooks()) << server.Error().toStdString();
    ASSERT_TRUE(Park("BEFORE"));
    const quint64 before = imDB::db->ConnectionNumber();

    ASSERT_TRUE(server.Stop()) << server.Error().toStdString();
    for (int step = 0; step < 2; ++step) {
        EXPECT_FALSE(imDB::db->SQLSelect("SELECT FITID FROM ImpTrans"));
        EXPECT_TRUE(imDB::db->ConnectionLost());
        EXPECT_TRUE(imDB::db->ErrorMessage().startsWith(kUnreachable)) << imDB::db->ErrorMessage().toStdString();
        // The server's own words (libpq indents its second line) read as written, line by line.
        for (const QString& line : imDB::db->ErrorMessage().split(u'\n'))
            EXPECT_EQ(line, line.trimmed()) << imDB::db->ErrorMessage().toStdString();
        EXPECT_FALSE(Park("DOWN"));
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(imDB::IsOpen());
    EXPECT_EQ(imDB::db->ConnectionNumber(), before);

    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(Parked(), QStringList{"BEFORE"});
    EXPECT_EQ(imDB::db->ConnectionNumber(), before + 1);
    EXPECT_TRUE(Park("AFTER"));
    EXPECT_EQ(Parked(), (QStringList{"AFTER", "BEFORE"}));
    imDB::db->Close();
    imDB::db.reset();
}

// The engine's own words follow the program's, a line each as the engine wrote them: trimmed,
// empty lines left out, and nothing in them shown as a control.
TEST(LostServer, TheEnginesOwnWordsReadCleanlyLineByLine)
{
    const QString details = QStringLiteral("\nDetails: ");
    const struct
    {
        const char* engine;
        const char* shown;   // after "Details: "; none when empty
    } cases[] = {
        {"connection to server at \"127.0.0.1\", port 5433 failed: Connection refused\n\tIs the server running on that "
         "host and accepting TCP/IP connections?\n",
         "connection to server at \"127.0.0.1\", port 5433 failed: Connection refused\nIs the server running on that host "
         "and accepting TCP/IP connections?"},
        {"server closed the connection unexpectedly\r\n\tThis probably means the server terminated abnormally\r\n"
         "\tbefore or while processing the request.\r\n",
         "server closed the connection unexpectedly\nThis probably means the server terminated abnormally\nbefore or while "
         "processing the request."},
        {"  one line, blanks around  ", "one line, blanks around"},
        {"a bell\a and an escape\x1b inside\n\n  \n\tafter empty lines", "a bell\\u0007 and an escape\\u001b inside\nafter empty lines"},
        {"a carriage\rreturn inside", "a carriage\\rreturn inside"},
        {"", ""},
        {" \n\t\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        for (const ConnectionLoss::Met met :
             {ConnectionLoss::Met::Nothing, ConnectionLoss::Met::Writing, ConnectionLoss::Met::Unreachable}) {
            const QString words = ConnectionLoss::Words(met, QString::fromUtf8(c.engine));
            const QString bare = ConnectionLoss::Words(met, QString());
            EXPECT_FALSE(bare.contains(u'\n'));
            const QString shown = QString::fromUtf8(c.shown);
            EXPECT_EQ(words.toStdString(), (shown.isEmpty() ? bare : bare + details + shown).toStdString());
        }
    }
}

namespace {

class LostCubeConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.IsValid());
        server = FakeCubeSQLServer::StartedIn(QDir(folders.Path()).filePath(QStringLiteral("cube")));
        ASSERT_TRUE(server);
        ASSERT_TRUE(imDB::OpenDatabase(3, "Books", "127.0.0.1", server->Port(), "admin", "admin"))
            << dialogs.messages.join("\n").toStdString();
        ASSERT_TRUE(Park("BEFORE"));
    }

    void TearDown() override
    {
        if (imDB::db)
            imDB::db->Close();
        imDB::db.reset();
        server.reset();
    }

    // The server ends the connection as it reads that statement.
    void DropAt(const QString& sql) { server->ReplyRaw(sql, QByteArray()); }

    TestFolders folders;
    DialogRecorder dialogs;
    std::unique_ptr<FakeCubeSQLServer> server;
};

} // namespace

// A cubeSQL server that drops the connection: the statement is told in plain words, the next
// one logs in again with the same login, selects the same database and runs; logins refused
// meanwhile are tried once a step.
TEST_F(LostCubeConnection, ADroppedConnectionIsToldAndMadeAgainWithItsDatabase)
{
    const quint64 before = imDB::db->ConnectionNumber();
    const QString dropping = QStringLiteral("SELECT FITID, Payee FROM ImpTrans");
    DropAt(dropping);
    EXPECT_FALSE(imDB::db->SQLSelect(dropping));
    EXPECT_TRUE(imDB::db->ConnectionLost());
    EXPECT_TRUE(imDB::db->ErrorMessage().startsWith(kLost)) << imDB::db->ErrorMessage().toStdString();
    EXPECT_TRUE(imDB::IsOpen());

    // Down: the login is refused, once a step.
    server->SetLogin("admin", "other");
    server->ClearCounters();
    for (int step = 0; step < 2; ++step) {
        EXPECT_EQ(Parked().value(0).left(8), "unread: ");
        EXPECT_TRUE(imDB::db->ConnectionLost());
        EXPECT_TRUE(imDB::db->ErrorMessage().startsWith(kUnreachable)) << imDB::db->ErrorMessage().toStdString();
        // The server's own words (libpq indents its second line) read as written, line by line.
        for (const QString& line : imDB::db->ErrorMessage().split(u'\n'))
            EXPECT_EQ(line, line.trimmed()) << imDB::db->ErrorMessage().toStdString();
        EXPECT_FALSE(Park("DOWN"));
        EXPECT_EQ(server->RefusedLogins(), step + 1);
        QCoreApplication::processEvents();
    }

    // Back: the next step logs in, selects the books again and reads them.
    server->SetLogin("admin", "admin");
    EXPECT_EQ(Parked(), QStringList{"BEFORE"});
    EXPECT_EQ(imDB::db->ConnectionNumber(), before + 1);
    EXPECT_TRUE(server->Statements().contains("USE DATABASE Books.db"));
}

// A transaction whose cubeSQL connection drops writes nothing, and nothing of it runs on the new
// connection: its COMMIT is refused as having written nothing.
TEST_F(LostCubeConnection, ATransactionWhoseConnectionDropsWritesNothing)
{
    {
        DBTransaction transaction;
        ASSERT_TRUE(transaction.IsOpen());
        ASSERT_TRUE(Park("IN"));
        server->ClearCounters();
        const QString dropping = QStringLiteral("SELECT COUNT(*) AS n FROM ImpTrans");
        DropAt(dropping);
        EXPECT_FALSE(imDB::db->SQLSelect(dropping));
        EXPECT_FALSE(Park("AFTER"));
        EXPECT_TRUE(imDB::db->ErrorMessage().startsWith(kLost)) << imDB::db->ErrorMessage().toStdString();
        EXPECT_FALSE(transaction.Commit());
        EXPECT_EQ(transaction.Ended(), Outcome::NotWritten);
    }
    EXPECT_EQ(Parked(), QStringList{"BEFORE"});
    EXPECT_FALSE(server->Statements().contains("COMMIT"));
}
