/*
 * Reads loosely typed database values as the type a caller wants, and gives access to a fully read
 * result row by row. The static ...Of readers do the conversions: each answers a null value with
 * an empty or zero result, tries the exact stored type first and falls back on the value's text.
 * RecordSet finds the cell of the current row, and Field and IdxField wrap a copy of it in a
 * RecordField, whose methods call those same readers.
 */
#include "db/RecordSet.h"

QString RecordField::StringOf(const QVariant& value)
{
    if (IsNullOf(value))
        return QString();
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().ToText(2);
    if (value.metaType() == QMetaType::fromType<QDate>())
        return value.toDate().toString(Qt::ISODate);
    return value.toString();
}

qint64 RecordField::IntegerOf(const QVariant& value)
{
    if (IsNullOf(value))
        return 0;
    bool ok = false;
    // Text such as "12.7" is refused here and goes through the double below, which the cast cuts
    // to 12; text that is no number ends as 0.
    qint64 v = value.toLongLong(&ok);
    if (ok)
        return v;
    return static_cast<qint64>(value.toString().trimmed().toDouble());
}

double RecordField::DoubleOf(const QVariant& value)
{
    if (IsNullOf(value))
        return 0.0;
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().ToDouble();
    return value.toString().trimmed().toDouble();
}

Currency RecordField::CurrencyOf(const QVariant& value)
{
    if (IsNullOf(value))
        return Currency();
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>();
    // Whole numbers count as whole units of the currency and are converted without passing through
    // a double.
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<qint64>() || type == QMetaType::fromType<int>()
        || type == QMetaType::fromType<qlonglong>())
        return Currency::FromUnits(value.toLongLong());
    if (type == QMetaType::fromType<double>())
        return Currency::FromDouble(value.toDouble());
    // Text is read exactly where it can be; the double is only the second try, and text that is no
    // number at all gives a zero amount.
    const QString text = value.toString();
    if (const std::optional<Currency> exact = Currency::FromText(text))
        return *exact;
    // A stored number beyond the largest amount is reported as out of range, never read as 0.
    bool number = false;
    const double read = text.toDouble(&number);
    return number ? Currency::FromDouble(read) : Currency();
}

SignedAmount RecordField::SignedAmountOf(const QVariant& value)
{
    const Currency amount = CurrencyOf(value);
    // The text of what is stored is made only for an amount beyond the range: its sign is there.
    return amount.InRange() ? SignedAmount(amount) : SignedAmount::Read(amount, StringOf(value));
}

bool RecordField::BooleanOf(const QVariant& value)
{
    if (IsNullOf(value))
        return false;
    // Only these four words are true, in any letter case and with blanks around them; any other
    // text, "2" included, is false.
    const QString t = value.toString().trimmed().toLower();
    return t == u"1" || t == u"true" || t == u"t" || t == u"yes";
}

namespace {

// The step through uchar keeps a byte above 0x7F from being sign-extended where char is signed.
char16_t CodeOf(char c) { return char16_t(uchar(c)); }
char16_t CodeOf(QChar c) { return c.unicode(); }

template <typename Text>
std::optional<QDate> DigitsOfDate(const Text& s)
{
    const auto at = [&s](int i) { return CodeOf(s[i]); };
    const auto digit = [&at](int i) { return at(i) >= u'0' && at(i) <= u'9'; };
    // The size is tested first, so that no position past the end is read. What follows the tenth
    // character is ignored, which lets a time stand there.
    if (s.size() < 10 || !digit(0) || !digit(1) || !digit(2) || !digit(3) || at(4) != u'-' || !digit(5) || !digit(6)
        || at(7) != u'-' || !digit(8) || !digit(9))
        return std::nullopt;
    const auto number = [&at](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i)
            n = n * 10 + (at(i) - u'0');
        return n;
    };
    // The form alone decides whether there is a result: "2026-02-30" passes the test above and
    // gives an invalid QDate, not an empty optional.
    return QDate(number(0, 4), number(5, 2), number(8, 2));
}

} // namespace

std::optional<QDate> RecordField::DateDigits(QByteArrayView text)
{
    return DigitsOfDate(text);
}

std::optional<QDate> RecordField::DateDigits(QStringView text)
{
    return DigitsOfDate(text);
}

QDate RecordField::DateOf(const QVariant& value)
{
    if (IsNullOf(value))
        return QDate();
    if (value.metaType() == QMetaType::fromType<QDate>())
        return value.toDate();
    // The string is read in place through constData, without a copy. A text of the right form ends
    // here even when its date is invalid; one with a blank in front goes on to the trimmed reading
    // below.
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return value.toDateTime().date();
    // Any other form than the stored one is left to the full reading.
    if (value.metaType() == QMetaType::fromType<QString>())
        if (const std::optional<QDate> date = DateDigits(QStringView(*static_cast<const QString*>(value.constData()))))
            return *date;
    const QString t = value.toString().trimmed();
    return QDate::fromString(t.left(10), Qt::ISODate);
}

QDateTime RecordField::DateTimeOf(const QVariant& value)
{
    if (IsNullOf(value))
        return QDateTime();
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return value.toDateTime();
    const QString t = value.toString().trimmed();
    // Both "2026-03-05T14:30:00" and the form with a blank are accepted, and anything after the
    // seconds, such as ".250", is cut off by left(19). A bare date fails here and becomes the
    // start of its day below.
    QDateTime dt = QDateTime::fromString(t.left(19).replace(u'T', u' '), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.isValid())
        return dt;
    const QDate d = DateOf(value);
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
    return IndexOf(m_columns, name);
}

RecordField RecordSet::Field(const QString& name) const
{
    // An unknown column gives -1 + 1 = 0, which IdxValue rejects as below its first position, so
    // the field is null.
    return IdxField(ColumnIndex(name) + 1);
}

RecordField RecordSet::IdxField(int index) const
{
    return RecordField(IdxValue(index));
}

const QVariant& RecordSet::IdxValue(int index) const
{
    // Static, because a reference to it is returned and must outlive the call.
    static const QVariant none;
    if (AtEnd() || index < 1 || index > m_columns.size())
        return none;
    const auto& row = m_rows.at(m_row);
    // A row may hold fewer values than there are columns; the missing ones read as null.
    return index - 1 < row.size() ? row.at(index - 1) : none;
}
