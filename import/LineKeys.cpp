#include "import/LineKeys.h"

#include <QCryptographicHash>

namespace {

qint64 HundredthsOf(Currency amount)
{
    return amount.RoundedToCents().Raw() / (Currency::Scale / 100);
}

void AppendDigits(QString& out, int value, int width)
{
    char16_t digits[8];
    for (int k = width - 1; k >= 0; --k, value /= 10)
        digits[k] = char16_t(u'0' + value % 10);
    out.append(reinterpret_cast<const QChar*>(digits), width);
}

} // namespace

QString LineKeys::HashOf(const QString& payee)
{
    return QString::fromLatin1(QCryptographicHash::hash(payee.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
}

QString LineKeys::Compose(const QDate& date, qint64 hundredths, const QString& hash, int n)
{
    QString key;
    key.reserve(40);
    if (!date.isValid())
        key.append(QLatin1StringView("00000000"));
    else if (date.year() >= 1000 && date.year() <= 9999) {
        AppendDigits(key, date.year(), 4);
        AppendDigits(key, date.month(), 2);
        AppendDigits(key, date.day(), 2);
    } else {
        key.append(date.toString(QStringLiteral("yyyyMMdd")));
    }
    key.append(u'-');
    key.append(QString::number(hundredths));
    key.append(u'-');
    key.append(hash);
    key.append(u'-');
    key.append(QString::number(n));
    return key;
}

QString LineKeys::Key(const QDate& date, Currency amount, const QString& payee, int n)
{
    return Compose(date, HundredthsOf(amount), HashOf(payee), n);
}

QString LineKeys::Next(const QString& account, const QDate& date, Currency amount, const QString& payee)
{
    auto known = m_hashes.constFind(payee);
    if (known == m_hashes.cend())
        known = m_hashes.insert(payee, HashOf(payee));
    const qint64 hundredths = HundredthsOf(amount);
    // The account is part of the count only: the same line in another account's
    // statement of the file is another line and starts its own count.
    int& n = m_counts[Counted{account, date.isValid() ? date.toJulianDay() : kNoDay, hundredths, *known}];
    ++n;
    return Compose(date, hundredths, *known, n);
}
