// Widget-free: needs no window and no database.
#pragma once

#include "core/Currency.h"

#include <QStringView>

// An amount and the side of zero it lies on, told also beyond the range: Currency keeps one value
// for every amount beyond it, whatever its sign, and a list that splits amounts by their sign
// (debits and credits, expenses and revenue) places that one by the sign it was stored or summed
// with.
class SignedAmount
{
public:
    constexpr SignedAmount() = default;
    // Within the range the amount tells its own sign; beyond it `belowZero` does.
    constexpr SignedAmount(Currency amount, bool belowZero = false)
        : m_value(amount), m_below(amount.InRange() ? amount.IsNegative() : belowZero)
    {
    }
    // An amount read from the book, beside the text the book stores it as ("-1e+15"): beyond the
    // range it lies below zero where that text begins with a minus.
    static SignedAmount Read(Currency amount, QStringView stored);

    constexpr Currency Value() const { return m_value; }
    constexpr bool BelowZero() const { return m_below; }
    // The amount split by its sign, as the lists split it: below zero without its sign (else
    // none), and at zero or above (else none). Beyond the range each is the words it shows.
    constexpr Currency Below() const { return m_below ? -m_value : Currency(); }
    constexpr Currency ZeroOrAbove() const { return m_below ? Currency() : m_value; }

    // The sum. Beyond the range it lies on the side of the part beyond it, or, where two parts
    // within the range leave it together, on the side the two share; of two parts beyond it on
    // either side the first tells.
    SignedAmount operator+(SignedAmount other) const;
    SignedAmount& operator+=(SignedAmount other) { return *this = *this + other; }
    bool operator==(const SignedAmount&) const = default;

private:
    Currency m_value;
    bool m_below = false;
};
