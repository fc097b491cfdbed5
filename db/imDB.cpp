#include "db/imDB.h"

#include "core/KVUtils.h"
#include "core/PlainFile.h"
#include "core/ShownText.h"
#include "core/mavaFolders.h"
#include "db/LockWait.h"
#include "db/imDB_CubeSQL.h"
#include "db/imDB_PostgreSQLDatabase.h"
#include "db/imDB_SQLITE.h"

#include <QCoreApplication>
#include <QDir>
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

HeldReports* g_held = nullptr;
QStringList g_reports;                   // reasons reported during the opening under way
const imDBInterface* g_atLevel = nullptr; // the engine whose books reached the current level
QString g_failureReason;
QString g_failureLocation;

// The text of a script; a missing or unreadable one is reported.
bool ReadScript(const QString& scriptName, QString& text)
{
    const QString path = QDir(fSQL()).filePath(scriptName + QStringLiteral(".sql"));
    if (!QFileInfo::exists(path)) {
        Report(scriptName + QStringLiteral(" Script missing."));
        return false;
    }
    const std::optional<QByteArray> read = PlainFile::Read(path);
    if (!read) {
        Report(scriptName + QStringLiteral(" Script could not be read."));
        return false;
    }
    text = QString::fromUtf8(*read);
    return true;
}

// Runs the scripts inside one transaction. A level of 0 or more is written into DBInfo
// within the same transaction, so a level is recorded only when its scripts succeeded.
bool RunInTransaction(imDBInterface& engine, const QStringList& texts, int level)
{
    engine.SQLExecute(QStringLiteral("BEGIN TRANSACTION"));
    if (engine.Error()) {
        Report(engine.ErrorMessage());
        return false;
    }
    for (const QString& text : texts) {
        engine.SQLExecute(text);
        if (engine.Error())
            break;
    }
    if (!engine.Error() && level >= 0)
        engine.SQLExecute(QStringLiteral("update DBInfo set GNumber = ? where mKey = 1"), {level});
    if (!engine.Error())
        engine.SQLExecute(QStringLiteral("COMMIT"));
    if (engine.Error()) {
        const QString message = engine.ErrorMessage();
        engine.RollBackOpen();
        Report(message);
        return false;
    }
    return true;
}

bool RunScript(imDBInterface& engine, const QString& scriptName, int level)
{
    QString text;
    if (!ReadScript(scriptName, text))
        return false;
    return RunInTransaction(engine, {text}, level);
}

// The stored level as it stands: -1 with a problem when it is no whole number of 0 or
// more (never cut into another level), and a level above ours as it is.
struct StoredLevel
{
    qint64 value = -1;
    QString problem;
};

// `held`: read inside the caller's transaction, which keeps it from other writers until it ends
// (on a server by a lock on its row; a SQLite transaction begun IMMEDIATE holds the file).
StoredLevel ReadLevel(imDBInterface& engine, bool held = false)
{
    StoredLevel level;
    const QString unreadable = QStringLiteral("The schema level of the database could not be read.");
    QString sql = QStringLiteral("SELECT DBInfo.GNumber FROM DBInfo WHERE DBInfo.mKey = 1");
    if (held && engine.GetTypeName() == QLatin1String("P"))
        sql += QStringLiteral(" FOR UPDATE");
    RecordSetPtr rs = engine.SQLSelect(sql);
    if (!rs || rs->AtEnd()) {
        level.problem = engine.Error() ? unreadable + u' ' + engine.ErrorMessage() : unreadable;
        return level;
    }
    const QVariant stored = rs->Field(QStringLiteral("GNumber")).Value();
    bool ok = false;
    qint64 n = -1;
    if (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int)
        n = stored.toLongLong(&ok);
    else if (stored.typeId() == QMetaType::QString)
        n = stored.toString().toLongLong(&ok);   // PostgreSQL's bigint arrives as digits
    if (!ok || n < 0) {
        level.problem = unreadable + QStringLiteral(" It holds \"%1\".").arg(stored.toString().left(40));
        return level;
    }
    level.value = n;
    return level;
}

QString NewerBooks(qint64 level)
{
    return QStringLiteral("The books were made by a newer version of Kelvora (schema level %1; "
                          "this version reads up to level %2).").arg(level).arg(kSchemaLevel);
}

// How long one try of a level may wait for a lock that another user holds. Another user's write
// queued behind the upgrade's request waits no longer than this, and the tries are close enough
// together for the note of the wait to show within a second.
constexpr int kUpgradeTryMs = 100;

// One try of one level: whether it went through and, when it did, the level the books are at now.
struct LevelTry
{
    enum class Outcome { Done, Refused, Failed };
    Outcome outcome = Outcome::Failed;
    qint64 level = -1;
};

// Brings the books to `level` in one transaction, which first reads the level again and holds it:
// a second copy upgrading the same books reads it after this one's try has ended, and a level
// that copy brought meanwhile is not run again (the level read is given back instead). On a
// server every lock of the try is waited for kUpgradeTryMs at most: refused, the try is rolled
// back whole, and may be made again. A SQLite file is written by one connection at a time from
// the try's first statement on.
LevelTry TryLevel(imDBInterface& engine, const QString& script, int level)
{
    LevelTry tried;
    const bool server = engine.GetTypeName() == QLatin1String("P");
    engine.SQLExecute(engine.BeginWriting());
    if (engine.Error()) {
        Report(engine.ErrorMessage());
        return tried;
    }
    if (server)
        engine.SQLExecute(QStringLiteral("SET LOCAL lock_timeout = '%1ms'").arg(kUpgradeTryMs));
    StoredLevel now;
    if (!engine.Error()) {
        now = ReadLevel(engine, true);
        if (now.value < 0 && !engine.Error()) {
            engine.RollBackOpen();
            Report(now.problem);
            return tried;
        }
    }
    if (!engine.Error() && now.value != level - 1) {
        engine.RollBackOpen();
        tried.outcome = LevelTry::Outcome::Done;
        tried.level = now.value;
        return tried;
    }
    if (!engine.Error())
        engine.SQLExecute(script);
    if (!engine.Error())
        engine.SQLExecute(QStringLiteral("update DBInfo set GNumber = ? where mKey = 1"), {level});
    if (!engine.Error())
        engine.SQLExecute(QStringLiteral("COMMIT"));
    if (engine.Error()) {
        const QString message = engine.ErrorMessage();
        const bool refused = engine.LockRefused();
        engine.RollBackOpen();
        if (refused) {
            tried.outcome = LevelTry::Outcome::Refused;
            return tried;
        }
        Report(message);
        return tried;
    }
    tried.outcome = LevelTry::Outcome::Done;
    tried.level = level;
    return tried;
}

bool Upgrade(const QString& prefix)
{
    if (!db)
        return false;
    const StoredLevel stored = ReadLevel(*db);
    if (stored.value < 0) {
        Report(stored.problem);
        return false;
    }
    qint64 at = stored.value;
    while (at < kSchemaLevel) {
        const int level = int(at) + 1;
        QString script;
        if (!ReadScript(prefix + QString::number(level), script))
            return false;
        // Where another user's work holds what the level changes, it is tried again until that
        // work ends, the wait told to the user, who may end it.
        LockWait wait;
        LevelTry tried = TryLevel(*db, script, level);
        while (tried.outcome == LevelTry::Outcome::Refused && wait.GoOn())
            tried = TryLevel(*db, script, level);
        if (tried.outcome == LevelTry::Outcome::Refused) {
            Report(QStringLiteral("The books were left as they are, at level %1: bringing them to level %2 waits "
                                  "for another user's work on them to end, and the wait ended before that work did. "
                                  "Open them again once it is done.").arg(at).arg(level));
            return false;
        }
        if (tried.outcome == LevelTry::Outcome::Failed)
            return false;
        at = tried.level;
    }
    if (at > kSchemaLevel) {
        Report(NewerBooks(at));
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
            Report(QStringLiteral("Could not connect to PostGreSQL database."),
                   QStringLiteral("%1: %2").arg(Location(2), db->ErrorMessage()));
            return false;
        }
        return CheckPostGres();
    case 3: {
        db = std::make_shared<imDB_CubeSQL>();
        if (!IsPlainName(DBName)) {
            Report(QStringLiteral("The database name \"%1\" is not allowed.").arg(DBName));
            return false;
        }
        if (!db->Connect())
            return false;
        db->SQLExecute(QStringLiteral("USE DATABASE ") + DBName);
        if (db->Error()) {
            db->SQLExecute(QStringLiteral("CREATE DATABASE ") + DBName);
            db->SQLExecute(QStringLiteral("USE DATABASE ") + DBName);
        }
        // The server keeps SQLite files: one with no tables at all (a creation that
        // was cut short) becomes new books; one with other tables is left alone.
        RecordSetPtr rs = db->SQLSelect(QStringLiteral(
            "SELECT COUNT(*) AS n, COALESCE(SUM(lower(name) = 'dbinfo'), 0) AS d FROM sqlite_master"));
        if (rs && !rs->AtEnd() && rs->Field(QStringLiteral("n")).IntegerValue() == 0) {
            if (!CreateBook(*db, QStringLiteral("CreateDB"), QStringLiteral("Update")))
                return false;
        } else if (rs && !rs->AtEnd() && rs->Field(QStringLiteral("d")).IntegerValue() == 0) {
            Report(QStringLiteral("The database %1 holds tables of another program and no books of Kelvora; "
                                  "nothing in it was changed.").arg(Location(3)));
            return false;
        } else if (!rs) {
            Report(db->ErrorMessage());
            return false;
        }
        return CheckForUpdates();
    }
    default:
        return false;
    }
}

} // namespace

namespace {

int g_engine = 0;

// Settles the outcome of an opening: the engine counts as open only when its books
// reached the current level; a failure keeps its reason and, when nothing was said
// yet, says it with the engine's own text.
bool Settle(bool opened, int engine)
{
    if (opened) {
        g_atLevel = db.get();
        g_failureReason.clear();
        g_failureLocation.clear();
        return true;
    }
    g_atLevel = nullptr;
    g_failureLocation = Location(engine);
    if (g_reports.isEmpty()) {
        QString reason = db ? db->ErrorMessage() : QString();
        if (reason.isEmpty())
            reason = QStringLiteral("No engine of that kind is known.");
        Report(QStringLiteral("The books %1 could not be opened.").arg(g_failureLocation), reason);
        g_reports = {reason};
    }
    g_failureReason = g_reports.join(u'\n');
    return false;
}

} // namespace

bool OpenDatabase(int engine, const QString& name, const QString& host, qint64 port,
                  const QString& userName, const QString& password)
{
    if (db)
        db->Close();
    g_atLevel = nullptr;
    g_reports.clear();
    g_engine = engine;
    SetConnection(name, host, port, userName, password);
    return Settle(OpenEngine(engine), engine);
}

bool SwitchDatabase(int engine, const QString& name, const QString& host, qint64 port,
                    const QString& userName, const QString& password)
{
    const std::shared_ptr<imDBInterface> previous = db;
    const imDBInterface* previousAtLevel = g_atLevel;
    const int previousEngine = g_engine;
    const QString previousName = DBName;
    const QString previousHost = Host;
    const qint64 previousPort = Port;
    const QString previousUser = UserName;
    const QString previousPassword = Password;

    g_reports.clear();
    g_engine = engine;
    SetConnection(name, host, port, userName, password);
    if (Settle(OpenEngine(engine), engine)) {
        if (previous && previous != db)
            previous->Close();
        return true;
    }
    // The new database failed: drop it and carry on with the one that was open.
    if (db && db != previous)
        db->Close();
    db = previous;
    g_atLevel = previousAtLevel;
    g_engine = previousEngine;
    DBName = previousName;
    Host = previousHost;
    Port = previousPort;
    UserName = previousUser;
    Password = previousPassword;
    return false;
}

bool IsOpen()
{
    // A server connection found gone is still the books': it is made again at the next statement.
    return db && db.get() == g_atLevel && (db->IsConnected() || db->Reconnects());
}

void Report(const QString& message, const QString& explanation)
{
    const QString reason = explanation.isEmpty() ? message : message + u' ' + explanation;
    g_reports.append(reason);
    if (g_held)
        g_held->m_reasons.append(reason);
    else
        KVUtils::MsgBox(message, explanation);
}

HeldReports::HeldReports() : m_previous(g_held)
{
    g_held = this;
}

HeldReports::~HeldReports()
{
    g_held = m_previous;
}

QString FailureReason()
{
    return g_failureReason;
}

QString FailureLocation()
{
    return g_failureLocation;
}

QString Location(int engine)
{
    // The names come from the settings file: each shown on one line, as written.
    QString onServer = DBName;
    onServer.remove(QStringLiteral(".db"), Qt::CaseInsensitive);
    const QString host = ShownText::Visible(Host);
    switch (engine) {
    case 1:
        return QStringLiteral("\"%1\"").arg(ShownText::Visible(QDir(fData()).filePath(DBName)));
    case 2:
        return QStringLiteral("\"%1\" on the PostgreSQL server %2:%3").arg(ShownText::Visible(onServer), host).arg(Port);
    case 3:
        return QStringLiteral("\"%1\" on the cubeSQL server %2:%3").arg(ShownText::Visible(DBName), host).arg(Port);
    default:
        return QStringLiteral("\"%1\"").arg(ShownText::Visible(DBName));
    }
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

bool CreateBook(imDBInterface& engine, const QString& createScript, const QString& updatePrefix)
{
    // Every script is read first, so that a missing one changes nothing.
    QStringList texts;
    QStringList names{createScript};
    for (int level = 1; level <= kSchemaLevel; ++level)
        names.append(updatePrefix + QString::number(level));
    for (const QString& name : names) {
        QString text;
        if (!ReadScript(name, text))
            return false;
        texts.append(text);
    }
    return RunInTransaction(engine, texts, kSchemaLevel);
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
    if (!rs) {
        // Without DBInfo only a database with no tables at all becomes new books;
        // another program's tables are left as they are.
        RecordSetPtr tables = db->SQLSelect(QStringLiteral(
            "SELECT COUNT(*) AS n FROM information_schema.tables WHERE table_schema = current_schema()"));
        if (!tables || tables->AtEnd()) {
            Report(QStringLiteral("The schema level of the database could not be read."), db->ErrorMessage());
            return false;
        }
        if (tables->Field(QStringLiteral("n")).IntegerValue() > 0) {
            Report(QStringLiteral("The database %1 holds tables of another program and no books of Kelvora; "
                                  "nothing in it was changed.").arg(Location(2)));
            return false;
        }
    }
    if (!rs || rs->AtEnd()) {
        if (!CreateBook(*db, QStringLiteral("CreatePGDB"), QStringLiteral("UpdatePG")))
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
    if (!db)
        return -1;
    const qint64 level = ReadLevel(*db).value;
    return level > 0x7fffffff ? -1 : int(level);
}

} // namespace imDB
