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

} // namespace kvExtendsDate
