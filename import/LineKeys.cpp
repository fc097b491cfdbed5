/*
 * Makes repeatable keys for statement lines and numbers those that are alike. NextParts turns the
 * account into a small index and the payee into a digest, has Count find or create the counter for
 * that combination, and raises it; Compose writes the text from the parts. Counters lie in
 * m_counted and are found through the open-addressed table m_slots. The numbers follow the order
 * of calls, so the same lines must come in the same order to get the same keys again.
 */
#include "import/LineKeys.h"

#include "core/LargeLists.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace {

// Appends `value` in decimal, at least `width` digits; returns the new end.
char16_t* Digits(char16_t* out, qint64 value, int width = 1)
{
    char16_t reversed[24];
    int n = 0;
    const bool negative = value < 0;
    // Negated as unsigned, since negating the lowest qint64 as signed would overflow.
    quint64 rest = negative ? quint64(0) - quint64(value) : quint64(value);
    do {
        reversed[n++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest > 0 || n < width);
    if (negative)
        *out++ = u'-';
    while (n > 0)
        *out++ = reversed[--n];
    return out;
}

} // namespace

quint32 LineKeys::DigestOf(const QString& payee)
{
    return DigestOf(QByteArrayView(payee.toUtf8()));
}

quint32 LineKeys::DigestOf(QByteArrayView utf8)
{
    const QByteArray sum = QCryptographicHash::hash(utf8, QCryptographicHash::Sha256);
    // Read big-endian so that the number prints in the order of the hash's bytes: ab cd ef 01
    // becomes 0xabcdef01 and then "abcdef01".
    return qFromBigEndian<quint32>(sum.constData());
}

QString LineKeys::Compose(const QDate& date, qint64 hundredths, quint32 digest, int n)
{
    if (date.isValid() && (date.year() < 1000 || date.year() > 9999))
        return date.toString(QStringLiteral("yyyyMMdd")) + u'-' + QString::number(hundredths) + u'-'
            + QStringLiteral("%1").arg(digest, 8, 16, QLatin1Char('0')) + u'-' + QString::number(n);
    // Built in place and copied once, so that the key takes no more room than its text.
    char16_t key[80];
    // The longest text takes 50 places: 8 for the date, 20 for the amount with its sign, 8 for the
    // digest, 11 for n and 3 hyphens.
    char16_t* out = key;
    if (date.isValid()) {
        int year = 0;
        int month = 0;
        int day = 0;
        date.getDate(&year, &month, &day);
        out = Digits(out, year, 4);
        out = Digits(out, month, 2);
        out = Digits(out, day, 2);
    } else {
        out = Digits(out, 0, 8);
    }
    *out++ = u'-';
    // A negative amount leaves two hyphens in a row: 5 March 2024, -1250, digest 0x00ab12cd and n
    // 2 give "20240305--1250-00ab12cd-2".
    out = Digits(out, hundredths);
    *out++ = u'-';
    for (int shift = 28; shift >= 0; shift -= 4)
        *out++ = char16_t(u"0123456789abcdef"[(digest >> shift) & 0xF]);
    *out++ = u'-';
    out = Digits(out, n);
    return QString(reinterpret_cast<const QChar*>(key), out - key);
}

QString LineKeys::Key(const QDate& date, Currency amount, const QString& payee, int n)
{
    return Compose(date, HundredthsOf(amount), DigestOf(payee), n);
}

size_t LineKeys::RoomFor(size_t lines)
{
    // At most half full, so that a look-up seldom goes past a slot or two.
    size_t room = 16;
    // Doubling keeps the size a power of two, as the masks need: 100 lines get 256 slots.
    while (room < lines * 2)
        room *= 2;
    return room;
}

quint64 LineKeys::HashOf(qint64 day, qint64 hundredths, quint32 digest, qint32 account)
{
    quint64 h = quint64(day) * 0x9E3779B97F4A7C15ULL;
    h ^= quint64(hundredths) + 0x7F4A7C159E3779B9ULL + (h << 6) + (h >> 2);
    h ^= (quint64(digest) << 32 | quint32(account)) + 0x94D049BB133111EBULL + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ULL;
    // Folds high bits into the low ones, which choose the slot; the upper 32 bits serve as the
    // tag.
    return h ^ (h >> 31);
}

void LineKeys::Grow(size_t room)
{
    // Built before the swap, so that the old table still stands if the allocation throws.
    std::vector<Slot, LargeLists::Allocator<Slot>> table(room);
    m_slots.swap(table);
    const size_t mask = room - 1;
    for (size_t k = 0; k < m_counted.size(); ++k) {
        const Counted& c = m_counted[k];
        const quint64 h = HashOf(c.day, c.hundredths, c.digest, c.account);
        size_t i = size_t(h) & mask;
        // The counters are all different, so the first free slot will do and nothing is compared.
        while (m_slots[i].at != 0)
            i = (i + 1) & mask;
        m_slots[i] = Slot{quint32(h >> 32), quint32(k + 1)};
    }
}

qint32 LineKeys::AccountIndex(const QString& account)
{
    // A statement's lines share one account: the last one asked for is looked at first.
    if (m_lastAccount >= 0 && m_accounts.at(m_lastAccount) == account)
        return m_lastAccount;
    auto known = m_accountIndex.find(account);
    if (known == m_accountIndex.end()) {
        m_accounts.append(account);
        known = m_accountIndex.emplace(account, qint32(m_accounts.size() - 1)).first;
    }
    m_lastAccount = known->second;
    return m_lastAccount;
}

// The reference points into m_counted and holds only until another counter is added, which may
// move the list.
int& LineKeys::Count(qint32 account, qint64 day, qint64 hundredths, quint32 digest)
{
    // Growing before the search keeps free slots in the table, without which the loop below might
    // never end. With 16 slots, the first call after eight counters doubles it.
    if ((m_counted.size() + 1) * 2 > m_slots.size())
        Grow(m_slots.empty() ? 16 : m_slots.size() * 2);
    const quint64 h = HashOf(day, hundredths, digest, account);
    const quint32 tag = quint32(h >> 32);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
        Slot& s = m_slots[i];
        if (s.at == 0) {
            m_counted.push_back(Counted{day, hundredths, digest, account, 0});
            s = Slot{tag, quint32(m_counted.size())};
            return m_counted.back().n;
        }
        // Another tag rules the counter out without reading m_counted; an equal tag proves
        // nothing, so all four fields are compared.
        if (s.hash != tag)
            continue;
        Counted& c = m_counted[s.at - 1];
        if (c.day == day && c.hundredths == hundredths && c.digest == digest && c.account == account)
            return c.n;
    }
}

LineKeys::Parts LineKeys::NextParts(const QString& account, const QDate& date, Currency amount, const QString& payee)
{
    if (m_digests.empty())
        m_digests.resize(kDigestsKept);
    KnownDigest& known = m_digests[qHash(payee) & (kDigestsKept - 1)];
    // Payees that share a place replace each other, which costs only another hash. The kept flag
    // tells an unused place from an empty payee.
    if (!known.kept || known.payee != payee)
        known = KnownDigest{payee, DigestOf(payee), true};
    return NextParts(account, date, amount, known.digest);
}

LineKeys::Parts LineKeys::NextParts(const QString& account, const QDate& date, Currency amount, quint32 digest)
{
    // The account is part of the count only: the same line in another account's
    // statement of the file is another line and starts its own count.
    int& n = Count(AccountIndex(account), date.isValid() ? date.toJulianDay() : kNoDay, HundredthsOf(amount), digest);
    ++n;
    return Parts{digest, n};
}

QString LineKeys::Next(const QString& account, const QDate& date, Currency amount, const QString& payee)
{
    return KeyOf(date, amount, NextParts(account, date, amount, payee));
}

QString LineKeys::KeyOf(const QDate& date, Currency amount, Parts parts)
{
    return Compose(date, HundredthsOf(amount), parts.digest, parts.n);
}
