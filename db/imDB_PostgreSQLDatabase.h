#pragma once

#include "db/imDBEngine.h"

struct pg_conn;
struct pg_result;

// A database on a PostgreSQL server, reached through libpq.
class imDB_PostgreSQLDatabase : public imDBEngine
{
public:
    imDB_PostgreSQLDatabase() = default;
    ~imDB_PostgreSQLDatabase() override;

    void Close() override;
    bool Connect() override;
    qint64 LastInsertID(const QString& tableName) override;
    void SQLExecute(const QString& sql) override;
    void SQLExecute(const QString& sql, const QVariantList& values) override;
    using imDBEngine::SQLSelect;
    RecordSetPtr SQLSelect(const QString& sql, const QVariantList& values) override;
    bool IsConnected() const override;
    QString GetTypeName() const override;

private:
    // Runs one statement with its values; the result, or nullptr with the error set.
    pg_result* Run(const QString& sql, const QVariantList& values);
    bool TakeResult(pg_result* result);   // true when the result is not a failure

    pg_conn* myDB = nullptr;
};
