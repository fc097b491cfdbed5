#pragma once

#include <QByteArrayView>
#include <QDate>
#include <optional>

// Reads the stored dates ("yyyy-MM-dd", maybe with a time after it) of rows that come one
// after another, as RecordField::DateDigits does: rows in date order repeat the date of the
// row before, or another day of its month, whose reading is worked out from the one kept
// rather than anew.
class RepeatedDates
{
public:
    std::optional<QDate> Of(QByteArrayView text);

private:
    char m_digits[10] = {};
    bool m_kept = false;
    QDate m_date;
    int m_day = 0;         // of the month, of the date kept
    int m_monthDays = 0;   // of its month; 0 where it is no date
};
