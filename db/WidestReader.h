#pragma once

#include "core/Currency.h"
#include "core/SignedAmount.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class imDBInterface;

// Reads what the widest ledger is kept from, through the named queries "WidestOpenings",
// "WidestMovements" and "WidestAdded": the book each time it is asked, keeping nothing; the
// keeper (KeptLedgers) says when. The book's counts of its movements may be spread over many
// records (each writer on a server adds its own): the reader that meets too many folds them
// into the book's folded sums ("WidestFold"), which changes no sum.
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
    };
    // One movement as a ledger shows it; the texts as the engine stores them, valid only inside
    // the call that hands it over.
    struct Movement
    {
        QByteArrayView account;
        QDate date;   // null where the movement holds none it can read
        SignedAmount amount;
        QByteArrayView type;
        QByteArrayView reference;
        QByteArrayView originator;
        QByteArrayView payee;
    };
    using Take = std::function<void(const Movement&)>;

    explicit WidestReader(imDBInterface& engine) : m_engine(engine) {}
    // Folds the counts' records when the signature read found them grown many: once the caller
    // has read what changed, so that the read is shown as soon as it can be.
    ~WidestReader();
    WidestReader(const WidestReader&) = delete;
    WidestReader& operator=(const WidestReader&) = delete;

    // Asked at every read: the chart as it stands, in `chart`, and the signature; none when
    // either could not be read, or the book keeps no counts.
    std::optional<Signature> ReadSignature(QList<Account>& chart);
    // Every movement with a key up to `lastMovement`, each account's in the order of its ledger;
    // false when they could not all be read.
    bool ReadEvery(qint64 lastMovement, const Take& take) const;
    // The movements with keys above `after` and up to `lastMovement`, in no order; how many, or
    // none when they could not all be read.
    std::optional<qint64> ReadAdded(qint64 after, qint64 lastMovement, const Take& take) const;

private:
    std::optional<qint64> ReadMovements(const QString& query, const QList<qint64>& keys, const Take& take) const;
    // Folds the counts' records into the folded sums, on this connection, when no transaction
    // of the program's is open: inside one, the fold would hold what it took until that one
    // ended, and should it fail, fail that one too. Sent beside (SQLExecuteBeside): the caller
    // goes on at once, and at the most the connection's next statement waits for the fold,
    // which costs what was added since the last one, less than reading what was added.
    void Fold() const;

    imDBInterface& m_engine;
    bool m_foldDue = false;   // the counts' records have grown many
};
