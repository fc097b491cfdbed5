#include "core/SignedAmount.h"

SignedAmount SignedAmount::Read(Currency amount, QStringView stored)
{
    if (amount.InRange())
        return SignedAmount(amount);
    return SignedAmount(amount, stored.trimmed().startsWith(u'-'));
}

SignedAmount SignedAmount::operator+(SignedAmount other) const
{
    const Currency sum = m_value + other.m_value;
    // Two parts within the range leave it only on the side they share.
    const bool otherTells = m_value.InRange() && !other.m_value.InRange();
    return SignedAmount(sum, otherTells ? other.m_below : m_below);
}
