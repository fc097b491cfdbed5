/*
 * Builds the list of financial years once, in the constructor, and afterwards answers look-ups by
 * position. Both constructors end in Build, one with a date read from the database and the other
 * with the dates it is given. Build works out the first year to list and then appends one entry
 * per year, so the current year is always at the last index.
 */
#include "posting/ListOfYears.h"

#include "core/Common.h"
#include "core/kvExtendsDate.h"
#include "db/imDB.h"
#include "posting/YearDates.h"

#include <algorithm>

ListOfYears::ListOfYears()
{
    // Stays null when no database is open or no movement is found; Build then lists the current
    // year alone.
    QDate first;
    if (imDB::db) {
        const RecordSetPtr rs =
            imDB::db->SQLSelect(QStringLiteral("Select AcMov.DtPosted FROM AcMov ORDER BY AcMov.DtPosted LIMIT 1"));
        if (rs && !rs->AtEnd())
            first = rs->Field(QStringLiteral("DtPosted")).DateValue();
    }
    Build(first, Common::YearStart);
}

ListOfYears::ListOfYears(const QDate& firstMovement, const QDate& yearStart)
{
    Build(firstMovement, yearStart);
}

void ListOfYears::Build(const QDate& firstMovement, const QDate& yearStart)
{
    Years.clear();
    // Without a year start the calendar year stands in for it.
    const QDate current = yearStart.isValid() ? yearStart : QDate(kvExtendsDate::Today().year(), 1, 1);
    const int month = current.month();
    const int day = current.day();

    // The current year is always listed, even when every movement lies after it.
    int firstYear = current.year();
    if (firstMovement.isValid())
        firstYear = std::min(firstYear, YearDates::LatestOnOrBefore(firstMovement, month, day).year());

    for (int year = firstYear; year <= current.year(); ++year) {
        struct_years entry;
        entry.FromDate = year == current.year() ? current : YearDates::ClampedDate(year, month, day);
        // The last day is the one before the next year's start, which leaves no gap or overlap. A
        // start on 1 April 2023 ends on 31 March 2024 and reads "2023 - 2024"; a start on 1
        // January gives the same year twice, "2023 - 2023".
        entry.ToDate = YearDates::ClampedDate(year + 1, month, day).addDays(-1);
        entry.Text = QStringLiteral("%1 - %2")
                         .arg(entry.FromDate.year(), 4, 10, QLatin1Char('0'))
                         .arg(entry.ToDate.year(), 4, 10, QLatin1Char('0'));
        Years.append(entry);
    }
}

QString ListOfYears::YearText(qint64 index) const
{
    return index >= 0 && index < Years.size() ? Years[index].Text : QString();
}

QDate ListOfYears::FromDate(qint64 index) const
{
    return index >= 0 && index < Years.size() ? Years[index].FromDate : QDate();
}

QDate ListOfYears::ToDate(qint64 index) const
{
    return index >= 0 && index < Years.size() ? Years[index].ToDate : QDate();
}
