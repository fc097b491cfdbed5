#pragma once

#include "core/Currency.h"
#include "core/LargeLists.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <limits>
#include <unordered_map>
#include <vector>

// Keys for statement lines that carry no identifier of their own (every QIF record,
// an OFX line with an empty FITID): "yyyymmdd-<amount in hundredths>-<first 8 hex
// digits of the SHA-256 of the payee's UTF-8>-<n>", where n counts from 1 the lines
// of one file with the same account, date, amount and payee. Re-reading a file, or an
// overlapping one, gives a transaction the same key; only a line equal in date, amount
// and payee to one already imported can be taken as known.
class LineKeys
{
public:
    QString Next(const QString& account, const QDate& date, Currency amount, const QString& payee);
    static QString Key(const QDate& date, Currency amount, const QString& payee, int n);
    // The parts of the next key, for a caller that makes the key's text later (KeyOf).
    struct Parts
    {
        quint32 digest;
        int n;
    };
    Parts NextParts(const QString& account, const QDate& date, Currency amount, const QString& payee);
    // The same, for a caller that took each payee's digest once (DigestOf).
    Parts NextParts(const QString& account, const QDate& date, Currency amount, quint32 digest);
    static quint32 DigestOf(const QString& payee);
    static quint32 DigestOf(QByteArrayView utf8);
    static QString KeyOf(const QDate& date, Currency amount, Parts parts);
    // Counts, in place, the lines of one account's list that keeps each line's key parts
    // itself, in the list's order, as NextParts counts them: for line i, date(i), amount(i)
    // and digest(i) are its parts and count(i) is where its n goes. A group of equal lines
    // is found through the last of its lines met, so that nothing is kept per line beside
    // the list but its place in a table.
    template <typename DateAt, typename AmountAt, typename DigestAt, typename CountAt>
    static void CountInPlace(size_t lines, DateAt date, AmountAt amount, DigestAt digest, CountAt count);

private:
    // One count, kept by the account (its place in m_accounts) and the key without its
    // count. A statement of a million lines keeps a million counts: they lie in one list,
    // in the order first met, found through a table of small table (a part of the hash
    // and the place in the list), so that a look-up touches little memory.
    struct Counted
    {
        qint64 day;          // the Julian day; kNoDay for none
        qint64 hundredths;
        quint32 digest;      // the payee's first four bytes of SHA-256
        qint32 account;
        qint32 n;
    };
    struct Slot
    {
        quint32 hash = 0;
        quint32 at = 0;      // the place in m_counted, from 1; 0: the slot is free
    };

    static constexpr qint64 kNoDay = std::numeric_limits<qint64>::min();

    static QString Compose(const QDate& date, qint64 hundredths, quint32 digest, int n);
    static qint64 HundredthsOf(Currency amount) { return amount.RoundedToCents().Raw() / (Currency::Scale / 100); }
    static size_t RoomFor(size_t lines);
    static quint64 HashOf(qint64 day, qint64 hundredths, quint32 digest, qint32 account);
    qint32 AccountIndex(const QString& account);
    int& Count(qint32 account, qint64 day, qint64 hundredths, quint32 digest);
    void Grow(size_t room);

    // A statement of a million lines keeps megabytes of both: see LargeLists.
    std::vector<Counted, LargeLists::Allocator<Counted>> m_counted;
    std::vector<Slot, LargeLists::Allocator<Slot>> m_slots;   // a power of two in size, at most half full
    QList<QString> m_accounts;
    qint32 m_lastAccount = -1;
    // A statement's texts fill these: room they are refused reaches the caller as a list's
    // does, where a QHash that cannot grow ends the program.
    std::unordered_map<QString, qint32> m_accountIndex;
    // Payees repeat within a statement: each one's digest is kept in a table of a fixed
    // size, by the payee's hash, so that lines that each name a payee of their own take no
    // room for it.
    struct KnownDigest
    {
        QString payee;
        quint32 digest = 0;
        bool kept = false;
    };
    static constexpr size_t kDigestsKept = 2048;   // a power of two
    std::vector<KnownDigest> m_digests;
};

template <typename DateAt, typename AmountAt, typename DigestAt, typename CountAt>
void LineKeys::CountInPlace(size_t lines, DateAt date, AmountAt amount, DigestAt digest, CountAt count)
{
    const auto hashOf = [&](size_t i) {
        const QDate d = date(i);
        return HashOf(d.isValid() ? d.toJulianDay() : kNoDay, HundredthsOf(amount(i)), digest(i), 0);
    };
    // The slots of lines a few ahead are fetched while a line is counted: a long list's
    // table lies in more memory than the processor keeps at hand.
    constexpr size_t kAhead = 8;
    std::vector<Slot, LargeLists::Allocator<Slot>> table(RoomFor(lines));
    const size_t mask = table.size() - 1;
    quint64 ahead[kAhead];
    for (size_t i = 0; i < kAhead && i < lines; ++i)
        ahead[i] = hashOf(i);
    for (size_t i = 0; i < lines; ++i) {
        const quint64 h = ahead[i % kAhead];
        if (i + kAhead < lines) {
            ahead[i % kAhead] = hashOf(i + kAhead);
            __builtin_prefetch(&table[size_t(ahead[i % kAhead]) & mask]);
        }
        const quint32 tag = quint32(h >> 32);
        for (size_t s = size_t(h) & mask;; s = (s + 1) & mask) {
            Slot& slot = table[s];
            if (slot.at == 0) {
                slot = Slot{tag, quint32(i + 1)};
                count(i) = 1;
                break;
            }
            if (slot.hash != tag)
                continue;
            const size_t last = slot.at - 1;
            if (date(last) == date(i) && HundredthsOf(amount(last)) == HundredthsOf(amount(i))
                && digest(last) == digest(i)) {
                count(i) = count(last) + 1;
                slot.at = quint32(i + 1);
                break;
            }
        }
    }
}
