#pragma once

#include "core/Currency.h"
#include "core/SignedAmount.h"
#include "db/WidestReader.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class imDBInterface;

// What every account's ledgers can show, kept from one database's movements between reads: of
// each account its lowest and highest movement, bounds of every balance its ledgers show, the
// years it was posted in and the references of each month, and of the book its types,
// originators and payees. Widget-free: the texts are kept as written, for the lists to measure.
// Each Update asks the book whether it changed (WidestReader::ReadSignature) and then reads
// again only the movements added since it was read, or every movement once one was removed
// or changed in place; what it keeps is then never narrower than a whole read would make it.
// Once it has read, it folds the book's counts when their records have grown many
// (WidestReader::Fold), which changes no count it reads.
// Owned by the connection it reads (imDBInterface::Kept), so another book never answers for it.
class KeptLedgers
{
public:
    // The lowest and highest of some figures within the range, once any was taken, and whether
    // any lay beyond it below zero or above: that one shows as words, and has no place among the
    // others (it compares below every amount, whatever its sign). A movement's side is as it was
    // stored; the pages place a balance beyond the range by no side of its own.
    struct Extent
    {
        bool any = false;
        Currency lowest;
        Currency highest;
        bool beyondBelow = false;
        bool beyondAbove = false;
        void Take(SignedAmount value);
        bool Beyond() const { return beyondBelow || beyondAbove; }
        // The lowest (0) and the highest (1) within the range, once any was taken, and (2) one
        // beyond it, once any was.
        std::optional<Currency> End(qsizetype which) const;
        bool operator==(const Extent&) const = default;
    };

    // Texts each kept once, in the order first met, with a digest alike for alike texts
    // whatever the order they were met in. An empty text shows nothing and is not kept.
    class Texts
    {
    public:
        void Add(QByteArrayView text);
        const QStringList& List() const { return m_list; }
        quint64 Digest() const { return m_digest; }

    private:
        QStringList m_list;
        QSet<QByteArray> m_seen;   // as written
        QByteArray m_last;         // met last: a run of rows of one text is looked up once
        quint64 m_digest = 0;
    };

    // The references of one month's movements of an account, as written, one after another
    // as they were met (each as its length and its UTF-8 bytes): only ever added to, so that a
    // reader who went through them goes on where it stopped.
    class References
    {
    public:
        void Append(QByteArrayView reference);
        // Holds no more room than its bytes take: most months are added to no more once read.
        void Settle() { m_bytes.squeeze(); }
        // The bytes held: where a reader stopped.
        qsizetype End() const { return m_bytes.size(); }
        // Each reference from the byte `from` on.
        template <typename Take>
        void Each(qsizetype from, Take take) const
        {
            const char* at = m_bytes.constData() + from;
            const char* end = m_bytes.constData() + m_bytes.size();
            while (at < end) {
                quint64 size = 0;
                for (int shift = 0;; shift += 7) {
                    const auto byte = static_cast<unsigned char>(*at++);
                    size |= quint64(byte & 0x7f) << shift;
                    if (!(byte & 0x80))
                        break;
                }
                take(QByteArrayView(at, qsizetype(size)));
                at += size;
            }
        }

    private:
        QByteArray m_bytes;
    };

    // One account's movements, whatever the letter case of its id on each, followed from a
    // balance of 0 in the order of its ledger.
    struct Ledger
    {
        QString caseless;   // the id as the look-ups compare it
        Extent amounts;
        Extent reached;     // the balances from 0: its opening balance is added by the page
        int firstYear = 0;  // of its movements, 0 where none is dated
        int lastYear = 0;
        QMap<int, References> references;   // by month: year * 12 + month - 1
        Texts ids;                          // its id as its movements write it
        qint64 movements = 0;
        // Alike for alike movements' months and references, whatever the order read.
        quint64 digest = 0;

        // Where its balances stand: the sum of every movement, its last day dated and the sum
        // of the days before, and that day's debits and credits.
        Currency total;
        QDate lastDay;
        Currency beforeLastDay;
        Currency dayDebits;
        Currency dayCredits;

        // Widens what is kept by one more movement. One dated on or after its last day is
        // followed as its ledger shows it; one dated before moves every later balance, which the
        // bounds take by the amount on its side: soundly, if wider than a whole read would be.
        void Take(const WidestReader::Movement& movement);
    };

    explicit KeptLedgers(imDBInterface& engine) : m_engine(engine) {}

    // Told of a whole read's progress now and then: the movements read so far, of how many.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // Brings what is kept up to the book as it stands: asks whether it changed, then reads only
    // the movements added since (keys above the highest read), or every movement when one was
    // removed or changed in place, the counts tell of movements the keys did not, or nothing was
    // kept yet; `progress` hears of that whole read. What could not be read is left out, and read
    // again at the next Update. Asked again while it reads (a progress that lets the event loop
    // run), it reads nothing and keeps what it holds.
    void Update(const Progress& progress = {});

    const QList<WidestReader::Account>& Chart() const { return m_chart; }
    // The account's of that id as the look-ups compare it (DBModule::CaselessID); none where it
    // holds no movement.
    const Ledger* LedgerOf(const QString& caseless) const;
    const Texts& Types() const { return m_types; }
    const Texts& Originators() const { return m_originators; }
    const Texts& Payees() const { return m_payees; }
    // Tells the whole reads apart, of this book and of any other: what was kept before one is
    // gone, and every text and reference is met anew. Between two, texts and references are only
    // ever added to.
    quint64 Epoch() const { return m_epoch; }

private:
    void ReadWhole(const WidestReader::Signature& now, const Progress& progress);
    void Take(const WidestReader::Movement& movement);
    void Forget();

    imDBInterface& m_engine;
    bool m_updating = false;              // an Update runs
    bool m_whole = false;                 // every movement up to the signature's is kept
    WidestReader::Signature m_signature;  // of the movements kept
    QList<WidestReader::Account> m_chart;
    QList<Ledger> m_ledgers;
    QHash<QString, qsizetype> m_ledgerAt;   // by the id as the look-ups compare it
    QHash<QByteArray, qsizetype> m_ledgerOfWritten;   // by the id as movements wrote it
    QByteArray m_lastAccount;               // as the last movement wrote it
    qsizetype m_lastLedger = -1;
    Texts m_types;
    Texts m_originators;
    Texts m_payees;
    quint64 m_epoch = 0;
};
