// Statements kept prepared on a PostgreSQL connection: every case gets a fresh database of
// its own on the test server, and reads what the server itself holds.
#include "support/TestMoney.h"
#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"
#include "support/PgRoundTrips.h"

#include "core/Common.h"
#include "db/DBAccounts.h"
#include "db/DBAcMov.h"
#include "db/DBTransaction.h"
#include "db/DBTransactions.h"
#include "db/LedgerRows.h"
#include "db/imDB.h"
#include "db/imDB_PostgreSQLDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <functional>
#include <memory>

namespace {

// Another program at work on the same books: a libpq connection of the test's own.
class OtherConnection
{
public:
    OtherConnection(const PgSettings& pg, const QString& database)
    {
        const QByteArray host = pg.host.toUtf8();
        const QByteArray port = QByteArray::number(pg.port);
        const QByteArray user = pg.user.toUtf8();
        const QByteArray password = pg.password.toUtf8();
        const QByteArray dbname = database.toUtf8();
        const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
        const char* values[] = {host.constData(), port.constData(), dbname.constData(), user.constData(),
                                password.constData(), nullptr};
        m_conn = PQconnectdbParams(keys, values, 0);
        // A change that waits on a lock of ours would wait for ever: it fails instead.
        Exec("SET lock_timeout = '10s'");
    }
    ~OtherConnection() { PQfinish(m_conn); }

    bool IsOpen() const { return PQstatus(m_conn) == CONNECTION_OK; }
    // Runs a statement; the server's error message, or empty.
    QString Exec(const QString& sql)
    {
        PGresult* r = PQexec(m_conn, sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        const QString error = ok ? QString() : QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        return error;
    }

private:
    PGconn* m_conn = nullptr;
};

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

    // A transaction of the program's, open, that renamed the account BANK1 "Changed".
    std::unique_ptr<DBTransaction> TransactionChangingBank()
    {
        auto transaction = std::make_unique<DBTransaction>();
        EXPECT_TRUE(transaction->IsOpen());
        imDB::db->SQLExecute("UPDATE Accounts SET acName = 'Changed' WHERE acctID = 'BANK1'");
        EXPECT_FALSE(imDB::db->Error());
        return transaction;
    }

    // The name the server holds a text under for our connection; empty when it holds none.
    QString PreparedName(const QString& start)
    {
        RecordSetPtr rs = imDB::db->SQLSelect("SELECT name FROM pg_prepared_statements WHERE statement LIKE ?",
                                              {start + "%"});
        return rs && !rs->AtEnd() ? rs->IdxField(1).StringValue() : QString();
    }

    // One posting as the posting code writes it, in a savepoint of its own when a transaction
    // is open: the header, the account's record loaded, and two legs. `meanwhile` runs
    // between the header and the load; `read` receives the account as the load read it.
    bool Post(qint64 accountKey, const Currency& amount, const std::function<void()>& meanwhile = {},
              DBAccounts* read = nullptr)
    {
        DBTransaction step;
        if (!step.IsOpen())
            return false;
        DBTransactions header;
        header.DtPosted = QDate(2024, 5, 1);
        header.AcctID = "BANK1";
        header.TrnAmount = amount;
        header.Posted = "Y";
        header.Origin = "BNK";
        if (!header.SaveData())
            return false;
        if (meanwhile)
            meanwhile();
        DBAccounts account;
        if (!account.mKey(accountKey))
            return false;
        if (read)
            *read = account;
        const auto leg = [&](const QString& id, const Currency& value) {
            DBAcMov m;
            m.Originator = "BNK";
            m.TranID = header.mKey();
            m.AcctID = id;
            m.DtPosted = header.DtPosted;
            m.TrnAmt = value;
            return m.SaveData();
        };
        if (!leg("BANK1", amount) || !leg(account.acctID, -amount))
            return false;
        return step.Commit();
    }

    TestFolders folders;
    DialogRecorder dialogs;
    PgSettings pg;
    std::unique_ptr<PgScratchDatabase> scratch;
    imDB_PostgreSQLDatabase* engine = nullptr;
};

// A language the server may be set to speak, with its own words for the errors the cases meet.
struct Language
{
    const char* name;
    const char* locale;           // lc_messages
    const char* divisionByZero;   // SELECT 1 / 0
    const char* stalePlan;        // a kept plan whose result type changed
    const char* missing;          // a prepared statement that does not exist
};

const Language kLanguages[] = {
    {"English", "C.UTF-8", "division by zero", "cached plan must not change result type", "does not exist"},
    {"German", "de_DE.UTF-8", "Division durch Null", "gecachter Plan darf den Ergebnistyp nicht ändern",
     "existiert nicht"},
    {"French", "fr_FR.UTF-8", "division par zéro", "le plan en cache ne doit pas modifier le type en résultat",
     "n'existe pas"},
    {"Spanish", "es_ES.UTF-8", "división por cero", "el plan almacenado no debe cambiar el tipo de resultado",
     "no existe"},
};

void PrintTo(const Language& language, std::ostream* out)
{
    *out << language.name;
}

// The same, on books whose server speaks the case's language from the connection's start:
// whatever the cache decides from an error must not hang on the server's words.
class PostgreSQLStatementsInLanguageTest : public PostgreSQLStatementsTest,
                                           public ::testing::WithParamInterface<Language>
{
protected:
    void SetUp() override
    {
        PostgreSQLStatementsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OtherConnection admin(pg, scratch->Name());
        ASSERT_TRUE(admin.IsOpen());
        ASSERT_EQ(admin.Exec(QStringLiteral("ALTER DATABASE %1 SET lc_messages TO '%2'")
                                 .arg(scratch->Name(), QString::fromLatin1(GetParam().locale)))
                      .toStdString(),
                  "");
        imDB::db->Close();
        ASSERT_TRUE(imDB::db->Connect()) << imDB::db->ErrorMessage().toStdString();
        // It speaks the language: its own words for a division by zero.
        ASSERT_EQ(imDB::db->SQLSelect(QStringLiteral("SELECT 1 / 0")), nullptr);
        ASSERT_TRUE(imDB::db->ErrorMessage().contains(QString::fromUtf8(GetParam().divisionByZero)))
            << imDB::db->ErrorMessage().toStdString();
    }

    QString Words(const char* Language::*words) const { return QString::fromUtf8(GetParam().*words); }
};

INSTANTIATE_TEST_SUITE_P(Languages, PostgreSQLStatementsInLanguageTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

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
    // The ledger's own text gives back "*": it is never kept, and planned at every run anyway.
    AddAccount("BIG", Money("0"));
    AddAccount("SMALL", Money("0"));
    imDB::db->SQLExecute(
        "INSERT INTO AcMov(Originator, AcctID, DtPosted, Payee, TrnAmt) "
        "SELECT 'BNK', CASE WHEN g % 500 = 0 THEN 'SMALL' ELSE 'BIG' END, "
        "to_char(date '2024-01-01' + g % 366, 'YYYY-MM-DD'), 'Payee ' || g % 7, g % 100 + 0.25 "
        "FROM generate_series(1, 1503) g", {});
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    const QString ledgerText = "Select * FROM AcMov WHERE AcMov.AcctID";
    const QString named = "SELECT DtPosted, TrnAmt FROM AcMov WHERE AcctID = ? AND DtPosted >= ? ORDER BY DtPosted, mKey";
    auto readLedger = [](const char* account) {
        int rows = 0;
        Currency sum;
        QDate last;
        const LedgerRows::Streamed streamed = LedgerRows::EachAccountMovement(
            account, QDate(2024, 1, 1), QDate(2024, 12, 31), [&](const RowValues&, const LedgerRows::Columns&, const QDate& date, SignedAmount amount) {
                EXPECT_LE(last, date);
                last = date;
                ++rows;
                sum += amount.Value();
                return true;
            });
        EXPECT_EQ(streamed, LedgerRows::Streamed::Read) << imDB::db->ErrorMessage().toStdString();
        return std::pair{rows, sum};
    };
    auto readNamed = [&named](const char* account) {
        int rows = 0;
        Currency sum;
        EXPECT_TRUE(imDB::db->SQLEach(named, {account, "2024-01-01"}, [&](const RowValues& row) {
            ++rows;
            sum += row.Amount(1);
            return true;
        })) << imDB::db->ErrorMessage().toStdString();
        return std::pair{rows, sum};
    };
    // Rows 500, 1000 and 1500 are SMALL's, 0.25 each; the other 1,500 are BIG's.
    const std::pair small{3, Money("0.75")};
    const std::pair big{1500, Money("74631.00")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(readLedger("SMALL"), small) << i;
        EXPECT_EQ(readNamed("SMALL"), small) << i;
    }
    EXPECT_EQ(PreparedOnServer(ledgerText), 0);
    EXPECT_EQ(PreparedOnServer("SELECT DtPosted, TrnAmt"), 1);
    EXPECT_EQ(readLedger("BIG"), big);
    EXPECT_EQ(readNamed("BIG"), big);
    EXPECT_EQ(PreparedOnServer("SELECT DtPosted, TrnAmt"), 0);
    {
        DBTransaction tx;
        ASSERT_TRUE(tx.IsOpen());
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(readLedger(i % 2 ? "SMALL" : "BIG").first, i % 2 ? small.first : big.first) << i;
            EXPECT_EQ(readNamed(i % 2 ? "SMALL" : "BIG").first, i % 2 ? small.first : big.first) << i;
            EXPECT_EQ(PreparedOnServer(ledgerText), 0) << i;
            EXPECT_EQ(PreparedOnServer("SELECT DtPosted, TrnAmt"), 0) << i;
        }
        EXPECT_TRUE(tx.Commit()) << imDB::db->ErrorMessage().toStdString();
    }
    EXPECT_EQ(readLedger("SMALL"), small);
    EXPECT_EQ(readNamed("BIG"), big);
    EXPECT_EQ(PreparedOnServer(ledgerText), 0);
    EXPECT_EQ(PreparedOnServer("SELECT DtPosted, TrnAmt"), 0);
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
    // A text that gives back "*" gives whatever columns the table has at each run: never kept.
    EXPECT_EQ(PreparedOnServer("SELECT * FROM Accounts"), 0);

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
    OtherConnection other(pg, scratch->Name());
    ASSERT_TRUE(other.IsOpen());
    ASSERT_EQ(other.Exec("ALTER TABLE Accounts ADD COLUMN Extra2 TEXT DEFAULT 'two'").toStdString(), "");
    RecordSetPtr rs = imDB::db->SQLSelect(all, {"BANK1"});
    ASSERT_TRUE(rs && !rs->AtEnd()) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(rs->Field("Extra2").StringValue(), "two");
    EXPECT_EQ(rs->Field("acName").StringValue(), "BANK1");

    // Changed by another connection in the middle of a transaction of ours: the run reads the
    // table as it now is, and the transaction stores what it wrote.
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(imDB::db->SQLSelect(all, {"BANK1"}), nullptr);
    {
        DBTransaction tx;
        // Another table: a row written to Accounts would hold off the other connection's change.
        DBAcMov kept;
        kept.AcctID = "BANK1";
        kept.TrnAmt = Money("1");
        ASSERT_TRUE(kept.SaveData());
        ASSERT_EQ(other.Exec("ALTER TABLE Accounts DROP COLUMN Extra1").toStdString(), "");
        rs = imDB::db->SQLSelect(all, {"BANK1"});
        ASSERT_TRUE(rs && !rs->AtEnd()) << imDB::db->ErrorMessage().toStdString();
        EXPECT_EQ(rs->ColumnIndex("Extra1"), -1);
        EXPECT_EQ(rs->Field("Extra2").StringValue(), "two");
        EXPECT_TRUE(tx.Commit()) << imDB::db->ErrorMessage().toStdString();
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov"), 1);
    EXPECT_EQ(PreparedOnServer("SELECT * FROM Accounts"), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(PostgreSQLStatementsTest, AQueryAfterAWithListIsKeptOnlyWhenItNamesItsColumns)
{
    AddAccount("BANK1", Money("1.5"));
    struct Case
    {
        const char* sql;
        bool kept;      // it names its columns: a table changed under it gives the same ones
        int prepared;   // statements of its text the server holds after three runs
    };
    const Case cases[] = {
        {"WITH k1 AS (SELECT CAST(? AS text) AS id) TABLE Accounts", false, 0},
        {"WITH RECURSIVE k2(id) AS MATERIALIZED (SELECT CAST(? AS text) UNION SELECT id FROM k2 /* ) */) "
         "CYCLE id SET seen USING path TABLE Accounts",
         false, 0},
        {"WITH k3 AS (SELECT CAST(? AS text) AS id) "
         "SELECT MIN(acctID) AS acctID, SUM(opBal) * 100 AS c FROM Accounts JOIN k3 ON k3.id = Accounts.acctID",
         true, 1},
    };
    OtherConnection other(pg, scratch->Name());
    ASSERT_TRUE(other.IsOpen());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        const QString sql = QString::fromUtf8(c.sql);
        SCOPED_TRACE(c.sql);
        for (int run = 0; run < 3; ++run) {
            RecordSetPtr rs = imDB::db->SQLSelect(sql, {"BANK1"});
            ASSERT_TRUE(rs && !rs->AtEnd()) << imDB::db->ErrorMessage().toStdString();
            EXPECT_EQ(rs->Field("acctID").StringValue(), "BANK1");
        }
        EXPECT_EQ(PreparedOnServer(sql.left(17)), c.prepared);

        // Another connection adds a column in the middle of a transaction of ours: the run
        // reads the table as it now is, and the transaction stores what it wrote.
        const QString extra = QStringLiteral("Extra%1").arg(i);
        {
            DBTransaction tx;
            DBAcMov kept;
            kept.AcctID = "BANK1";
            kept.TrnAmt = Money("1");
            ASSERT_TRUE(kept.SaveData());
            ASSERT_EQ(other.Exec(QStringLiteral("ALTER TABLE Accounts ADD COLUMN %1 TEXT DEFAULT 'added'").arg(extra))
                          .toStdString(),
                      "");
            RecordSetPtr rs = imDB::db->SQLSelect(sql, {"BANK1"});
            ASSERT_TRUE(rs && !rs->AtEnd()) << imDB::db->ErrorMessage().toStdString();
            EXPECT_EQ(rs->Field("acctID").StringValue(), "BANK1");
            if (c.kept)
                EXPECT_EQ(rs->Field("c").CurrencyValue(), Money("150"));
            else
                EXPECT_EQ(rs->Field(extra).StringValue(), "added");
            EXPECT_TRUE(tx.Commit()) << imDB::db->ErrorMessage().toStdString();
        }
        EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov"), i + 1);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

TEST_F(PostgreSQLStatementsTest, AColumnAddedByAnotherConnectionFailsNoPosting)
{
    // Record loads and lists that give back "*", run often enough to be kept were they
    // keepable; then, in each posting's transaction, another connection changes Accounts
    // between the header and the account's load. Every posting commits, the row read right.
    const qint64 bank = AddAccount("BANK1", Money("10"));
    DBAccounts sales;
    sales.acctID = "SALES";
    sales.acName = "Sales of Garden Goods";
    sales.acDesc = "Trade";
    sales.acType = "R";
    sales.opBal = Money("-12.50");
    sales.Notes = "kept";
    ASSERT_TRUE(sales.SaveData());
    const QString list = QStringLiteral("Select * FROM Accounts ORDER BY Accounts.acName");
    OtherConnection other(pg, scratch->Name());
    ASSERT_TRUE(other.IsOpen());
    struct Change
    {
        const char* sql;
        const char* notes;   // what the load reads in Notes after it
    };
    const Change changes[] = {
        {"ALTER TABLE Accounts ADD COLUMN Extra1 TEXT DEFAULT 'one'", "kept"},
        {"ALTER TABLE Accounts ADD COLUMN Extra2 NUMERIC(12,2)", "kept"},
        {"ALTER TABLE Accounts DROP COLUMN Extra1", "kept"},
        {"ALTER TABLE Accounts ALTER COLUMN acDesc TYPE varchar(200)", "kept"},
        // A column the record has, gone: read as empty.
        {"ALTER TABLE Accounts DROP COLUMN Notes", ""},
    };
    int posted = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.sql);
        for (int i = 0; i < 3; ++i) {
            DBAccounts before;
            ASSERT_TRUE(before.mKey(sales.mKey())) << imDB::db->ErrorMessage().toStdString();
            ASSERT_NE(imDB::db->SQLSelect(list), nullptr);
        }
        DBAccounts read;
        {
            DBTransaction tx;
            ASSERT_TRUE(tx.IsOpen());
            EXPECT_TRUE(Post(sales.mKey(), Money("100.25"), [&] { EXPECT_EQ(other.Exec(change.sql).toStdString(), ""); }, &read))
                << imDB::db->ErrorMessage().toStdString();
            RecordSetPtr rs = imDB::db->SQLSelect(list);
            ASSERT_TRUE(rs && !rs->AtEnd()) << imDB::db->ErrorMessage().toStdString();
            EXPECT_EQ(rs->Field("acctID").StringValue(), "BANK1");
            EXPECT_TRUE(tx.Commit()) << imDB::db->ErrorMessage().toStdString();
        }
        ++posted;
        EXPECT_EQ(read.acctID, "SALES");
        EXPECT_EQ(read.acName, "Sales of Garden Goods");
        EXPECT_EQ(read.acDesc, "Trade");
        EXPECT_EQ(read.opBal, Money("-12.50"));
        EXPECT_EQ(read.Notes, change.notes);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Transactions"), posted);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov WHERE AcctID = ? AND TrnAmt = ?", {"SALES", "-100.25"}), posted);
    }
    EXPECT_EQ(PreparedOnServer("Select * from Accounts"), 0);
    EXPECT_EQ(PreparedOnServer("Select * FROM Accounts ORDER BY"), 0);
    // The posting's own statements are kept as before.
    EXPECT_EQ(PreparedOnServer("insert into AcMov("), 1);
    EXPECT_NE(bank, -1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

TEST_P(PostgreSQLStatementsInLanguageTest, AStalePlanIsPreparedAgainOutsideATransactionAndFailsNoLaterOne)
{
    DBAccounts bank;
    bank.acctID = "BANK1";
    bank.acDesc = "Current account";
    bank.opBal = Money("12.34");
    ASSERT_TRUE(bank.SaveData());
    const QString byId = QStringLiteral("SELECT acDesc, opBal FROM Accounts WHERE acctID = ?");
    const QString keyed = QStringLiteral("SELECT mKey, acDesc FROM Accounts WHERE acctID = ? AND mKey > ?");
    auto descriptionBy = [&](const QString& sql, const QVariantList& values) {
        RecordSetPtr rs = imDB::db->SQLSelect(sql, values);
        return rs && !rs->AtEnd() ? rs->Field("acDesc").StringValue() : QStringLiteral("(none)");
    };
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(descriptionBy(byId, {"BANK1"}), "Current account") << imDB::db->ErrorMessage().toStdString();
        ASSERT_EQ(descriptionBy(keyed, {"BANK1", qint64(0)}), "Current account") << imDB::db->ErrorMessage().toStdString();
    }
    EXPECT_EQ(PreparedOnServer("SELECT acDesc, opBal"), 1);
    EXPECT_EQ(PreparedOnServer("SELECT mKey, acDesc"), 1);

    // The type of a column they name changes under both: the run that meets it, outside a
    // transaction, is prepared again and answers; the other one is let go with the rest.
    OtherConnection other(pg, scratch->Name());
    ASSERT_TRUE(other.IsOpen());
    ASSERT_EQ(other.Exec("ALTER TABLE Accounts ALTER COLUMN acDesc TYPE varchar(120)").toStdString(), "");
    RecordSetPtr rs = imDB::db->SQLSelect(byId, {"BANK1"});
    ASSERT_TRUE(rs && !rs->AtEnd()) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(rs->Field("acDesc").StringValue(), "Current account");
    EXPECT_EQ(rs->Field("opBal").CurrencyValue(), Money("12.34"));
    EXPECT_EQ(PreparedOnServer("SELECT acDesc, opBal"), 1);
    EXPECT_EQ(PreparedOnServer("SELECT mKey, acDesc"), 0);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(descriptionBy(keyed, {"BANK1", qint64(0)}), "Current account") << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(PreparedOnServer("SELECT mKey, acDesc"), 1);

    // Changed again: inside a transaction the run that meets it fails the transaction, with
    // the server's own message, and nothing of it is stored. Every kept statement is
    // forgotten with it, so the next transaction, reading through the other text, stores.
    ASSERT_EQ(other.Exec("ALTER TABLE Accounts ALTER COLUMN acDesc TYPE text").toStdString(), "");
    {
        DBTransaction tx;
        DBAcMov gone;
        gone.AcctID = "BANK1";
        gone.TrnAmt = Money("1");
        ASSERT_TRUE(gone.SaveData());
        EXPECT_EQ(imDB::db->SQLSelect(byId, {"BANK1"}), nullptr);
        EXPECT_TRUE(imDB::db->ErrorMessage().contains(Words(&Language::stalePlan)))
            << imDB::db->ErrorMessage().toStdString();
        EXPECT_FALSE(tx.Commit());
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov"), 0);
    {
        DBTransaction tx;
        DBAcMov kept;
        kept.AcctID = "BANK1";
        kept.TrnAmt = Money("2");
        ASSERT_TRUE(kept.SaveData()) << imDB::db->ErrorMessage().toStdString();
        EXPECT_EQ(descriptionBy(keyed, {"BANK1", qint64(0)}), "Current account") << imDB::db->ErrorMessage().toStdString();
        EXPECT_EQ(descriptionBy(byId, {"BANK1"}), "Current account") << imDB::db->ErrorMessage().toStdString();
        EXPECT_TRUE(tx.Commit()) << imDB::db->ErrorMessage().toStdString();
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov WHERE TrnAmt = 2"), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

TEST_P(PostgreSQLStatementsInLanguageTest, AStatementsOwnErrorIsReportedAndRunOnce)
{
    // A function that counts its runs on a sequence (which no rollback takes back) and then
    // raises an error of its own, with the codes and even the words of the server's errors
    // about prepared statements.
    imDB::db->SQLExecute(R"(CREATE SEQUENCE runs;
        CREATE FUNCTION fails_own(kind int, named text) RETURNS int LANGUAGE plpgsql AS $$
        BEGIN
          PERFORM nextval('runs');
          IF kind = 1 THEN
            RAISE EXCEPTION 'not supported here' USING ERRCODE = '0A000';
          ELSIF kind = 2 THEN
            RAISE EXCEPTION 'cached plan must not change result type' USING ERRCODE = '0A000';
          ELSE
            RAISE EXCEPTION 'prepared statement "%" does not exist', named USING ERRCODE = '26000';
          END IF;
        END $$;)");
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    const QString call = QStringLiteral("SELECT fails_own(?, ?)");
    auto runs = [&] { return Count("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM runs"); };
    const qint64 bank = AddAccount("BANK1", Money("1"));
    AddAccount("BANK2", Money("1"));
    const int keptBefore = engine->PreparedCount();
    struct Case
    {
        int kind;
        const char* message;
    };
    const Case cases[] = {{1, "not supported here"}, {2, "cached plan must not change result type"}, {3, "does not exist"}};
    qint64 expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Enough runs for the text to be kept and run by its name.
        for (int run = 0; run < 4; ++run) {
            // The name the server holds the call under, as the function's message gives it.
            const QVariantList values{c.kind, PreparedName("SELECT fails_own")};
            EXPECT_EQ(imDB::db->SQLSelect(call, values), nullptr);
            EXPECT_TRUE(imDB::db->ErrorMessage().contains(c.message)) << imDB::db->ErrorMessage().toStdString();
            EXPECT_EQ(runs(), ++expected) << run;
        }
        EXPECT_EQ(PreparedOnServer("SELECT fails_own"), 1);
        {
            DBTransaction tx;
            ASSERT_TRUE(Post(bank, Money("5")));
            const QVariantList values{c.kind, PreparedName("SELECT fails_own")};
            imDB::db->SQLExecute(call, values);
            EXPECT_TRUE(imDB::db->Error());
            EXPECT_TRUE(imDB::db->ErrorMessage().contains(c.message)) << imDB::db->ErrorMessage().toStdString();
            EXPECT_EQ(runs(), -1);   // the transaction refuses reads now
            EXPECT_FALSE(tx.Commit());
        }
        EXPECT_EQ(runs(), ++expected);
    }
    // A statement that runs one the server does not hold, by a name of the caller's: the
    // server's error, found where ours would be, is the statement's own at every run.
    for (int run = 0; run < 4; ++run) {
        EXPECT_EQ(imDB::db->SQLSelect(QStringLiteral("EXECUTE never_prepared"), {}), nullptr);
        EXPECT_TRUE(imDB::db->ErrorMessage().contains(Words(&Language::missing)))
            << imDB::db->ErrorMessage().toStdString();
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Transactions"), 0);
    // None of them was taken for a statement gone stale: what was kept is kept.
    EXPECT_GE(engine->PreparedCount(), keptBefore + 1);
    EXPECT_EQ(PreparedOnServer("insert into AcMov("), 1);
    EXPECT_EQ(PreparedOnServer("SELECT fails_own"), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

TEST_F(PostgreSQLStatementsTest, ADeallocateAllByHandIsSeenWhereverItStands)
{
    const qint64 bank = AddAccount("BANK1", Money("1"));
    const qint64 sales = AddAccount("SALES", Money("0"));
    struct Case
    {
        const char* sql;
        bool bound;   // sent with values, as one statement
    };
    const Case cases[] = {
        {"/* by hand */ DEALLOCATE ALL", false},
        {"SELECT 1; /* c */ DEALLOCATE ALL", false},
        {"-- c\n DEALLOCATE ALL", false},
        {"/* a /* b */ c */ DEALLOCATE ALL", false},
        {"SELECT ';'; DEALLOCATE ALL", false},
        {"SELECT $$;$$; deallocate all", false},
        {"SELECT E'\\''; DEALLOCATE ALL", false},
        {"/* by hand */ DEALLOCATE ALL", true},
        {";DEALLOCATE ALL", true},
        {"/* a /* b */ c */ DEALLOCATE ALL", true},
    };
    int posted = 0;
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        SCOPED_TRACE(c.sql);
        for (int round = 0; round < 2; ++round) {
            DBTransaction tx;
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(Post(i % 2 ? bank : sales, Money("7"))) << imDB::db->ErrorMessage().toStdString();
            ASSERT_TRUE(tx.Commit()) << imDB::db->ErrorMessage().toStdString();
            posted += 3;
        }
        ASSERT_GT(PreparedOnServer("insert into Transactions("), 0);
        if (c.bound)
            imDB::db->SQLExecute(sql, {});
        else
            imDB::db->SQLExecute(sql);
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        EXPECT_EQ(PreparedOnServer(""), 0);
        EXPECT_EQ(engine->PreparedCount(), 0);
        {
            DBTransaction tx;
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(Post(i % 2 ? bank : sales, Money("7"))) << imDB::db->ErrorMessage().toStdString();
            EXPECT_TRUE(tx.Commit()) << imDB::db->ErrorMessage().toStdString();
            posted += 3;
        }
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Transactions"), posted);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

TEST_P(PostgreSQLStatementsInLanguageTest, ADeallocateAllTheCacheCannotSeeFailsOneTransactionAtMost)
{
    // The server's statements let go inside a function: nothing in the text says so.
    imDB::db->SQLExecute("CREATE FUNCTION forget_statements() RETURNS int LANGUAGE plpgsql AS "
                         "$$ BEGIN EXECUTE 'DEALLOCATE ALL'; RETURN 1; END $$");
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    const qint64 bank = AddAccount("BANK1", Money("1"));
    const qint64 sales = AddAccount("SALES", Money("0"));
    auto postThree = [&] {
        DBTransaction tx;
        bool all = true;
        for (int i = 0; i < 3 && all; ++i)
            all = Post(i % 2 ? bank : sales, Money("3"));
        return all && tx.Commit();
    };
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(postThree()) << imDB::db->ErrorMessage().toStdString();
    const int kept = engine->PreparedCount();
    ASSERT_GT(kept, 0);

    ASSERT_NE(imDB::db->SQLSelect("SELECT forget_statements()"), nullptr) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(engine->PreparedCount(), kept);   // not seen
    // Inside a transaction the first statement that meets it fails the transaction; every
    // statement is forgotten at once, so the next transaction prepares them afresh.
    {
        DBTransaction tx;
        ASSERT_TRUE(tx.IsOpen());
        EXPECT_FALSE(Post(sales, Money("3")));
        EXPECT_TRUE(imDB::db->ErrorMessage().contains(Words(&Language::missing)))
            << imDB::db->ErrorMessage().toStdString();
        EXPECT_EQ(engine->PreparedCount(), 0);
        EXPECT_FALSE(tx.Commit());
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Transactions"), 6);
    for (int round = 0; round < 3; ++round)
        EXPECT_TRUE(postThree()) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Transactions"), 15);
    EXPECT_GT(engine->PreparedCount(), 0);

    // Outside a transaction the run that meets it did nothing: it is prepared again and run
    // once more, and its row is stored once.
    AddAccount("CASH", Money("1"));
    AddAccount("CARD", Money("1"));
    ASSERT_GT(PreparedOnServer("insert into Accounts("), 0);
    ASSERT_NE(imDB::db->SQLSelect("SELECT forget_statements()"), nullptr) << imDB::db->ErrorMessage().toStdString();
    const qint64 late = AddAccount("LATE", Money("1"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 5);
    EXPECT_EQ(Count("SELECT mKey FROM Accounts WHERE acctID = ?", {"LATE"}), late);
    EXPECT_EQ(PreparedOnServer("insert into Accounts("), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

TEST_P(PostgreSQLStatementsInLanguageTest, StatementsPreparedByHandMeetNoneOfTheCachesAndFailNoPosting)
{
    const qint64 bank = AddAccount("BANK1", Money("1"));
    const qint64 sales = AddAccount("SALES", Money("0"));
    // Names a user may give, with and without values, before the cache has prepared much and
    // in the middle of transactions whose postings it prepares.
    auto prepareByHand = [&](int from, int to) {
        for (int n = from; n <= to; ++n) {
            const QString sql = QStringLiteral("PREPARE kelvora_%1 AS SELECT %1 AS n").arg(n);
            if (n % 2)
                imDB::db->SQLExecute(sql);
            else
                imDB::db->SQLExecute(sql, {});
            EXPECT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        }
    };
    prepareByHand(1, 20);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        DBTransaction tx;
        ASSERT_TRUE(tx.IsOpen());
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(Post(i % 2 ? bank : sales, Money("4"))) << imDB::db->ErrorMessage().toStdString();
            prepareByHand(21 + 30 * round + 10 * i, 30 + 30 * round + 10 * i);
        }
        ASSERT_TRUE(tx.Commit()) << imDB::db->ErrorMessage().toStdString();
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Transactions"), 9);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov"), 18);
    EXPECT_EQ(PreparedOnServer("insert into AcMov("), 1);
    // The user's statements answer as the user prepared them.
    for (const int n : {1, 20, 55, 110})
        EXPECT_EQ(Count(QStringLiteral("EXECUTE kelvora_%1").arg(n)), n);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

TEST_F(PostgreSQLStatementsTest, LettingGoOfItsStatementsTheCacheLeavesTheUsersOwn)
{
    const qint64 bank = AddAccount("BANK1", Money("1"));
    const qint64 sales = AddAccount("SALES", Money("0"));
    // What makes the cache let go of all it keeps: a change of the tables, made outside a
    // transaction, inside one that goes on, and inside one that has failed (let go after it).
    struct Case
    {
        const char* name;
        bool inTransaction;
        bool failed;
    };
    const Case cases[] = {{"outside a transaction", false, false},
                          {"inside a transaction", true, false},
                          {"inside a failed transaction", true, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const QString mine = QStringLiteral("mine_%1").arg(n);
        imDB::db->SQLExecute(QStringLiteral("PREPARE %1 AS SELECT %2 AS n").arg(mine).arg(n));
        imDB::db->SQLExecute(QStringLiteral("PREPARE kelvora_%1 AS SELECT %1 AS n").arg(100 + n));
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(Post(i % 2 ? bank : sales, Money("2"))) << imDB::db->ErrorMessage().toStdString();
        const QString ours = PreparedName("insert into AcMov(");
        ASSERT_FALSE(ours.isEmpty());

        if (c.inTransaction)
            imDB::db->SQLExecute("BEGIN");
        if (c.failed) {
            imDB::db->SQLExecute("insert into DBInfo(mKey, GNumber) values (1, 0)");
            ASSERT_TRUE(imDB::db->Error());
        }
        imDB::db->SQLExecute(QStringLiteral("CREATE TABLE scratch_%1 (a int)").arg(n));
        if (c.inTransaction)
            imDB::db->SQLExecute(c.failed ? "ROLLBACK" : "COMMIT");
        ASSERT_TRUE(Post(bank, Money("2"))) << imDB::db->ErrorMessage().toStdString();

        // Ours are let go (and prepared afresh); the user's answer as the user prepared them.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM pg_prepared_statements WHERE name = ?", {ours}), 0);
        EXPECT_LE(PreparedOnServer("insert into AcMov("), 1);
        EXPECT_EQ(Count(QStringLiteral("EXECUTE %1").arg(mine)), n);
        EXPECT_EQ(Count(QStringLiteral("EXECUTE kelvora_%1").arg(100 + n)), 100 + n);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM pg_prepared_statements WHERE name LIKE 'mine%'"), n);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Transactions"), 12);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

// Letting go of all it keeps costs the cache one wait for the server however many it keeps:
// on a remote server each wait is a trip over the network, and a thousand of them hold up the
// statement that made it let go. Only its own go, inside a transaction too, and one that the
// server lost before fails nothing.
TEST_F(PostgreSQLStatementsTest, LettingGoOfAllItKeepsTakesTheCacheOneRoundTrip)
{
    PgRoundTrips wire(pg.host, quint16(pg.port));
    ASSERT_TRUE(wire.IsListening());
    imDB::db->Close();
    ASSERT_TRUE(imDB::OpenDatabase(2, scratch->Name(), QStringLiteral("127.0.0.1"), wire.Port(), pg.user, pg.password))
        << imDB::db->ErrorMessage().toStdString();
    engine = dynamic_cast<imDB_PostgreSQLDatabase*>(imDB::db.get());
    ASSERT_NE(engine, nullptr);
    constexpr int kTexts = 40;
    struct Case
    {
        const char* name;
        bool inTransaction;
        bool lostOne;   // the server let one of ours go first: the user's DEALLOCATE is what lets go
        bool clerk;     // a user whom the server lets run no PL/pgSQL: ours go one by one
    };
    const Case cases[] = {{"outside a transaction", false, false, false},
                          {"inside a transaction", true, false, false},
                          {"one already lost, inside a transaction", true, true, false},
                          {"one already lost, outside a transaction", false, true, false},
                          {"no PL/pgSQL, inside a transaction", true, false, true},
                          {"no PL/pgSQL, outside a transaction", false, false, true}};
    // The clerk may read and write the books and make tables, as the owner lets it.
    const QString clerk = scratch->Name() + QStringLiteral("_clerk");
    OtherConnection admin(pg, scratch->Name());
    ASSERT_TRUE(admin.IsOpen());
    struct DropRole
    {
        OtherConnection& admin;
        QString role;
        ~DropRole()
        {
            if (imDB::db)
                imDB::db->Close();
            admin.Exec(QStringLiteral("DROP OWNED BY %1").arg(role));
            admin.Exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
        }
    } dropRole{admin, clerk};
    for (const QString& grant : {QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'clerk'"),
                                 QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1"),
                                 QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %1"),
                                 QStringLiteral("GRANT CREATE ON SCHEMA public TO %1"),
                                 QStringLiteral("REVOKE USAGE ON LANGUAGE plpgsql FROM PUBLIC")})
        ASSERT_EQ(admin.Exec(grant.arg(clerk)).toStdString(), "");
    int n = 0;
    int mine = 0;   // the user's own statements on the connection
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        ++mine;
        if (c.clerk && imDB::UserName != clerk) {
            mine = 1;
            imDB::db->Close();
            ASSERT_TRUE(imDB::OpenDatabase(2, scratch->Name(), QStringLiteral("127.0.0.1"), wire.Port(), clerk,
                                           QStringLiteral("clerk")))
                << imDB::db->ErrorMessage().toStdString();
            engine = dynamic_cast<imDB_PostgreSQLDatabase*>(imDB::db.get());
            ASSERT_NE(engine, nullptr);
            ASSERT_EQ(imDB::db->SQLSelect("DO $$ BEGIN END $$"), nullptr);
        }
        imDB::db->SQLExecute(QStringLiteral("PREPARE mine_%1 AS SELECT %1 AS n").arg(n));
        imDB::db->SQLExecute(QStringLiteral("PREPARE kelvora_%1 AS SELECT %1 AS n").arg(100 + n));
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        for (int round = 0; round < 3; ++round) {
            for (int k = 0; k < kTexts; ++k)
                ASSERT_EQ(Count(QStringLiteral("SELECT ? + %1 AS v").arg(k), {qint64(n)}), n + k);
        }
        ASSERT_EQ(PreparedOnServer("SELECT $1 + "), kTexts);
        ASSERT_GE(engine->PreparedCount(), kTexts);

        if (c.inTransaction)
            imDB::db->SQLExecute("BEGIN");
        AddAccount(QStringLiteral("KEPT%1").arg(n), Money("1"));
        const QString letsGo = c.lostOne
                                   ? QStringLiteral("DEALLOCATE \"%1\"").arg(PreparedName("SELECT $1 + 7 AS"))
                                   : QStringLiteral("CREATE TABLE scratch_%1 (a int)").arg(n);
        const qint64 before = wire.Count();
        imDB::db->SQLExecute(letsGo);
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        // The statement itself, and the letting go.
        if (!c.clerk) {
            EXPECT_EQ(wire.Count() - before, 2);
        }
        EXPECT_EQ(engine->PreparedCount(), 0);
        if (c.inTransaction) {
            imDB::db->SQLExecute("COMMIT");
            ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        }

        EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE acctID = ?", {QStringLiteral("KEPT%1").arg(n)}), 1);
        EXPECT_EQ(PreparedOnServer("SELECT $1 + "), 0);
        EXPECT_EQ(Count(QStringLiteral("EXECUTE mine_%1").arg(n)), n);
        EXPECT_EQ(Count(QStringLiteral("EXECUTE kelvora_%1").arg(100 + n)), 100 + n);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM pg_prepared_statements WHERE name LIKE 'mine%'"), mine);
        // And the texts are kept afresh.
        for (int round = 0; round < 3; ++round)
            EXPECT_EQ(Count("SELECT ? + 3 AS v", {qint64(n)}), n + 3);
        EXPECT_EQ(PreparedOnServer("SELECT $1 + 3 AS"), 1);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

TEST_P(PostgreSQLStatementsInLanguageTest, ACommitOfAFailedTransactionIsReportedWhateverCommentsItCarries)
{
    const char* commits[] = {"COMMIT", "/* done */ COMMIT", "COMMIT -- done", "commit /* c */ ;", "END",
                             "COMMIT AND NO CHAIN", "-- c\n COMMIT"};
    for (const char* text : commits) {
        for (const bool bound : {false, true}) {
            const QString commit = QString::fromUtf8(text);
            SCOPED_TRACE(text);
            imDB::db->SQLExecute("BEGIN");
            ASSERT_FALSE(imDB::db->Error());
            imDB::db->SQLExecute("insert into DBInfo(mKey, GNumber) values (2, 0)");
            imDB::db->SQLExecute("insert into DBInfo(mKey, GNumber) values (1, 0)");
            ASSERT_TRUE(imDB::db->Error());
            if (bound)
                imDB::db->SQLExecute(commit, {});
            else
                imDB::db->SQLExecute(commit);
            EXPECT_TRUE(imDB::db->Error());
            EXPECT_EQ(imDB::db->ErrorMessage(), "The transaction was rolled back because a statement in it failed.");
            EXPECT_EQ(Count("SELECT COUNT(*) FROM DBInfo"), 1);
        }
    }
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

TEST_F(PostgreSQLStatementsTest, ALongReadStoppedEarlyLeavesTheConnectionAsItWas)
{
    // Each row the server makes moves a sequence on, whatever becomes of the statement: how far
    // it went tells how much of the answer was made.
    constexpr qint64 kRows = 2000000;
    imDB::db->SQLExecute("CREATE SEQUENCE made");
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    AddAccount("BANK1", Money("1.00"));
    const QString read = QStringLiteral("SELECT i, nextval('made') AS n FROM generate_series(1, ?) AS g(i)");
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "outside a transaction");
        const std::unique_ptr<DBTransaction> transaction = inTransaction ? TransactionChangingBank() : nullptr;
        ASSERT_TRUE(!inTransaction || transaction->IsOpen());
        const qint64 before = Count("SELECT nextval('made')");
        qint64 taken = 0;
        EXPECT_TRUE(imDB::db->SQLEachLong(read, {kRows}, [&](const RowValues& row) {
            EXPECT_EQ(row.Integer(0), ++taken);
            return taken < 3;
        })) << imDB::db->ErrorMessage().toStdString();
        EXPECT_FALSE(imDB::db->Error());
        EXPECT_EQ(taken, 3);
        // The rest was not made, and the connection reads on as before.
        EXPECT_LT(Count("SELECT nextval('made')") - before, kRows / 2);
        EXPECT_EQ(imDB::db->InTransaction(), inTransaction ? imDBInterface::TransactionState::Open
                                                           : imDBInterface::TransactionState::None);
        qint64 rows = 0, sum = 0;
        EXPECT_TRUE(imDB::db->SQLEachLong("SELECT i FROM generate_series(1, ?) AS g(i)", {qint64(1000)},
                                          [&](const RowValues& row) {
                                              ++rows;
                                              sum += row.Integer(0);
                                              return true;
                                          }));
        EXPECT_EQ(rows, 1000);
        EXPECT_EQ(sum, 500500);
        if (inTransaction) {
            ASSERT_TRUE(transaction->Commit());
            EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE acName = 'Changed'"), 1);
        }
    }
    // A statement that fails as it reads tells so, and leaves the connection to read on.
    EXPECT_FALSE(imDB::db->SQLEachLong("SELECT 1 / (5000 - i) FROM generate_series(1, ?) AS g(i)", {qint64(10000)},
                                       [](const RowValues&) { return true; }));
    EXPECT_TRUE(imDB::db->ErrorMessage().contains("division by zero")) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 1);
}

// A read by ranges of keys, over a table of the even keys 2 … 2 × kKeyed: several pieces.
class KeyRangeReadTest : public PostgreSQLStatementsTest
{
protected:
    static constexpr qint64 kKeyed = 100000;
    static constexpr qint64 kLast = 2 * kKeyed;

    void SetUp() override
    {
        PostgreSQLStatementsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        imDB::db->SQLExecute("CREATE TABLE Keyed (k bigint PRIMARY KEY, v text)");
        imDB::db->SQLExecute("INSERT INTO Keyed SELECT 2 * i, 'v' || i FROM generate_series(1, ?) AS g(i)", {kKeyed});
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    }
};

TEST_F(KeyRangeReadTest, ItsPiecesSeeOneViewAndHoldNoMoreRowsThanTheirKeys)
{
    // Another program changes the last keys once the first rows are in: no piece sees it.
    OtherConnection other(pg, scratch->Name());
    ASSERT_TRUE(other.IsOpen());
    qint64 rows = 0, sum = 0;
    int largestPiece = 0;
    bool seenOdd = false;
    EXPECT_TRUE(imDB::db->SQLEachByKey("SELECT k, v FROM Keyed WHERE k > ? AND k <= ?", {qint64(0), kLast},
                                       [&](const RowValues& row) {
        if (rows++ == 0) {
            EXPECT_EQ(other.Exec(QStringLiteral("INSERT INTO Keyed VALUES (%1, 'new')").arg(kLast - 1)), QString());
            EXPECT_EQ(other.Exec(QStringLiteral("DELETE FROM Keyed WHERE k = %1").arg(kLast)), QString());
        }
        sum += row.Integer(0);
        seenOdd = seenOdd || row.Integer(0) % 2;
        EXPECT_EQ(row.Text(1), QStringLiteral("v%1").arg(row.Integer(0) / 2));
        largestPiece = std::max(largestPiece, row.RowsKnown());
        return true;
    })) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(rows, kKeyed);
    EXPECT_EQ(sum, kKeyed * (kKeyed + 1));
    EXPECT_FALSE(seenOdd);
    EXPECT_GT(largestPiece, 0);
    EXPECT_LE(largestPiece, imDB_PostgreSQLDatabase::kRowsAPiece);
    EXPECT_EQ(imDB::db->InTransaction(), imDBInterface::TransactionState::None);
    // Read again, the change is there; keys far apart and a range holding none are read too.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Keyed WHERE k = ?", {kLast - 1}), 1);
    // Beyond the farthest a read cuts into pieces, the one key there is read all the same.
    const qint64 far = qint64(50) * imDB_PostgreSQLDatabase::kRowsAPiece;
    const qint64 farthest = 2 * imDB_PostgreSQLDatabase::kMostPieces * imDB_PostgreSQLDatabase::kRowsAPiece;
    imDB::db->SQLExecute("INSERT INTO Keyed VALUES (?, 'far'), (?, 'farthest')", {far, farthest});
    struct Case
    {
        qint64 after, last, rows, sum;
    };
    for (const Case& c : {Case{kLast - 4, kLast, 2, 2 * kLast - 3}, Case{kLast - 2, far, 2, kLast - 1 + far},
                          Case{kLast, far - 1, 0, 0}, Case{far, far, 0, 0}, Case{far - 1, farthest, 2, far + farthest}}) {
        SCOPED_TRACE(QStringLiteral("keys above %1 up to %2").arg(c.after).arg(c.last).toStdString());
        qint64 n = 0, s = 0;
        EXPECT_TRUE(imDB::db->SQLEachByKey("SELECT k FROM Keyed WHERE k > ? AND k <= ?", {c.after, c.last},
                                           [&](const RowValues& row) {
            ++n;
            s += row.Integer(0);
            return true;
        })) << imDB::db->ErrorMessage().toStdString();
        EXPECT_EQ(n, c.rows);
        EXPECT_EQ(s, c.sum);
    }
}

TEST_F(KeyRangeReadTest, StoppedEarlyItLeavesTheConnectionReadingOnInsideATransactionAndOut)
{
    // Each row the server makes moves a sequence on: how far it went tells how much was made.
    imDB::db->SQLExecute("CREATE SEQUENCE made");
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    AddAccount("BANK1", Money("1.00"));
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "outside a transaction");
        const std::unique_ptr<DBTransaction> transaction = inTransaction ? TransactionChangingBank() : nullptr;
        ASSERT_TRUE(!inTransaction || transaction->IsOpen());
        const qint64 before = Count("SELECT nextval('made')");
        qint64 taken = 0;
        EXPECT_TRUE(imDB::db->SQLEachByKey("SELECT k, nextval('made') FROM Keyed WHERE k > ? AND k <= ?",
                                           {qint64(0), kLast}, [&](const RowValues&) { return ++taken < 3; }))
            << imDB::db->ErrorMessage().toStdString();
        EXPECT_FALSE(imDB::db->Error());
        EXPECT_EQ(taken, 3);
        EXPECT_LT(Count("SELECT nextval('made')") - before, kKeyed / 2);
        EXPECT_EQ(imDB::db->InTransaction(), inTransaction ? imDBInterface::TransactionState::Open
                                                           : imDBInterface::TransactionState::None);
        // Inside the caller's transaction, the read sees what it wrote.
        qint64 rows = 0;
        EXPECT_TRUE(imDB::db->SQLEachByKey("SELECT a.acName FROM Accounts a WHERE a.mKey > ? AND a.mKey <= ?",
                                           {qint64(0), qint64(1000)}, [&](const RowValues& row) {
            ++rows;
            EXPECT_EQ(row.Text(0), inTransaction ? QStringLiteral("Changed") : QStringLiteral("BANK1"));
            return true;
        }));
        EXPECT_EQ(rows, 1);
        if (inTransaction) {
            ASSERT_TRUE(transaction->Commit());
            EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE acName = 'Changed'"), 1);
            imDB::db->SQLExecute("UPDATE Accounts SET acName = 'BANK1'");
        }
    }
}

TEST_F(KeyRangeReadTest, OneThatFailsAsItReadsTellsSo)
{
    // In a later piece than the first two, asked for at once; then wrong from the start.
    for (const QString& sql : {QStringLiteral("SELECT 1 / (50000 - k) FROM Keyed WHERE k > ? AND k <= ?"),
                               QStringLiteral("SELECT k FROM NoSuchTable WHERE k > ? AND k <= ?")}) {
        SCOPED_TRACE(sql.toStdString());
        qint64 rows = 0;
        EXPECT_FALSE(imDB::db->SQLEachByKey(sql, {qint64(0), kLast}, [&](const RowValues&) {
            ++rows;
            return true;
        }));
        EXPECT_TRUE(imDB::db->Error());
        EXPECT_TRUE(imDB::db->ErrorMessage().contains("division by zero") || imDB::db->ErrorMessage().contains("nosuchtable"))
            << imDB::db->ErrorMessage().toStdString();
        EXPECT_LT(rows, kKeyed);
        EXPECT_EQ(imDB::db->InTransaction(), imDBInterface::TransactionState::None);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Keyed"), kKeyed);
    }
}

} // namespace
