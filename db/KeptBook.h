#pragma once

#include "db/KeptBalances.h"
#include "db/KeptLedgers.h"

#include <QObject>

#include <memory>
#include <optional>

class imDBInterface;

// What the pages keep of one database's movements between their reads: the account lists'
// balances (KeptBalances) and the ledgers' bounds and texts (KeptLedgers). Each Update asks the
// book once whether it changed (WidestReader::ReadSignature, which reads the chart too) and,
// where movements were only added, reads those once for every keeper that keeps the book
// whole: one read serves them all. A keeper that must read the book whole (a movement removed
// or changed in place, the counts telling of movements the keys did not, the year start
// moved, nothing kept yet) reads it alone, and only when it is asked for; one not asked lets go
// of what it kept instead. A fold of the counts' records that the signature read found due is
// sent once the program is back in its event loop, so that it holds none of the statements of
// the work that asked (WidestReader::Fold).
// Owned by the connection it reads (imDBInterface::Kept), so another book never answers for it;
// a connection made again keeps nothing of what was read before it (imDBInterface::ConnectionNumber).
class KeptBook
{
public:
    enum Keeper { ForNone = 0, ForBalances = 1, ForLedgers = 2 };
    using Progress = KeptLedgers::Progress;

    explicit KeptBook(imDBInterface& engine);
    ~KeptBook();
    KeptBook(const KeptBook&) = delete;
    KeptBook& operator=(const KeptBook&) = delete;

    // Brings the keepers `asked` (Keeper flags) up to the book as it stands, and every other
    // that keeps it whole as far as movements were added; `progress` hears of the ledgers' whole
    // read. What could not be read is read again at the next Update. The profit and loss counts
    // from the year start (Common::YearStart). Asked again while it reads (a progress that lets
    // the event loop run), it reads nothing and keeps what it holds.
    void Update(int asked, const Progress& progress = {});

    const KeptBalances& Balances() const { return m_balances; }
    const KeptLedgers& Ledgers() const { return m_ledgers; }
    // Tells the book as the last Update found it apart, of this book and of any other: it moves
    // whenever an Update finds the movements, the chart or the year start changed, or cannot tell
    // (the book's counts unread), whichever keepers were asked, so that a page that showed the
    // book at one version has nothing to read again while it stands.
    quint64 Version() const { return m_version; }

private:
    void FoldLater();

    imDBInterface& m_engine;
    CaselessAccounts m_accounts;   // of every keeper: a movement's account is looked up once
    KeptBalances m_balances;
    KeptLedgers m_ledgers;
    quint64 m_connection = 0;   // the number of the engine's connection that what is kept was read on
    bool m_updating = false;
    std::optional<WidestReader::Signature> m_seen;   // as the last Update found the book
    QDate m_yearStart;                               // as it stood then
    quint64 m_version = 0;
    std::unique_ptr<QObject> m_fold;   // stands for a fold not yet sent; gone with the book
};
