#pragma once

#include "db/imDBInterface.h"

#include <QString>
#include <QStringList>
#include <memory>

// The module that owns the one open database of the run.
namespace imDB {

inline std::shared_ptr<imDBInterface> db;   // the open engine; empty until OpenDatabase
inline QString DBName;                      // normalised name, ends in ".db" after OpenDatabase
inline QString Host;
inline qint64 Port = 0;
inline QString UserName;
inline QString Password;                    // held for the connection only; never shown or logged

// The current schema level.
inline constexpr int kSchemaLevel = 12;

// Engine codes: 1 SQLite, 2 PostgreSQL, 3 cubeSQL. True when the database is open at the current schema level;
// a failure is reported (one message, or held, see HeldReports) and leaves IsOpen() false.
bool OpenDatabase(int engine, const QString& name, const QString& host, qint64 port,
                  const QString& userName, const QString& password);
// Opens the other database while the open one stays open, and swaps only when the
// new one opened whole; on failure the open database, its name and its login stay.
bool SwitchDatabase(int engine, const QString& name, const QString& host, qint64 port,
                    const QString& userName, const QString& password);
// A cubeSQL database name goes into server commands as it stands: letters, digits,
// "_", "-" and "." only, starting with no "." or "-", and no "..".
bool IsPlainName(const QString& name);
// True when an engine is set, connected (or making a lost server connection again), and its
// books were brought to the current level.
bool IsOpen();

// A problem met while a database is opened. Shown at once, unless a HeldReports is
// alive: start-up gathers the reasons and shows one message naming the books.
void Report(const QString& message, const QString& explanation = QString());
class HeldReports
{
public:
    HeldReports();
    ~HeldReports();
    HeldReports(const HeldReports&) = delete;
    HeldReports& operator=(const HeldReports&) = delete;
    const QStringList& Reasons() const { return m_reasons; }

private:
    friend void Report(const QString&, const QString&);
    QStringList m_reasons;
    HeldReports* m_previous;
};
// Why the last OpenDatabase or SwitchDatabase failed (the engine's own text included),
// and which books it tried: the file, or the database and its server. Never a password.
QString FailureReason();
QString FailureLocation();
// The books the connection globals name, in the same words.
QString Location(int engine);
// Books, Books.DB, Books.debug -> Books.db; an empty name is the application's name.
QString NormalisedName(const QString& name);

QString fData();        // per-user "Data" folder (created when missing)
QString fResources();   // the bundle's resources folder
QString fSQL();         // the bundle's "SQL" folder

// Schema scripts. Each runs inside one transaction on the open engine; a missing,
// unreadable or failing script is reported by a message and yields false.
bool ExecuteScriptFromFile(const QString& scriptName);
bool NewDatabase();       // "CreateDB"
bool NewPGDatabase();     // "CreatePGDB"
bool CheckPostGres();     // creates a missing PostgreSQL schema, then upgrades it
// Each level in a transaction of its own; where another user's work holds what a level changes,
// it is tried again while the wait is told (LockWait), and left undone when the wait ends first.
bool CheckForUpdates();   // "Update1".."Update12" above the stored level
bool CheckForPGUpdates(); // "UpdatePG1".."UpdatePG12" above the stored level
// The stored schema level, or -1 when it is not a whole number of 0 or more.
int SchemaLevel();

// A new book: the creation script, every upgrade script and the level, in one
// transaction, so an interrupted creation leaves no half-made book. Used by the
// engines while they connect, before they are the open engine.
bool CreateBook(imDBInterface& engine, const QString& createScript, const QString& updatePrefix);

} // namespace imDB
