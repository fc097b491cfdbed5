#pragma once

#include "db/LockWait.h"
#include "db/SQLText.h"
#include "db/imDBEngine.h"

#include <QByteArrayList>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A SQLite database file in the per-user data folder.
class imDB_SQLITE : public imDBEngine
{
public:
    // The settings every connection makes when it opens (statements for sqlite3_exec).
    // Each posting of a long run is a savepoint: its journal kept in memory saves a write
    // to a temporary file for every page the posting touches. A long run writes into many
    // pages of the movement indexes: a cache too small for them spills pages to the file
    // in the middle of the transaction (64 MiB at most).
    static constexpr const char* kConnectionSettings = "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -65536";

    imDB_SQLITE() = default;
    ~imDB_SQLITE() override;

    void Close() override;
    bool Connect() override;
    qint64 LastInsertID(const QString& tableName) override;
    // Read from the connection itself: no statement is run.
    qint64 LastRowID() override;
    void SQLExecute(const QString& sql) override;
    void SQLExecute(const QString& sql, const QVariantList& values) override;
    using imDBEngine::SQLSelect;
    RecordSetPtr SQLSelect(const QString& sql, const QVariantList& values) override;
    // Steps the statement and hands over each row as the library holds it.
    bool SQLEach(const QString& sql, const QVariantList& values, const RowTaker& take) override;
    bool IsConnected() const override;
    QString GetTypeName() const override;
    // As the library counts the rows of the last insert, update or delete.
    qint64 RowsChanged() override { return m_changed; }
    // The file's write lock at the beginning: another connection's write waits, told and bounded,
    // until the transaction ends, and none commits between its reads and its writes.
    QString BeginWriting() const override { return QStringLiteral("BEGIN IMMEDIATE TRANSACTION"); }
    TransactionState InTransaction() const override;
    // By the library's count of the commits other connections made to the file.
    bool ParkedLinesWrittenElsewhere(QByteArray& mark) override;
    // The library reports a COMMIT done once it is done, and rolls back one it fails.
    bool FailedCommitWritesNothing() const override { return true; }
    // The library's own connection, for tools that watch what is run on it (the benchmarks).
    sqlite3* Handle() const { return myDB; }

    QString dbFile;   // full path of the database file once Connect has formed it

private:
    // Recently used statements, kept prepared: the same text is parsed once per connection.
    struct Cached
    {
        QString sql;
        sqlite3_stmt* stmt = nullptr;
        quint64 used = 0;      // when it was last handed back, for letting go of the oldest
        bool busy = false;     // handed out and not yet back
        QByteArrayList utf8Names;   // the column names last read, and the same as text
        QStringList names;
        bool namesRead = false;   // the names were read, when the library had prepared it `reprepared` times again
        int reprepared = 0;
        SQLText::WithoutFolds text;   // what was prepared for sql, and how its values are bound
    };

    // One statement, prepared and bound, and its place in the cache (none for a new text,
    // whose prepared form is then in `text`); nullptr (with the error set) when it cannot be.
    sqlite3_stmt* Prepare(const QString& sql, const QVariantList& values, Cached*& entry, SQLText::WithoutFolds& text);
    Cached* Find(const QString& sql);
    // Binds one value brought to its engine form; a text from `buffer`.
    int Bind(sqlite3_stmt* stmt, int position, const SQLText::Value& value, std::string& buffer);
    // Binds text as UTF-8 from `bytes`, a buffer of the statement's own, which stays until it
    // has run. Given `nul`, a text holding NUL is not bound and sets it.
    int BindText(sqlite3_stmt* stmt, int position, const QString& text, std::string& bytes, bool* nul = nullptr);
    // The buffers for the texts of the markers of the statement being bound, one a marker.
    std::vector<std::string>& Buffers(qsizetype markers);
    // Hands a finished statement back to the cache of prepared statements.
    void Release(const QString& sql, sqlite3_stmt* stmt, Cached* entry, SQLText::WithoutFolds&& text);
    // Finalises a statement that failed before it ran, and forgets it if it was cached.
    void Discard(sqlite3_stmt* stmt, Cached*& entry);
    // The column names of a query's statement, shared from the cache when unchanged.
    QStringList ColumnNames(sqlite3_stmt* stmt, Cached* entry);
    void ClearCache();
    void SetEngineError();
    // The library's busy handler: while another connection holds the file, the statement waits
    // through a LockWait, in short tries; 0 ends the wait and the statement fails as busy.
    static int BusyWait(void* engine, int tries);
    // The wait of the statement that ended, if it had one, ends with it (and its note).
    void EndBusyWait() { m_busyWait.reset(); }
    // RowsChanged of the statement that just ended, the count of all changes having been `before`.
    void NoteChanges(long long before);
    // The words of a wait given up, and of a statement sent while one lasts.
    static const QString& GaveUpWords();
    static const QString& WaitingWords();
    // The error of a statement that failed; `wasOpen`: a transaction was open when it began.
    void SetStepError(const QString& sql, bool wasOpen);

    sqlite3* myDB = nullptr;
    // Each entry has its own place, which stays while others come and go.
    std::vector<std::unique_ptr<Cached>> m_cache;
    quint64 m_uses = 0;
    // Numbers each closing, of any connection of the program: a read handing out rows sees one,
    // and no two openings share a number.
    quint64 m_opened = 0;
    // The bytes of the text values bound: a buffer for each marker of each statement running
    // at one time (a read that hands out its rows may run others meanwhile). The engine reads
    // them in place, without a copy of its own, and their room serves statement after statement.
    std::vector<std::vector<std::string>> m_bound;
    int m_running = 0;   // statements being run at this moment, each one's buffers at its depth
    qint64 m_changed = -1;   // RowsChanged
    // The wait for another connection's lock on the file, while a statement waits for it; and
    // whether the watcher is being asked, meanwhile nothing may run on the connection.
    std::unique_ptr<LockWait> m_busyWait;
    bool m_inBusyWait = false;
};
