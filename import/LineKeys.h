#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <limits>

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
    // Room for the keys of this many lines, when that is known beforehand.
    void Reserve(qsizetype lines) { m_counts.reserve(lines); }

private:
    // What a count is kept by: the account and the key without its count.
    struct Counted
    {
        QString account;
        qint64 day;          // the Julian day; kNoDay for none
        qint64 hundredths;
        quint32 digest;      // the payee's first four bytes of SHA-256
        friend bool operator==(const Counted& a, const Counted& b)
        {
            return a.day == b.day && a.hundredths == b.hundredths && a.digest == b.digest && a.account == b.account;
        }
        friend size_t qHash(const Counted& c, size_t seed = 0)
        {
            return qHashMulti(seed, c.account, c.day, c.hundredths, c.digest);
        }
    };

    static constexpr qint64 kNoDay = std::numeric_limits<qint64>::min();

    static quint32 DigestOf(const QString& payee);
    static QString Compose(const QDate& date, qint64 hundredths, quint32 digest, int n);

    QHash<Counted, int> m_counts;
    // Payees repeat within a statement: each one's digest is taken once.
    QHash<QString, quint32> m_digests;
};
