#pragma once

#include "app/Currency.h"

#include <QDate>
#include <QHash>
#include <QString>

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

private:
    QHash<QString, int> m_counts;
};
