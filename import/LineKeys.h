#pragma once

#include "core/Currency.h"
#include "core/LargeLists.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <limits>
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
    // Fetches the memory a later NextParts of these values will look at, so that a caller
    // going through many lines can ask a few lines ahead and not wait for it.
    void LookAhead(const QString& account, const QDate& date, Currency amount, quint32 digest);
    static QString KeyOf(const QDate& date, Currency amount, Parts parts);
    // Room for the keys of this many lines, when that is known beforehand.
    void Reserve(qsizetype lines);

private:
    // One count, kept by the account (its place in m_accounts) and the key without its
    // count. A statement of a million lines keeps a million counts: they lie in one list,
    // in the order first met, found through a table of small slots (a part of the hash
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
    static quint64 HashOf(qint64 day, qint64 hundredths, quint32 digest, qint32 account);
    qint32 AccountIndex(const QString& account);
    int& Count(qint32 account, qint64 day, qint64 hundredths, quint32 digest);
    void Grow(size_t room);

    // A statement of a million lines keeps megabytes of both: see LargeLists.
    std::vector<Counted, LargeLists::Allocator<Counted>> m_counted;
    std::vector<Slot, LargeLists::Allocator<Slot>> m_slots;   // a power of two in size, at most half full
    QList<QString> m_accounts;
    qint32 m_lastAccount = -1;
    QHash<QString, qint32> m_accountIndex;
    // Payees repeat within a statement: each one's digest is taken once.
    QHash<QString, quint32> m_digests;
};
