#pragma once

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
    bool IsEndedUnder() const { return m_endedUnder; }
    // While it is: true when the statement has been answered (a ROLLBACK ends it, a COMMIT is
    // refused and ends it, any other is refused), and is not to be run.
    bool AnsweredEndedUnder(const QString& sql);
    // A connection closed holds no transaction.
    void ConnectionClosed() { m_endedUnder = false; }
    // Called before each statement: a rollback owed is tried first. False, with the error set,
    // while it fails; the statement is then not run.
    bool Settled();
    void SetError(qint64 code, const QString& message);
    // The message of the last failure stays readable; only the flag describes the last statement.
    void ClearError();

private:
    bool EndOpenTransaction();

    bool m_error = false;
    bool m_rollbackOwed = false;
    bool m_endedUnder = false;
    qint64 m_errorCode = 0;
    QString m_errorMessage;
};
