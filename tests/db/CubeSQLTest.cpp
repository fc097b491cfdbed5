// The cubeSQL engine's own logic, against a stand-in server that keeps each of its
// databases in a real SQLite database in memory.
#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"

#include "app/Common.h"
#include "db/DBAcMov.h"
#include "db/DBModule.h"
#include "db/imDB.h"
#include "db/imDB_CubeSQL.h"

#include <QMap>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

struct ServerState
{
    QMap<QString, sqlite3*> databases;
    QStringList commands;        // every text the engine sent, in order
    QStringList logins;          // "user@host:port" of each Connect
    bool failConnect = false;
    bool failAutocommit = false;

    ~ServerState()
    {
        for (sqlite3* db : databases)
            sqlite3_close(db);
    }
};

class FakeCubeServer : public CubeSQLServer
{
public:
    explicit FakeCubeServer(ServerState& state) : m_state(state) {}

    bool Connect() override
    {
        m_state.logins.append(QStringLiteral("%1@%2:%3").arg(UserName, Host).arg(Port));
        if (m_state.failConnect) {
            SetError(1, "refused");
            return false;
        }
        m_connected = true;
        return true;
    }
    void Close() override { m_connected = false; }
    bool IsConnected() const override { return m_connected; }

    void SQLExecute(const QString& sql) override
    {
        m_state.commands.append(sql);
        ClearError();
        if (sql == "SET AUTOCOMMIT TO ON") {
            if (m_state.failAutocommit)
                SetError(7, "autocommit refused by server");
            return;
        }
        if (sql.startsWith("USE DATABASE ")) {
            const QString name = sql.mid(13);
            if (!m_state.databases.contains(name))
                SetError(2, "no such database");
            else
                m_current = m_state.databases.value(name);
            return;
        }
        if (sql.startsWith("CREATE DATABASE ")) {
            sqlite3* db = nullptr;
            sqlite3_open(":memory:", &db);
            m_state.databases.insert(sql.mid(16), db);
            return;
        }
        if (!m_current) {
            SetError(3, "no database selected");
            return;
        }
        char* message = nullptr;
        if (sqlite3_exec(m_current, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK)
            SetError(4, QString::fromUtf8(message));
        sqlite3_free(message);
    }

    RecordSetPtr SQLSelect(const QString& sql) override
    {
        m_state.commands.append(sql);
        ClearError();
        if (!m_current) {
            SetError(3, "no database selected");
            return nullptr;
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_current, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            SetError(4, QString::fromUtf8(sqlite3_errmsg(m_current)));
            return nullptr;
        }
        QStringList columns;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            columns.append(QString::fromUtf8(sqlite3_column_name(stmt, c)));
        QVector<QVector<QVariant>> rows;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QVector<QVariant> row;
            for (int c = 0; c < columns.size(); ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL)
                    row.append(QVariant());
                else if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER)
                    row.append(QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, c)));
                else if (sqlite3_column_type(stmt, c) == SQLITE_FLOAT)
                    row.append(sqlite3_column_double(stmt, c));
                else
                    row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
            }
            rows.append(row);
        }
        sqlite3_finalize(stmt);
        return std::make_shared<RecordSet>(columns, rows);
    }

private:
    ServerState& m_state;
    sqlite3* m_current = nullptr;
    bool m_connected = false;
};

class CubeSQLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        imDB_CubeSQL::SetServerFactory([this] { return std::make_unique<FakeCubeServer>(state); });
    }
    void TearDown() override
    {
        imDB::db.reset();
        imDB_CubeSQL::SetServerFactory(nullptr);
    }

    bool Open(const QString& name) { return imDB::OpenDatabase(3, name, "cube.example", 4430, "ann", "secret"); }
    int CountOf(const QString& command) const { return static_cast<int>(state.commands.count(command)); }

    TestFolders folders;
    DialogRecorder dialogs;
    ServerState state;
};

TEST_F(CubeSQLTest, AMissingDatabaseIsCreatedSelectedAndGivenTheSchema)
{
    ASSERT_TRUE(Open("Books"));
    EXPECT_EQ(imDB::db->GetTypeName(), "C");
    ASSERT_GE(state.commands.size(), 4);
    EXPECT_EQ(state.commands.mid(0, 4), (QStringList{"SET AUTOCOMMIT TO ON", "USE DATABASE Books.db",
                                                    "CREATE DATABASE Books.db", "USE DATABASE Books.db"}));
    EXPECT_EQ(state.logins, QStringList{"ann@cube.example:4430"});
    EXPECT_EQ(imDB::SchemaLevel(), 4);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();

    // An existing database is selected with one command and nothing is created.
    state.commands.clear();
    ASSERT_TRUE(Open("Books"));
    EXPECT_EQ(CountOf("USE DATABASE Books.db"), 1);
    EXPECT_EQ(CountOf("CREATE DATABASE Books.db"), 0);
}

TEST_F(CubeSQLTest, BoundValuesReachTheServerAsSafeLiterals)
{
    ASSERT_TRUE(Open("Books"));
    DBAcMov m;
    m.AcctID = "BANK1";
    m.Payee = "O'Brien :TrnAmt";
    m.FITID = "x' OR '1'='1";
    m.TrnAmt = *Currency::FromText(u"12.3456");
    ASSERT_TRUE(m.SaveData());
    ASSERT_GT(m.mKey(), 0);
    EXPECT_EQ(imDB::db->LastInsertID("anything"), m.mKey());
    EXPECT_EQ(imDB::db->LastInsertID(""), m.mKey());
    DBAcMov back;
    ASSERT_TRUE(back.mKey(m.mKey()));
    EXPECT_EQ(back.Payee, "O'Brien :TrnAmt");
    EXPECT_EQ(back.TrnAmt.ToText(2), "12.35");
    EXPECT_TRUE(DBModule::TransactionExists("bank1", "x' OR '1'='1"));
    EXPECT_FALSE(DBModule::TransactionExists("BANK1", "' OR '1'='1"));

    // A text that cannot be written as a literal is refused, not cut short.
    m.Payee = QString("a") + QChar(0) + "b";
    EXPECT_FALSE(m.SaveData());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().startsWith("Database Error.\n"));
    EXPECT_EQ(imDB::db->SQLSelect("SELECT 1; DELETE FROM AcMov"), nullptr);
}

TEST_F(CubeSQLTest, FailuresOnConnecting)
{
    state.failAutocommit = true;
    EXPECT_FALSE(Open("Books"));
    EXPECT_EQ(dialogs.messages, QStringList{"autocommit refused by server"});

    dialogs.messages.clear();
    state.failAutocommit = false;
    state.failConnect = true;
    EXPECT_FALSE(Open("Books"));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // A name that is not a plain name never reaches a server command.
    state.failConnect = false;
    state.commands.clear();
    EXPECT_FALSE(Open("Books; DROP DATABASE Other"));
    EXPECT_TRUE(state.commands.isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().contains("is not allowed"));
}

} // namespace
