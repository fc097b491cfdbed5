#include "db/imDB.h"

#include "app/KVUtils.h"
#include "app/mavaFolders.h"
#include "db/imDB_CubeSQL.h"
#include "db/imDB_PostgreSQLDatabase.h"
#include "db/imDB_SQLITE.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace imDB {

namespace {

QString ApplicationName()
{
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("Kelvora");
    return name;
}

// Runs one script inside a transaction. A level of 0 or more is written into DBInfo
// within the same transaction, so a level is recorded only when its script succeeded.
bool RunScript(imDBInterface& engine, const QString& scriptName, int level)
{
    const QString path = QDir(fSQL()).filePath(scriptName + QStringLiteral(".sql"));
    if (!QFileInfo::exists(path)) {
        KVUtils::MsgBox(scriptName + QStringLiteral(" Script missing."));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        KVUtils::MsgBox(scriptName + QStringLiteral(" Script could not be read."));
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    file.close();

    engine.SQLExecute(QStringLiteral("BEGIN TRANSACTION"));
    if (engine.Error()) {
        KVUtils::MsgBox(engine.ErrorMessage());
        return false;
    }
    engine.SQLExecute(text);
    if (!engine.Error() && level >= 0)
        engine.SQLExecute(QStringLiteral("update DBInfo set GNumber = ? where mKey = 1"), {level});
    if (!engine.Error())
        engine.SQLExecute(QStringLiteral("COMMIT"));
    if (engine.Error()) {
        const QString message = engine.ErrorMessage();
        engine.SQLExecute(QStringLiteral("ROLLBACK"));
        KVUtils::MsgBox(message);
        return false;
    }
    return true;
}

int ReadLevel(imDBInterface& engine)
{
    RecordSetPtr rs = engine.SQLSelect(QStringLiteral("SELECT DBInfo.GNumber FROM DBInfo WHERE DBInfo.mKey = 1"));
    if (!rs || rs->AtEnd())
        return -1;
    return static_cast<int>(rs->Field(QStringLiteral("GNumber")).IntegerValue());
}

bool Upgrade(const QString& prefix)
{
    if (!db)
        return false;
    const int stored = ReadLevel(*db);
    if (stored < 0) {
        KVUtils::MsgBox(QStringLiteral("The schema level of the database could not be read."));
        return false;
    }
    for (int level = stored + 1; level <= kSchemaLevel; ++level) {
        if (!RunScript(*db, prefix + QString::number(level), level))
            return false;
    }
    return true;
}

} // namespace

QString NormalisedName(const QString& name)
{
    QString n = name.isEmpty() ? ApplicationName() : name;
    n.remove(QStringLiteral(".debug"), Qt::CaseInsensitive);
    n.remove(QStringLiteral(".db"), Qt::CaseInsensitive);
    return n + QStringLiteral(".db");
}

// A cubeSQL database name is sent inside a command as it stands, so only plain names pass.
bool IsPlainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.\\-]*$"));
    return plain.match(name).hasMatch() && !name.contains(QStringLiteral(".."));
}

namespace {

void SetConnection(const QString& name, const QString& host, qint64 port, const QString& userName,
                   const QString& password)
{
    DBName = NormalisedName(name);
    Host = host;
    Port = port;
    UserName = userName;
    Password = password;
}

// Creates, stores and connects the engine from the globals, then brings its schema to the current level.
bool OpenEngine(int engine)
{
    switch (engine) {
    case 1:
        // Stored before Connect: a new file receives its creation script through it.
        db = std::make_shared<imDB_SQLITE>();
        if (!db->Connect())
            return false;
        return CheckForUpdates();
    case 2:
        db = std::make_shared<imDB_PostgreSQLDatabase>();
        if (!db->Connect()) {
            KVUtils::MsgBox(QStringLiteral("Could not connect to PostGreSQL database."));
            return false;
        }
        return CheckPostGres();
    case 3: {
        db = std::make_shared<imDB_CubeSQL>();
        if (!IsPlainName(DBName)) {
            KVUtils::MsgBox(QStringLiteral("The database name \"%1\" is not allowed.").arg(DBName));
            return false;
        }
        if (!db->Connect())
            return false;
        db->SQLExecute(QStringLiteral("USE DATABASE ") + DBName);
        if (db->Error()) {
            db->SQLExecute(QStringLiteral("CREATE DATABASE ") + DBName);
            db->SQLExecute(QStringLiteral("USE DATABASE ") + DBName);
            if (!NewDatabase())
                return false;
        }
        return CheckForUpdates();
    }
    default:
        return false;
    }
}

} // namespace

bool OpenDatabase(int engine, const QString& name, const QString& host, qint64 port,
                  const QString& userName, const QString& password)
{
    if (db)
        db->Close();
    SetConnection(name, host, port, userName, password);
    return OpenEngine(engine);
}

bool SwitchDatabase(int engine, const QString& name, const QString& host, qint64 port,
                    const QString& userName, const QString& password)
{
    const std::shared_ptr<imDBInterface> previous = db;
    const QString previousName = DBName;
    const QString previousHost = Host;
    const qint64 previousPort = Port;
    const QString previousUser = UserName;
    const QString previousPassword = Password;

    SetConnection(name, host, port, userName, password);
    if (OpenEngine(engine)) {
        if (previous && previous != db)
            previous->Close();
        return true;
    }
    // The new database failed: drop it and carry on with the one that was open.
    if (db && db != previous)
        db->Close();
    db = previous;
    DBName = previousName;
    Host = previousHost;
    Port = previousPort;
    UserName = previousUser;
    Password = previousPassword;
    return false;
}

bool IsOpen()
{
    return db && db->IsConnected();
}

// The folders are those of the folder locator, so that the whole program agrees on them.
QString fData()
{
    return mavaFolders().folderData();
}

QString fResources()
{
    return mavaFolders().folderResources();
}

QString fSQL()
{
    const QString resources = fResources();
    if (resources.isEmpty())
        return QString();
    const QString folder = QDir(resources).filePath(QStringLiteral("SQL"));
    QDir().mkpath(folder);
    return folder;
}

bool ExecuteScriptFromFile(const QString& scriptName)
{
    if (!db)
        return false;
    return RunScript(*db, scriptName, -1);
}

bool RunCreationScript(imDBInterface& engine, const QString& scriptName)
{
    return RunScript(engine, scriptName, -1);
}

bool NewDatabase()
{
    return ExecuteScriptFromFile(QStringLiteral("CreateDB"));
}

bool NewPGDatabase()
{
    return ExecuteScriptFromFile(QStringLiteral("CreatePGDB"));
}

bool CheckPostGres()
{
    if (!db)
        return false;
    RecordSetPtr rs = db->SQLSelect(QStringLiteral("Select * from DBInfo"));
    if (!rs || rs->AtEnd()) {
        if (!NewPGDatabase())
            return false;
    }
    return CheckForPGUpdates();
}

bool CheckForUpdates()
{
    return Upgrade(QStringLiteral("Update"));
}

bool CheckForPGUpdates()
{
    return Upgrade(QStringLiteral("UpdatePG"));
}

int SchemaLevel()
{
    return db ? ReadLevel(*db) : -1;
}

} // namespace imDB
