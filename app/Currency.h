#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <optional>

// Money as an exact signed count of ten-thousandths. Stored amounts never pass
// through a double; division-derived amounts are rounded once, half away from zero.
class Currency
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;

    static constexpr Currency FromRaw(qint64 tenThousandths) { Currency c; c.m_raw = tenThousandths; return c; }
    static constexpr Currency FromUnits(qint64 units) { return FromRaw(units * Scale); }
    // Only for values that arrive as doubles (JSON numbers, user doubles): rounded to 4 places.
    static Currency FromDouble(double value);
    // Plain decimal text ("-1234.5", "12.3456", "+7"); no separators. Extra decimals round half away from zero.
    static std::optional<Currency> FromText(QStringView text);

    constexpr qint64 Raw() const { return m_raw; }
    double ToDouble() const { return static_cast<double>(m_raw) / Scale; }
    // Plain text with the given number of decimals (0..4), rounding half away from zero: "-1234.50".
    QString ToText(int decimals = 2) const;

    // Brought to whole hundredths, a half rounding away from zero.
    Currency RoundedToCents() const;
    // value * numerator / denominator, exact in 128 bits, rounded half away from zero to ten-thousandths.
    Currency MulDiv(qint64 numerator, qint64 denominator) const;

    constexpr bool IsZero() const { return m_raw == 0; }
    constexpr bool IsNegative() const { return m_raw < 0; }
    constexpr Currency Abs() const { return FromRaw(m_raw < 0 ? -m_raw : m_raw); }

    constexpr Currency operator-() const { return FromRaw(-m_raw); }
    constexpr Currency operator+(Currency o) const { return FromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return FromRaw(m_raw - o.m_raw); }
    constexpr Currency operator*(qint64 factor) const { return FromRaw(m_raw * factor); }
    Currency& operator+=(Currency o) { m_raw += o.m_raw; return *this; }
    Currency& operator-=(Currency o) { m_raw -= o.m_raw; return *this; }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    qint64 m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)
