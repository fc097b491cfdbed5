/*
 * Turns loose month and day numbers into dates and formats them for SQL.
 */
#include "posting/YearDates.h"

#include <algorithm>

QDate YearDates::ClampedDate(int year, int month, int day)
{
    month = std::clamp(month, 1, 12);
    const int length = QDate(year, month, 1).daysInMonth();
    return QDate(year, month, std::clamp(day, 1, length));
}

QDate YearDates::LatestOnOrBefore(const QDate& day, int month, int dayOfMonth)
{
    QDate start = ClampedDate(day.year(), month, dayOfMonth);
    // For 2024-03-10 and a start of 31 April, 2024-04-30 is too late, so 2023-04-30 results.
    if (start > day)
        start = ClampedDate(day.year() - 1, month, dayOfMonth);
    return start;
}

QString YearDates::SQLDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}
