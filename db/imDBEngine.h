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
    // Asks the server with "select last_insert_rowid()".
    qint64 LastRowID() override;
    // The message of the last statement; empty when it succeeded.
    QString GetLastErrorMsg() const override;
    bool RollBackOpen() override;

protected:
    // What a statement is told in a transaction that failed and was rolled back.
    static QString RolledBack();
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
    qint64 m_errorCode = 0;
    QString m_errorMessage;
};
