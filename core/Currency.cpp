#include "core/Currency.h"

#include <cmath>
#include <iterator>

namespace {

// In the width of its arguments: an amount in range over a power of ten fits in 64 bits,
// where the division is several times cheaper than in 128 (every saved amount is rounded).
template <typename Int>
Int DivRoundHalfAway(Int numerator, Int denominator)
{
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    Int q = numerator / denominator;
    Int r = numerator % denominator;
    if (r < 0)
        r = -r;
    if (2 * r >= denominator)
        q += (numerator < 0) ? -1 : 1;
    return q;
}

} // namespace

Currency Currency::FromDouble(double value)
{
    if (std::isnan(value))
        return Currency();
    // Checked as a double first: the decimal text of 1e300 is no number to read.
    if (!(std::fabs(value) < 1e15))
        return OutOfRange();
    // Stored amounts are whole ten-thousandths, read back within a hair of one: such a
    // value is that ten-thousandth, as its decimal text below would also read (the error
    // of the product stays far below the text's sixth decimal in this range).
    if (std::fabs(value) < 1e9) {
        const double scaled = value * Scale;
        const double nearest = std::nearbyint(scaled);
        if (std::fabs(scaled - nearest) < 1e-6)
            return FromRaw(static_cast<qint64>(nearest));
    }
    // Go through the shortest decimal text so that 0.1 is exactly 1000, not 999.9999.
    const QString text = QString::number(value, 'f', 6);
    return FromText(text).value_or(OutOfRange());
}

std::optional<Currency> Currency::FromText(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    __int128 whole = 0;
    int wholeDigits = 0;
    for (; i < text.size() && text[i].isDigit(); ++i, ++wholeDigits) {
        whole = whole * 10 + text[i].digitValue();
        if (whole > LargestRaw / Scale)
            return std::nullopt;
    }
    __int128 frac = 0;
    int fracDigits = 0;
    int nextDigit = -1;
    bool restNonZero = false;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        for (; i < text.size() && text[i].isDigit(); ++i) {
            if (fracDigits < 4) {
                frac = frac * 10 + text[i].digitValue();
                ++fracDigits;
            } else if (nextDigit < 0) {
                nextDigit = text[i].digitValue();
            } else if (text[i].digitValue() != 0) {
                restNonZero = true;
            }
        }
    }
    if (i != text.size() || (wholeDigits == 0 && fracDigits == 0 && nextDigit < 0))
        return std::nullopt;
    Q_UNUSED(restNonZero);
    for (int d = fracDigits; d < 4; ++d)
        frac *= 10;
    __int128 raw = whole * Scale + frac;
    if (nextDigit >= 5)
        raw += 1;
    if (raw > LargestRaw)
        return std::nullopt;
    return FromRaw(static_cast<qint64>(negative ? -raw : raw));
}

QString Currency::ToText(int decimals) const
{
    // Shown as what it is, never as some amount it is not.
    if (!InRange())
        return QStringLiteral("Out of range");
    decimals = std::clamp(decimals, 0, 4);
    qint64 divisor = 1;
    for (int d = decimals; d < 4; ++d)
        divisor *= 10;
    const qint64 scaled = DivRoundHalfAway(m_raw, divisor);
    const qint64 unit = Scale / divisor;
    const bool negative = scaled < 0;
    const quint64 magnitude = negative ? static_cast<quint64>(-scaled) : static_cast<quint64>(scaled);
    // Written from the right into room for the longest, and made a text once: every amount a
    // posting stores passes here.
    char16_t room[32];
    char16_t* const end = room + std::size(room);
    char16_t* at = end;
    quint64 fraction = magnitude % unit;
    for (int d = 0; d < decimals; ++d, fraction /= 10)
        *--at = char16_t(u'0' + fraction % 10);
    if (decimals > 0)
        *--at = u'.';
    quint64 whole = magnitude / unit;
    do {
        *--at = char16_t(u'0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    if (negative)
        *--at = u'-';
    return QString(reinterpret_cast<const QChar*>(at), end - at);
}

Currency Currency::RoundedToCents() const
{
    return RoundedTo(2);
}

Currency Currency::RoundedTo(int decimals) const
{
    if (!InRange())
        return OutOfRange();
    qint64 divisor = 1;
    for (int d = std::clamp(decimals, 0, 4); d < 4; ++d)
        divisor *= 10;
    // Rounding to whole units can pass Largest (999,999,999,999.99 gives 10^12).
    return Checked(true, DivRoundHalfAway(m_raw, divisor) * divisor);
}

Currency Currency::MulDiv(qint64 numerator, qint64 denominator) const
{
    if (denominator == 0)
        return Currency();
    if (!InRange())
        return OutOfRange();
    // 10^16 times a 64-bit factor fits in 128 bits; the quotient is checked before it narrows.
    const __int128 q = DivRoundHalfAway(static_cast<__int128>(m_raw) * numerator, static_cast<__int128>(denominator));
    if (q > LargestRaw || q < -LargestRaw)
        return OutOfRange();
    return FromRaw(static_cast<qint64>(q));
}
