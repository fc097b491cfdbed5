#include "import/LineKeys.h"

#include <QCryptographicHash>

QString LineKeys::Key(const QDate& date, Currency amount, const QString& payee, int n)
{
    const QString day = date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("00000000");
    const qint64 hundredths = amount.RoundedToCents().Raw() / (Currency::Scale / 100);
    const QByteArray hash = QCryptographicHash::hash(payee.toUtf8(), QCryptographicHash::Sha256).toHex().left(8);
    return QStringLiteral("%1-%2-%3-%4").arg(day).arg(hundredths).arg(QString::fromLatin1(hash)).arg(n);
}

QString LineKeys::Next(const QString& account, const QDate& date, Currency amount, const QString& payee)
{
    const QString base = Key(date, amount, payee, 0);
    // The account is part of the count only: the same line in another account's
    // statement of the file is another line and starts its own count.
    int& n = m_counts[account + QChar(u'\x1f') + base];
    ++n;
    return base.left(base.size() - 1) + QString::number(n);
}
