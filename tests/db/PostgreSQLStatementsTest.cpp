// Statements kept prepared on a PostgreSQL connection: every case gets a fresh database of
// its own on the test server, and reads what the server itself holds.
#include "support/TestMoney.h"
#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"

#include "core/Common.h"
#include "db/DBAccounts.h"
#include "db/DBAcMov.h"
#include "db/DBTransaction.h"
#include "db/LedgerRows.h"
#include "db/imDB.h"
#include "db/imDB_PostgreSQLDatabase.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class PostgreSQLStatementsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.IsValid());
        KELVORA_PG_SETTINGS_OR_SKIP(pg);
        scratch = std::make_unique<PgScratchDatabase>(pg);
        ASSERT_TRUE(scratch->IsValid()) << scratch->Error().toStdString();
        ASSERT_TRUE(imDB::OpenDatabase(2, scratch->Name(), pg.host, pg.port, pg.user, pg.password));
        engine = dynamic_cast<imDB_PostgreSQLDatabase*>(imDB::db.get());
        ASSERT_NE(engine, nullptr);
    }

    void TearDown() override
    {
        if (imDB::db)
            imDB::db->Close();
        imDB::db.reset();
        scratch.reset();
    }

    qint64 Count(const QString& sql, const QVariantList& values = {})
    {
        RecordSetPtr rs = imDB::db->SQLSelect(sql, values);
        return rs && !rs->AtEnd() ? rs->IdxField(1).IntegerValue() : -1;
    }

    // How many statements of this text the server keeps prepared for our connection.
    qint64 PreparedOnServer(const QString& start)
    {
        return Count("SELECT COUNT(*) FROM pg_prepared_statements WHERE statement LIKE ?", {start + "%"});
    }

    qint64 AddAccount(const QString& id, const Currency& opening)
    {
        DBAccounts a;
        a.acctID = id;
        a.acName = id;
        a.acType = "B";
        a.opBal = opening;
        EXPECT_TRUE(a.SaveData());
        return a.mKey();
    }

    TestFolders folders;
    DialogRecorder dialogs;
    PgSettings pg;
    std::unique_ptr<PgScratchDatabase> scratch;
    imDB_PostgreSQLDatabase* engine = nullptr;
};

TEST_F(PostgreSQLStatementsTest, OneTextRunWithManyValuesIsPreparedOnceAndAnswersEachRun)
{
    QList<qint64> keys;
    for (int i = 0; i < 30; ++i)
        keys.append(AddAccount(QStringLiteral("ACC%1").arg(i), Currency::FromRaw(i * 10000 + 2500)));
    // The insert went to the server once as a statement of its own, then ran with values only.
    EXPECT_EQ(PreparedOnServer("insert into Accounts("), 1);
    const QString byId = QStringLiteral("SELECT mKey, opBal FROM Accounts WHERE acctID = ?");
    for (int i = 29; i >= 0; --i) {
        SCOPED_TRACE(i);
        RecordSetPtr rs = imDB::db->SQLSelect(byId, {QStringLiteral("acc%1").arg(i)});
        ASSERT_TRUE(rs && !rs->AtEnd()) << imDB::db->ErrorMessage().toStdString();
        EXPECT_EQ(rs->Field("mKey").IntegerValue(), keys.at(i));
        EXPECT_EQ(rs->Field("opBal").CurrencyValue(), Currency::FromRaw(i * 10000 + 2500));
        rs->MoveNext();
        EXPECT_TRUE(rs->AtEnd());
    }
    EXPECT_EQ(PreparedOnServer("SELECT mKey, opBal FROM Accounts"), 1);
    // A value of another kind in the same place, and a null, still give the right rows.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE opBal > ?", {QVariant::fromValue(Money("20"))}), 10);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE opBal > ?", {20.5}), 9);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE opBal > ?", {qint64(28)}), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE opBal > ?", {QVariant()}), 0);
    // A text run once is not kept.
    EXPECT_EQ(Count("SELECT COUNT(*) + 0 FROM Accounts WHERE acctID LIKE ?", {"ACC1%"}), 11);
    EXPECT_EQ(PreparedOnServer("SELECT COUNT(*) + 0"), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(PostgreSQLStatementsTest, AnInsertAnswersTheKeyTheKeyQueryWouldRead)
{
    // Inserts of many forms, each followed by the key the program reads and the server's own answer.
    struct Case
    {
        const char* sql;
        QVariantList values;
    };
    const Case cases[] = {
        {"insert into AcMov(AcctID, TrnAmt) values (?, ?)", {"BANK1", 1.5}},
        {"INSERT INTO AcMov (AcctID, TrnAmt) VALUES (?, ?);  ", {"BANK1", 2.5}},
        // No key of its own: the key read is the one before.
        {"insert into plyears(fdate, tdate, txt) values (?, ?, ?);", {QDate(2024, 4, 1), QDate(2025, 3, 31), "y"}},
        // A comment at its end: the key is asked for afterwards, and is the same.
        {"insert into AcMov(AcctID, TrnAmt) values (?, ?) -- one more", {"CASH", 3.0}},
        {"insert into AcMov(AcctID, TrnAmt) values (?, ?), (?, ?)", {"TWO", 5.0, "TWO", 6.0}},
        // An explicit key takes nothing from the sequence.
        {"insert into DBInfo(mKey, GNumber) values (?, ?)", {qint64(7), qint64(0)}},
        {"insert into AcMov(AcctID, TrnAmt) values (?, ?) RETURNING mKey", {"CASH", 4.0}},
    };
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.sql);
            if (round > 0 && QString::fromLatin1(c.sql).contains("DBInfo"))
                imDB::db->SQLExecute("DELETE FROM DBInfo WHERE mKey = ?", {qint64(7)});
            imDB::db->SQLExecute(QString::fromLatin1(c.sql), c.values);
            ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
            const qint64 key = imDB::db->LastRowID();
            EXPECT_EQ(key, Count("select last_insert_rowid() id"));
            EXPECT_GT(key, 0);
        }
    }
    EXPECT_EQ(Count("SELECT MAX(mKey) FROM AcMov"), Count("SELECT mKey FROM AcMov WHERE TrnAmt = 4 ORDER BY mKey DESC LIMIT 1"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov"), 18);

    // Through the records: each new row's key is the row's own.
    for (int i = 0; i < 5; ++i) {
        DBAcMov m;
        m.AcctID = "BANK1";
        m.TrnAmt = Currency::FromUnits(100 + i);
        ASSERT_TRUE(m.SaveData());
        EXPECT_EQ(Count("SELECT mKey FROM AcMov WHERE TrnAmt = ?", {qint64(100 + i)}), m.mKey());
    }
    // A statement between the insert and the key query leaves the answer to the server.
    imDB::db->SQLExecute("insert into AcMov(AcctID, TrnAmt) values (?, ?)", {"BANK1", 9.0});
    const qint64 inserted = imDB::db->LastRowID();
    imDB::db->SQLExecute("SELECT nextval(pg_get_serial_sequence('acmov', 'mkey'))", {});
    EXPECT_EQ(imDB::db->LastRowID(), inserted + 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(PostgreSQLStatementsTest, AFailedStatementInATransactionRollsTheWholeTransactionBack)
{
    AddAccount("KEPT", Money("1"));
    AddAccount("KEPT2", Money("1"));
    const QString duplicate = QStringLiteral("insert into DBInfo(mKey, GNumber) values (?, ?)");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        {
            DBTransaction tx;
            ASSERT_TRUE(tx.IsOpen());
            {
                DBTransaction step;   // a savepoint, as a posting inside a longer run makes
                for (int i = 0; i < 3; ++i)
                    AddAccount(QStringLiteral("GONE%1").arg(i), Money("2"));
                EXPECT_TRUE(step.Commit());
            }
            // Prepared by now: the key 1 is taken.
            imDB::db->SQLExecute(duplicate, {qint64(1), qint64(0)});
            ASSERT_TRUE(imDB::db->Error());
            // The transaction refuses everything after the failure, and its commit says so.
            EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE acctID = ?", {"KEPT"}), -1);
            EXPECT_TRUE(imDB::db->Error());
            EXPECT_FALSE(tx.Commit());
            EXPECT_EQ(imDB::db->ErrorMessage(), "The transaction was rolled back because a statement in it failed.");
        }
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 2);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE acctID LIKE ?", {"GONE%"}), 0);
    }
    // The statements of the rolled-back transactions serve the next one.
    {
        DBTransaction tx;
        AddAccount("LATER", Money("3"));
        imDB::db->SQLExecute(duplicate, {qint64(2), qint64(0)});
        EXPECT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        EXPECT_TRUE(tx.Commit());
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 3);
    EXPECT_EQ(PreparedOnServer("insert into Accounts("), 1);
    // Each failed insert showed its database error; nothing else was said.
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(PostgreSQLStatementsTest, ALongLedgerIsPlannedForItsAccountEveryTimeItIsRead)
{
    // An account holding most of the movements and one holding a few, read through one text:
    // the short reads are kept prepared until the text first reads a long ledger; from then
    // on it is planned for its values on every run, on the server and in a transaction alike.
    AddAccount("BIG", Money("0"));
    AddAccount("SMALL", Money("0"));
    imDB::db->SQLExecute(
        "INSERT INTO AcMov(Originator, AcctID, DtPosted, Payee, TrnAmt) "
        "SELECT 'BNK', CASE WHEN g % 500 = 0 THEN 'SMALL' ELSE 'BIG' END, "
        "to_char(date '2024-01-01' + g % 366, 'YYYY-MM-DD'), 'Payee ' || g % 7, g % 100 + 0.25 "
        "FROM generate_series(1, 1503) g", {});
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    const QString text = "Select * FROM AcMov WHERE AcMov.AcctID";
    auto read = [](const char* account) {
        int rows = 0;
        Currency sum;
        QDate last;
        const LedgerRows::Streamed streamed = LedgerRows::EachAccountMovement(
            account, QDate(2024, 1, 1), QDate(2024, 12, 31), [&](const RowValues&, const LedgerRows::Columns&, const QDate& date, Currency amount) {
                EXPECT_LE(last, date);
                last = date;
                ++rows;
                sum += amount;
                return true;
            });
        EXPECT_EQ(streamed, LedgerRows::Streamed::Read) << imDB::db->ErrorMessage().toStdString();
        return std::pair{rows, sum};
    };
    // Rows 500, 1000 and 1500 are SMALL's, 0.25 each; the other 1,500 are BIG's.
    const std::pair small{3, Money("0.75")};
    const std::pair big{1500, Money("74631.00")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read("SMALL"), small) << i;
    EXPECT_EQ(PreparedOnServer(text), 1);
    EXPECT_EQ(read("BIG"), big);
    EXPECT_EQ(PreparedOnServer(text), 0);
    {
        DBTransaction tx;
        ASSERT_TRUE(tx.IsOpen());
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(read(i % 2 ? "SMALL" : "BIG").first, i % 2 ? small.first : big.first) << i;
            EXPECT_EQ(PreparedOnServer(text), 0) << i;
        }
        EXPECT_TRUE(tx.Commit()) << imDB::db->ErrorMessage().toStdString();
    }
    EXPECT_EQ(read("SMALL"), small);
    EXPECT_EQ(read("BIG"), big);
    EXPECT_EQ(PreparedOnServer(text), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(PostgreSQLStatementsTest, AReconnectStartsWithNothingPrepared)
{
    const QString byId = QStringLiteral("SELECT acName FROM Accounts WHERE acctID = ?");
    AddAccount("BANK1", Money("1"));
    AddAccount("BANK2", Money("1"));
    EXPECT_NE(imDB::db->SQLSelect(byId, {"BANK1"}), nullptr);
    EXPECT_NE(imDB::db->SQLSelect(byId, {"BANK2"}), nullptr);
    EXPECT_GE(engine->PreparedCount(), 2);

    imDB::db->Close();
    EXPECT_EQ(engine->PreparedCount(), 0);
    ASSERT_TRUE(imDB::db->Connect());
    EXPECT_EQ(engine->PreparedCount(), 0);
    // The first runs on the new connection are inside a transaction: a statement thought
    // prepared but gone would fail it.
    {
        DBTransaction tx;
        ASSERT_TRUE(tx.IsOpen());
        for (int i = 0; i < 3; ++i) {
            AddAccount(QStringLiteral("NEW%1").arg(i), Money("1"));
            RecordSetPtr rs = imDB::db->SQLSelect(byId, {QStringLiteral("NEW%1").arg(i)});
            ASSERT_TRUE(rs && !rs->AtEnd()) << imDB::db->ErrorMessage().toStdString();
            EXPECT_EQ(rs->Field("acName").StringValue(), QStringLiteral("NEW%1").arg(i));
        }
        EXPECT_TRUE(tx.Commit()) << imDB::db->ErrorMessage().toStdString();
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 5);
    EXPECT_EQ(PreparedOnServer("SELECT acName FROM Accounts"), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(PostgreSQLStatementsTest, ATableChangedBetweenTwoRunsOfOneTextIsReadAsItNowIs)
{
    AddAccount("BANK1", Money("1"));
    const QString all = QStringLiteral("SELECT * FROM Accounts WHERE acctID = ?");
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(imDB::db->SQLSelect(all, {"BANK1"}), nullptr);

    // Changed on this connection, inside a transaction: the next run reads the new column.
    {
        DBTransaction tx;
        imDB::db->SQLExecute("ALTER TABLE Accounts ADD COLUMN Extra1 TEXT DEFAULT 'one'");
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        RecordSetPtr rs = imDB::db->SQLSelect(all, {"BANK1"});
        ASSERT_TRUE(rs && !rs->AtEnd()) << imDB::db->ErrorMessage().toStdString();
        EXPECT_EQ(rs->Field("Extra1").StringValue(), "one");
        EXPECT_TRUE(tx.Commit());
    }
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(imDB::db->SQLSelect(all, {"BANK1"}), nullptr);

    // Changed by another connection: the next run, outside a transaction, reads the new column.
    imDB_PostgreSQLDatabase other;
    ASSERT_TRUE(other.Connect()) << other.ErrorMessage().toStdString();
    other.SQLExecute("ALTER TABLE Accounts ADD COLUMN Extra2 TEXT DEFAULT 'two'");
    ASSERT_FALSE(other.Error()) << other.ErrorMessage().toStdString();
    RecordSetPtr rs = imDB::db->SQLSelect(all, {"BANK1"});
    ASSERT_TRUE(rs && !rs->AtEnd()) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(rs->Field("Extra2").StringValue(), "two");
    EXPECT_EQ(rs->Field("acName").StringValue(), "BANK1");

    // Changed by another connection in the middle of a transaction of ours: the run fails
    // and the transaction is rolled back whole; the next run reads the table as it now is.
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(imDB::db->SQLSelect(all, {"BANK1"}), nullptr);
    {
        DBTransaction tx;
        // Another table: a row written to Accounts would hold off the other connection's change.
        DBAcMov gone;
        gone.AcctID = "BANK1";
        gone.TrnAmt = Money("1");
        ASSERT_TRUE(gone.SaveData());
        other.SQLExecute("ALTER TABLE Accounts DROP COLUMN Extra1");
        ASSERT_FALSE(other.Error()) << other.ErrorMessage().toStdString();
        EXPECT_EQ(imDB::db->SQLSelect(all, {"BANK1"}), nullptr);
        EXPECT_FALSE(tx.Commit());
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov"), 0);
    rs = imDB::db->SQLSelect(all, {"BANK1"});
    ASSERT_TRUE(rs && !rs->AtEnd()) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(rs->ColumnIndex("Extra1"), -1);
    EXPECT_EQ(rs->Field("Extra2").StringValue(), "two");

    // Statements let go of by a script are prepared again, inside a transaction too.
    imDB::db->SQLExecute("DEALLOCATE ALL");
    {
        DBTransaction tx;
        AddAccount("KEPT", Money("1"));
        ASSERT_NE(imDB::db->SQLSelect(all, {"KEPT"}), nullptr) << imDB::db->ErrorMessage().toStdString();
        EXPECT_TRUE(tx.Commit());
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 2);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

} // namespace

namespace {

TEST_F(PostgreSQLStatementsTest, RowsHandedOverInPlaceReadAsARecordSetReadsThem)
{
    AddAccount("BANK1", Money("12.34"));
    AddAccount("CASH", Money("-0.05"));
    AddAccount("LARGE", Money("-999999999999.99"));
    const QString sql = QStringLiteral(
        "SELECT mKey, acctID, opBal, ? AS d, ? AS t, acctID = ? AS b, 1.5::float8 AS f, NULL AS n "
        "FROM Accounts ORDER BY mKey");
    const QVariantList values{QDate(2024, 6, 30), QDateTime(QDate(2024, 3, 31), QTime(10, 30)), "cash"};
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        RecordSetPtr rs = imDB::db->SQLSelect(sql, values);
        ASSERT_TRUE(rs) << imDB::db->ErrorMessage().toStdString();
        int rows = 0;
        ASSERT_TRUE(imDB::db->SQLEach(sql, values, [&](const RowValues& row) {
            EXPECT_FALSE(rs->AtEnd());
            EXPECT_EQ(row.ColumnIndex(QLatin1StringView("OPBAL")), 2);
            EXPECT_EQ(row.ColumnIndex(QLatin1StringView("none")), -1);
            EXPECT_EQ(rs->FieldCount(), 8);
            ExpectRowReadsAsRecordSet(row, *rs);
            EXPECT_EQ(row.Amount(2), rs->Field("opBal").CurrencyValue());
            rs->MoveNext();
            ++rows;
            return true;
        }));
        EXPECT_EQ(rows, 3);
        EXPECT_TRUE(rs->AtEnd());
    }
    EXPECT_EQ(imDB::db->SQLEach("SELECT * FROM NoSuchTable WHERE a = ?", {1}, [](const RowValues&) { return true; }),
              false);
    EXPECT_TRUE(imDB::db->Error());
}

} // namespace
