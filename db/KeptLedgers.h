#pragma once

#include "core/Currency.h"
#include "core/SignedAmount.h"
#include "db/ByMonth.h"
#include "db/CaselessAccounts.h"
#include "db/NumberedTexts.h"
#include "db/WidestReader.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class imDBInterface;
class KeptBook;

// What every account's ledgers can show, kept from one database's movements between reads: of
// each account its lowest and highest movement, bounds of every balance its ledgers show, the
// years it was posted in and the references of each month, and of the book its types,
// originators and payees. Widget-free: the texts are kept as written, for the lists to measure.
// KeptBook brings it up to the book: with the movements added since it was read, or, once one
// was removed or changed in place, with every movement read again; what it keeps is then never
// narrower than a whole read would make it.
class KeptLedgers
{
public:
    // The lowest and highest of some figures within the range, once any was taken, and whether
    // any lay beyond it below zero or above: that one shows as words, and has no place among the
    // others (it compares below every amount, whatever its sign). A movement's side is as it was
    // stored; the pages place a balance beyond the range by no side of its own.
    struct Extent
    {
        Currency lowest;
        Currency highest;
        bool any = false;
        bool beyondBelow = false;
        bool beyondAbove = false;
        void Take(SignedAmount value);
        bool Beyond() const { return beyondBelow || beyondAbove; }
        // The lowest (0) and the highest (1) within the range, once any was taken, and (2) one
        // beyond it, once any was.
        std::optional<Currency> End(qsizetype which) const;
        bool operator==(const Extent&) const = default;
    };

    class Texts;
    // Some texts as a Texts kept them up to a moment, read in place: those kept after it are
    // not among them, and a copy holds no text of its own.
    class TextList
    {
    public:
        qsizetype size() const { return m_size; }
        const QString& operator[](qsizetype at) const { return m_list->at(at); }
        // Alike for alike texts, whatever the order they were met in.
        quint64 Digest() const { return m_digest; }

    private:
        friend class Texts;
        std::shared_ptr<const QStringList> m_list = std::make_shared<const QStringList>();
        qsizetype m_size = 0;
        quint64 m_digest = 0;
    };

    // Texts each kept once, in the order first met, with a digest alike for alike texts
    // whatever the order they were met in. An empty text shows nothing and is not kept.
    class Texts
    {
    public:
        void Add(QByteArrayView text);
        // What was kept so far: a reader holds it while more are added, and nothing is copied.
        TextList Kept() const;
        quint64 Digest() const { return m_digest; }

    private:
        // Met last, a run of rows of one text looked up once: the bytes of a text of m_seen,
        // which stay where they are while any copy of it holds them. First: most texts met
        // are the one met before.
        QByteArrayView m_last;
        // Only ever added to, in place: a TextList reads the texts up to its size.
        std::shared_ptr<QStringList> m_list = std::make_shared<QStringList>();
        qsizetype m_size = 0;      // of the list, these texts' own (a copy's is the list's as copied)
        NumberedTexts m_seen;      // as written, numbered as the list holds them
        quint64 m_digest = 0;
    };

    // The references of an account's movements, as written, one after another as they were met,
    // each with the month it is dated in (as its length, its month and its UTF-8 bytes): one
    // account's stand side by side whichever their months, as a busy book's rows move between
    // accounts and months. Only ever added to, so that a reader who went through them goes on
    // where it stopped.
    class References
    {
    public:
        void Append(int month, QByteArrayView reference);
        // Holds no more room than its bytes take: most accounts are added to no more once read.
        void Settle()
        {
            if (m_room && m_room->used == m_used && !m_room->blocks.empty()) {
                QByteArray& last = m_room->blocks.back().bytes;
                last.resize(m_room->blocks.back().filled);
                last.squeeze();
            }
        }
        // The bytes held: where a reader stopped.
        qsizetype End() const { return m_used; }
        // Each reference from the byte `from` on, with its month: take(month, reference).
        template <typename Take>
        void Each(qsizetype from, Take take) const
        {
            if (!m_room)
                return;
            for (const Block& block : m_room->blocks) {
                // Up to this copy's end: the keeper may have written on since.
                const qsizetype blockEnd = std::min(block.start + block.filled, m_used);
                if (block.start >= m_used)
                    break;
                if (blockEnd <= from)
                    continue;
                const char* at = block.bytes.constData() + std::max<qsizetype>(from - block.start, 0);
                const char* end = block.bytes.constData() + (blockEnd - block.start);
                while (at < end) {
                    quint64 size = 0;
                    for (int shift = 0;; shift += 7) {
                        const auto byte = static_cast<unsigned char>(*at++);
                        size |= quint64(byte & 0x7f) << shift;
                        if (!(byte & 0x80))
                            break;
                    }
                    qint32 month = 0;
                    std::memcpy(&month, at, sizeof month);
                    at += sizeof month;
                    take(int(month), QByteArrayView(at, qsizetype(size)));
                    at += size;
                }
            }
        }

    private:
        // The room, shared by every copy and written in place by the one whose end is the room's
        // (the keeper): a copy a page holds reads its own bytes up to its own end, which nothing
        // writes over, and costs the keeper nothing as it goes on adding. A copy written to after
        // the keeper went on is given a room of its own first. The bytes stand in blocks, each
        // new one about as large as all before it (up to kLargestBlock), that are never moved:
        // a big import's references are written once, not again each time their room grows.
        // A reference stands whole in one block; the byte numbers run on from block to block.
        struct Block
        {
            QByteArray bytes;      // its room
            qsizetype start = 0;   // the number of its first byte
            qsizetype filled = 0;
        };
        struct Room
        {
            std::vector<Block> blocks;
            qsizetype used = 0;
        };
        std::shared_ptr<Room> m_room;
        qsizetype m_used = 0;
    };

    // The month of a day, worked out once for a run of movements dated in one month, whichever
    // accounts they are of: each is a calendar reckoning of its own.
    struct Month
    {
        int year = 0;
        int number = 0;   // year * 12 + month - 1
        QDate first;
        QDate last;
        // Brings it to the month of `day`, a valid date.
        void Reach(const QDate& day);
    };

    // One account's movements, whatever the letter case of its id on each, followed from a
    // balance of 0 in the order of its ledger.
    struct Ledger
    {
        // What every movement taken reads and writes stands first, side by side: the ledgers
        // of a busy book take turns row by row.
        qint64 movements = 0;
        bool listed = false;   // a movement a ledger lists was taken: one with a date
        // Where its balances stand: the sum of every movement, its last day dated and the sum
        // of the days before, and that day's debits and credits.
        Currency total;
        QDate lastDay;   // none before the first movement dated "yyyy-MM-dd"
        Currency beforeLastDay;
        Currency dayDebits;
        Currency dayCredits;
        Extent amounts;
        Extent reached;     // the balances from 0 of those dated "yyyy-MM-dd", followed by day
        int firstYear = 0;  // of its movements, 0 where none is dated
        int lastYear = 0;
        // Alike for alike movements' months and references, whatever the order read.
        quint64 digest = 0;
        // The sums of the amounts below zero and above it of those dated otherwise (or by a text
        // that reads as no day), which may come before or after any other in a list.
        SignedAmount floatingBelow;
        SignedAmount floatingAbove;
        ByMonth<Extent> months;             // its movements' amounts by month: year * 12 + month - 1
        References references;
        Texts ids;                          // its id as its movements write it
        QString caseless;   // the id as the look-ups compare it

        // Widens what is kept by one more movement, of the month `month` where it is dated. One
        // dated on or after its last day is followed as its ledger shows it; one dated before
        // moves every later balance, which the bounds take by the amount on its side: soundly, if
        // wider than a whole read would be.
        void Take(const WidestReader::Movement& movement, const Month& month);
        // Bounds of every balance its ledgers show, from 0: its opening balance is added by the page.
        Extent Reached() const;
    };

    // `accounts` numbers the accounts of the book's movements, for every keeper of the book.
    KeptLedgers(imDBInterface& engine, CaselessAccounts& accounts) : m_engine(engine), m_accounts(accounts) {}

    // Told of a whole read's progress now and then: the movements read so far, of how many.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    const QList<WidestReader::Account>& Chart() const { return m_chart; }
    // The account's of that id as the look-ups compare it (DBModule::CaselessID); none where it
    // holds no movement a ledger lists.
    const Ledger* LedgerOf(const QString& caseless) const;
    TextList Types() const { return m_types.Kept(); }
    TextList Originators() const { return m_originators.Kept(); }
    TextList Payees() const { return m_payees.Kept(); }
    // Tells the whole reads apart, of this book and of any other: what was kept before one is
    // gone, and every text and reference is met anew. Between two, texts and references are only
    // ever added to.
    quint64 Epoch() const { return m_epoch; }

private:
    friend class KeptBook;

    // Whether every movement up to the signature's is kept.
    bool Whole() const { return m_whole; }
    const WidestReader::Signature& Signature() const { return m_signature; }
    // Reads every movement up to `now`'s; `progress` hears of it. What could not be read is
    // left out, and read again at the next Update.
    void ReadWhole(const WidestReader::Signature& now, const Progress& progress);
    // One more movement added since the last read, of the account numbered so; Took once they
    // all were.
    void Take(const WidestReader::Movement& movement, qsizetype account);
    void Took(const WidestReader::Signature& now) { m_signature = now; }
    void Forget();

    imDBInterface& m_engine;
    bool m_whole = false;                 // every movement up to the signature's is kept
    WidestReader::Signature m_signature;  // of the movements kept
    QList<WidestReader::Account> m_chart;
    QList<Ledger> m_ledgers;              // by the account's number; none taken past its end
    CaselessAccounts& m_accounts;
    Month m_month;                        // of the movement taken last
    Texts m_types;
    Texts m_originators;
    Texts m_payees;
    quint64 m_epoch = 0;
};
