#pragma once

#include <QDate>

// Calendar steps of the financial year. A date is built in one step, its day
// clamped to the length of its month, so that a year start on the 31st falls on
// the last day of a shorter month instead of rolling into the next one.
class YearDates
{
public:
    // Month clamped to 1..12, day to 1..the month's length.
    static QDate ClampedDate(int year, int month, int day);
    // The latest date with this month and day (clamped per year) that is not after `day`.
    static QDate LatestOnOrBefore(const QDate& day, int month, int dayOfMonth);
    // SQL form yyyy-MM-dd.
    static QString SQLDate(const QDate& date);
};
