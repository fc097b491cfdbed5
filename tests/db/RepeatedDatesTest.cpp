// The dates of rows read one after another: a day of the month of the row before is worked out
// from the date kept, and every text reads as the digits alone read it, whatever came before.
#include "db/RecordSet.h"
#include "db/RepeatedDates.h"

#include <gtest/gtest.h>

namespace {

TEST(RepeatedDates, EachTextReadsAsItsDigitsAloneWhateverCameBefore)
{
    // In turn: the month's days, its last and one past it, a leap day, the next month and year,
    // a day that no month has, a time of day, a date too short and some that are no dates.
    const char* texts[] = {"2024-01-01", "2024-01-01", "2024-01-02", "2024-01-31", "2024-01-01", "2024-01-32",
                           "2024-01-00", "2024-01-15", "2024-02-28", "2024-02-29", "2024-02-30", "2024-02-29",
                           "2023-02-29", "2023-02-28", "2023-02-1x", "2023-02-03 14:05:00", "2023-02-3",
                           "2023-02-04", "2023-12-31", "2024-01-01", "0000-01-01", "0000-01-02", "9999-12-31",
                           "2024-01-1", "2024-01-1 ", "2024-01-19", "abcd-01-01", ""};
    RepeatedDates dates;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const std::optional<QDate> expected = RecordField::DateDigits(QByteArrayView(text));
        const std::optional<QDate> read = dates.Of(QByteArrayView(text));
        ASSERT_EQ(read.has_value(), expected.has_value());
        if (expected) {
            EXPECT_EQ(*read, *expected);
        }
    }
}

} // namespace
