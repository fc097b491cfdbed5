#pragma once

#include "db/ConnectionLoss.h"
#include "db/imDBInterface.h"

// What the engines share: the error state of the last statement and the
// forwarding of the shorter calls to the full ones.
class imDBEngine : public imDBInterface
{
public:
    imDBEngine() = default;
    // An engine holds a connection: never copied.
    imDBEngine(const imDBEngine&) = delete;
    imDBEngine& operator=(const imDBEngine&) = delete;

    bool Error() const override;
    qint64 ErrorCode() const override;
    QString ErrorMessage() const override;
    // A query without values.
    RecordSetPtr SQLSelect(const QString& sql) override;
    using imDBInterface::SQLSelect;
    // Through a record set: engines that read a whole result at once.
    bool SQLEach(const QString& sql, const QVariantList& values, const RowTaker& take) override;
    // As SQLEach, for engines that hand rows over as they read them.
    bool SQLEachLong(const QString& sql, const QVariantList& values, const RowTaker& take) override;
    // As SQLEachLong, whose pieces already see one view.
    bool SQLEachByKey(const QString& sql, const QVariantList& values, const RowTaker& take) override;
    // Here and now, the last statement's error kept as it was.
    void SQLExecuteBeside(const QString& sql) override;
    // Asks the server with "select last_insert_rowid()".
    qint64 LastRowID() override;
    // The message of the last statement; empty when it succeeded.
    QString GetLastErrorMsg() const override;
    bool RollBackOpen() override;
    bool Reconnects() const override { return m_reconnects; }

protected:
    // What a statement is told in a transaction that failed and was rolled back.
    static QString RolledBack();
    // How a statement ends a transaction: COMMIT (or END) and ROLLBACK do, ROLLBACK TO a savepoint does not.
    enum class Ends { No, Commit, Rollback };
    static Ends EndsTransaction(const QString& sql);
    // A SQLite underneath may end a transaction itself when a statement in it fails (room
    // refused, a full disk, a trigger's ROLLBACK): it rolls all of it back, and the connection is
    // out of it. Until the program ends that transaction each statement is refused, as PostgreSQL
    // refuses them in a failed one, so that none runs, and none is committed, outside the
    // transaction the program holds open. Called after the failure of `sql` when so.
    void EndedUnder(const QString& sql);
    bool IsEndedUnder() const { return m_endedUnder != Under::No; }
    // While it is: true when the statement has been answered (a ROLLBACK ends it, a COMMIT is
    // refused and ends it, any other is refused), and is not to be run.
    bool AnsweredEndedUnder(const QString& sql);
    // A connection closed holds no transaction, and is not made again.
    void ConnectionClosed();

    // The connection to a server. A connection made gets its number; `reconnects`: one found gone
    // is made again before the next statement.
    void ConnectionMade(bool reconnects);
    // Before a statement is sent, after AnsweredEndedUnder: true when it is to be sent. A
    // connection found gone (ConnectionStands) is made again first (ConnectAgain), at most once
    // between two turns of the event loop; while that fails, the statement is refused with words
    // that say so. A transaction of the program's that was open on the lost connection went with
    // it: until the program ends it, its statements are refused (AnsweredEndedUnder), so that
    // none of its work is written outside it on a new connection; its ROLLBACK is answered, its
    // COMMIT refused, writing nothing.
    bool ConnectionReady(const QString& sql);
    // After `sql` failed and the engine found its connection gone: `inTransaction` when a
    // transaction of the program's was open on it, `details` the engine's own words. The
    // statement's error becomes the words that tell it; with `ownWords`, the engine's error
    // stays the one told (a connection the client ended itself on an answer it could not read).
    void ConnectionGone(const QString& sql, bool inTransaction, const QString& details, bool ownWords = false);
    // True when the COMMIT that failed last was refused, unsent, because its transaction went
    // with a lost connection: nothing of it was written.
    bool CommitRefusedUnsent() const { return m_commitUnsent; }
    // The engine's own, for a server: whether the connection still stands, as far as can be
    // told without a round trip; whether a transaction of the program's is open on it; the
    // engine's words for a connection gone; and making it again with the settings it was made
    // with (false with the engine's words).
    virtual bool ConnectionStands() { return true; }
    virtual bool OpenOnConnection() const { return false; }
    virtual QString GoneDetails() const { return QString(); }
    virtual bool ConnectAgain(QString& details);
    // Called before each statement: a rollback owed is tried first. False, with the error set,
    // while it fails; the statement is then not run.
    bool Settled();
    void SetError(qint64 code, const QString& message);
    // The message of the last failure stays readable; only the flag describes the last statement.
    void ClearError();

private:
    bool EndOpenTransaction();

    // What a transaction ended under the program stands for: a SQLite rollback of its own, or a
    // lost server connection.
    enum class Under { No, RolledBack, Lost };

    bool m_error = false;
    bool m_rollbackOwed = false;
    Under m_endedUnder = Under::No;
    bool m_commitUnsent = false;
    bool m_reconnects = false;
    ConnectionLoss m_loss;
    qint64 m_errorCode = 0;
    QString m_errorMessage;
};
