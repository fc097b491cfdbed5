#pragma once

#include "db/imDBEngine.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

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
    // The key an insert just returned, when it did; otherwise asked of the server.
    qint64 LastRowID() override;
    void SQLExecute(const QString& sql) override;
    void SQLExecute(const QString& sql, const QVariantList& values) override;
    using imDBEngine::SQLSelect;
    RecordSetPtr SQLSelect(const QString& sql, const QVariantList& values) override;
    // Hands over each row of the result as the server sent it, with no record set built.
    bool SQLEach(const QString& sql, const QVariantList& values, const RowTaker& take) override;
    bool IsConnected() const override;
    QString GetTypeName() const override;

    // How many statements this connection keeps prepared on the server.
    int PreparedCount() const { return int(m_prepared.size()); }

private:
    struct Prepared
    {
        QByteArray name;
        quint64 used = 0;   // when last run, for letting go of the oldest
    };

    // Runs one statement with its values; the result, or nullptr with the error set.
    // An insert run for its effect also brings back the key it made.
    pg_result* Run(const QString& sql, const QVariantList& values, bool forEffect);
    // Runs the text through the statement kept prepared for it, preparing it when it comes
    // round a second time; a text met once runs unprepared.
    pg_result* RunText(const QByteArray& text, int count, const char* const* params, const int* lengths,
                       const int* formats, const unsigned* types, bool keep);
    pg_result* Prepare(const QByteArray& text, int count, const unsigned* types, Prepared& entry);
    bool TakeResult(pg_result* result);   // true when the result is not a failure
    // Forgets every prepared statement, on the server too when it can be reached.
    void ForgetPrepared();
    // Lets go of the least recently used statements while there are too many.
    void Trim();
    // After a successful run: a text whose rows run long is from then on planned for its
    // values on every run, rather than kept prepared.
    void NoteRows(const QByteArray& text, pg_result* result, bool keep);
    // True when the server may be sent a statement outside a failed transaction's rules.
    bool CanTidy() const;

    pg_conn* myDB = nullptr;
    QHash<QByteArray, Prepared> m_prepared;   // by the text sent to the server
    QSet<QByteArray> m_seenOnce;              // texts run once, unprepared
    QSet<QByteArray> m_plannedEach;           // texts of long reads, never kept prepared
    quint64 m_uses = 0;
    quint64 m_names = 0;                       // names are never reused on one connection
    bool m_forgetPending = false;              // the server still holds statements the cache has dropped
    bool m_lastIdKnown = false;
    qint64 m_lastId = 0;
};
