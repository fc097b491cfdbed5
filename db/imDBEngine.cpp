#include "db/imDBEngine.h"

#include "db/RecordSetRow.h"

bool imDBEngine::Error() const { return m_error; }
qint64 imDBEngine::ErrorCode() const { return m_errorCode; }
QString imDBEngine::ErrorMessage() const { return m_errorMessage; }

RecordSetPtr imDBEngine::SQLSelect(const QString& sql)
{
    return SQLSelect(sql, QVariantList());
}

bool imDBEngine::SQLEach(const QString& sql, const QVariantList& values, const RowTaker& take)
{
    const RecordSetPtr rs = SQLSelect(sql, values);
    if (!rs)
        return false;
    RecordSetRow::HandOver(*rs, true, take);
    return true;
}

bool imDBEngine::SQLEachLong(const QString& sql, const QVariantList& values, const RowTaker& take)
{
    return SQLEach(sql, values, take);
}

void imDBEngine::SQLExecuteBeside(const QString& sql)
{
    const bool failed = Error();
    const qint64 code = ErrorCode();
    const QString message = ErrorMessage();
    SQLExecute(sql, QVariantList());
    ClearError();
    if (failed)
        SetError(code, message);
}

qint64 imDBEngine::LastRowID()
{
    RecordSetPtr rs = SQLSelect(QStringLiteral("select last_insert_rowid() id"));
    if (!rs || rs->AtEnd())
        return 0;
    return rs->Field(QStringLiteral("id")).IntegerValue();
}

QString imDBEngine::GetLastErrorMsg() const
{
    return Error() ? ErrorMessage() : QString();
}

void imDBEngine::SetError(qint64 code, const QString& message)
{
    m_error = true;
    m_errorCode = code;
    m_errorMessage = message;
}

void imDBEngine::ClearError()
{
    m_error = false;
    m_errorCode = 0;
}
