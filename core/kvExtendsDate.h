// Widget-free: needs no window and no database.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Date steps and the token date formatter. Today's date comes from here alone,
// so that tests can fix it. The steps change the date they are given, in place,
// by calendar arithmetic: a day step lands on the n-th calendar day at the same
// time of day, whatever daylight-saving time does in between.
namespace kvExtendsDate {

QDate Today();
// A valid date fixes "today" for tests; an invalid one returns to the clock.
void SetToday(const QDate& date);

void AddDay(QDate& date, qint64 days);
void AddDay(QDateTime& date, qint64 days);
void MinusDay(QDate& date, qint64 days);
void MinusDay(QDateTime& date, qint64 days);
// Month + 1 (December to January of the next year), day kept; a day the new month
// lacks becomes its last day.
void AddMonth(QDate& date);
void AddMonth(QDateTime& date);
void AddYear(QDate& date);
void AddYear(QDateTime& date);
void MinusYear(QDate& date);
void MinusYear(QDateTime& date);
// Time of day to 00:00:00; the calendar day is kept.
void RemoveHMS(QDateTime& date);

// Text of a date by a pattern of letter tokens, in either case ("dd-mmm-yyyy"):
// YYYY YY, MMMM MMM MM M, DDD (with ordinal) DD D, NN N (weekday), HH H, TT (minute),
// SS (second), AP (am/pm and the 12-hour clock). Other letters come out upper-cased.
QString FormattedDate(const QDateTime& date, const QString& pattern);
QString FormattedDate(const QDate& date, const QString& pattern);

// The English name of a month, "January" for 1 to "December" for 12; empty for another
// number. The reports' period lines use these names whatever the user's language.
QString MonthName(qint64 month);

} // namespace kvExtendsDate
