#include "db/imDBInterface.h"

#include "db/KeptBalances.h"
#include "db/KeptLedgers.h"

KeptLedgers& imDBInterface::Kept()
{
    if (!m_kept)
        m_kept = std::make_shared<KeptLedgers>(*this);
    return *m_kept;
}

KeptBalances& imDBInterface::Balances()
{
    if (!m_balances)
        m_balances = std::make_shared<KeptBalances>(*this);
    return *m_balances;
}

SignedAmount RowValues::AmountWithSign(int column) const
{
    const Currency amount = Amount(column);
    return amount.InRange() ? SignedAmount(amount) : SignedAmount::Read(amount, Text(column));
}
