/*
 * Checks pattern-based date formatting and the date arithmetic beside it. The formatting tests run
 * in a fixture that sets English as the default locale, since day and month names come from it;
 * the step, today and month-name tests run without it. The step helpers change their argument in
 * place, so those tests work on copies or carry one value from step to step.
 */
#include "core/kvExtendsDate.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace kvExtendsDate;

namespace {

// Names in English whatever the machine's locale.
class EnglishNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A default-constructed QLocale is the current default, so it has to be read before
        // setDefault replaces it.
        m_previous = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Runs even after a failed assertion, so the French default set in one test doesn't reach the
    // next.
    void TearDown() override { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// Single-digit day, month, minute and second show zero padding, and an hour past noon separates
// the two clocks: 14 stays 14 alone but becomes 2 with "ap".
const QDateTime kSunday(QDate(2017, 3, 5), QTime(14, 7, 9));

} // namespace

TEST_F(EnglishNames, FormattedDateTokens)
{
    struct Case { QDateTime when; const char* pattern; const char* text; };
    const QDateTime halfPastMidnight(QDate(2017, 3, 5), QTime(0, 30, 0));
    // Literal letters come out in upper case, so "of" gives "OF". A token is filled once: in
    // "dd/mm dd" the second day leaves its marks, "$$". A lone "t", even inside "at", becomes "&",
    // and "yyy" is read as "yy" plus a leftover "y", giving "17@".
    const Case cases[] = {
        {kSunday, "dd-mmm-yyyy", "05-Mar-2017"},
        {kSunday, "dd-mmm", "05-Mar"},
        {kSunday, "ddd mmmm yyyy", "5th March 2017"},
        {kSunday, "nn d/m/yy", "Sunday 5/3/17"},
        {kSunday, "n dd/mm", "Sun 05/03"},
        {kSunday, "hh:tt:ss", "14:07:09"},
        {kSunday, "h:tt ap", "2:07 pm"},
        {kSunday, "HH:TT AP", "02:07 pm"},
        {halfPastMidnight, "hh:tt ap", "12:30 am"},
        {halfPastMidnight, "hh:tt", "00:30"},
        {QDateTime(QDate(2017, 3, 5), QTime(12, 0)), "h ap", "12 pm"},
        {QDateTime(QDate(2017, 3, 5), QTime(23, 59)), "h:tt ap", "11:59 pm"},
        {kSunday, "dd of mmm", "05 OF Mar"},
        {kSunday, "d mmm yyyy at hh:tt", "5 Mar 2017 A& 14:07"},
        {kSunday, "mmm yyy", "Mar 17@"},
        {kSunday, "dd/mm dd", "05/03 $$"},
        {kSunday, "hh hh", "14 ^^"},
        {kSunday, "t s y", "& * @"},
        {kSunday, "a p", "A P"},
        {kSunday, "", ""},
        {kSunday, "yyyymmdd", "20170305"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormattedDate(c.when, QString::fromLatin1(c.pattern)), QString::fromUtf8(c.text)) << c.pattern;
    EXPECT_EQ(FormattedDate(QDate(2024, 11, 30), "dd-mmm-yyyy"), "30-Nov-2024");
}

// Names come from the user's language and keep its own letter case.
TEST_F(EnglishNames, NamesFollowTheUsersLanguage)
{
    const QLocale french(QLocale::French, QLocale::France);
    QLocale::setDefault(french);
    // Tokens match in either case. The ordinal suffix stays English while the names are French.
    EXPECT_EQ(FormattedDate(kSunday, "NN DDD MMMM YYYY"), "dimanche 5th mars 2017");
    // Qt numbers weekdays from Monday as 1, so 7 is Sunday.
    EXPECT_EQ(FormattedDate(kSunday, "n d mmm"),
              french.dayName(7, QLocale::ShortFormat) + " 5 " + french.monthName(3, QLocale::ShortFormat));
}

TEST_F(EnglishNames, OrdinalSuffixes)
{
    struct Case { int day; const char* text; };
    // 11, 12 and 13 take "th" although they end in 1, 2 and 3; 21, 22 and 23 follow their last
    // digit again.
    const Case cases[] = {
        {1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {10, "10th"}, {11, "11th"}, {12, "12th"},
        {13, "13th"}, {20, "20th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {24, "24th"}, {30, "30th"}, {31, "31st"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormattedDate(QDate(2017, 1, c.day), "ddd"), QString::fromLatin1(c.text)) << c.day;
}

TEST(kvExtendsDate, DayMonthAndYearSteps)
{
    QDateTime t(QDate(2024, 3, 30), QTime(13, 5, 7));
    QDateTime back = t;
    AddDay(back, -1);
    QDateTime minus = t;
    MinusDay(minus, 1);
    EXPECT_EQ(back, minus);
    EXPECT_EQ(minus, QDateTime(QDate(2024, 3, 29), QTime(13, 5, 7)));
    QDateTime same = t;
    AddDay(same, 0);
    EXPECT_EQ(same, t);
    AddDay(same, 3);   // over a change of summer time, if the zone has one: same wall-clock time
    EXPECT_EQ(same, QDateTime(QDate(2024, 4, 2), QTime(13, 5, 7)));

    struct Step { QDate from; QDate to; };
    // December rolls into the next year, and a day the target month lacks falls back to its last:
    // 31 January 2024 gives 29 February.
    for (const Step& s : {Step{QDate(2023, 12, 1), QDate(2024, 1, 1)}, Step{QDate(2023, 12, 31), QDate(2024, 1, 31)},
                          Step{QDate(2023, 11, 15), QDate(2023, 12, 15)}, Step{QDate(2024, 1, 31), QDate(2024, 2, 29)}}) {
        QDate d = s.from;
        AddMonth(d);
        EXPECT_EQ(d, s.to) << s.from.toString().toStdString();
    }

    // A month's last day: its first day, a month on, a day back.
    QDate end(2024, 2, 1);
    AddMonth(end);
    MinusDay(end, 1);
    EXPECT_EQ(end, QDate(2024, 2, 29));

    QDateTime year(QDate(2024, 4, 1), QTime(9, 0));
    AddYear(year);
    EXPECT_EQ(year, QDateTime(QDate(2025, 4, 1), QTime(9, 0)));
    MinusYear(year);
    MinusYear(year);
    EXPECT_EQ(year, QDateTime(QDate(2023, 4, 1), QTime(9, 0)));

    QDateTime clear(QDate(2024, 7, 9), QTime(23, 59, 59));
    RemoveHMS(clear);
    EXPECT_EQ(clear, QDateTime(QDate(2024, 7, 9), QTime(0, 0)));
}

TEST(kvExtendsDate, TodayCanBeFixed)
{
    // The fixed date outlives this call, so the null date below must clear it before other tests
    // ask for today.
    SetToday(QDate(2024, 3, 15));
    EXPECT_EQ(Today(), QDate(2024, 3, 15));
    SetToday(QDate());
    EXPECT_EQ(Today(), QDate::currentDate());
}

TEST(kvExtendsDate, MonthNamesByNumber)
{
    EXPECT_EQ(MonthName(1), "January");
    EXPECT_EQ(MonthName(4), "April");
    EXPECT_EQ(MonthName(12), "December");
    // Numbers outside 1 to 12 give an empty name.
    for (qint64 other : {qint64(0), qint64(13), qint64(-1)})
        EXPECT_EQ(MonthName(other), QString()) << other;
}
