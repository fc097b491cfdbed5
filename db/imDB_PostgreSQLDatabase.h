#pragma once

#include "db/PreparedStatements.h"
#include "db/imDBEngine.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>


class QSocketNotifier;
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
    // Through a cursor, kRowsAPiece rows a fetch, the next read by the server while the rows of
    // one are taken: the client library holds a whole answer.
    bool SQLEachLong(const QString& sql, const QVariantList& values, const RowTaker& take) override;
    static constexpr int kRowsAPiece = 10000;
    // A read of a range of keys, its pieces plain statements, each of kRowsAPiece keys, the next
    // read by the server while the rows of one are taken: a statement reads no more than it
    // sends, where a cursor's fetch first gathers its piece. In a transaction of its own; inside
    // the caller's, or over more than kMostPieces pieces, through the cursor.
    bool SQLEachByKey(const QString& sql, const QVariantList& values, const RowTaker& take) override;
    static constexpr qint64 kMostPieces = 10000;
    // Sent, and its answer taken as it comes in (a turn of the event loop) or before the
    // connection's next statement. Only outside a transaction, one at a time.
    void SQLExecuteBeside(const QString& sql) override;
    // Waits for the answer of what was sent beside, if any.
    void WaitBeside() { TakeBeside(true); }
    // Whether the answer of what was sent beside is still owed.
    bool BesideOwed() const { return m_beside != nullptr; }
    bool IsConnected() const override;
    QString GetTypeName() const override;
    // As the server's answer to the statement counts them.
    qint64 RowsChanged() override { return m_changed; }
    // A row another open transaction holds is passed over, never waited for: the caller asks
    // again through a LockWait.
    QString TakesRows() const override { return QStringLiteral(" FOR UPDATE SKIP LOCKED"); }
    // A lock of the server's for the transaction, asked for without waiting.
    bool TakeAccountTurn(const QString& caselessAccount) override;
    TransactionState InTransaction() const override;
    // The server may have committed when its answer is lost, or refused room on its way in; a
    // COMMIT refused unsent, its transaction gone with a lost connection, wrote nothing.
    bool FailedCommitWritesNothing() const override { return CommitRefusedUnsent(); }
    // Every level's movement dates are text COLLATE "C".
    bool DatesCompareAsBytes() const override { return true; }
    // By the writers the parked lines' trigger notes, against the server's snapshot.
    bool ParkedLinesWrittenElsewhere(QByteArray& mark) override;
    // The server refused a lock within lock_timeout (SQLSTATE 55P03).
    bool LockRefused() const override;

    // How many statements this connection keeps prepared on the server.
    int PreparedCount() const { return m_cache.PreparedCount(); }

protected:
    bool ConnectionStands() override;
    bool OpenOnConnection() const override { return m_open; }
    QString GoneDetails() const override;
    // The same connection again (PQreset), as it was first made.
    bool ConnectAgain(QString& details) override;

private:
    // Before a statement: false, with the error set or the statement answered, when it is not to be sent.
    bool Begins(const QString& sql);
    // After a statement failed: when the connection is gone, tells it so.
    void Failed(const QString& sql);
    // Notes whether a transaction is open, while the connection can say.
    void NoteTransaction();

    // What a statement's text tells the run, read from the text alone. A posting runs the same
    // few texts again and again: read anew each time, they cost the program more than the
    // server's work costs the server.
    struct TextFacts
    {
        bool holdsNul = false;
        qsizetype markers = 0;
        bool changesSchema = false;
        bool keep = false;              // may be kept prepared, whatever its values
        QByteArray text;                // as the server is sent it, its markers numbered
        QByteArray textReturningKey;    // an insert's, bringing back the key it made; else empty
    };
    const TextFacts& FactsOf(const QString& sql);

    // Runs one statement with its values; the result, or nullptr with the error set.
    // An insert run for its effect also brings back the key it made.
    pg_result* Run(const QString& sql, const QVariantList& values, bool forEffect);
    // Runs the text as the cache says: unprepared, or through the statement kept prepared
    // for it. keep: the text may be kept at all (untyped values, no change of tables).
    pg_result* RunText(const QString& sql, const QByteArray& text, int count, const char* const* params,
                       const int* lengths, const int* formats, const unsigned* types, bool keep);
    // Prepares the text under a new name and runs it by that name.
    pg_result* PrepareAndRun(const QByteArray& text, int count, const char* const* params, const int* lengths,
                             const int* formats, const unsigned* types);
    bool TakeResult(pg_result* result);   // true when the result is not a failure
    // A read in pieces: `AskPiece` sends the next piece's statement, told how many rows the last
    // held (-1 before the first), or says none is left.
    enum class Asked { Sent, Done, Failed };
    using AskPiece = std::function<Asked(int lastRows)>;
    // Hands over the rows of each piece asked for until none is left or `take` wants no more;
    // false, with the error, when a piece failed.
    bool TakePieces(const AskPiece& ask, const RowTaker& take);
    // Ends a read with `sql` (its transaction's end, its cursor's close), the read's own error
    // kept as the one told; true when the end went through.
    bool EndRead(const QString& sql);
    // The error of a statement that cannot be run as given (a NUL, values not matching its markers).
    bool Refused(const QString& sql, const TextFacts& facts, const QVariantList& values);
    // Forgets every prepared statement, on the server too as soon as it can be reached.
    void ForgetPrepared();
    // Lets go of the server's copies of a cache that is to be forgotten, when the server takes it.
    void TidyForgotten();
    // Lets go of every server copy the cache made, in one round trip; false when the server
    // would not run it, and nothing changed.
    bool LetGoAllOnServer();
    // The same a statement at a time: the way left when the server would not.
    bool LetGoAllByName();
    // Lets go of a statement's server copy; when that cannot be sent now, of all of them later.
    void LetGo(const QByteArray& name);
    // True when the server may be sent a statement outside a failed transaction's rules.
    bool CanTidy() const;
    // Takes the answer of what was sent beside: waiting for it, or only when it has come.
    void TakeBeside(bool wait);

    pg_conn* myDB = nullptr;
    PreparedStatements m_cache;
    QHash<QString, TextFacts> m_facts;   // by text; emptied when it grows past a few hundred
    QSocketNotifier* m_beside = nullptr;   // while the answer of what was sent beside is owed
    bool m_lastIdKnown = false;
    qint64 m_lastId = 0;
    bool m_open = false;   // a transaction was open on the connection when it could last say
    qint64 m_changed = -1;   // RowsChanged
    QByteArray m_state;    // the SQLSTATE of the server's refusal of the last statement, if any
};
