#pragma once

#include "db/imDBEngine.h"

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
    // Hands a finished statement back to the cache of prepared statements.
    void Release(const QString& sql, sqlite3_stmt* stmt);
    void ClearCache();
    void SetEngineError();

    sqlite3* myDB = nullptr;
    // Recently used statements, kept prepared: the same text is parsed once per connection.
    QHash<QString, sqlite3_stmt*> m_cache;
    QStringList m_cacheOrder;
};
