// The connection settings file and the choice of database at start-up.
#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"
#include "support/PipeWatch.h"
#include "support/RawCharacters.h"

#include "app/CommonStartup.h"
#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/JSONIn.h"
#include "db/DBHandling.h"
#include "db/imDB.h"
#include "db/imDB_CubeSQL.h"

#include <QDir>
#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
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

    // The settings file; a text value "@" in the body stands for `written` as it is, unquoted
    // (a number no JSON value holds, such as 1e400).
    void WriteSettings(const json& body, const QByteArray& written = {})
    {
        json file;
        file["FileInfo"] = {{"FileName", "DBHandling"}, {"Copyright", JSONIn::CopyrightNotice(2025).toStdString()}};
        file["Body"] = body;
        QFile out(SettingsPath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray::fromStdString(file.dump(2)).replace("\"@\"", written));
    }
    QString SettingsPath() const { return QDir(Common::folderJSON).filePath("DBHandling.json"); }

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
        EXPECT_EQ(dialogs.messages, QStringList{QString("DBHandling.json: the postgres login (number 2 in \"Logins\"): "
                                                        "Port %1 is not a port number from 0 to 65535.")
                                                    .arg(c.shown)});
    }
    // A name or type of the wrong type is no login either. A login is named by its type, or
    // by its place alone when it has none.
    for (const auto& [key, value, shown, which] :
         {std::tuple<const char*, json, const char*, const char*>{"DBName", 12, "12", "the postgres login"},
          {"Host", json::array(), "[]", "the postgres login"}, {"Type", true, "true", "the login"}}) {
        dialogs.messages.clear();
        json login = Login("postgres", "Books");
        login[key] = value;
        WriteSettings({{"DBType", "postgres"}, {"Logins", {Login("sqlite", "A"), login}}});
        EXPECT_EQ(Read().dbName, "");
        EXPECT_EQ(dialogs.messages, QStringList{QString("DBHandling.json: %1 (number 2 in \"Logins\"): %2 %3 is not a text.")
                                                    .arg(which, key, shown)});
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

// A wrong value in the login of an engine that is not chosen is told and leaves that login
// alone unusable: the chosen engine opens with its own sound login.
TEST_F(OpenTheDatabaseTest, ADamagedLoginOfAnotherEngineLeavesTheChosenOne)
{
    std::optional<PgSettings> pg = TestPgSettings();
    std::optional<PgScratchDatabase> scratch;
    if (pg) {
        scratch.emplace(*pg);
        ASSERT_TRUE(scratch->IsValid()) << scratch->Error().toStdString();
    }
    struct Engine { const char* type; const char* typeName; };
    const Engine engines[] = {{"sqlite", "S"}, {"postgres", "P"}};
    struct Damage { const char* type; const char* written; const char* shown; };
    const Damage damages[] = {{"postgres", "70000", "70000"}, {"postgres", "-1", "-1"}, {"postgres", "1e400", "1e400"},
                              {"cubesql", "70000", "70000"}, {"cubesql", "-1", "-1"}, {"cubesql", "1e400", "1e400"},
                              {"sqlite", "1e400", "1e400"}};
    for (const Engine& engine : engines) {
        // Without a test server (a run outside the test script) PostgreSQL is not tried.
        if (std::string(engine.type) == "postgres" && !pg)
            continue;
        for (const Damage& damage : damages) {
            if (std::string(damage.type) == engine.type)
                continue;
            SCOPED_TRACE(std::string(engine.type) + " chosen, " + damage.type + " Port " + damage.written);
            imDB::db.reset();
            dialogs.messages.clear();
            dialogs.explanations.clear();
            json chosen = Login("sqlite", "MyBooks");
            if (std::string(engine.type) == "postgres") {
                chosen = {{"Type", "postgres"}, {"DBName", scratch->Name().toStdString()},
                          {"Host", pg->host.toStdString()}, {"Port", pg->port}, {"UserName", pg->user.toStdString()},
                          {"Password", pg->password.toStdString()}};
            }
            json broken = Login(damage.type, "Elsewhere");
            broken["Port"] = "@";
            // The damaged login stands before the chosen one, and is also told when it stands after.
            WriteSettings({{"DBType", engine.type}, {"Logins", {broken, chosen, Login("cubesql", "Cube")}}},
                          damage.written);
            Common::OpenTheDatabase();
            EXPECT_TRUE(Common::DatabaseIsOpen());
            ASSERT_NE(imDB::db, nullptr);
            EXPECT_EQ(imDB::db->GetTypeName(), engine.typeName);
            EXPECT_EQ(dialogs.messages, QStringList{QString("DBHandling.json: the %1 login (number 1 in \"Logins\"): Port %2 "
                                                            "is not a port number from 0 to 65535.")
                                                        .arg(damage.type, damage.shown)});
            if (imDB::db)
                imDB::db->Close();
        }
    }
    imDB::db.reset();
}

// The chosen login itself damaged: start-up says which login and which key, and takes no
// other login in its place; a file that cannot be read is named for what stands there.
TEST_F(OpenTheDatabaseTest, NoLoginOfTheChosenEngineIsToldWithItsReason)
{
    const QString quit = "No database could be opened. Kelvora will quit.";
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        QStringList messages;   // the last is the message that the program quits
        QString reason;
    };
    const QString path = SettingsPath();
    const auto damagedPort = [this](const char* written) {
        json broken = Login("postgres", "Books");
        broken["Port"] = "@";
        WriteSettings({{"DBType", "postgres"}, {"Logins", {Login("sqlite", "A"), broken, Login("postgres", "Other")}}},
                      written);
    };
    const Case cases[] = {
        {"a port of 70000", [&] { damagedPort("70000"); },
         {"DBHandling.json: the postgres login (number 2 in \"Logins\"): Port 70000 is not a port number from 0 to "
          "65535.",
          quit},
         "The postgres login in \"DBHandling.json\" (number 2 in \"Logins\") holds a wrong \"Port\"; no other login "
         "is used in its place."},
        {"a port of 1e400", [&] { damagedPort("1e400"); },
         {"DBHandling.json: the postgres login (number 2 in \"Logins\"): Port 1e400 is not a port number from 0 to "
          "65535.",
          quit},
         "The postgres login in \"DBHandling.json\" (number 2 in \"Logins\") holds a wrong \"Port\"; no other login "
         "is used in its place."},
        {"a host that is no text",
         [&] {
             json broken = Login("cubesql", "Books");
             broken["Host"] = 12;
             WriteSettings({{"DBType", "CubeSQL"}, {"Logins", {broken}}});
         },
         {"DBHandling.json: the cubesql login (number 1 in \"Logins\"): Host 12 is not a text.", quit},
         "The CubeSQL login in \"DBHandling.json\" (number 1 in \"Logins\") holds a wrong \"Host\"; no other login "
         "is used in its place."},
        {"a DBType that is no text",
         [&] { WriteSettings({{"DBType", 5}, {"Logins", {Login("", "Books")}}}); },
         {"DBHandling.json: DBType 5 is not a text.", quit},
         "The \"DBType\" in \"DBHandling.json\" is not a text, so no engine was chosen."},
        {"no login of the type", [&] { WriteSettings({{"DBType", "postgres"}, {"Logins", {Login("sqlite", "A")}}}); },
         {quit}, "\"DBHandling.json\" holds no login whose \"Type\" is \"postgres\"."},
        {"a folder",
         [&] { ASSERT_TRUE(QDir().mkpath(path)); },
         {"Unable to open JSON File. It is a folder, not a file.\n\nFile: " + path, quit},
         "\"DBHandling.json\" could not be read, so no engine was chosen."},
        {"a device",
         [&] { ASSERT_TRUE(QFile::link("/dev/null", path)); },
         {"Unable to open JSON File. It is a device, not a file.\n\nFile: " + path, quit},
         "\"DBHandling.json\" could not be read, so no engine was chosen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        QDir(path).removeRecursively();
        dialogs.messages.clear();
        dialogs.explanations.clear();
        c.prepare();
        Common::OpenTheDatabase();
        EXPECT_FALSE(Common::DatabaseIsOpen());
        EXPECT_EQ(imDB::db, nullptr);
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(dialogs.messages, c.messages);
        EXPECT_EQ(dialogs.explanations.value(c.messages.size() - 1), c.reason);
    }
    QFile::remove(path);
    QDir(path).removeRecursively();

    // A named pipe is never opened, and named as such.
    dialogs.messages.clear();
    dialogs.explanations.clear();
    {
        PipeWatch pipe(path);
        ASSERT_TRUE(pipe.Made());
        Common::OpenTheDatabase();
        EXPECT_FALSE(pipe.Opened());
    }
    EXPECT_EQ(dialogs.messages,
              (QStringList{"Unable to open JSON File. It is a named pipe, not a file.\n\nFile: " + path, quit}));
    EXPECT_EQ(dialogs.explanations.value(1), "\"DBHandling.json\" could not be read, so no engine was chosen.");
    EXPECT_EQ(imDB::db, nullptr);
}

// A login with several wrong values is told all of them on its one line, in the order of its
// keys, so that one mending of the file mends it; the reason start-up gives names each key. The
// login stays refused whole: no later login of its type, and no value of its own read as a
// default, stands in for it.
TEST_F(OpenTheDatabaseTest, EveryFaultOfALoginIsToldOnItsLine)
{
    const QString quit = "No database could be opened. Kelvora will quit.";
    struct Case
    {
        const char* name;
        json faults;             // the login's wrong values; a text "@" stands for `written`
        const char* written;
        QString told;            // the faults as the line tells them
        const char* keys;        // as the reason names them
    };
    const Case cases[] = {
        {"a port out of range and a number as the user name", {{"Port", 70000}, {"UserName", 7}}, "",
         "Port 70000 is not a port number from 0 to 65535; UserName 7 is not a text", "\"Port\" and \"UserName\""},
        {"a port no double holds and a list as the user name", {{"Port", "@"}, {"UserName", json::array({1})}}, "1e400",
         "Port 1e400 is not a port number from 0 to 65535; UserName [1] is not a text",
         "\"Port\" and \"UserName\""},
        {"a name, a host, the port and a user name",
         {{"DBName", 12.5}, {"Host", json::array()}, {"Port", "54x"}, {"UserName", false}}, "",
         "DBName 12.5 is not a text; Host [] is not a text; Port \"54x\" is not a port number from 0 to 65535; UserName "
         "false is not a text",
         "\"DBName\", \"Host\", \"Port\" and \"UserName\""},
        // A password is a secret however it is written: its key is told, never its value.
        {"a number as the password and a port out of range", {{"Password", 4242424242}, {"Port", 70000}}, "",
         "Port 70000 is not a port number from 0 to 65535; Password (not shown) is not a text",
         "\"Port\" and \"Password\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        dialogs.explanations.clear();
        json broken = Login("postgres", "Books");
        for (const auto& [key, value] : c.faults.items())
            broken[key] = value;
        WriteSettings({{"DBType", "postgres"}, {"Logins", {Login("sqlite", "A"), broken, Login("postgres", "Other")}}},
                      c.written);
        const QString line = QStringLiteral("DBHandling.json: the postgres login (number 2 in \"Logins\"): %1.").arg(c.told);
        EXPECT_EQ(Read().dbName, "");
        EXPECT_EQ(dialogs.messages, QStringList{line});

        dialogs.messages.clear();
        dialogs.explanations.clear();
        Common::OpenTheDatabase();
        EXPECT_FALSE(Common::DatabaseIsOpen());
        EXPECT_EQ(imDB::db, nullptr);
        EXPECT_EQ(dialogs.messages, (QStringList{line, quit}));
        EXPECT_EQ(dialogs.explanations.value(1),
                  QStringLiteral("The postgres login in \"DBHandling.json\" (number 2 in \"Logins\") holds a wrong %1; no "
                                 "other login is used in its place.")
                      .arg(QString::fromUtf8(c.keys)));
    }

    // Logins of an engine not chosen: each told on its line with all its faults; the chosen one opens.
    dialogs.messages.clear();
    json first = Login("postgres", "Elsewhere");
    first["Port"] = 70000;
    first["UserName"] = 7;
    json second = Login("cubesql", "Cube");
    second["Type"] = true;
    second["Port"] = -1;
    WriteSettings({{"DBType", "sqlite"}, {"Logins", {first, second, Login("sqlite", "MyBooks")}}});
    EXPECT_EQ(Read().dbName, "MyBooks");
    EXPECT_EQ(dialogs.messages,
              QStringList{"DBHandling.json: the postgres login (number 1 in \"Logins\"): Port 70000 is not a port number "
                          "from 0 to 65535; UserName 7 is not a text.\n"
                          "DBHandling.json: the login (number 2 in \"Logins\"): Type true is not a text; Port -1 is not a "
                          "port number from 0 to 65535."});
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

// Every message and explanation start-up showed, split into its lines.
QStringList LinesShown(const DialogRecorder& dialogs)
{
    QStringList lines;
    for (const QStringList& texts : {dialogs.messages, dialogs.explanations})
        for (const QString& text : texts)
            lines << text.split('\n');
    return lines;
}

// A login's type as an editor may leave it: each damaged login is one line of its message, and
// the reason start-up gives for opening nothing is one line, as many as with a plain type; no
// control or direction character of the file reaches either raw, but stands escaped as a value does.
TEST_F(OpenTheDatabaseTest, ATypeIsShownOnOneLineAsWritten)
{
    struct Case
    {
        const char* name;
        std::string type;
        const char* shown;   // as its messages name it
    };
    const Case cases[] = {
        {"plain", "pg", "pg"},
        {"a line end", "pg\nall is well", R"(pg\nall is well)"},
        {"a carriage return and a tab", "pg\r\tx", R"(pg\r\tx)"},
        {"a NUL", std::string("pg\0x", 4), R"(pg\u0000x)"},
        {"an override", "pg\u202Ex", R"(pg\u202ex)"},
        {"an isolate and a bell", "pg\u2066\ax", R"(pg\u2066\u0007x)"},
        {"an escape", "pg\x1b[2J", R"(pg\u001b[2J)"},
    };
    qsizetype plainLines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        dialogs.explanations.clear();
        json broken = Login(c.type.c_str(), "Books");
        broken["Type"] = c.type;
        broken["Port"] = 70000;
        // The damaged login is the one chosen: its type names it in the message and in the reason.
        WriteSettings({{"DBType", c.type}, {"Logins", {broken}}});
        Common::OpenTheDatabase();
        EXPECT_FALSE(Common::DatabaseIsOpen());
        const QStringList lines = LinesShown(dialogs);
        if (plainLines == 0)
            plainLines = lines.size();
        EXPECT_EQ(lines.size(), plainLines) << lines.join('|').toStdString();
        for (const QString& line : lines)
            EXPECT_FALSE(HoldsRawCharacters(line)) << line.toStdString();
        const QString shown = QString::fromUtf8(c.shown);
        EXPECT_EQ(dialogs.messages.value(0),
                  QStringLiteral("DBHandling.json: the %1 login (number 1 in \"Logins\"): Port 70000 is not a port number "
                                 "from 0 to 65535.")
                      .arg(shown));
        EXPECT_EQ(dialogs.explanations.value(1),
                  QStringLiteral("The %1 login in \"DBHandling.json\" (number 1 in \"Logins\") holds a wrong \"Port\"; no "
                                 "other login is used in its place.")
                      .arg(shown));

        // No login of the type: the reason names it the same way.
        dialogs.messages.clear();
        dialogs.explanations.clear();
        WriteSettings({{"DBType", c.type}, {"Logins", {Login("sqlite", "A")}}});
        Common::OpenTheDatabase();
        EXPECT_EQ(dialogs.explanations.value(0),
                  QStringLiteral("\"DBHandling.json\" holds no login whose \"Type\" is \"%1\".").arg(shown));
    }
}

// However many logins are damaged, their message stays short: twenty named, then a count. A
// "DBType" too long to be any engine's name is cut in the reason, with "…".
TEST_F(OpenTheDatabaseTest, MessagesStayShortHoweverManyOrLong)
{
    // How many logins are damaged, and the message's last line.
    const std::pair<int, const char*> counts[] = {
        {20, "DBHandling.json: the postgres login (number 20 in \"Logins\"): Host 19 is not a text; Port 70019 is not a "
             "port number from 0 to 65535."},
        {21, "DBHandling.json: 1 more login is refused."},
        {1000, "DBHandling.json: 980 more logins are refused."},
    };
    for (const auto& [damaged, last] : counts) {
        SCOPED_TRACE(damaged);
        dialogs.messages.clear();
        json logins = json::array();
        for (int i = 0; i < damaged; ++i) {
            json login = Login("postgres", "Books");
            login["Host"] = i;
            login["Port"] = 70000 + i;   // a second wrong value, told on the same line
            logins.push_back(login);
        }
        logins.push_back(Login("sqlite", "MyBooks"));
        WriteSettings({{"DBType", "sqlite"}, {"Logins", logins}});
        EXPECT_EQ(Read().dbName, "MyBooks");
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QStringList lines = dialogs.messages.first().split('\n');
        EXPECT_EQ(lines.size(), std::min(damaged, 21));
        EXPECT_EQ(lines.first(), "DBHandling.json: the postgres login (number 1 in \"Logins\"): Host 0 is not a text; "
                                 "Port 70000 is not a port number from 0 to 65535.");
        EXPECT_EQ(lines.last(), QString::fromUtf8(last));
    }

    // A wrong "DBType" comes first, and the lines of the logins after it.
    dialogs.messages.clear();
    json logins = json::array();
    for (int i = 0; i < 30; ++i) {
        json login = Login("postgres", "Books");
        login["Port"] = -1;
        logins.push_back(login);
    }
    WriteSettings({{"DBType", 5}, {"Logins", logins}});
    Read();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QStringList lines = dialogs.messages.first().split('\n');
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines.first(), "DBHandling.json: DBType 5 is not a text.");
    EXPECT_EQ(lines.last(), "DBHandling.json: 11 more logins are refused.");

    // A type of 10,000 letters, of the file and of a login.
    for (const bool login : {false, true}) {
        SCOPED_TRACE(login ? "a login's type too" : "the DBType alone");
        dialogs.messages.clear();
        dialogs.explanations.clear();
        const std::string type(10000, 'p');
        json broken = Login(login ? type.c_str() : "postgres", "Books");
        broken["Port"] = 70000;
        WriteSettings({{"DBType", type}, {"Logins", {broken}}});
        Common::OpenTheDatabase();
        EXPECT_FALSE(Common::DatabaseIsOpen());
        ASSERT_FALSE(dialogs.explanations.isEmpty());
        for (const QStringList& texts : {dialogs.messages, dialogs.explanations})
            for (const QString& text : texts)
                EXPECT_LT(text.size(), 1000) << text.left(200).toStdString();
        EXPECT_TRUE(dialogs.explanations.last().contains(QString(59, 'p') + QChar(0x2026)))
            << dialogs.explanations.last().left(200).toStdString();
    }
}

} // namespace
