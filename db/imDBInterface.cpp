#include "db/imDBInterface.h"

#include "db/KeptLedgers.h"

KeptLedgers& imDBInterface::Kept()
{
    if (!m_kept)
        m_kept = std::make_shared<KeptLedgers>(*this);
    return *m_kept;
}

SignedAmount RowValues::AmountWithSign(int column) const
{
    const Currency amount = Amount(column);
    return amount.InRange() ? SignedAmount(amount) : SignedAmount::Read(amount, Text(column));
}
