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

} // namespace kvExtendsDate
