/*
 * Turns text and doubles into a signed count of ten-thousandths and back, with halves rounded away
 * from zero. FromDouble formats its value and hands the text to FromText; ToText, RoundedToCents
 * and MulDiv share one integer division helper, so ties fall the same way in each.
 */
#include "app/Currency.h"

#include <cmath>

namespace {

qint64 DivRoundHalfAway(__int128 numerator, __int128 denominator)
{
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    __int128 q = numerator / denominator;
    __int128 r = numerator % denominator;
    if (r < 0)
        r = -r;
    // The sign comes from the numerator because the quotient may already be zero: -5 / 10 gives 0
    // remainder 5, and the tie makes it -1.
    if (2 * r >= denominator)
        q += (numerator < 0) ? -1 : 1;
    return static_cast<qint64>(q);
}

} // namespace

Currency Currency::FromDouble(double value)
{
    if (!std::isfinite(value))
        return Currency();
    // Go through the shortest decimal text so that 0.1 is exactly 1000, not 999.9999.
    const QString text = QString::number(value, 'f', 6);
    return FromText(text).value_or(Currency());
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
        if (whole > static_cast<__int128>(1) << 62)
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
                // The fifth decimal alone decides the rounding: 0.00005 becomes 1 and 0.00004
                // becomes 0.
                nextDigit = text[i].digitValue();
            } else if (text[i].digitValue() != 0) {
                restNonZero = true;
            }
        }
    }
    // Refuses leftover characters and text without a digit, such as "-" or "."; "5." and ".5" both
    // pass.
    if (i != text.size() || (wholeDigits == 0 && fracDigits == 0 && nextDigit < 0))
        return std::nullopt;
    Q_UNUSED(restNonZero);
    for (int d = fracDigits; d < 4; ++d)
        frac *= 10;
    __int128 raw = whole * Scale + frac;
    // Added before the sign is applied, so -0.00005 becomes -1.
    if (nextDigit >= 5)
        raw += 1;
    return FromRaw(static_cast<qint64>(negative ? -raw : raw));
}

QString Currency::ToText(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    qint64 divisor = 1;
    for (int d = decimals; d < 4; ++d)
        divisor *= 10;
    // With 2 decimals a raw 10500 is scaled to 105 and split by a unit of 100 into 1 and 5, padded
    // to "1.05".
    const qint64 scaled = DivRoundHalfAway(m_raw, divisor);
    const qint64 unit = Scale / divisor;
    // Taken after rounding, so a raw -4 prints as "0.00" without a minus.
    const bool negative = scaled < 0;
    const quint64 magnitude = negative ? static_cast<quint64>(-scaled) : static_cast<quint64>(scaled);
    QString text = QString::number(magnitude / unit);
    if (decimals > 0)
        text += u'.' + QString::number(magnitude % unit).rightJustified(decimals, u'0');
    return negative ? u'-' + text : text;
}

Currency Currency::RoundedToCents() const
{
    return FromRaw(DivRoundHalfAway(m_raw, 100) * 100);
}

Currency Currency::MulDiv(qint64 numerator, qint64 denominator) const
{
    if (denominator == 0)
        return Currency();
    return FromRaw(DivRoundHalfAway(static_cast<__int128>(m_raw) * numerator, denominator));
}
