/*
 * Reads a run of date texts, working from the last date kept when a new text has the same year and
 * month. Anything else is read in full and becomes the date kept.
 */
#include "db/RepeatedDates.h"

#include "db/RecordSet.h"

#include <cstring>

std::optional<QDate> RepeatedDates::Of(QByteArrayView text)
{
    // Only the first ten characters make the date.
    constexpr qsizetype kDigits = qsizetype(sizeof m_digits);
    constexpr size_t kMonth = 8;   // "yyyy-MM-"
    if (m_kept && text.size() >= kDigits && std::memcmp(text.data(), m_digits, kMonth) == 0) {
        const char tens = text[8];
        const char units = text[9];
        const int day = (tens - '0') * 10 + (units - '0');
        // After "2026-03-05", the text "2026-03-09" gives day 9 and moves the date by 9 - 5 = 4
        // days. An invalid kept date has m_monthDays 0, so no day passes and the text is read
        // anew.
        if (tens >= '0' && tens <= '9' && units >= '0' && units <= '9' && day >= 1 && day <= m_monthDays) {
            if (day != m_day) {
                m_date = m_date.addDays(day - m_day);
                m_day = day;
                std::memcpy(m_digits + kMonth, text.data() + kMonth, sizeof m_digits - kMonth);
            }
            return m_date;
        }
    }
    const std::optional<QDate> date = RecordField::DateDigits(text);
    m_kept = date.has_value();
    if (m_kept) {
        std::memcpy(m_digits, text.data(), sizeof m_digits);
        m_date = *date;
        m_day = m_date.day();
        m_monthDays = m_date.isValid() ? m_date.daysInMonth() : 0;
    }
    return date;
}
