#pragma once

#include "db/SQLText.h"
#include "db/imDBEngine.h"

#include <QByteArrayList>
#include <QHash>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;

// A SQLite database file in the per-user data folder.
class imDB_SQLITE : public imDBEngine
{
public:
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
    bool IsConnected() const override;
    QString GetTypeName() const override;

    QString dbFile;   // full path of the database file once Connect has formed it

private:
    // One statement, prepared and bound; nullptr (with the error set) when it cannot be.
    sqlite3_stmt* Prepare(const QString& sql, const QVariantList& values);
    // Binds one value brought to its engine form.
    int Bind(sqlite3_stmt* stmt, int position, const SQLText::Value& value);
    // Binds text as UTF-8.
    int BindText(sqlite3_stmt* stmt, int position, const QString& text);
    // Hands a finished statement back to the cache of prepared statements.
    void Release(const QString& sql, sqlite3_stmt* stmt);
    // Finalises a statement that failed before it ran, and forgets it if it was cached.
    void Discard(const QString& sql, sqlite3_stmt* stmt);
    void ClearCache();
    void SetEngineError();

    sqlite3* myDB = nullptr;
    // Recently used statements, kept prepared: the same text is parsed once per connection.
    struct Cached
    {
        sqlite3_stmt* stmt = nullptr;
        quint64 used = 0;      // when it was last handed back, for letting go of the oldest
        bool busy = false;     // handed out and not yet back
        QByteArrayList utf8Names;   // the column names last read, and the same as text
        QStringList names;
    };
    QHash<QString, Cached> m_cache;
    quint64 m_uses = 0;
    QByteArray m_ascii;   // the bytes of the text value being bound
    // The column names of a finished query's statement, shared from the cache when unchanged.
    QStringList ColumnNames(const QString& sql, sqlite3_stmt* stmt);
};
