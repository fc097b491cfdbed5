/*
 * Makes the kept book at the first ask, tells a loss once for each connection number, and gives
 * rows their default signed amount and sum term.
 */
#include "db/imDBInterface.h"

#include "db/KeptBook.h"

KeptBook& imDBInterface::Kept()
{
    if (!m_kept)
        m_kept = std::make_shared<KeptBook>(*this);
    return *m_kept;
}

bool imDBInterface::FirstToTellLoss()
{
    // Both numbers start at 0, so before a connection is made the answer is false.
    if (m_lossTold == m_connection)
        return false;
    m_lossTold = m_connection;
    return true;
}

SignedAmount RowValues::AmountWithSign(int column) const
{
    const Currency amount = Amount(column);
    return amount.InRange() ? SignedAmount(amount) : SignedAmount::Read(amount, Text(column));
}

RowValues::Term RowValues::SumTerm(int column) const
{
    if (IsNull(column))
        return {};
    return {Term::Kind::Decimal, 0, Utf8(column), {}};
}
