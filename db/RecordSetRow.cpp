/*
 * Presents the current row of a RecordSet through the RowValues interface, converting with the
 * same RecordField readers. The object holds a reference and no position of its own, so moving the
 * record set on changes what it reads. Columns count from 0 here, and an absent column, -1, reads
 * as null.
 */
#include "db/RecordSetRow.h"

RecordSetRow::RecordSetRow(const RecordSet& rs, bool whole) : m_rs(rs), m_whole(whole), m_utf8(size_t(rs.FieldCount()))
{
}

int RecordSetRow::ColumnIndex(QLatin1StringView name) const
{
    return RecordSet::IndexOf(m_rs.Columns(), name);
}

bool RecordSetRow::IsNull(int column) const
{
    return RecordField::IsNullOf(Value(column));
}

qint64 RecordSetRow::Integer(int column) const
{
    return RecordField::IntegerOf(Value(column));
}

Currency RecordSetRow::Amount(int column) const
{
    return RecordField::CurrencyOf(Value(column));
}

QDate RecordSetRow::Date(int column) const
{
    return RecordField::DateOf(Value(column));
}

QString RecordSetRow::Text(int column) const
{
    return RecordField::StringOf(Value(column));
}

QByteArrayView RecordSetRow::Utf8(int column) const
{
    if (column < 0 || size_t(column) >= m_utf8.size())
        return {};
    // The bytes are kept in the column's own slot, so the returned view holds until Utf8 is called
    // again for that column.
    m_utf8[size_t(column)] = Text(column).toUtf8();
    return m_utf8[size_t(column)];
}

RowValues::Term RecordSetRow::SumTerm(int column) const
{
    const QVariant& value = Value(column);
    if (value.metaType() == QMetaType::fromType<double>())
        return {Term::Kind::Binary, value.toDouble(), {}, {}};
    return RowValues::SumTerm(column);
}

int RecordSetRow::RowsKnown() const
{
    return m_whole ? m_rs.RecordCount() : -1;
}

bool RecordSetRow::HandOver(RecordSet& rs, bool whole, const imDBInterface::RowTaker& take)
{
    const RecordSetRow row(rs, whole);
    // A refused row stays the current one, since MoveNext is not reached after the return.
    for (; !rs.AtEnd(); rs.MoveNext())
        if (!take(row))
            return false;
    return true;
}
