/*
 * Runs the CubeSQL client against a fake server over the loopback address and checks what both
 * ends saw. The fixture starts a server on a temporary folder, logs a client in and selects
 * books.db, so a test begins with an empty database. A test may first set how the server replies
 * (rows per packet, compression, extra columns, forced errors), then sends SQL through Run or
 * Select, and reads the record set, the client's error state or the server's counters. Those
 * counters run from the start of the fixture, so tests that count one exchange clear them just
 * before it.
 */
#include "support/FakeCubeSQLServer.h"

#include "core/Currency.h"
#include "db/CubeSQLServer.h"

#include <QDate>
#include <QSet>
#include <QElapsedTimer>
#include <QThread>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Google Test builds a new fixture for each test, so tables, server settings and counters do not
// carry over from one to the next.
class CubeSQLClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        server = std::make_unique<FakeCubeSQLServer>(dir.filePath("databases"));
        ASSERT_TRUE(server->Start());
        // Prepare reads the server's port, so it has to come after Start.
        Prepare(client);
        ASSERT_TRUE(client.Connect()) << client.ErrorMessage().toStdString();
        Run("CREATE DATABASE books.db IF NOT EXISTS;");
        Run("USE DATABASE books.db;");
    }

    void TearDown() override
    {
        client.Close();
        server->Stop();
    }

    void Prepare(CubeSQLServer& c, const QString& user = "admin", const QString& password = "admin")
    {
        c.Host = "127.0.0.1";
        c.Port = server->Port();
        c.UserName = user;
        c.Password = password;
        c.TimeoutSeconds = 5;
        c.QueryTimeoutSeconds = 20;   // a fault shows as a failure, not as a hang
    }

    void Run(const QString& sql, const QVariantList& values = {})
    {
        client.SQLExecute(sql, values);
        // ASSERT leaves only Run, not the test that called it: the failure is recorded and the
        // test goes on with its next line.
        ASSERT_FALSE(client.Error()) << sql.toStdString() << ": " << client.ErrorMessage().toStdString();
    }

    // ASSERT macros need a function that returns void, so this one uses EXPECT and can hand back
    // null after recording the failure.
    RecordSetPtr Select(const QString& sql, const QVariantList& values = {})
    {
        RecordSetPtr rs = client.SQLSelect(sql, values);
        EXPECT_TRUE(rs) << sql.toStdString() << ": " << client.ErrorMessage().toStdString();
        return rs;
    }

    void FillBig(int rows)
    {
        Run("CREATE TABLE big (n INTEGER, label TEXT)");
        Run(QString("INSERT INTO big (n, label) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                    "SELECT x, 'line ' || x FROM c").arg(rows));
    }

    // Declared first and so destroyed last: the client and the server are gone before the folder
    // with their databases is removed.
    QTemporaryDir dir;
    std::unique_ptr<FakeCubeSQLServer> server;
    CubeSQLServer client;
};

TEST_F(CubeSQLClient, LogsInListsCreatesAndUsesDatabases)
{
    EXPECT_TRUE(client.IsConnected());
    Run("SET AUTOCOMMIT TO ON");
    Run("CREATE DATABASE Shop.db");
    RecordSetPtr rs = Select("SHOW DATABASES");
    ASSERT_TRUE(rs);
    QStringList names;
    for (; !rs->AtEnd(); rs->MoveNext())
        names << rs->IdxField(1).StringValue();
    // Capitals sort before small letters here, so Shop.db precedes books.db.
    EXPECT_EQ(names, QStringList({"Shop.db", "books.db"}));

    // A missing database is an error the opener can see; the connection stays usable.
    client.SQLExecute("USE DATABASE Missing.db");
    EXPECT_TRUE(client.Error());
    EXPECT_EQ(client.ErrorCode(), FakeCubeSQLServer::DatabaseNotFound);
    Run("USE DATABASE Shop.db");
    Run("CREATE TABLE t (v TEXT)");
    Run("INSERT INTO t VALUES ('in shop')");
    Run("USE DATABASE books.db");
    // Table t exists in Shop.db alone, so this failure shows that USE DATABASE really switched
    // back. The single login below shows that switching did not reconnect.
    EXPECT_FALSE(client.SQLSelect("SELECT v FROM t"));
    EXPECT_EQ(server->Logins(), 1);
}

TEST_F(CubeSQLClient, RefusedLoginReportsTheServersCodeAndLeavesNothingOpen)
{
    struct Case { const char* user; const char* password; };
    const Case cases[] = {{"admin", "wrong"}, {"Admin", "admin"}, {"someone", "admin"}, {"admin", ""}};
    for (const Case& c : cases) {
        // A client of its own for each case leaves the fixture's logged-in client out of it. The
        // second case differs from the true login only in the capital A, so user names are
        // case-sensitive.
        CubeSQLServer other;
        Prepare(other, c.user, c.password);
        EXPECT_FALSE(other.Connect()) << c.user << "/" << c.password;
        EXPECT_TRUE(other.Error());
        EXPECT_EQ(other.ErrorCode(), FakeCubeSQLServer::LoginFailed);
        EXPECT_EQ(other.ErrorMessage(), "Invalid user name or password.");
        EXPECT_FALSE(other.IsConnected());
    }
    EXPECT_EQ(server->RefusedLogins(), 4);

    // The é is two bytes in UTF-8, c3 a9, so the login succeeds only if both ends turn the
    // password into the same bytes.
    server->SetLogin("qerto", "s3cr\xc3\xa9t");
    CubeSQLServer other;
    Prepare(other, "qerto", QString::fromUtf8("s3cr\xc3\xa9t"));
    EXPECT_TRUE(other.Connect()) << other.ErrorMessage().toStdString();
}

TEST_F(CubeSQLClient, ConnectFailsClearlyWithoutAServer)
{
    QTcpServer probe;   // a port known to be free once closed
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 freePort = probe.serverPort();
    probe.close();

    CubeSQLServer other;
    Prepare(other);
    other.Port = freePort;
    EXPECT_FALSE(other.Connect());
    EXPECT_EQ(other.ErrorCode(), CubeSQLServer::ErrorNoConnection);
    EXPECT_FALSE(other.IsConnected());

    other.Port = 0;
    EXPECT_FALSE(other.Connect());
    EXPECT_EQ(other.ErrorCode(), CubeSQLServer::ErrorInvalidAddress);

    // A server that takes the connection but never answers the login.
    QTcpServer silent;
    // The system completes the TCP handshake for a listening socket even if nobody accepts the
    // connection. Connect therefore gets past connecting and waits for the login reply until
    // TimeoutSeconds runs out, which is why this reports a timeout and not ErrorNoConnection.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    other.Port = silent.serverPort();
    other.TimeoutSeconds = 1;
    EXPECT_FALSE(other.Connect());
    EXPECT_EQ(other.ErrorCode(), CubeSQLServer::ErrorTimeout);
    EXPECT_FALSE(other.IsConnected());

    CubeSQLServer never;
    never.SQLExecute("PING;");
    EXPECT_EQ(never.ErrorCode(), CubeSQLServer::ErrorNotConnected);
    EXPECT_FALSE(never.SQLSelect("SELECT 1"));
}

TEST_F(CubeSQLClient, ValuesArriveInTheirTypes)
{
    Run("CREATE TABLE v (i INTEGER, r REAL, t TEXT, b BLOB, n TEXT)");
    // The integer is one above the smallest qint64 and would lose digits as a double. The blob
    // starts with a zero byte, so a reader that stops at NUL would return it empty. 2.25 is exact
    // in binary and can be compared for equality.
    Run("INSERT INTO v VALUES (-9223372036854775807, 2.25, 'Zoë €', X'00FF10', NULL)");
    RecordSetPtr rs = Select("SELECT i, r, t, b, n FROM v");
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Columns(), QStringList({"i", "r", "t", "b", "n"}));
    EXPECT_EQ(rs->Field("i").Value(), QVariant::fromValue<qint64>(-9223372036854775807LL));
    EXPECT_EQ(rs->Field("i").Value().metaType(), QMetaType::fromType<qint64>());
    EXPECT_EQ(rs->Field("r").Value(), QVariant(2.25));
    EXPECT_EQ(rs->Field("t").Value(), QVariant(QString::fromUtf8("Zoë €")));
    EXPECT_EQ(rs->Field("b").Value(), QVariant(QByteArray("\x00\xff\x10", 3)));
    EXPECT_FALSE(rs->Field("n").Value().isValid());

    // No rows still names the columns.
    rs = Select("SELECT i, t FROM v WHERE 0");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_EQ(rs->Columns(), QStringList({"i", "t"}));
    EXPECT_TRUE(rs->AtEnd());
}

TEST_F(CubeSQLClient, TenThousandRowsArriveInChunksWholeAndInOrder)
{
    FillBig(10000);
    // -1 turns compression off and 1024 packs larger replies, so the same 10000 rows are read both
    // ways. Clearing the counters on each pass keeps the counts below to one SELECT.
    for (const int compressAbove : {-1, 1024}) {
        server->SetCompressAbove(compressAbove);
        server->ClearCounters();
        RecordSetPtr rs = Select("SELECT n, label FROM big ORDER BY n");
        ASSERT_TRUE(rs);
        ASSERT_EQ(rs->RecordCount(), 10000);
        qint64 expected = 1;
        for (; !rs->AtEnd(); rs->MoveNext(), ++expected) {
            ASSERT_EQ(rs->Field("n").IntegerValue(), expected);
            ASSERT_EQ(rs->Field("label").StringValue(), QString("line %1").arg(expected));
        }
        EXPECT_EQ(server->ChunkedReplies(), 1);
        // 10000 / 500 = 20 packets.
        EXPECT_EQ(server->ChunkAcks(), 20);   // 500 rows a packet: one acknowledgement each
        if (compressAbove > 0)
            EXPECT_GE(server->CompressedReplies(), 20);
        else
            EXPECT_EQ(server->CompressedReplies(), 0);
    }
    // The exchange ended cleanly: the next request gets its own answer.
    EXPECT_TRUE(client.Ping());

    // A bound query's result comes the same way.
    RecordSetPtr upper = Select("SELECT n FROM big WHERE n > ? ORDER BY n", {qint64(4000)});
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->RecordCount(), 6000);
    EXPECT_EQ(upper->Field("n").IntegerValue(), 4001);
}

TEST_F(CubeSQLClient, ReadsACompressedReply)
{
    // With 0 rows per packet the result is sent whole, hence no acknowledgements below. The text
    // is 25 * 200 = 5000 characters, well above the limit of 256, so the reply is compressed.
    server->SetChunkRows(0);
    server->SetCompressAbove(256);
    const QString text = QString("Debtors control account; ").repeated(200);
    Run("CREATE TABLE notes (id INTEGER, body TEXT)");
    Run("INSERT INTO notes VALUES (1, ?), (2, 'short')", {text});
    server->ClearCounters();
    RecordSetPtr rs = Select("SELECT id, body FROM notes ORDER BY id");
    ASSERT_TRUE(rs);
    EXPECT_EQ(server->CompressedReplies(), 1);
    EXPECT_EQ(server->ChunkAcks(), 0);
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Field("body").StringValue(), text);
    rs->MoveNext();
    EXPECT_EQ(rs->Field("body").StringValue(), "short");
}

TEST_F(CubeSQLClient, HiddenRowidAndTableNamesDoNotShowInTheRecordSet)
{
    server->SetRowidColumn(true);
    server->SetTableNames(true);
    // Ten rows at three a packet need four packets, so the extra columns are met together with
    // chunking. IdxField counts from 1 and only over visible columns: 1 is n, not the rowid.
    server->SetChunkRows(3);
    FillBig(10);
    RecordSetPtr rs = Select("SELECT n, label FROM big ORDER BY n");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->Columns(), QStringList({"n", "label"}));
    ASSERT_EQ(rs->RecordCount(), 10);
    rs->MoveNext();
    EXPECT_EQ(rs->IdxField(1).IntegerValue(), 2);
    EXPECT_EQ(rs->IdxField(2).StringValue(), "line 2");
}

TEST_F(CubeSQLClient, ErrorRepliesReachErrorCodeAndErrorMessage)
{
    Run("CREATE TABLE t (v TEXT)");
    EXPECT_FALSE(client.SQLSelect("SELECT * FROM missing"));
    EXPECT_TRUE(client.Error());
    EXPECT_EQ(client.ErrorCode(), 1);
    EXPECT_EQ(client.ErrorMessage(), "no such table: missing");

    server->FailStatement("DELETE FROM t", 7009, "no such table: t");
    client.SQLExecute("DELETE FROM t");
    EXPECT_TRUE(client.Error());
    EXPECT_EQ(client.ErrorCode(), 7009);
    EXPECT_EQ(client.ErrorMessage(), "no such table: t");

    // 40000 does not fit a signed 16-bit number and would come out as -25536, so the code must be
    // read as unsigned. With no text from the server, the client has to supply a message of its
    // own.
    server->FailStatement("SELECT v FROM t", 40000, "");
    EXPECT_FALSE(client.SQLSelect("SELECT v FROM t"));
    EXPECT_EQ(client.ErrorCode(), 40000);
    EXPECT_FALSE(client.ErrorMessage().isEmpty());

    // Two values for a single placeholder must be an error, not a silent drop of the second.
    client.SQLExecute("INSERT INTO t VALUES (?)", {QString("x"), QString("too many")});
    EXPECT_TRUE(client.Error());
    EXPECT_FALSE(client.ErrorMessage().isEmpty());

    // The connection stays usable, and success clears the error.
    EXPECT_TRUE(client.Ping());
    Run("INSERT INTO t VALUES ('after')");
    EXPECT_EQ(client.ErrorCode(), 0);
    EXPECT_EQ(client.ErrorMessage(), "");
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(CubeSQLClient, BoundValuesAreStoredAndReadBackVerbatim)
{
    Run("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    const QStringList payloads = {
        "'; DROP TABLE t; --",
        "Robert'); DROP TABLE t;--",
        "x' OR '1'='1",
        "\" OR \"\"=\"",
        "a''b",
        "?",
        "?, ?); DELETE FROM t; --",
        "back\\slash\\'",
        "/* comment */ --",
        QString("embedded") + QChar(0) + "NUL",
        QString::fromUtf8("Zoë — naïve € 🧾"),
        "line\nbreak\r\ttab",
        "%s%n%d",
        "",
        QString("long ").repeated(20000),
    };
    for (const QString& payload : payloads) {
        Run("INSERT INTO t (v) VALUES (?)", {payload});
        // Searching by the same bound value proves the stored text equal on the server's side too.
        // Exactly one row may match, so the payloads must all differ.
        RecordSetPtr rs = Select("SELECT v FROM t WHERE v = ?", {payload});
        ASSERT_TRUE(rs);
        ASSERT_EQ(rs->RecordCount(), 1) << payload.left(40).toStdString();
        EXPECT_EQ(rs->Field("v").StringValue(), payload);
    }
    RecordSetPtr all = Select("SELECT COUNT(*) AS c FROM t");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Field("c").IntegerValue(), payloads.size());

    // The statements the server received never carried a value.
    const QStringList sent = server->Statements();
    // A set folds the repeated statements together, leaving one entry per distinct text. It
    // includes the two from SetUp because the counters were not cleared. Each payload is bound
    // twice, once to insert and once to search.
    const QSet<QString> texts(sent.begin(), sent.end());
    EXPECT_EQ(texts, QSet<QString>({"CREATE DATABASE books.db IF NOT EXISTS;", "USE DATABASE books.db;",
                                    "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)", "INSERT INTO t (v) VALUES (?)",
                                    "SELECT v FROM t WHERE v = ?", "SELECT COUNT(*) AS c FROM t"}));
    EXPECT_EQ(server->BoundValues().size(), 2 * payloads.size());
}

TEST_F(CubeSQLClient, BindsEveryKindOfValue)
{
    // The column has no declared type, so SQLite keeps each value in the form it was bound in and
    // the reply shows how the client sent it.
    Run("CREATE TABLE k (v)");
    struct Case { const char* what; QVariant value; QVariant expected; };
    // A currency's raw number counts ten-thousandths: 123456 is 12.3456, and it comes back as a
    // double. Booleans come back as integers and dates as ISO text. A null date is stored as NULL,
    // not as an empty text.
    const Case cases[] = {
        {"qint64 max", QVariant::fromValue<qint64>(9223372036854775807LL), QVariant::fromValue<qint64>(9223372036854775807LL)},
        {"int", QVariant(-17), QVariant::fromValue<qint64>(-17)},
        {"bool", QVariant(true), QVariant::fromValue<qint64>(1)},
        {"double", QVariant(0.1), QVariant(0.1)},
        {"currency", QVariant::fromValue(Currency::FromRaw(123456)), QVariant(12.3456)},
        {"date", QVariant(QDate(2024, 2, 29)), QVariant(QString("2024-02-29"))},
        {"date time", QVariant(QDateTime(QDate(2024, 3, 1), QTime(13, 5, 9))), QVariant(QString("2024-03-01 13:05:09"))},
        {"blob", QVariant(QByteArray("\x00\x01\x02", 3)), QVariant(QByteArray("\x00\x01\x02", 3))},
        {"null", QVariant(), QVariant()},
        {"null date", QVariant(QDate()), QVariant()},
    };
    for (const Case& c : cases) {
        Run("DELETE FROM k");
        Run("INSERT INTO k (v) VALUES (?)", {c.value});
        RecordSetPtr rs = Select("SELECT v FROM k");
        ASSERT_TRUE(rs);
        ASSERT_EQ(rs->RecordCount(), 1) << c.what;
        EXPECT_EQ(rs->Field("v").Value(), c.expected) << c.what;
    }
    // Reading a stored currency back through the record set is exact.
    Run("DELETE FROM k");
    Run("INSERT INTO k (v) VALUES (?)", {QVariant::fromValue(Currency::FromRaw(-98765432))});
    EXPECT_EQ(Select("SELECT v FROM k")->Field("v").CurrencyValue(), Currency::FromRaw(-98765432));
}

TEST_F(CubeSQLClient, RefusesAStatementHoldingANul)
{
    Run("CREATE TABLE t (v TEXT)");
    server->ClearCounters();
    // Cut at the NUL, this would read DELETE FROM t and empty the whole table, so the client
    // refuses it before sending. The next call checks the same on the path with bound values.
    client.SQLExecute(QString("DELETE FROM t") + QChar(0) + " WHERE v = 'keep'");
    EXPECT_TRUE(client.Error());
    EXPECT_EQ(client.ErrorCode(), CubeSQLServer::ErrorRefused);
    EXPECT_FALSE(client.SQLSelect(QString("SELECT 1") + QChar(0), {1}));
    EXPECT_TRUE(server->Statements().isEmpty());
    EXPECT_TRUE(client.Ping());
}

TEST_F(CubeSQLClient, PingCloseAndALostServer)
{
    EXPECT_TRUE(client.Ping());
    client.Close();
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.Ping());
    EXPECT_EQ(client.ErrorCode(), CubeSQLServer::ErrorNotConnected);

    ASSERT_TRUE(client.Connect());
    EXPECT_TRUE(client.IsConnected());
    server->Stop();
    // The server went away: the live check sees it, and a request fails cleanly.
    QElapsedTimer clock;
    clock.start();
    // The closing of the socket reaches the client some time after Stop returns, so the check is
    // repeated, for up to 30 seconds, instead of being made once. TearDown later closes the client
    // and stops the server again, so both calls must bear being repeated.
    while (client.IsConnected() && clock.elapsed() < 30000)
        QThread::msleep(10);
    EXPECT_FALSE(client.IsConnected());
    client.SQLExecute("PING;");
    EXPECT_TRUE(client.Error());
}

} // namespace
