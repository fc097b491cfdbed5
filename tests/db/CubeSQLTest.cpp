// The cubeSQL engine over our own client, against the fake server on 127.0.0.1:
// what it sends, how values travel, how failures reach the caller, and the
// switch to the database chosen last at start-up.
#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"
#include "support/FakeCubeSQLServer.h"

#include "app/CommonStartup.h"
#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/JSONIn.h"
#include "db/DBAcMov.h"
#include "db/DBModule.h"
#include "db/SQLText.h"
#include "db/imDB.h"
#include "db/imDB_CubeSQL.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

class CubeSQLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.IsValid());
        imDB_CubeSQL::SetServerFactory(nullptr);
        const QString folder = QDir(folders.Path()).filePath("cube");
        QDir().mkpath(folder);
        server = std::make_unique<FakeCubeSQLServer>(folder);
        ASSERT_TRUE(server->Start());
    }
    void TearDown() override
    {
        if (imDB::db)
            imDB::db->Close();
        imDB::db.reset();
        Common::Prefs = nullptr;
        Common::UseCubeSQL = false;
        server.reset();
    }

    bool Open(const QString& name, const QString& password = "admin")
    {
        return imDB::OpenDatabase(3, name, "127.0.0.1", server->Port(), "admin", password);
    }
    QStringList Sent() const { return server->Statements(); }
    // The server notices a closed connection in its own thread, a moment after the client.
    bool ConnectionsSettleAt(int count) const
    {
        QDeadlineTimer deadline(5000);
        while (server->OpenConnections() != count && !deadline.hasExpired())
            QThread::msleep(2);
        return server->OpenConnections() == count;
    }

    TestFolders folders;
    DialogRecorder dialogs;
    std::unique_ptr<FakeCubeSQLServer> server;
};

TEST_F(CubeSQLTest, AMissingDatabaseIsCreatedSelectedAndGivenTheSchemaOneStatementAtATime)
{
    ASSERT_TRUE(Open("Books"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(imDB::db->GetTypeName(), "C");
    EXPECT_TRUE(imDB::db->IsConnected());
    EXPECT_EQ(imDB::SchemaLevel(), imDB::kSchemaLevel);
    const QStringList sent = Sent();
    ASSERT_GE(sent.size(), 6);
    EXPECT_EQ(sent.mid(0, 4), (QStringList{"SET AUTOCOMMIT TO ON", "USE DATABASE Books.db",
                                           "CREATE DATABASE Books.db", "USE DATABASE Books.db"}));
    EXPECT_EQ(server->Databases(), QStringList{"Books.db"});
    // The server takes one statement per request: every piece of the scripts came alone.
    for (const QString& statement : sent)
        EXPECT_TRUE(SQLText::IsSingleStatement(statement)) << statement.toStdString();
    EXPECT_TRUE(sent.contains("BEGIN TRANSACTION"));

    // An existing database is selected with one command, its tables are looked at,
    // and nothing is created.
    imDB::db->Close();
    EXPECT_FALSE(imDB::db->IsConnected());
    server->ClearCounters();
    ASSERT_TRUE(Open("Books"));
    EXPECT_EQ(Sent(), (QStringList{"SET AUTOCOMMIT TO ON", "USE DATABASE Books.db",
                                   "SELECT COUNT(*) AS n, COALESCE(SUM(lower(name) = 'dbinfo'), 0) AS d FROM sqlite_master",
                                   "SELECT DBInfo.GNumber FROM DBInfo WHERE DBInfo.mKey = 1"}));
    EXPECT_TRUE(ConnectionsSettleAt(1));

    // A server that goes away is noticed.
    server->Stop();
    EXPECT_FALSE(imDB::db->IsConnected());
}

TEST_F(CubeSQLTest, BoundValuesTravelAsPreparedStatementValuesNeverInTheText)
{
    ASSERT_TRUE(Open("Books"));
    server->ClearCounters();
    // (Text holding a NUL is refused on every engine alike; see the engine tests.)
    const QStringList payloads = {"x' OR '1'='1", "'); DROP TABLE AcMov; --", "O'Brien :TrnAmt", "\"quoted\" ? mark"};
    QList<qint64> keys;
    for (const QString& payload : payloads) {
        DBAcMov m;
        m.AcctID = "BANK1";
        m.Payee = payload;
        m.FITID = payload;
        m.TrnAmt = *Currency::FromText(u"12.3456");
        ASSERT_TRUE(m.SaveData()) << payload.toStdString();
        keys.append(m.mKey());
    }
    for (qsizetype i = 0; i < payloads.size(); ++i) {
        DBAcMov back;
        ASSERT_TRUE(back.mKey(keys.at(i)));
        EXPECT_EQ(back.Payee, payloads.at(i));
        EXPECT_EQ(back.TrnAmt.ToText(2), "12.35");
        EXPECT_TRUE(DBModule::TransactionExists("bank1", payloads.at(i)));
    }
    EXPECT_FALSE(DBModule::TransactionExists("BANK1", "' OR '1'='1"));
    EXPECT_EQ(imDB::db->SQLSelect("SELECT COUNT(*) n FROM AcMov")->Field("n").IntegerValue(), payloads.size());
    // The texts reached the server as bound values only.
    for (const QString& statement : Sent())
        EXPECT_FALSE(statement.contains("O'Brien") || statement.contains("DROP TABLE")) << statement.toStdString();
    EXPECT_TRUE(server->BoundValues().contains(QByteArray("'); DROP TABLE AcMov; --")));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();

    // The key of the last row, whatever table is named.
    EXPECT_EQ(imDB::db->LastInsertID("anything"), keys.last());
    EXPECT_EQ(imDB::db->LastInsertID(""), keys.last());

    // Values that do not fit the markers, or a second statement, never leave the engine.
    server->ClearCounters();
    imDB::db->SQLExecute("UPDATE AcMov SET Payee = ? WHERE mKey = ?", {"only one"});
    EXPECT_TRUE(imDB::db->Error());
    EXPECT_EQ(imDB::db->SQLSelect("SELECT 1; DELETE FROM AcMov"), nullptr);
    EXPECT_EQ(imDB::db->SQLSelect("SELECT ? AS a", {}), nullptr);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(CubeSQLTest, TheServersErrorReachesErrorCodeAndErrorMessage)
{
    ASSERT_TRUE(Open("Books"));
    server->FailStatement("SELECT * FROM Accounts", 7123, "Scripted failure.");
    EXPECT_EQ(imDB::db->SQLSelect("SELECT * FROM Accounts"), nullptr);
    EXPECT_TRUE(imDB::db->Error());
    EXPECT_EQ(imDB::db->ErrorCode(), 7123);
    EXPECT_EQ(imDB::db->ErrorMessage(), "Scripted failure.");
    EXPECT_EQ(imDB::db->GetLastErrorMsg(), "Scripted failure.");

    // SQLite's own failure under the server, then a good statement clears the state.
    imDB::db->SQLExecute("INSERT INTO NoSuchTable VALUES (1)");
    EXPECT_TRUE(imDB::db->Error());
    EXPECT_TRUE(imDB::db->ErrorMessage().contains("NoSuchTable")) << imDB::db->ErrorMessage().toStdString();
    EXPECT_NE(imDB::db->SQLSelect("SELECT 1 AS a"), nullptr);
    EXPECT_FALSE(imDB::db->Error());
    EXPECT_EQ(imDB::db->GetLastErrorMsg(), "");

    // A script stops at its failing statement: what follows is not sent.
    server->ClearCounters();
    imDB::db->SQLExecute("CREATE TABLE One (a INTEGER); INSERT INTO Missing VALUES (1); CREATE TABLE Two (a INTEGER);");
    EXPECT_TRUE(imDB::db->Error());
    EXPECT_EQ(Sent(), (QStringList{"CREATE TABLE One (a INTEGER);", "INSERT INTO Missing VALUES (1);"}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(CubeSQLTest, FailuresOnConnecting)
{
    // A refused login: one message naming the server and database with the server's
    // reason, never the password; nothing open, the engine stays unconnected.
    EXPECT_FALSE(Open("Books", "wrong"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages.first(),
              QStringLiteral("The books \"Books.db\" on the cubeSQL server 127.0.0.1:%1 could not be opened.").arg(server->Port()));
    EXPECT_EQ(dialogs.explanations.first(), imDB::db->ErrorMessage());
    EXPECT_FALSE(dialogs.explanations.first().isEmpty());
    EXPECT_FALSE(dialogs.explanations.first().contains("wrong"));
    EXPECT_EQ(imDB::FailureReason(), imDB::db->ErrorMessage());
    dialogs.messages.clear();
    EXPECT_FALSE(imDB::db->IsConnected());
    EXPECT_EQ(imDB::db->ErrorCode(), FakeCubeSQLServer::LoginFailed);
    EXPECT_FALSE(imDB::db->ErrorMessage().contains("wrong"));
    EXPECT_EQ(server->RefusedLogins(), 1);
    EXPECT_EQ(imDB::db->SQLSelect("SELECT 1"), nullptr);

    // The server refuses autocommit: its message alone.
    server->FailStatement("SET AUTOCOMMIT TO ON", 7200, "Autocommit is not allowed.");
    EXPECT_FALSE(Open("Books"));
    EXPECT_EQ(dialogs.messages, QStringList{"Autocommit is not allowed."});

    // A name that is not a plain name never reaches a server command.
    dialogs.messages.clear();
    server->ClearCounters();
    EXPECT_FALSE(Open("Books; DROP DATABASE Other"));
    EXPECT_TRUE(Sent().isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().contains("is not allowed"));

    // No server at all: said once, with the reason.
    server->Stop();
    dialogs.messages.clear();
    dialogs.explanations.clear();
    EXPECT_FALSE(Open("Books"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().startsWith("The books \"Books.db\" on the cubeSQL server 127.0.0.1:"));
    EXPECT_FALSE(dialogs.explanations.first().isEmpty());
    EXPECT_FALSE(imDB::IsOpen());
}

TEST_F(CubeSQLTest, SwitchingKeepsTheOpenDatabaseWhenTheOtherFails)
{
    ASSERT_TRUE(Open("Books"));
    imDB::db->SQLExecute("INSERT INTO Accounts (acctID) VALUES (?)", {"BANK1"});
    const std::shared_ptr<imDBInterface> books = imDB::db;

    // The other database cannot be created: the books stay open under their own name and login.
    server->FailStatement("CREATE DATABASE Shop.db", 7300, "Disk full.");
    EXPECT_FALSE(imDB::SwitchDatabase(3, "Shop", "127.0.0.1", server->Port(), "admin", "admin"));
    EXPECT_EQ(dialogs.messages, QStringList{"No database selected."});
    EXPECT_EQ(imDB::db, books);
    EXPECT_EQ(imDB::DBName, "Books.db");
    EXPECT_TRUE(imDB::db->IsConnected());
    EXPECT_EQ(imDB::db->SQLSelect("SELECT acctID FROM Accounts")->Field("acctID").StringValue(), "BANK1");
    EXPECT_TRUE(ConnectionsSettleAt(1));

    // A refused login for the other one changes nothing either.
    EXPECT_FALSE(imDB::SwitchDatabase(3, "Shop", "127.0.0.1", server->Port(), "admin", "wrong"));
    EXPECT_EQ(imDB::db, books);
    EXPECT_EQ(imDB::Password, "admin");

    // Success swaps, and the old connection ends.
    EXPECT_TRUE(imDB::SwitchDatabase(3, "Other", "127.0.0.1", server->Port(), "admin", "admin"));
    EXPECT_NE(imDB::db, books);
    EXPECT_FALSE(books->IsConnected());
    EXPECT_EQ(imDB::DBName, "Other.db");
    EXPECT_EQ(imDB::SchemaLevel(), imDB::kSchemaLevel);
    EXPECT_TRUE(ConnectionsSettleAt(1));
}

TEST_F(CubeSQLTest, StartUpSwitchesToTheDatabaseChosenLastOnTheLocalServer)
{
    Common::folderJSON = QDir(folders.Path()).filePath("json");
    QDir().mkpath(Common::folderJSON);
    nlohmann::ordered_json file;
    file["FileInfo"] = {{"FileName", "DBHandling"}, {"Copyright", JSONIn::CopyrightNotice(2025).toStdString()}};
    file["Body"] = {{"DBType", "CubeSQL"},
                    {"Logins", {{{"Type", "cubesql"}, {"DBName", "Books"}, {"Host", "127.0.0.1"},
                                 {"Port", server->Port()}, {"UserName", "admin"}, {"Password", "admin"}}}}};
    QFile out(QDir(Common::folderJSON).filePath("DBHandling.json"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(file.dump(2)));
    out.close();

    AldricPrefs prefs;
    prefs.SetStringValue("Database", "LastDB", "Shop");
    prefs.SetStringValue("Database", "CubeSQLHost", "127.0.0.1");
    prefs.SetIntegerValue("Database", "CubeSQLPort", server->Port());
    prefs.SetStringValue("Database", "CubeSQLUserName", "admin");
    prefs.SetStringValue("Database", "CubeSQLPassword", "admin");
    Common::Prefs = &prefs;

    Common::OpenTheDatabase();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_TRUE(Common::UseCubeSQL);
    EXPECT_EQ(imDB::DBName, "Shop.db");
    EXPECT_TRUE(imDB::IsOpen());
    EXPECT_EQ(imDB::SchemaLevel(), imDB::kSchemaLevel);
    EXPECT_EQ(server->Databases(), (QStringList{"Books.db", "Shop.db"}));
    EXPECT_TRUE(ConnectionsSettleAt(1));
    EXPECT_EQ(server->Logins(), 2);

    // Chosen last, in another letter case: no switch.
    imDB::db->Close();
    server->ClearCounters();
    prefs.SetStringValue("Database", "LastDB", "books");
    Common::OpenTheDatabase();
    EXPECT_EQ(imDB::DBName, "Books.db");
    EXPECT_EQ(server->Logins(), 1);
}

} // namespace
