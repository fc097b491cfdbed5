#pragma once

#include "core/Currency.h"
#include "core/SignedAmount.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

// One value of a record set, read in the type the caller asks for.
class RecordField
{
public:
    RecordField() = default;
    explicit RecordField(QVariant value) : m_value(std::move(value)) {}

    bool IsNull() const { return IsNullOf(m_value); }
    QString StringValue() const { return StringOf(m_value); }
    qint64 IntegerValue() const { return IntegerOf(m_value); }
    double DoubleValue() const { return DoubleOf(m_value); }
    Currency CurrencyValue() const { return CurrencyOf(m_value); }
    // The amount with its sign, told also beyond the range.
    SignedAmount SignedAmountValue() const { return SignedAmountOf(m_value); }
    bool BooleanValue() const { return BooleanOf(m_value); }
    QDate DateValue() const { return DateOf(m_value); }   // null date when empty or unreadable
    QDateTime DateTimeValue() const { return DateTimeOf(m_value); }
    const QVariant& Value() const { return m_value; }

    // The same readings of a value held elsewhere, for readers of many rows that need no copy.
    static bool IsNullOf(const QVariant& value) { return value.isNull() || !value.isValid(); }
    static QString StringOf(const QVariant& value);
    static qint64 IntegerOf(const QVariant& value);
    static double DoubleOf(const QVariant& value);
    static Currency CurrencyOf(const QVariant& value);
    static SignedAmount SignedAmountOf(const QVariant& value);
    static bool BooleanOf(const QVariant& value);
    static QDate DateOf(const QVariant& value);
    // A stored date's text "yyyy-MM-dd", maybe with a time after it, read from its digits in
    // place (the date may be invalid, as 2026-02-30); none for any other form.
    static std::optional<QDate> DateDigits(QByteArrayView text);
    static std::optional<QDate> DateDigits(QStringView text);
    static QDateTime DateTimeOf(const QVariant& value);

private:
    QVariant m_value;
};

// An engine-independent, fully read result: columns by name (any letter case) or by position.
class RecordSet
{
public:
    RecordSet() = default;
    RecordSet(QStringList columns, QVector<QVector<QVariant>> rows);

    bool AtEnd() const { return m_row >= m_rows.size(); }
    void MoveNext() { if (m_row < m_rows.size()) ++m_row; }
    void MoveFirst() { m_row = 0; }
    int RecordCount() const { return static_cast<int>(m_rows.size()); }
    int FieldCount() const { return static_cast<int>(m_columns.size()); }
    QString ColumnName(int index) const;          // 0-based
    int ColumnIndex(const QString& name) const;   // -1 when absent; case-insensitive
    // The place of `name` among `columns`, in any letter case; -1 when absent. A record's
    // load asks for each of its columns on every row, and nearly always as the column is
    // written: a name of another length, or whose first letter is another ASCII letter, is
    // passed over at once, and only the rest are compared without regard to case.
    template <typename Name>
    static int IndexOf(const QStringList& columns, Name name)
    {
        for (int i = 0; i < columns.size(); ++i) {
            const QString& column = columns.at(i);
            if (column.size() != name.size())
                continue;
            if (column == name)
                return i;
            // ASCII characters that differ in more than the case bit differ in any case.
            const char16_t a = column.front().unicode();
            const char16_t b = QChar(name.front()).unicode();
            if (a < 0x80 && b < 0x80 && (a | 0x20) != (b | 0x20))
                continue;
            if (column.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    // The current row's value of a column; an unknown column or a read past the end is null.
    RecordField Field(const QString& name) const;
    RecordField IdxField(int index) const;        // 1-based, as the record sets of the books count
    const QVariant& IdxValue(int index) const;    // the same value, not copied (null past the end)

    const QStringList& Columns() const { return m_columns; }
    const QVector<QVector<QVariant>>& Rows() const { return m_rows; }

private:
    QStringList m_columns;
    QVector<QVector<QVariant>> m_rows;
    int m_row = 0;
};

using RecordSetPtr = std::shared_ptr<RecordSet>;
