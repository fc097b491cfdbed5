#pragma once

#include "core/Currency.h"
#include "core/SignedAmount.h"
#include "db/imDBInterface.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// Reads what the pages keep of the book (KeptBook: the ledgers' and the balances'), through the
// named queries "WidestOpenings", "WidestMovements" and "WidestAdded": the book each time it is
// asked, keeping nothing; the keeper says when. The book's counts of its movements may be
// spread over many records (each writer on a server adds its own): the reader that meets too
// many says so, and folds them into the book's folded sums ("WidestFold") when asked, which
// changes no sum.
class WidestReader
{
public:
    // One account of the chart: its id, its type letter as the pages compare it (null where the
    // chart holds none), and its opening balance.
    struct Account
    {
        qint64 key = 0;
        QString id;
        QString type;
        Currency opening;
        bool operator==(const Account&) const = default;
    };
    // What tells whether the movements changed since they were read: their highest key, their
    // number and the times one was changed in place or removed, as the book counts them.
    struct Signature
    {
        qint64 lastMovement = 0;
        qint64 movements = 0;
        qint64 changed = 0;
        bool operator==(const Signature&) const = default;
        // Whether the movements may have come from those of `earlier` by additions alone: none
        // changed in place or removed meanwhile, and no key lower than the highest read then.
        bool Adds(const Signature& earlier) const
        {
            return changed == earlier.changed && lastMovement >= earlier.lastMovement;
        }
    };
    // One movement as a ledger shows it; the texts as the engine stores them, valid only inside
    // the call that hands it over.
    struct Movement
    {
        QByteArrayView account;
        QDate date;   // null where the movement holds none it can read
        // Whether it holds a date at all, readable or not: one without is neither listed by a
        // ledger nor counted in a balance it shows, which compare dates.
        bool dated = true;
        QByteArrayView dateText;   // as the engine holds it, which its statements compare
        SignedAmount amount;
        QByteArrayView type;
        QByteArrayView reference;
        QByteArrayView originator;
        QByteArrayView payee;
        // The amount as the engine's sums take it; of the movements added, whether the engine
        // finds its date on or after the year start, as the balances' sums compare it.
        RowValues::Term summed;
        bool sinceYearStart = false;
    };
    using Take = std::function<void(const Movement&)>;

    explicit WidestReader(imDBInterface& engine) : m_engine(engine) {}

    // Asked at every read: the chart as it stands, in `chart`, and the signature; none when
    // either could not be read, or the book keeps no counts.
    std::optional<Signature> ReadSignature(QList<Account>& chart);
    // Whether the signature read found the counts' records grown many.
    bool FoldDue() const { return m_foldDue; }
    // Every movement with a key up to `lastMovement`, each account's in the order of its ledger;
    // false when they could not all be read.
    bool ReadEvery(qint64 lastMovement, const Take& take) const;
    // The movements with keys above `after` and up to `lastMovement`, in no order, each told
    // whether it is dated from `yearStart` on; how many, or none when they could not all be read.
    // `many` where they may be very many (the engine reads them a piece at a time).
    std::optional<qint64> ReadAdded(qint64 after, qint64 lastMovement, const QDate& yearStart, bool many,
                                    const Take& take) const;
    // Folds the counts' records into the folded sums, on this connection, when no transaction
    // of the program's is open: inside one, the fold would hold what it took until that one
    // ended, and should it fail, fail that one too. Sent beside (SQLExecuteBeside): the caller
    // goes on at once, and at the most the connection's next statement waits for the fold,
    // which costs what was added since the last one.
    void Fold() const;

private:
    // `yearStart` (its bound text) is compared in the program with each date as read, where the
    // statement does not say whether it is from then on.
    std::optional<qint64> ReadMovements(const QString& query, const QList<QPair<QString, QVariant>>& placeholders, bool many,
                                        const Take& take, const QByteArray& yearStart = {}) const;

    imDBInterface& m_engine;
    bool m_foldDue = false;   // the counts' records have grown many
};
