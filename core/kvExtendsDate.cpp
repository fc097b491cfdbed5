/*
 * Steps dates by days, months and years and turns dates into text by letter patterns. Both
 * formatting overloads hand a day and a time to one routine, which works in two passes: it turns
 * the token letters into marker characters, then swaps runs of markers for values. Today's date
 * comes from the clock unless a valid one is held in a variable shared by the whole program.
 */
#include "core/kvExtendsDate.h"

#include <QLocale>

namespace {

// Starts as a null date, which is not valid, so the clock counts until SetToday stores a valid
// one.
QDate g_fixedToday;

// Markers that stand for the token letters while values are put in.
constexpr char16_t kYear = u'@';
constexpr char16_t kMonth = u'£';
constexpr char16_t kDay = u'$';
constexpr char16_t kWeekday = u'%';
constexpr char16_t kHour = u'^';
constexpr char16_t kMinute = u'&';
constexpr char16_t kSecond = u'*';
constexpr char16_t kAmPm = u'±';

QString Run(char16_t marker, int length)
{
    return QString(length, QChar(marker));
}

QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString OrdinalSuffix(int day)
{
    // 11, 12 and 13 would otherwise take st, nd and rd from their last digit; 21 passes on and
    // gives 21st.
    if (day >= 10 && day <= 13)
        return QStringLiteral("th");
    switch (day % 10) {
    case 1: return QStringLiteral("st");
    case 2: return QStringLiteral("nd");
    case 3: return QStringLiteral("rd");
    default: return QStringLiteral("th");
    }
}

struct Form
{
    QString markers;
    QString value;
};

// The longest form found is put in at its first occurrence only; the group is then done.
void ReplaceGroup(QString& text, std::initializer_list<Form> forms)
{
    for (const Form& form : forms) {
        // A short run is also found inside a longer one, so callers list the longest form first:
        // with MM ahead of MMM, March would come out as 03 and a stray marker.
        const qsizetype at = text.indexOf(form.markers);
        if (at >= 0) {
            text.replace(at, form.markers.size(), form.value);
            return;
        }
    }
}

// The pattern with the day's and the time's values put in. Lists format a date for
// every cell they show, so only the groups the pattern holds are worked out.
QString Formatted(const QDate& day, const QTime& time, const QString& pattern)
{
    QString text = pattern.toUpper();

    // Letters become markers before any value goes in, because values hold letters too. Were D
    // still the token, "MMM D" in December would put the day into the D of "Dec".
    text.replace(u'Y', QChar(kYear));
    text.replace(u'M', QChar(kMonth));
    text.replace(u'D', QChar(kDay));
    text.replace(u'N', QChar(kWeekday));
    text.replace(u'H', QChar(kHour));
    text.replace(u'T', QChar(kMinute));
    text.replace(u'S', QChar(kSecond));
    // Two letters shrink to one marker, which is why a length of 1 is replaced below.
    text.replace(QStringLiteral("AP"), QString(QChar(kAmPm)));

    int hour = time.hour();
    const qsizetype ampm = text.indexOf(QChar(kAmPm));
    if (ampm >= 0) {
        text.replace(ampm, 1, hour < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
        // Midday stays 12, 13 becomes 1 and midnight's 0 becomes 12. This must come before the
        // hour group, which prints the changed hour.
        if (hour > 12)
            hour -= 12;
        if (hour == 0)
            hour = 12;
    }

    const auto holds = [&text](char16_t marker) { return text.contains(QChar(marker)); };
    if (holds(kHour))
        ReplaceGroup(text, {{Run(kHour, 2), TwoDigits(hour)}, {Run(kHour, 1), QString::number(hour)}});
    if (holds(kMinute))
        ReplaceGroup(text, {{Run(kMinute, 2), TwoDigits(time.minute())}});
    if (holds(kSecond))
        ReplaceGroup(text, {{Run(kSecond, 2), TwoDigits(time.second())}});
    if (holds(kYear)) {
        const QString year = QString::number(day.year());
        // YY takes the third and fourth digits: 2024 gives 24.
        ReplaceGroup(text, {{Run(kYear, 4), year}, {Run(kYear, 2), year.mid(2, 2)}});
    }
    if (holds(kMonth)) {
        const QLocale locale;
        ReplaceGroup(text, {{Run(kMonth, 4), locale.monthName(day.month(), QLocale::LongFormat)},
                            {Run(kMonth, 3), locale.monthName(day.month(), QLocale::ShortFormat)},
                            {Run(kMonth, 2), TwoDigits(day.month())},
                            {Run(kMonth, 1), QString::number(day.month())}});
    }
    if (holds(kDay))
        ReplaceGroup(text, {{Run(kDay, 3), QString::number(day.day()) + OrdinalSuffix(day.day())},
                            {Run(kDay, 2), TwoDigits(day.day())},
                            {Run(kDay, 1), QString::number(day.day())}});
    if (holds(kWeekday)) {
        const QLocale locale;
        ReplaceGroup(text, {{Run(kWeekday, 2), locale.dayName(day.dayOfWeek(), QLocale::LongFormat)},
                            {Run(kWeekday, 1), locale.dayName(day.dayOfWeek(), QLocale::ShortFormat)}});
    }
    return text;
}

} // namespace

namespace kvExtendsDate {

QDate Today()
{
    return g_fixedToday.isValid() ? g_fixedToday : QDate::currentDate();
}

void SetToday(const QDate& date)
{
    g_fixedToday = date;
}

void AddDay(QDate& date, qint64 days) { date = date.addDays(days); }
void AddDay(QDateTime& date, qint64 days) { date = date.addDays(days); }
void MinusDay(QDate& date, qint64 days) { date = date.addDays(-days); }
void MinusDay(QDateTime& date, qint64 days) { date = date.addDays(-days); }
void AddMonth(QDate& date) { date = date.addMonths(1); }
void AddMonth(QDateTime& date) { date = date.addMonths(1); }
// 29 February 2024 becomes 28 February 2025, and MinusYear then gives 28 February 2024: the two
// steps do not always undo each other.
void AddYear(QDate& date) { date = date.addYears(1); }
void AddYear(QDateTime& date) { date = date.addYears(1); }
void MinusYear(QDate& date) { date = date.addYears(-1); }
void MinusYear(QDateTime& date) { date = date.addYears(-1); }
void RemoveHMS(QDateTime& date) { date.setTime(QTime(0, 0)); }

QString FormattedDate(const QDateTime& date, const QString& pattern)
{
    return Formatted(date.date(), date.time(), pattern);
}

// Time tokens read midnight here: HH gives 00, or 12 with "am" where the pattern holds AP.
QString FormattedDate(const QDate& date, const QString& pattern)
{
    // A day alone has no time zone to look up: it is formatted as it stands.
    return Formatted(date, QTime(0, 0), pattern);
}

QString MonthName(qint64 month)
{
    static const char* const names[] = {"January", "February", "March", "April", "May", "June", "July",
                                        "August", "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

} // namespace kvExtendsDate
