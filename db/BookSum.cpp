#include "db/BookSum.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr int kDigitsHeld = 36;   // of a term's digits: 10^36 fits 128 bits with room for sums

__int128 PowerOfTen(int exponent)
{
    static const auto powers = [] {
        std::array<__int128, 39> table{};
        table[0] = 1;
        for (size_t i = 1; i < table.size(); ++i)
            table[i] = table[i - 1] * 10;
        return table;
    }();
    return powers[size_t(exponent)];
}

// A plain decimal text ("-1234.56") of up to 18 digits and `places` decimals, as the engines
// hand over most amounts, times 10^places; none for any other.
std::optional<__int128> PlainScaled(QByteArrayView text, int places)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == '-';
    if (negative)
        ++i;
    qint64 digits = 0;
    int count = 0;
    int decimals = -1;   // none until the point
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9' || count == 18)
            return std::nullopt;
        digits = digits * 10 + (c - '0');
        ++count;
        if (decimals >= 0 && ++decimals > places)
            return std::nullopt;
    }
    if (count == 0)
        return std::nullopt;
    const __int128 value = __int128(digits) * PowerOfTen(places - std::max(decimals, 0));
    return negative ? -value : value;
}

// The value of a decimal text ("-1234.56", "1.0e+15") times 10^places, the digits beyond
// rounded half away from zero; none for any other text, or one too large to hold.
std::optional<__int128> Scaled(QByteArrayView text, int places)
{
    if (const std::optional<__int128> plain = PlainScaled(text, places))
        return plain;
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    __int128 digits = 0;
    int held = 0;
    int exponent = places;   // of ten, applied to the digits
    bool any = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        any = true;
        if (held == kDigitsHeld) {
            // Beyond what is held: a whole digit still counts as ten times, a decimal is let go.
            if (!point)
                ++exponent;
            continue;
        }
        if (digits > 0 || c != '0')
            ++held;
        digits = digits * 10 + (c - '0');
        if (point)
            --exponent;
    }
    if (!any)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool below = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            below = text[i++] == '-';
        int power = 0;
        bool powerAny = false;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            powerAny = true;
            power = std::min(power * 10 + (text[i] - '0'), 1000);
        }
        if (!powerAny)
            return std::nullopt;
        exponent += below ? -power : power;
    }
    if (i != text.size())
        return std::nullopt;
    if (digits == 0)
        return __int128(0);
    if (exponent >= 0) {
        if (exponent > kDigitsHeld + 2)
            return std::nullopt;
        __int128 value = 0;
        if (__builtin_mul_overflow(digits, PowerOfTen(exponent), &value))
            return std::nullopt;
        return negative ? -value : value;
    }
    if (-exponent > kDigitsHeld + 2)
        return __int128(0);
    const __int128 divisor = PowerOfTen(-exponent);
    __int128 value = digits / divisor;
    if (2 * (digits % divisor) >= divisor)
        ++value;
    return negative ? -value : value;
}

} // namespace

void BookSum::Add(const RowValues::Term& term)
{
    switch (term.kind) {
    case RowValues::Term::Kind::None:
        return;
    case RowValues::Term::Kind::Binary:
        m_binary += term.binary;
        m_anyBinary = true;
        return;
    case RowValues::Term::Kind::Decimal:
        break;
    }
    const std::optional<__int128> value = term.amount ? __int128(term.amount->Raw()) * kPerRaw : Scaled(term.decimal, kPlaces);
    if (!value || __builtin_add_overflow(m_exact, *value, &m_exact))
        m_lost = true;
}

BookSum& BookSum::operator+=(const BookSum& other)
{
    m_binary += other.m_binary;
    m_anyBinary = m_anyBinary || other.m_anyBinary;
    m_lost = m_lost || other.m_lost || __builtin_add_overflow(m_exact, other.m_exact, &m_exact);
    return *this;
}

Currency BookSum::Plus(Currency opening) const
{
    if (m_lost || !opening.InRange())
        return Currency::OutOfRange();
    if (m_anyBinary) {
        // As the engine adds a REAL opening balance and its Total(); an exact part met beside
        // doubles (no engine hands both) is added as a double alike.
        return Currency::FromDouble(opening.ToDouble() + m_binary + double(m_exact) / double(PowerOfTen(kPlaces)));
    }
    const __int128 scale = kPerRaw;
    __int128 total = 0;
    if (__builtin_add_overflow(m_exact, __int128(opening.Raw()) * scale, &total))
        return Currency::OutOfRange();
    // To ten-thousandths, half away from zero, as a decimal text reads.
    __int128 raw = total / scale;
    const __int128 rest = total % scale;
    if (2 * (rest < 0 ? -rest : rest) >= scale)
        raw += total < 0 ? -1 : 1;
    if (raw < -Currency::LargestRaw || raw > Currency::LargestRaw)
        return Currency::OutOfRange();
    return Currency::FromRaw(qint64(raw));
}
