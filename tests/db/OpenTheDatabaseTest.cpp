// The connection settings file and the choice of database at start-up.
#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"

#include "app/CommonStartup.h"
#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/JSONIn.h"
#include "db/DBHandling.h"
#include "db/imDB.h"
#include "db/imDB_CubeSQL.h"

#include <QDir>
#include <tuple>
#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;

class RecordingCube : public CubeSQLServer
{
public:
    explicit RecordingCube(QStringList& opened) : m_opened(opened) {}
    bool Connect() override
    {
        m_opened.append(QStringLiteral("%1@%2:%3/%4").arg(UserName, Host).arg(Port).arg(Password.isEmpty() ? "-" : "pw"));
        return true;
    }
    bool IsConnected() const override { return true; }
    void SQLExecute(const QString& sql) override
    {
        ClearError();
        if (sql.startsWith("USE DATABASE "))
            m_opened.append(sql);
    }
    RecordSetPtr SQLSelect(const QString&) override
    {
        ClearError();
        return std::make_shared<RecordSet>(QStringList{"GNumber"}, QVector<QVector<QVariant>>{{QVariant(imDB::kSchemaLevel)}});
    }

private:
    QStringList& m_opened;
};

class OpenTheDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Common::folderJSON = QDir(folders.Path()).filePath("json");
        QDir().mkpath(Common::folderJSON);
        Common::UseCubeSQL = false;
        Common::Prefs = nullptr;
        imDB_CubeSQL::SetServerFactory([this] { return std::make_unique<RecordingCube>(opened); });
    }
    void TearDown() override
    {
        imDB::db.reset();
        imDB_CubeSQL::SetServerFactory(nullptr);
        Common::Prefs = nullptr;
        Common::UseCubeSQL = false;
    }

    void WriteSettings(const json& body)
    {
        json file;
        file["FileInfo"] = {{"FileName", "DBHandling"}, {"Copyright", JSONIn::CopyrightNotice(2025).toStdString()}};
        file["Body"] = body;
        QFile out(QDir(Common::folderJSON).filePath("DBHandling.json"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray::fromStdString(file.dump(2)));
    }

    DBHandling::struct_db Read()
    {
        DBHandling reader;
        reader.InFile(QDir(Common::folderJSON).filePath("DBHandling.json"));
        return reader.Handler();
    }

    static json Login(const char* type, const char* name, const char* host = "db.example", int port = 5432)
    {
        return {{"Type", type}, {"DBName", name}, {"Host", host}, {"Port", port}, {"UserName", "ann"}, {"Password", "pw-secret"}};
    }

    TestFolders folders;
    DialogRecorder dialogs;
    QStringList opened;
};

TEST_F(OpenTheDatabaseTest, TheReaderChoosesTheFirstLoginOfTheConfiguredType)
{
    WriteSettings({{"DBType", "Postgres"}, {"Logins", {Login("sqlite", "A"), Login("postgres", "B"), Login("postgres", "C")}}});
    DBHandling::struct_db login = Read();
    EXPECT_EQ(login.dbName, "B");
    EXPECT_EQ(login.dbHost, "db.example");
    EXPECT_EQ(login.dbPort, 5432);
    EXPECT_EQ(login.dbPassword, "pw-secret");

    // No "DBType" and a login without "Type": both empty, so that login is returned.
    WriteSettings({{"Logins", {{{"DBName", "Bare"}}}}});
    login = Read();
    EXPECT_EQ(login.dbName, "Bare");
    EXPECT_EQ(login.dbPort, 0);

    // Texts are held to their widths: a type matches only by its first 20 bytes.
    const std::string longType = "postgres-and-then-some-more";
    WriteSettings({{"DBType", longType}, {"Logins", {Login(longType.c_str(), "Long")}}});
    EXPECT_EQ(Read().dbName, "");
    WriteSettings({{"DBType", longType.substr(0, 20)}, {"Logins", {Login(longType.c_str(), std::string(70, 'n').c_str())}}});
    EXPECT_EQ(Read().dbName, QString(60, 'n'));

    WriteSettings({{"DBType", "sqlite"}, {"Logins", json::array()}});
    EXPECT_EQ(Read().dbType, "");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(OpenTheDatabaseTest, APortOutOfItsRangeIsDamagedInput)
{
    struct Case { json port; const char* shown; };
    const Case cases[] = {{1e19, "1e+19"}, {10000000000000000000ULL, "10000000000000000000"}, {5432.5, "5432.5"},
                          {"54x", "\"54x\""}, {json::array(), "[]"}, {65536, "65536"}, {-1, "-1"}, {true, "true"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        dialogs.messages.clear();
        json login = Login("postgres", "Books");
        login["Port"] = c.port;
        WriteSettings({{"DBType", "postgres"}, {"Logins", {Login("sqlite", "A"), login}}});
        EXPECT_EQ(Read().dbName, "");
        EXPECT_EQ(dialogs.messages,
                  QStringList{QString("DBHandling.json: Port %1 is not a port number from 0 to 65535.").arg(c.shown)});
    }
    // A name or type of the wrong type is no login either.
    for (const auto& [key, value, shown] : {std::tuple<const char*, json, const char*>{"DBName", 12, "12"},
                                            {"Host", json::array(), "[]"}, {"Type", true, "true"}}) {
        dialogs.messages.clear();
        json login = Login("postgres", "Books");
        login[key] = value;
        WriteSettings({{"DBType", "postgres"}, {"Logins", {login}}});
        EXPECT_EQ(Read().dbName, "");
        EXPECT_EQ(dialogs.messages, QStringList{QString("DBHandling.json: %1 %2 is not a text.").arg(key, shown)});
    }
    // Whole numbers in range, as numbers or as text, are read.
    for (const json& port : {json(5432), json(5432.0), json(" 5432 "), json(nullptr)}) {
        dialogs.messages.clear();
        json login = Login("postgres", "Books");
        login["Port"] = port;
        WriteSettings({{"DBType", "postgres"}, {"Logins", {login}}});
        EXPECT_EQ(Read().dbPort, port.is_null() ? 0 : 5432) << port.dump();
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
}

TEST_F(OpenTheDatabaseTest, SQLiteOpensWithTheNameAlone)
{
    WriteSettings({{"DBType", "SQLITE"}, {"Logins", {Login("sqlite", "MyBooks")}}});
    Common::OpenTheDatabase();
    EXPECT_TRUE(Common::DatabaseIsOpen());
    EXPECT_FALSE(Common::UseCubeSQL);
    EXPECT_EQ(imDB::DBName, "MyBooks.db");
    EXPECT_EQ(imDB::Host, "");
    EXPECT_EQ(imDB::Port, 0);
    EXPECT_EQ(imDB::Password, "");
    EXPECT_EQ(imDB::db->GetTypeName(), "S");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(OpenTheDatabaseTest, NoMatchingEngineLeavesNoDatabaseAndSaysSo)
{
    WriteSettings({{"DBType", " sqlite"}, {"Logins", {Login(" sqlite", "MyBooks")}}});
    Common::OpenTheDatabase();
    EXPECT_FALSE(Common::DatabaseIsOpen());
    EXPECT_EQ(imDB::db, nullptr);
    EXPECT_EQ(dialogs.messages, QStringList{"No database could be opened. Kelvora will quit."});
}

TEST_F(OpenTheDatabaseTest, CubeSQLSwitchesToTheDatabaseChosenLast)
{
    WriteSettings({{"DBType", "cubesql"}, {"Logins", {Login("cubesql", "Books", "cube.example", 4431)}}});
    Common::OpenTheDatabase();
    EXPECT_TRUE(Common::UseCubeSQL);
    // First the database of the file, then the default last choice on the local server with the built-in login.
    EXPECT_EQ(opened, (QStringList{"ann@cube.example:4431/pw", "USE DATABASE Books.db",
                                   "qerto@localhost:4430/pw", "USE DATABASE Kelvora.db"}));
    EXPECT_EQ(imDB::DBName, "Kelvora.db");

    // The last choice equal but for letter case: no switch.
    opened.clear();
    AldricPrefs prefs;
    prefs.SetStringValue("Database", "LastDB", "books");
    Common::Prefs = &prefs;
    Common::OpenTheDatabase();
    EXPECT_EQ(opened, (QStringList{"ann@cube.example:4431/pw", "USE DATABASE Books.db"}));

    // The built-in login is a setting.
    opened.clear();
    prefs.SetStringValue("Database", "LastDB", "Shop");
    prefs.SetStringValue("Database", "CubeSQLUserName", "bob");
    prefs.SetIntegerValue("Database", "CubeSQLPort", 4500);
    Common::OpenTheDatabase();
    EXPECT_EQ(opened.mid(2), (QStringList{"bob@localhost:4500/pw", "USE DATABASE Shop.db"}));
}

TEST(OpenDatabaseFailures, ABadPostgreSQLPortIsReportedWithoutThePassword)
{
    TestFolders folders;
    DialogRecorder dialogs;
    EXPECT_FALSE(imDB::OpenDatabase(2, "Books", "127.0.0.1", 1, "ann", "pw-secret"));
    EXPECT_EQ(dialogs.messages, QStringList{"Could not connect to PostGreSQL database."});
    EXPECT_FALSE(imDB::db->IsConnected());
    EXPECT_FALSE(imDB::db->ErrorMessage().contains("pw-secret"));
    EXPECT_EQ(imDB::db->GetTypeName(), "P");
    // Statements on the unconnected engine fail quietly instead of crashing.
    EXPECT_EQ(imDB::db->SQLSelect("SELECT 1"), nullptr);
    EXPECT_TRUE(imDB::db->Error());
}

TEST(OpenDatabaseFailures, ASQLiteNameThatIsAPathIsRefused)
{
    TestFolders folders;
    DialogRecorder dialogs;
    for (const char* name : {"../Escape", "sub/Books", "a\\b"}) {
        dialogs.messages.clear();
        EXPECT_FALSE(imDB::OpenDatabase(1, name, "", 0, "", "")) << name;
        ASSERT_EQ(dialogs.messages.size(), 1) << name;
        EXPECT_TRUE(dialogs.messages.first().contains("is not allowed")) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(folders.DataFolder()).filePath("../Escape.db")));
    EXPECT_TRUE(QDir(folders.DataFolder()).entryList(QDir::Files).isEmpty());
}

TEST(OpenDatabaseFailures, AFileThatIsNoDatabaseStaysClosedAndUntouched)
{
    TestFolders folders;
    DialogRecorder dialogs;
    const QString path = QDir(folders.DataFolder()).filePath("Books.db");
    const QByteArray junk = QByteArray("not a database at all, ").repeated(200);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(junk);
    }
    EXPECT_FALSE(imDB::OpenDatabase(1, "Books", "", 0, "", ""));
    // Said once, naming the file, with SQLite's own reason.
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("The books \"%1\" could not be opened.").arg(path)});
    EXPECT_EQ(dialogs.explanations, QStringList{"file is not a database"});
    EXPECT_FALSE(imDB::IsOpen());
    EXPECT_TRUE(imDB::db->Error());
    EXPECT_EQ(imDB::db->SQLSelect("SELECT 1"), nullptr);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), junk);
}

TEST(OpenDatabaseFailures, AMissingCreationScriptLeavesNoHalfMadeFile)
{
    TestFolders folders;
    DialogRecorder dialogs;
    folders.RemoveScript("CreateDB");
    EXPECT_FALSE(imDB::OpenDatabase(1, "Books", "", 0, "", ""));
    EXPECT_EQ(dialogs.messages, QStringList{"CreateDB Script missing."});
    EXPECT_FALSE(QFileInfo::exists(QDir(folders.DataFolder()).filePath("Books.db")));
    EXPECT_FALSE(imDB::IsOpen());
}

} // namespace
