// Widget-free: needs no window and no database.
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <limits>
#include <optional>

// Money as an exact signed count of ten-thousandths. Stored amounts never pass
// through a double; division-derived amounts are rounded once, half away from zero.
//
// Every amount lies within plus or minus Largest. What would leave that range (text,
// a double, arithmetic, a sum) becomes the one OutOfRange value, which stays out of
// range through further arithmetic and is never zero, instead of wrapping round to
// some other amount. Readers refuse it; InRange tells.
class Currency
{
public:
    static constexpr qint64 Scale = 10000;
    // The largest amount accepted anywhere: 999,999,999,999.99. Its cents fit a double
    // exactly (the stored REAL/numeric columns) and sums of many stay far from 64 bits.
    static constexpr qint64 LargestRaw = 9'999'999'999'999'900;

    constexpr Currency() = default;

    static constexpr Currency FromRaw(qint64 tenThousandths) { Currency c; c.m_raw = tenThousandths; return c; }
    static constexpr Currency Largest() { return FromRaw(LargestRaw); }
    static constexpr Currency OutOfRange() { return FromRaw(std::numeric_limits<qint64>::min()); }
    static constexpr Currency FromUnits(qint64 units)
    {
        return units >= -LargestRaw / Scale && units <= LargestRaw / Scale ? FromRaw(units * Scale) : OutOfRange();
    }
    // Only for values that arrive as doubles (JSON numbers, user doubles): rounded to 4
    // places. Beyond the range (infinities too) it is OutOfRange; not a number is 0.
    static Currency FromDouble(double value);
    // Plain decimal text ("-1234.5", "12.3456", "+7"); no separators. Extra decimals
    // round half away from zero. Beyond the range it is refused like unreadable text.
    static std::optional<Currency> FromText(QStringView text);

    constexpr qint64 Raw() const { return m_raw; }
    double ToDouble() const { return static_cast<double>(m_raw) / Scale; }
    // Plain text with the given number of decimals (0..4), rounding half away from zero: "-1234.50".
    QString ToText(int decimals = 2) const;

    // Brought to whole hundredths, a half rounding away from zero.
    Currency RoundedToCents() const;
    // Brought to 0..4 decimals the same way (what a mask of that many decimals shows).
    Currency RoundedTo(int decimals) const;
    // value * numerator / denominator, exact in 128 bits, rounded half away from zero to ten-thousandths.
    Currency MulDiv(qint64 numerator, qint64 denominator) const;

    constexpr bool InRange() const { return m_raw >= -LargestRaw && m_raw <= LargestRaw; }
    constexpr bool IsZero() const { return m_raw == 0; }
    constexpr bool IsNegative() const { return m_raw < 0; }
    constexpr Currency Abs() const { return m_raw < 0 ? -*this : *this; }

    // Within the range the results are exact. Nothing is formed before it is known to fit:
    // an operand out of range (OutOfRange is the smallest 64-bit value) would wrap.
    constexpr Currency operator-() const { return InRange() ? FromRaw(-m_raw) : OutOfRange(); }
    constexpr Currency operator+(Currency o) const
    {
        qint64 sum = 0;
        const bool fits = InRange() && o.InRange() && !__builtin_add_overflow(m_raw, o.m_raw, &sum);
        return Checked(fits, sum);
    }
    constexpr Currency operator-(Currency o) const
    {
        qint64 difference = 0;
        const bool fits = InRange() && o.InRange() && !__builtin_sub_overflow(m_raw, o.m_raw, &difference);
        return Checked(fits, difference);
    }
    // The product is formed before it is handed on: arguments have no order of evaluation.
    constexpr Currency operator*(qint64 factor) const
    {
        qint64 product = 0;
        const bool fits = InRange() && !__builtin_mul_overflow(m_raw, factor, &product);
        return Checked(fits, product);
    }
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    static constexpr Currency Checked(bool operandsInRange, qint64 raw)
    {
        return operandsInRange && raw >= -LargestRaw && raw <= LargestRaw ? FromRaw(raw) : OutOfRange();
    }

    qint64 m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)
