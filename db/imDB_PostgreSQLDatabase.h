#pragma once

#include "db/imDBInterface.h"

struct pg_conn;
struct pg_result;

// A database on a PostgreSQL server, reached through libpq.
class imDB_PostgreSQLDatabase : public imDBInterface
{
public:
    imDB_PostgreSQLDatabase() = default;
    ~imDB_PostgreSQLDatabase() override;
    imDB_PostgreSQLDatabase(const imDB_PostgreSQLDatabase&) = delete;
    imDB_PostgreSQLDatabase& operator=(const imDB_PostgreSQLDatabase&) = delete;

    void Close() override;
    bool Connect() override;
    bool Error() const override;
    qint64 ErrorCode() const override;
    QString ErrorMessage() const override;
    qint64 LastInsertID(const QString& tableName) override;
    void SQLExecute(const QString& sql) override;
    void SQLExecute(const QString& sql, const QVariantList& values) override;
    RecordSetPtr SQLSelect(const QString& sql) override;
    RecordSetPtr SQLSelect(const QString& sql, const QVariantList& values) override;
    QString GetLastErrorMsg() const override;
    bool IsConnected() const override;
    QString GetTypeName() const override;

private:
    // Runs one statement with its values; the result, or nullptr with the error set.
    pg_result* Run(const QString& sql, const QVariantList& values);
    bool TakeResult(pg_result* result);   // true when the result is not a failure
    void SetError(qint64 code, const QString& message);
    void ClearError();

    pg_conn* myDB = nullptr;
    bool m_error = false;
    qint64 m_errorCode = 0;
    QString m_errorMessage;
};
