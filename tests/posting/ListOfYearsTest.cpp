/*
 * Checks the date arithmetic behind accounting years, using plain dates and no database. YearDates
 * makes a valid start date out of a year, month and day. ListOfYears takes the date of the first
 * movement and the start of the current year, and lists the consecutive years from one to the
 * other, oldest first. The tests write the rows they expect as a text and two dates, and
 * ExpectYears compares them with the list.
 */
#include "posting/ListOfYears.h"
#include "posting/YearDates.h"

#include <gtest/gtest.h>

namespace {

// Both dates belong to the year: in the expected rows a year starts the day after the previous
// one's last day.
struct Year { const char* text; QDate from; QDate to; };

void ExpectYears(const ListOfYears& list, const std::vector<Year>& years, const char* name)
{
    // A wrong count ends this helper before the loop asks for rows that are not there; the calling
    // test still goes on to its next case.
    ASSERT_EQ(list.ListCount(), static_cast<qint64>(years.size())) << name;
    for (size_t i = 0; i < years.size(); ++i) {
        EXPECT_EQ(list.YearText(i), QString::fromLatin1(years[i].text)) << name << " " << i;
        EXPECT_EQ(list.FromDate(i), years[i].from) << name << " " << i;
        EXPECT_EQ(list.ToDate(i), years[i].to) << name << " " << i;
    }
}

} // namespace

TEST(YearDates, BuildsInOneStepWithTheDayClamped)
{
    EXPECT_EQ(YearDates::ClampedDate(2024, 6, 31), QDate(2024, 6, 30));
    EXPECT_EQ(YearDates::ClampedDate(2023, 2, 30), QDate(2023, 2, 28));
    EXPECT_EQ(YearDates::ClampedDate(2024, 2, 30), QDate(2024, 2, 29));
    // The month is brought into 1 to 12 as well as the day, so month 13, day 40 becomes 31
    // December.
    EXPECT_EQ(YearDates::ClampedDate(2024, 0, 0), QDate(2024, 1, 1));
    EXPECT_EQ(YearDates::ClampedDate(2024, 13, 40), QDate(2024, 12, 31));
    EXPECT_EQ(YearDates::LatestOnOrBefore(QDate(2024, 4, 5), 4, 6), QDate(2023, 4, 6));
    EXPECT_EQ(YearDates::LatestOnOrBefore(QDate(2024, 4, 6), 4, 6), QDate(2024, 4, 6));
    // The first movement in February and a start on the 30th of a 30-day month.
    EXPECT_EQ(YearDates::LatestOnOrBefore(QDate(2023, 2, 10), 4, 30), QDate(2022, 4, 30));
}

TEST(ListOfYears, StartOfSixthAprilAcrossThreeYears)
{
    // 17 May 2022 lies in the year begun on 6 April 2022, so that year is listed first.
    const ListOfYears list(QDate(2022, 5, 17), QDate(2024, 4, 6));
    ExpectYears(list, {{"2022 - 2023", QDate(2022, 4, 6), QDate(2023, 4, 5)},
                       {"2023 - 2024", QDate(2023, 4, 6), QDate(2024, 4, 5)},
                       {"2024 - 2025", QDate(2024, 4, 6), QDate(2025, 4, 5)}},
                "three years");
}

TEST(ListOfYears, TableOfCases)
{
    struct Case { const char* name; QDate first; QDate start; std::vector<Year> years; };
    // An invalid first date means no movements. In the leap-day case the start falls on 28
    // February in 2023 and 2025, so those two years end on 28 February 2024 and 27 February 2025.
    const Case cases[] = {
        {"no movements", QDate(), QDate(2024, 4, 6), {{"2024 - 2025", QDate(2024, 4, 6), QDate(2025, 4, 5)}}},
        {"earliest 10 Feb 2022, start 1 April 2024", QDate(2022, 2, 10), QDate(2024, 4, 1),
         {{"2021 - 2022", QDate(2021, 4, 1), QDate(2022, 3, 31)},
          {"2022 - 2023", QDate(2022, 4, 1), QDate(2023, 3, 31)},
          {"2023 - 2024", QDate(2023, 4, 1), QDate(2024, 3, 31)},
          {"2024 - 2025", QDate(2024, 4, 1), QDate(2025, 3, 31)}}},
        {"a movement on the first day belongs to that year", QDate(2023, 4, 1), QDate(2024, 4, 1),
         {{"2023 - 2024", QDate(2023, 4, 1), QDate(2024, 3, 31)},
          {"2024 - 2025", QDate(2024, 4, 1), QDate(2025, 3, 31)}}},
        {"calendar years", QDate(2022, 6, 5), QDate(2024, 1, 1),
         {{"2022 - 2022", QDate(2022, 1, 1), QDate(2022, 12, 31)},
          {"2023 - 2023", QDate(2023, 1, 1), QDate(2023, 12, 31)},
          {"2024 - 2024", QDate(2024, 1, 1), QDate(2024, 12, 31)}}},
        {"movements only in a later year still list the current one", QDate(2026, 1, 1), QDate(2024, 4, 1),
         {{"2024 - 2025", QDate(2024, 4, 1), QDate(2025, 3, 31)}}},
        {"a start on 30 June with the first movement in February", QDate(2023, 2, 10), QDate(2024, 6, 30),
         {{"2022 - 2023", QDate(2022, 6, 30), QDate(2023, 6, 29)},
          {"2023 - 2024", QDate(2023, 6, 30), QDate(2024, 6, 29)},
          {"2024 - 2025", QDate(2024, 6, 30), QDate(2025, 6, 29)}}},
        {"a leap-day start", QDate(2023, 3, 1), QDate(2024, 2, 29),
         {{"2023 - 2024", QDate(2023, 2, 28), QDate(2024, 2, 28)},
          {"2024 - 2025", QDate(2024, 2, 29), QDate(2025, 2, 27)}}},
    };
    for (const Case& c : cases)
        ExpectYears(ListOfYears(c.first, c.start), c.years, c.name);
}

TEST(ListOfYears, OutOfRangeIndicesGiveEmptyValues)
{
    // With one row in the list, -1 and ListCount() lie just outside its two ends.
    const ListOfYears list(QDate(), QDate(2024, 4, 1));
    EXPECT_EQ(list.YearText(-1), "");
    EXPECT_EQ(list.YearText(list.ListCount()), "");
    EXPECT_FALSE(list.FromDate(-1).isValid());
    EXPECT_FALSE(list.ToDate(list.ListCount()).isValid());
}
