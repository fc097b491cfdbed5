#pragma once

#include "core/Currency.h"
#include "db/WidestReader.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class imDBInterface;

// The current figures of every account as the account lists show them, kept from one database's
// movements between reads, as KeptLedgers keeps what the ledgers show: each Update asks the book
// whether it changed (WidestReader::ReadSignature, which reads the chart too) and then reads only
// the movements added since, or, once one was removed or changed in place, the counts tell of
// movements the keys did not, or the year start moved, sums every account's movements again in
// one statement ("KeptBalances"), no text read. Where nothing whole is kept (a book that keeps no
// counts, a read that failed) each figure is asked of the book, as DBModule asks it.
// Owned by the connection it reads (imDBInterface::Balances), so another book never answers for it.
class KeptBalances
{
public:
    explicit KeptBalances(imDBInterface& engine) : m_engine(engine) {}

    // Brings what is kept up to the book as it stands; the profit and loss counts from the year
    // start (Common::YearStart).
    void Update();
    // Whether the sums are those of every movement of the book at the last Update.
    bool Whole() const { return m_whole; }
    // Tells what was kept apart, of this book and of any other: it moves whenever an Update finds
    // the chart or the movements changed, or keeps nothing, so that a page that showed the book at
    // one version has nothing to read again while it stands.
    quint64 Version() const { return m_version; }

    // As DBModule::ReadCurrentBalance: the opening balance and every movement of an asset,
    // liability or bank account; 0 for another type or an account not in the chart.
    std::optional<Currency> CurrentBalance(const QString& accountID) const;
    // As DBModule::ReadCurrentProfLoss: the opening balance and the movements dated from the
    // year start on of an expense or revenue account; 0 for another type or none in the chart.
    std::optional<Currency> CurrentProfLoss(const QString& accountID) const;

private:
    // An account's movements summed: all of them, and those dated from the year start on.
    struct Sums
    {
        Currency total;
        Currency sinceYearStart;
    };
    // The first account of an id in the chart, as the look-ups take it.
    struct Account
    {
        QString type;
        Currency opening;
    };

    void ReadWhole(const WidestReader::Signature& now);
    void Forget();
    Currency Figure(const QString& accountID, const QString& letters, bool sinceYearStart) const;

    imDBInterface& m_engine;
    bool m_whole = false;                 // every movement up to the signature's is summed
    WidestReader::Signature m_signature;  // of the movements summed
    QDate m_yearStart;                    // the profit and loss was summed from
    QList<WidestReader::Account> m_chart;
    QHash<QString, Account> m_accounts;   // by the id as the look-ups compare it
    QHash<QString, Sums> m_sums;          // the same
    quint64 m_version = 0;
};
