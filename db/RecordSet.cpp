#include "db/RecordSet.h"

QString RecordField::StringValue() const
{
    if (IsNull())
        return QString();
    if (m_value.metaType() == QMetaType::fromType<Currency>())
        return m_value.value<Currency>().ToText(2);
    if (m_value.metaType() == QMetaType::fromType<QDate>())
        return m_value.toDate().toString(Qt::ISODate);
    return m_value.toString();
}

qint64 RecordField::IntegerValue() const
{
    if (IsNull())
        return 0;
    bool ok = false;
    qint64 v = m_value.toLongLong(&ok);
    if (ok)
        return v;
    return static_cast<qint64>(m_value.toString().trimmed().toDouble());
}

double RecordField::DoubleValue() const
{
    if (IsNull())
        return 0.0;
    if (m_value.metaType() == QMetaType::fromType<Currency>())
        return m_value.value<Currency>().ToDouble();
    return m_value.toString().trimmed().toDouble();
}

Currency RecordField::CurrencyValue() const
{
    if (IsNull())
        return Currency();
    if (m_value.metaType() == QMetaType::fromType<Currency>())
        return m_value.value<Currency>();
    const QMetaType type = m_value.metaType();
    if (type == QMetaType::fromType<qint64>() || type == QMetaType::fromType<int>()
        || type == QMetaType::fromType<qlonglong>())
        return Currency::FromUnits(m_value.toLongLong());
    if (type == QMetaType::fromType<double>())
        return Currency::FromDouble(m_value.toDouble());
    const QString text = m_value.toString();
    if (const std::optional<Currency> exact = Currency::FromText(text))
        return *exact;
    // A stored number beyond the largest amount is reported as out of range, never read as 0.
    bool number = false;
    const double value = text.toDouble(&number);
    return number ? Currency::FromDouble(value) : Currency();
}

bool RecordField::BooleanValue() const
{
    if (IsNull())
        return false;
    const QString t = m_value.toString().trimmed().toLower();
    return t == u"1" || t == u"true" || t == u"t" || t == u"yes";
}

QDate RecordField::DateValue() const
{
    if (IsNull())
        return QDate();
    if (m_value.metaType() == QMetaType::fromType<QDate>())
        return m_value.toDate();
    if (m_value.metaType() == QMetaType::fromType<QDateTime>())
        return m_value.toDateTime().date();
    const QString t = m_value.toString().trimmed();
    return QDate::fromString(t.left(10), Qt::ISODate);
}

QDateTime RecordField::DateTimeValue() const
{
    if (IsNull())
        return QDateTime();
    if (m_value.metaType() == QMetaType::fromType<QDateTime>())
        return m_value.toDateTime();
    const QString t = m_value.toString().trimmed();
    QDateTime dt = QDateTime::fromString(t.left(19).replace(u'T', u' '), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.isValid())
        return dt;
    const QDate d = DateValue();
    return d.isValid() ? d.startOfDay() : QDateTime();
}

RecordSet::RecordSet(QStringList columns, QVector<QVector<QVariant>> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows))
{
}

QString RecordSet::ColumnName(int index) const
{
    return (index >= 0 && index < m_columns.size()) ? m_columns.at(index) : QString();
}

int RecordSet::ColumnIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

RecordField RecordSet::Field(const QString& name) const
{
    return IdxField(ColumnIndex(name) + 1);
}

RecordField RecordSet::IdxField(int index) const
{
    if (AtEnd() || index < 1 || index > m_columns.size())
        return RecordField();
    const auto& row = m_rows.at(m_row);
    return index - 1 < row.size() ? RecordField(row.at(index - 1)) : RecordField();
}
