#include "db/KeptBalances.h"

#include "core/Common.h"
#include "db/DBModule.h"
#include "db/KeptLedgers.h"

KeptBalances::KeptBalances(const KeptLedgers* kept)
{
    if (!kept || !kept->Whole())
        return;
    m_kept = kept;
    // The look-ups take the first account of an id, as the chart keeps them.
    for (const WidestReader::Account& account : kept->Chart()) {
        const QString caseless = DBModule::CaselessID(account.id);
        if (!m_accounts.contains(caseless))
            m_accounts.insert(caseless, Account{account.type, account.opening});
    }
}

std::optional<Currency> KeptBalances::CurrentBalance(const QString& accountID) const
{
    if (!m_kept)
        return DBModule::ReadCurrentBalance(accountID);
    return Figure(accountID, QStringLiteral("ALB"), nullptr);
}

std::optional<Currency> KeptBalances::CurrentProfLoss(const QString& accountID) const
{
    if (!m_kept)
        return DBModule::ReadCurrentProfLoss(accountID);
    return Figure(accountID, QStringLiteral("ER"), &Common::YearStart);
}

Currency KeptBalances::Figure(const QString& accountID, const QString& letters, const QDate* from) const
{
    const QString caseless = DBModule::CaselessID(accountID);
    const auto account = m_accounts.constFind(caseless);
    // A type the look-ups do not count, as an account the chart does not hold, has no figure.
    if (account == m_accounts.constEnd() || !letters.contains(account->type, Qt::CaseInsensitive))
        return Currency();
    const KeptLedgers::Ledger* ledger = m_kept->LedgerOf(caseless);
    if (!ledger)
        return account->opening;
    return account->opening + (from ? ledger->SumFrom(*from) : ledger->total);
}
