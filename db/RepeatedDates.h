#pragma once

#include <QByteArrayView>
#include <QDate>
#include <optional>

// Reads the stored dates ("yyyy-MM-dd", maybe with a time after it) of rows that come one
// after another, as RecordField::DateDigits does: rows in date order repeat the date of the
// row before, whose reading is kept rather than worked out again.
class RepeatedDates
{
public:
    std::optional<QDate> Of(QByteArrayView text);

private:
    char m_digits[10] = {};
    bool m_kept = false;
    QDate m_date;
};
