#pragma once

#include "core/Currency.h"

#include <QHash>
#include <QString>

#include <optional>

class KeptLedgers;

// The current figures of the accounts as the account lists show them, taken from what the open
// book keeps of its movements (KeptLedgers, brought up to the book by the caller): an account's
// type letter and opening balance from the chart, its movements' sums as kept, no query of its
// own. Where nothing whole is kept (a book that keeps no counts, a read that failed) each figure
// is asked of the book, as DBModule asks it.
class KeptBalances
{
public:
    explicit KeptBalances(const KeptLedgers* kept);

    // As DBModule::ReadCurrentBalance: the opening balance and every movement of an asset,
    // liability or bank account; 0 for another type or an account not in the chart.
    std::optional<Currency> CurrentBalance(const QString& accountID) const;
    // As DBModule::ReadCurrentProfLoss: the opening balance and the movements dated from the
    // year start on of an expense or revenue account; 0 for another type or none in the chart.
    std::optional<Currency> CurrentProfLoss(const QString& accountID) const;

private:
    struct Account
    {
        QString type;
        Currency opening;
    };
    // The sum of the account's opening balance and its movements on or after `from` (all with an
    // invalid `from`) where its type is one of `letters`.
    Currency Figure(const QString& accountID, const QString& letters, const QDate* from) const;

    const KeptLedgers* m_kept = nullptr;   // none where nothing whole is kept
    QHash<QString, Account> m_accounts;    // by the id as the look-ups compare it: the first in the chart
};
