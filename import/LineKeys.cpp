#include "import/LineKeys.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace {

qint64 HundredthsOf(Currency amount)
{
    return amount.RoundedToCents().Raw() / (Currency::Scale / 100);
}

// Appends `value` in decimal, at least `width` digits; returns the new end.
char16_t* Digits(char16_t* out, qint64 value, int width = 1)
{
    char16_t reversed[24];
    int n = 0;
    const bool negative = value < 0;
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
    const QByteArray sum = QCryptographicHash::hash(payee.toUtf8(), QCryptographicHash::Sha256);
    return qFromBigEndian<quint32>(sum.constData());
}

QString LineKeys::Compose(const QDate& date, qint64 hundredths, quint32 digest, int n)
{
    if (date.isValid() && (date.year() < 1000 || date.year() > 9999))
        return date.toString(QStringLiteral("yyyyMMdd")) + u'-' + QString::number(hundredths) + u'-'
            + QStringLiteral("%1").arg(digest, 8, 16, QLatin1Char('0')) + u'-' + QString::number(n);
    // Built in place and copied once, so that the key takes no more room than its text.
    char16_t key[80];
    char16_t* out = key;
    if (date.isValid()) {
        out = Digits(out, date.year(), 4);
        out = Digits(out, date.month(), 2);
        out = Digits(out, date.day(), 2);
    } else {
        out = Digits(out, 0, 8);
    }
    *out++ = u'-';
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

QString LineKeys::Next(const QString& account, const QDate& date, Currency amount, const QString& payee)
{
    auto known = m_digests.constFind(payee);
    if (known == m_digests.cend())
        known = m_digests.insert(payee, DigestOf(payee));
    const qint64 hundredths = HundredthsOf(amount);
    // The account is part of the count only: the same line in another account's
    // statement of the file is another line and starts its own count.
    int& n = m_counts[Counted{account, date.isValid() ? date.toJulianDay() : kNoDay, hundredths, *known}];
    ++n;
    return Compose(date, hundredths, *known, n);
}
