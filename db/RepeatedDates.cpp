#include "db/RepeatedDates.h"

#include "db/RecordSet.h"

#include <cstring>

std::optional<QDate> RepeatedDates::Of(QByteArrayView text)
{
    // Only the first ten characters make the date.
    constexpr qsizetype kDigits = qsizetype(sizeof m_digits);
    if (m_kept && text.size() >= kDigits && std::memcmp(text.data(), m_digits, sizeof m_digits) == 0)
        return m_date;
    const std::optional<QDate> date = RecordField::DateDigits(text);
    m_kept = date.has_value();
    if (m_kept) {
        std::memcpy(m_digits, text.data(), sizeof m_digits);
        m_date = *date;
    }
    return date;
}
