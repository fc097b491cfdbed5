#include "app/kvExtendsDate.h"

namespace {
QDate g_fixedToday;
}

namespace kvExtendsDate {

QDate Today()
{
    return g_fixedToday.isValid() ? g_fixedToday : QDate::currentDate();
}

void SetToday(const QDate& date)
{
    g_fixedToday = date;
}

// Interim: only the list pattern until the token formatter is written.
QString FormattedDate(const QDateTime& date, const QString& pattern)
{
    return FormattedDate(date.date(), pattern);
}

QString FormattedDate(const QDate& date, const QString&)
{
    return date.toString(QStringLiteral("dd-MMM-yyyy"));
}

} // namespace kvExtendsDate
