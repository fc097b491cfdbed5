#pragma once

#include "core/Currency.h"
#include "db/BookSum.h"
#include "db/CaselessAccounts.h"
#include "db/WidestReader.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class imDBInterface;
class KeptBook;

// The current figures of every account as the account lists show them, kept from one database's
// movements between reads. KeptBook brings it up to the book: with the movements added since
// it was read, each summed as the book's own statement sums it (their amounts as the engine
// hands them over, a BookSum, and their dates compared with the year start by the engine), or,
// once one was removed or changed in place, the counts tell of movements the keys did not, or
// the year start moved, with every account's movements summed again in one statement
// ("KeptBalances"), no text read. Either way each figure is the one a whole sum of the book
// gives. Where nothing whole is kept (a book that keeps no counts, a read that failed, a sum
// that could not be held) each figure is asked of the book, as DBModule asks it.
class KeptBalances
{
public:
    // `accounts` numbers the accounts of the book's movements, for every keeper of the book.
    KeptBalances(imDBInterface& engine, CaselessAccounts& accounts) : m_engine(engine), m_summed(accounts) {}

    // Whether the sums are those of every movement of the book at the last Update.
    bool Whole() const { return m_whole; }

    // As DBModule::ReadCurrentBalance: the opening balance and every movement of an asset,
    // liability or bank account; 0 for another type or an account not in the chart.
    std::optional<Currency> CurrentBalance(const QString& accountID) const;
    // As DBModule::ReadCurrentProfLoss: the opening balance and the movements dated from the
    // year start on of an expense or revenue account; 0 for another type or none in the chart.
    std::optional<Currency> CurrentProfLoss(const QString& accountID) const;

private:
    friend class KeptBook;

    // An account's movements summed: all of them, and those dated from the year start on.
    struct Sums
    {
        BookSum total;
        BookSum sinceYearStart;
    };
    // The first account of an id in the chart, as the look-ups take it.
    struct Account
    {
        QString type;
        Currency opening;
    };

    const WidestReader::Signature& Signature() const { return m_signature; }
    // Whether what is kept can be brought up to `now` by the movements added since, counted
    // from `yearStart`.
    bool Adds(const WidestReader::Signature& now, const QDate& yearStart) const;
    // The chart as it stands: its types and opening balances change no sum.
    void TakeChart(const QList<WidestReader::Account>& chart);
    void ReadWhole(const WidestReader::Signature& now, const QDate& yearStart);
    // One more movement added since the last read, of the account numbered so; Took once they
    // all were.
    void Take(const WidestReader::Movement& movement, qsizetype account);
    Sums& SumsOf(qsizetype account);
    void Took(const WidestReader::Signature& now) { m_signature = now; }
    void Forget();
    std::optional<Currency> Figure(const QString& accountID, const QString& letters, bool sinceYearStart) const;

    imDBInterface& m_engine;
    bool m_whole = false;                 // every movement up to the signature's is summed
    WidestReader::Signature m_signature;  // of the movements summed
    QDate m_yearStart;                    // the profit and loss was summed from
    QList<WidestReader::Account> m_chart;
    QHash<QString, Account> m_accounts;   // by the id as the look-ups compare it
    CaselessAccounts& m_summed;           // the accounts of the sums, numbered
    QList<Sums> m_sums;                   // by that number; none summed past its end
};
