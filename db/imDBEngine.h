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
    // Here and now, the last statement's error kept as it was.
    void SQLExecuteBeside(const QString& sql) override;
    // Asks the server with "select last_insert_rowid()".
    qint64 LastRowID() override;
    // The message of the last statement; empty when it succeeded.
    QString GetLastErrorMsg() const override;

protected:
    void SetError(qint64 code, const QString& message);
    // The message of the last failure stays readable; only the flag describes the last statement.
    void ClearError();

private:
    bool m_error = false;
    qint64 m_errorCode = 0;
    QString m_errorMessage;
};
