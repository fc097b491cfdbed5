// Many hands on one book. What the book counts of its movements, for the ledger pages to tell
// what changed, costs each writer what it wrote: a long run of postings in one transaction, as
// an import posts them, costs in proportion to its length, and little more than the same writes
// with the counting switched off. On a server no writer of movements waits for another's open
// transaction, a reader folds the counts' records without waiting for anyone or changing a sum,
// and what the program keeps of the book stays at least as wide as a whole read of it, whatever
// order the writers commit in.
#include "support/AppTestEnv.h"
#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"
#include "support/EngineBook.h"
#include "support/TestAccounts.h"
#include "support/TestMoney.h"
#include "support/WorkClock.h"

#include "core/Common.h"
#include "core/kvExtendsDate.h"
#include "db/DBAcMov.h"
#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/DBTransactions.h"
#include "db/imDB.h"
#include "db/imDB_PostgreSQLDatabase.h"
#include "posting/EntryWriter.h"
#include "ui/main/WidestLedger.h"
#include "db/KeptBook.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <libpq-fe.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {

class ManyWritersTest : public AppTestEnv, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        AppTestEnv::SetUp();
        kvExtendsDate::SetToday(QDate(2024, 3, 15));
        Common::folderSQL = QDir(BuiltResources()).filePath("SQL");
        book.Open(GetParam(), QStringLiteral("ManyWriters"), &dialogs);
        if (HasFatalFailure() || IsSkipped())
            return;
        AddTestAccount("CASH", "Cash in hand", "A", "100.00");
        AddTestAccount("SALES", "Sales", "R", "0");
        AddTestAccount("RENT", "Rent", "E", "0");
        chart = {QStringLiteral("CASH"), QStringLiteral("SALES"), QStringLiteral("RENT")};
    }

    void TearDown() override
    {
        book.Close();
        Common::folderSQL.clear();
        kvExtendsDate::SetToday(QDate());
        AppTestEnv::TearDown();
    }

    // An entry of two movements between the accounts, as an imported line is posted: a
    // savepoint of its own inside whatever transaction is open.
    bool Post(const char* debited, const char* credited, const QDate& day, Currency amount, const QString& reference)
    {
        DBTransactions header;
        header.DtPosted = day;
        header.AcctID = QString::fromLatin1(debited);
        header.TrnAmount = amount;
        header.Origin = QStringLiteral("BNK");
        header.Posted = QStringLiteral("Y");
        std::vector<DBAcMov> movements(2);
        for (int i = 0; i < 2; ++i) {
            movements[i].Originator = QStringLiteral("IMPORT");
            movements[i].AcctID = QString::fromLatin1(i ? credited : debited);
            movements[i].DtPosted = day;
            movements[i].TrnType = QStringLiteral("DEBIT");
            movements[i].RefNum = reference;
            movements[i].Payee = QStringLiteral("Northern Counties Office Supplies");
            movements[i].TrnAmt = i ? -amount : amount;
        }
        return EntryWriter::SaveNewEntry(std::move(header), std::move(movements), chart);
    }

    // `count` entries posted in one transaction, as an import run posts its lines.
    bool PostInOneTransaction(int count)
    {
        DBTransaction run;
        if (!run.IsOpen())
            return false;
        for (int i = 0; i < count; ++i) {
            const QDate day = QDate(2023, 1, 1).addDays(i % 400);
            if (!Post(i % 3 ? "CASH" : "RENT", "SALES", day, Currency::FromUnits(1 + i % 997),
                      QStringLiteral("IMP-%1").arg(++posted)))
                return false;
        }
        return run.Commit();
    }

    // Runs one statement on the open book; the case fails when it does not run.
    static void Execute(const QString& sql, const QVariantList& values = {})
    {
        imDB::db->SQLExecute(sql, values);
        ASSERT_FALSE(imDB::db->Error()) << sql.toStdString() << ": " << imDB::db->ErrorMessage().toStdString();
    }

    // A number the open book answers.
    static qint64 Number(const QString& sql)
    {
        const RecordSetPtr rs = imDB::db->SQLSelect(sql);
        return rs && !rs->AtEnd() ? rs->IdxField(1).IntegerValue() : -1;
    }

    DialogRecorder dialogs;
    EngineBook book;
    QSet<QString> chart;
    int posted = 0;
};

// Posts 2,500 and then 10,000 entries of two movements, each run in one transaction, into a new
// book with the counting on and, in each round, into one with it switched off (its triggers taken
// away), the two in alternating order. A neighbour's work on the machine slows some runs down, by
// as much as a half, for a while: each cost is judged against the run next to it in time, the
// longer run against the shorter in the same book and the counted against the not counted of the
// same round and length, and the median of those judgements is the test's.
TEST_P(ManyWritersTest, PostingsInOneTransactionCostInProportionToWhatTheyWrite)
{
    const bool server = GetParam() == 2;
    constexpr int kSizes[] = {2500, 10000};
    // A run on the server takes seconds; one in a file a fraction of one.
    const int rounds = server ? 3 : 24;
    std::vector<double> longer, counted;   // per counted book; per round
    int books = 0;
    for (int round = 0; round < rounds; ++round) {
        qint64 costs[2][2] = {};   // [counting][size]
        for (int turn = 0; turn < 2; ++turn) {
            const int on = (turn == 0) == (round % 2 == 0) ? 1 : 0;
            EngineBook run;
            ASSERT_NO_FATAL_FAILURE(run.Open(GetParam(), QStringLiteral("Run%1").arg(++books), &dialogs));
            for (const char* id : {"CASH", "SALES", "RENT"})
                ASSERT_NO_FATAL_FAILURE(AddTestAccount(QString::fromLatin1(id), QString::fromLatin1(id), id[0] == 'S' ? "R" : "A", "0"));
            if (on == 0 && server) {
                ASSERT_NO_FATAL_FAILURE(Execute(QStringLiteral("ALTER TABLE AcMov DISABLE TRIGGER USER")));
            } else if (on == 0) {
                for (const char* trigger : {"AcMovAdded", "AcMovRemoved", "AcMovChanged"})
                    ASSERT_NO_FATAL_FAILURE(Execute(QStringLiteral("DROP TRIGGER %1").arg(QLatin1StringView(trigger))));
            }
            WorkClock clock(server ? Number(QStringLiteral("SELECT pg_backend_pid()")) : 0);
            ASSERT_TRUE(clock.Readable()) << "the server's processor time cannot be read";
            for (int size = 0; size < 2; ++size) {
                clock.Start();
                ASSERT_TRUE(PostInOneTransaction(kSizes[size])) << dialogs.messages.join("\n").toStdString();
                costs[on][size] = clock.Elapsed();
            }
            EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) FROM AcMov")), 2 * (kSizes[0] + kSizes[1]));
        }
        std::printf("posting costs (ms): counted %.0f and %.0f, not counted %.0f and %.0f\n", costs[1][0] / 1e6,
                    costs[1][1] / 1e6, costs[0][0] / 1e6, costs[0][1] / 1e6);
        longer.push_back(double(costs[1][1]) / double(costs[1][0]));
        for (int size = 0; size < 2; ++size)
            counted.push_back(double(costs[1][size]) / double(costs[0][size]));
    }
    const auto median = &WorkClock::Median;
    std::printf("medians: the longer run %.2f times the shorter, the counted %.2f times the not counted\n",
                median(longer), median(counted));
    // Four times the entries cost at most four times as much, and a half again for what a
    // longer run of a bigger book costs the engine itself. The counting costs a tenth or two
    // of the writes; the room above it is for a busy machine: counts that made the writers
    // queue on one row would cost several times the writes, and more the longer the run.
    EXPECT_LE(median(longer), 4 * 1.5);
    EXPECT_LE(median(counted), 1.5);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ManyWritersTest, ::testing::Values(1, 2), EngineName);

// The book on a server, with connections of other users' programs beside the program's own.
class ManyWritersOnAServerTest : public ManyWritersTest
{
protected:
    void TearDown() override
    {
        others.clear();
        ManyWritersTest::TearDown();
    }

    // A connection of another user's program to the book. A statement that waits for a lock
    // longer than a few seconds fails instead of waiting on: a wait is seen, never a hang.
    std::shared_ptr<imDBInterface> Connection()
    {
        auto connection = std::make_shared<imDB_PostgreSQLDatabase>();
        EXPECT_TRUE(connection->Connect()) << connection->ErrorMessage().toStdString();
        connection->SQLExecute(QStringLiteral("SET lock_timeout = '3s'"));
        EXPECT_FALSE(connection->Error()) << connection->ErrorMessage().toStdString();
        others << connection;
        return connection;
    }

    // Runs `work` with `connection` as the program's open book, as that user's program runs it.
    static void As(const std::shared_ptr<imDBInterface>& connection, const std::function<void()>& work)
    {
        const std::shared_ptr<imDBInterface> ours = imDB::db;
        imDB::db = connection;
        work();
        imDB::db = ours;
    }

    // Lets the program send the fold its last read found due, as it does once back in its event
    // loop, and waits for it to end; whether one was sent.
    static bool FoldEnded()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        auto& ours = dynamic_cast<imDB_PostgreSQLDatabase&>(*imDB::db);
        const bool sent = ours.BesideOwed();
        ours.WaitBeside();
        return sent;
    }

    // The program's last read found a fold due and sent it, and no record is left once it ended.
    // The test server serves the other test programs' books at the same time: a transaction of one
    // of them that ends just as a fold looks at it cannot be told from one of this book, and holds
    // the fold back below it. The fold the program sends is then sent again, as a later read
    // would, until none is held back.
    static void ExpectEveryRecordFolded()
    {
        EXPECT_TRUE(FoldEnded()) << "the read sent no fold";
        EXPECT_EQ(FoldUntilNoRecordIsLeft(), 0) << "records are left that no fold folds";
    }

    // How long one statement of another user took, in milliseconds; the case fails when it
    // does not run.

    static qint64 Timed(imDBInterface& connection, const QString& sql, const QVariantList& values = {})
    {
        QElapsedTimer clock;
        clock.start();
        connection.SQLExecute(sql, values);
        const qint64 ms = clock.elapsed();
        EXPECT_FALSE(connection.Error()) << sql.toStdString() << ": " << connection.ErrorMessage().toStdString();
        return ms;
    }

    // The counts of movements as a reader reads them, the number of records not yet folded, and
    // the movements there are.
    static std::tuple<qint64, qint64, qint64> Counts()
    {
        return {Number(QStringLiteral("SELECT Movements FROM AcMovCounts")),
                Number(QStringLiteral("SELECT COUNT(*) FROM AcMovChanges")),
                Number(QStringLiteral("SELECT COUNT(*) FROM AcMov"))};
    }

    const QStringList types = {QStringLiteral("A"), QStringLiteral("R")};
    QList<std::shared_ptr<imDBInterface>> others;
};

// One user's transaction stays open after it posted an entry, changed a movement's amount and
// removed a movement; another user meanwhile adds, changes and removes movements of its own,
// commits first and reads the book between its writes, as its ledger page does. Nobody waits,
// and after both what that user's program keeps holds a whole read.
TEST_P(ManyWritersOnAServerTest, NoWriterOfMovementsWaitsForAnotherAndWhatIsKeptHoldsAWholeRead)
{
    {
        DBTransaction committed;
        ASSERT_TRUE(Post("CASH", "SALES", QDate(2024, 1, 10), Money("5000.00"), QStringLiteral("C-1")));
        ASSERT_TRUE(Post("RENT", "CASH", QDate(2024, 1, 12), Money("20.00"), QStringLiteral("C-2")));
        ASSERT_TRUE(committed.Commit());
    }
    const std::shared_ptr<imDBInterface> second = Connection();
    ASSERT_FALSE(HasFailure());
    WidestLedger shown;   // the second user's page
    As(second, [&] { EXPECT_TRUE(shown.Reread(types)); });

    // The program's own user: an import under way, say.
    auto open = std::make_unique<DBTransaction>();
    ASSERT_TRUE(open->IsOpen());
    ASSERT_TRUE(Post("CASH", "SALES", QDate(2024, 2, 1), Money("-7777777.77"), QStringLiteral("F-1")));
    ASSERT_NO_FATAL_FAILURE(Execute(QStringLiteral("UPDATE AcMov SET TrnAmt = TrnAmt * 1000 WHERE RefNum = 'C-1'")));
    ASSERT_NO_FATAL_FAILURE(Execute(QStringLiteral("DELETE FROM AcMov WHERE RefNum = 'C-2' AND AcctID = 'RENT'")));

    // The second's own movements, each statement committed at once; its keys come after the
    // first's, which commits later.
    const QString insert = QStringLiteral("INSERT INTO AcMov (Originator, AcctID, DtPosted, TrnAmt, RefNum, Payee) "
                                          "VALUES ('BNK', ?, ?, ?, ?, ?)");
    const struct
    {
        const char* step;
        QString sql;
        QVariantList values;
    } steps[] = {
        {"one added", insert, {"CASH", QDate(2024, 2, 3), QVariant::fromValue(Money("12.50")), "S-1", "Second User"}},
        {"another added", insert, {"SALES", QDate(2024, 2, 4), QVariant::fromValue(Money("-99.00")), "S-2", "Second User"}},
        {"its amount changed", QStringLiteral("UPDATE AcMov SET TrnAmt = ? WHERE RefNum = 'S-1'"),
         {QVariant::fromValue(Money("888888.88"))}},
        {"its payee changed", QStringLiteral("UPDATE AcMov SET Payee = ? WHERE RefNum = 'S-1'"),
         {"MWMWMWMWMWMWMWMWMWMWMWMWMWMW"}},
        {"one removed", QStringLiteral("DELETE FROM AcMov WHERE RefNum = 'S-2'"), {}},
        {"one more added", insert, {"SALES", QDate(2024, 2, 5), QVariant::fromValue(Money("-1.00")), "S-3", "Second User"}},
    };
    for (const auto& [step, sql, values] : steps) {
        SCOPED_TRACE(step);
        EXPECT_LT(Timed(*second, sql, values), 1000);
        QElapsedTimer clock;
        clock.start();
        As(second, [&] { shown.Reread(types); });
        EXPECT_LT(clock.elapsed(), 1000);
    }

    // The first commits last: its keys lie below those read meanwhile.
    ASSERT_TRUE(open->Commit());
    open.reset();
    As(second, [&] { shown.Reread(types); });
    WidestLedger whole;
    {
        // As a book opened anew reads it, on a connection of its own.
        const std::shared_ptr<imDBInterface> fresh = Connection();
        As(fresh, [&] { whole = WidestLedger::Read(types); });
    }
    EXPECT_TRUE(shown == whole) << "what is kept is not what a whole read makes";
    EXPECT_EQ(std::get<0>(Counts()), std::get<2>(Counts()));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

// Records of the counts grown many are folded by the reader that meets them, into the folded
// sums: while another reader folds and another writer has records it has not committed, the
// fold waits for neither and leaves them be, and no sum changes.
TEST_P(ManyWritersOnAServerTest, AReaderFoldsTheCountsWithoutWaitingAndNoSumChanges)
{
    ASSERT_TRUE(PostInOneTransaction(300));
    const auto [counted, records, rows] = Counts();
    EXPECT_EQ(counted, rows);
    ASSERT_GT(records, 256) << "each movement written adds a record";
    {
        // Inside a transaction of the program's own, a read folds nothing: what it folded would
        // stay locked until that one ended, and a failure would end that one too.
        DBTransaction open;
        ASSERT_TRUE(open.IsOpen());
        ASSERT_TRUE(Post("CASH", "SALES", QDate(2024, 2, 2), Money("1.00"), QStringLiteral("OPEN-1")));
        WidestLedger::Read(types);
        FoldEnded();
        EXPECT_EQ(Counts(), std::tuple(counted + 2, records + 2, rows + 2));
        open.Rollback();
    }
    EXPECT_EQ(Counts(), std::tuple(counted, records, rows));
    // Outside one, the next read folds them.
    WidestLedger::Read(types);
    ExpectEveryRecordFolded();
    EXPECT_EQ(Counts(), std::tuple(counted, qint64(0), rows));
    ASSERT_TRUE(PostInOneTransaction(300));
    const auto [movementsBefore, recordsBefore, rowsBefore] = Counts();
    ASSERT_GT(recordsBefore, 256);

    // A writer with a movement not yet committed, and another reader folding and not yet done.
    const std::shared_ptr<imDBInterface> writer = Connection();
    const std::shared_ptr<imDBInterface> folder = Connection();
    ASSERT_FALSE(HasFailure());
    Timed(*writer, QStringLiteral("BEGIN"));
    Timed(*writer, QStringLiteral("INSERT INTO AcMov (AcctID, DtPosted, TrnAmt, RefNum) VALUES ('CASH', '2024-02-01', 3, 'W-1')"));
    Timed(*folder, QStringLiteral("BEGIN"));
    Timed(*folder, DBModule::GetSQL(QStringLiteral("WidestFold")));
    ASSERT_FALSE(HasFailure());

    // The program's read folds what is left to it: nothing, and it waits for nobody.
    QElapsedTimer clock;
    clock.start();
    const WidestLedger meanwhile = WidestLedger::Read(types);
    FoldEnded();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(Counts(), std::tuple(movementsBefore, recordsBefore, rowsBefore));

    EXPECT_LT(Timed(*folder, QStringLiteral("COMMIT")), 1000);
    EXPECT_LT(Timed(*writer, QStringLiteral("COMMIT")), 1000);
    // The other reader's fold left only the writer's record, which it could not fold.
    EXPECT_EQ(Counts(), std::tuple(movementsBefore + 1, qint64(1), rowsBefore + 1));

    // The program's next read sees the writer's movement and folds it in.
    ASSERT_TRUE(PostInOneTransaction(150));
    const WidestLedger after = WidestLedger::Read(types);
    ExpectEveryRecordFolded();
    EXPECT_FALSE(after == meanwhile);
    EXPECT_EQ(Counts(), std::tuple(rowsBefore + 301, qint64(0), rowsBefore + 301));
    WidestLedger whole;
    {
        const std::shared_ptr<imDBInterface> fresh = Connection();
        As(fresh, [&] { whole = WidestLedger::Read(types); });
    }
    EXPECT_TRUE(after == whole);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

// The server numbers its transactions across its databases: a session of another database
// that keeps a transaction open (another program's, a forgotten one) never holds back the fold
// of this book's counts, as one of this book does until it ends.
TEST_P(ManyWritersOnAServerTest, ATransactionLeftOpenInAnotherDatabaseHoldsNoFoldBack)
{
    const std::optional<PgSettings> settings = TestPgSettings();
    ASSERT_TRUE(settings);
    PgScratchDatabase elsewhere(*settings);
    ASSERT_TRUE(elsewhere.IsValid()) << elsewhere.Error().toStdString();
    const QByteArray where = QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
                                 .arg(settings->host).arg(settings->port).arg(settings->user, settings->password,
                                                                               elsewhere.Name())
                                 .toUtf8();
    PGconn* other = PQconnectdb(where.constData());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK) << PQerrorMessage(other);
    const auto run = [](PGconn* connection, const char* sql) {
        PGresult* result = PQexec(connection, sql);
        const bool ran = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
        return ran;
    };
    // Open, and numbered: it has written.
    ASSERT_TRUE(run(other, "BEGIN"));
    ASSERT_TRUE(run(other, "SELECT pg_current_xact_id()"));

    ASSERT_TRUE(PostInOneTransaction(300));
    const auto [counted, records, rows] = Counts();
    ASSERT_GT(records, 256);
    WidestLedger::Read(types);
    ExpectEveryRecordFolded();
    EXPECT_EQ(Counts(), std::tuple(counted, qint64(0), rows));

    // One of this book, left open, holds back what was written after it began.
    const std::shared_ptr<imDBInterface> writer = Connection();
    Timed(*writer, QStringLiteral("BEGIN"));
    Timed(*writer, QStringLiteral("SELECT pg_current_xact_id()"));
    ASSERT_TRUE(PostInOneTransaction(300));
    WidestLedger::Read(types);
    FoldEnded();
    EXPECT_GT(std::get<1>(Counts()), 256);
    Timed(*writer, QStringLiteral("ROLLBACK"));
    WidestLedger::Read(types);
    ExpectEveryRecordFolded();
    EXPECT_EQ(std::get<0>(Counts()), std::get<2>(Counts()));

    run(other, "ROLLBACK");
    PQfinish(other);
}

// Another user's imports commit 1,000,000 movements, 200,000 in each statement, each of which
// adds one record of the counts. The program's refill of what it keeps after each reads what was
// added, with nothing to fold, and each refill after them costs what a refill cost before them, all
// before any vacuum ran. A cost is the processor time of the program's thread and of the server's
// process, judged against the engine alone reading the same rows next to it in time, round after
// round: a neighbour's work slows both alike for a while, and the median of the judgements is the
// test's.
TEST_P(ManyWritersOnAServerTest, RefillsAfterAnotherUsersBigImportCostWhatWasAdded)
{
    for (const char* table : {"AcMovChanges", "AcMovFolded"})
        ASSERT_NO_FATAL_FAILURE(
            Execute(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = false)").arg(QLatin1StringView(table))));
    ASSERT_TRUE(PostInOneTransaction(5));
    WidestLedger shown;
    ASSERT_TRUE(shown.Reread(types));
    WorkClock clock(Number(QStringLiteral("SELECT pg_backend_pid()")));
    ASSERT_TRUE(clock.Readable()) << "the server's processor time cannot be read";
    const auto refill = [&] {
        clock.Start();
        shown.Reread(types);
        return double(clock.Elapsed());
    };
    // The engine alone: the question whether the book changed (which sums the counts' records
    // not yet folded) and the movements added, each value read as the engine gives it (texts, a
    // date, an amount) and let go.
    const QString question = DBModule::GetSQL(QStringLiteral("WidestOpenings"));
    const auto engineAlone = [&](qint64 after) {
        clock.Start();
        qint64 highest = 0;
        EXPECT_TRUE(imDB::db->SQLEach(question, {}, [&](const RowValues& row) {
            highest = row.Integer(row.ColumnIndex(QLatin1StringView("LastMovement")));
            return true;
        }));
        qint64 rows = 0;
        qint64 read = 0;
        EXPECT_TRUE(imDB::db->SQLEach(QStringLiteral("SELECT AcctID, DtPosted, TrnAmt, TrnType, RefNum, Originator, Payee "
                                                     "FROM AcMov WHERE mKey > ? AND mKey <= ?"),
                                      {after, highest}, [&](const RowValues& row) {
                                          for (const int text : {0, 3, 4, 5, 6})
                                              read += row.Utf8(text).size();
                                          read += row.Date(1).day() + (row.Amount(2).IsNegative() ? 1 : 0);
                                          return ++rows > 0;
                                      }));
        EXPECT_GT(read, 0);
        const double cost = double(clock.Elapsed());
        EXPECT_EQ(rows, highest - after);
        return cost;
    };
    // Rounds of postings of the program's own, each posting refilled: the round's refills against
    // the engine alone reading what each posting added, the two in turn. One posting's refill costs
    // a millisecond or two, which a scheduler's tick moves by a third: a round sums enough postings
    // for the engine's side to lie above the floor a timing can judge. The median share of the
    // rounds, and the median of the engine's sums, in milliseconds.
    constexpr int kRounds = 5;
    constexpr int kPostingsInARound = 20;
    int postingsMade = 0;
    const auto postings = [&](const QString& name) {
        std::vector<double> shares;
        std::vector<double> engines;
        for (int round = 0; round < kRounds; ++round) {
            double refills = 0;
            double engine = 0;
            for (int posting = 0; posting < kPostingsInARound; ++posting) {
                const qint64 before = Number(QStringLiteral("SELECT MAX(mKey) FROM AcMov"));
                EXPECT_TRUE(Post("CASH", "SALES", QDate(2024, 3, 1 + postingsMade++ % 28), Money("12.34"),
                                 QStringLiteral("%1-%2-%3").arg(name).arg(round).arg(posting)));
                if ((round + posting) % 2 == 1) {
                    engine += engineAlone(before);
                    refills += refill();
                } else {
                    refills += refill();
                    engine += engineAlone(before);
                }
            }
            shares.push_back(refills / engine);
            engines.push_back(engine / 1e6);
        }
        return std::pair{WorkClock::Median(shares), WorkClock::Median(engines)};
    };
    const auto [before, engineBefore] = postings(QStringLiteral("BEFORE"));
    // Every refill after them reads only what was added: what it keeps is kept on.
    const quint64 keeping = imDB::db->Kept().Ledgers().Epoch();

    const std::shared_ptr<imDBInterface> importer = Connection();
    ASSERT_FALSE(HasFailure());
    constexpr int kImports = 5;
    constexpr int kImported = 200000;
    std::vector<double> shares;
    for (int import = 0; import < kImports; ++import) {
        const qint64 last = Number(QStringLiteral("SELECT MAX(mKey) FROM AcMov"));
        const qint64 records = std::get<1>(Counts());
        Timed(*importer,
              QStringLiteral("INSERT INTO AcMov (Originator, AcctID, DtPosted, TrnType, RefNum, Payee, TrnAmt) "
                             "SELECT 'IMPORT', CASE i % 3 WHEN 0 THEN 'CASH' WHEN 1 THEN 'SALES' ELSE 'RENT' END, "
                             "to_char(DATE '2020-01-01' + (i % 1460), 'YYYY-MM-DD'), 'DEBIT', 'BIG-' || i, "
                             "'Payee ' || (i % 300), (i % 2000 - 1000) * 1.25 "
                             "FROM generate_series(CAST(? AS integer), CAST(? AS integer)) AS n(i)"),
              {qint64(import) * kImported + 1, qint64(import + 1) * kImported});
        ASSERT_FALSE(HasFailure());
        EXPECT_EQ(std::get<1>(Counts()), records + 1) << "the statement added a record of the counts for each movement";

        // Read once first, as each read after it finds them: the movements' rows marked as the
        // import's committed ones. Then the refill and the engine alone in turn.
        engineAlone(last);
        double engine = 0;
        double refilled = 0;
        if (import % 2 == 1) {
            engine = engineAlone(last);
            refilled = refill();
        } else {
            refilled = refill();
            engine = engineAlone(last);
        }
        EXPECT_FALSE(dynamic_cast<imDB_PostgreSQLDatabase&>(*imDB::db).BesideOwed()) << "a fold was sent during the refill";
        shares.push_back(refilled / engine);
        std::printf("the refill after 200,000 more: %.0f ms, the engine alone %.0f ms\n", refilled / 1e6, engine / 1e6);
    }
    // What it adds to the engine's reading is the program's own taking of each movement: its
    // ledgers' bounds, references and texts.
    EXPECT_LE(WorkClock::Median(shares), 3);

    // Refills after them cost what they cost before them: no text or reference it keeps is copied.
    const auto [after, engineAfter] = postings(QStringLiteral("AFTER"));
    std::printf("refills of %d postings against the engine alone, before the imports: %.2f (the engine %.1f ms), "
                "after them: %.2f (the engine %.1f ms)\n",
                kPostingsInARound, before, engineBefore, after, engineAfter);
    if (WorkClock::AboveFloor(std::min(engineBefore, engineAfter))) {
        EXPECT_LE(after, 2 * before);
    }

    EXPECT_EQ(imDB::db->Kept().Ledgers().Epoch(), keeping) << "a refill read the book whole";
    EXPECT_EQ(std::get<0>(Counts()), std::get<2>(Counts()));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ManyWritersOnAServerTest, ::testing::Values(2), EngineName);

} // namespace
