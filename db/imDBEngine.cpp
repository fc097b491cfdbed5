#include "db/imDBEngine.h"

#include <vector>

namespace {

// The current row of a record set, read as the engines that step a statement read theirs.
class RecordSetRow final : public RowValues
{
public:
    explicit RecordSetRow(const RecordSet& rs) : m_rs(rs), m_utf8(size_t(rs.FieldCount())) {}

    int ColumnIndex(QLatin1StringView name) const override { return RecordSet::IndexOf(m_rs.Columns(), name); }
    bool IsNull(int column) const override { return RecordField::IsNullOf(Value(column)); }
    qint64 Integer(int column) const override { return RecordField::IntegerOf(Value(column)); }
    Currency Amount(int column) const override { return RecordField::CurrencyOf(Value(column)); }
    QDate Date(int column) const override { return RecordField::DateOf(Value(column)); }
    QString Text(int column) const override { return RecordField::StringOf(Value(column)); }
    QByteArrayView Utf8(int column) const override
    {
        if (column < 0 || size_t(column) >= m_utf8.size())
            return {};
        m_utf8[size_t(column)] = Text(column).toUtf8();
        return m_utf8[size_t(column)];
    }
    int RowsKnown() const override { return m_rs.RecordCount(); }

private:
    const QVariant& Value(int column) const { return m_rs.IdxValue(column + 1); }

    const RecordSet& m_rs;
    mutable std::vector<QByteArray> m_utf8;
};

} // namespace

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
    const RecordSetRow row(*rs);
    for (; !rs->AtEnd(); rs->MoveNext())
        if (!take(row))
            break;
    return true;
}

void imDBEngine::SQLExecuteAside(const QString& sql)
{
    SQLExecute(sql, QVariantList());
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
