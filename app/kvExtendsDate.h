#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Date steps and the token date formatter. Today's date comes from here alone,
// so that tests can fix it.
namespace kvExtendsDate {

QDate Today();
// A valid date fixes "today" for tests; an invalid one returns to the clock.
void SetToday(const QDate& date);

// Text of a date by a pattern of letter tokens ("dd-mmm-yyyy").
QString FormattedDate(const QDateTime& date, const QString& pattern);
QString FormattedDate(const QDate& date, const QString& pattern);

} // namespace kvExtendsDate
