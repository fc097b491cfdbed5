/*
 * Checks that Currency turns decimal text into a whole number of ten-thousandths, refuses
 * malformed text, and rounds halves away from zero.
 */
#include "app/Currency.h"

#include <gtest/gtest.h>

TEST(Currency, ReadsPlainDecimalText)
{
    struct Case { const char* text; qint64 raw; };
    // Four decimals are kept: 12.34 is stored as 123400, and the fifth digit of 1.23456 rounds it
    // up to 12346.
    const Case cases[] = {
        {"0", 0}, {"12.34", 123400}, {"-1234.5", -12345000}, {"+7", 70000},
        {"1.23456", 12346}, {"-1.23455", -12346}, {".5", 5000},
    };
    for (const Case& c : cases) {
        auto value = Currency::FromText(QString::fromLatin1(c.text));
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(value->Raw(), c.raw) << c.text;
    }
    for (const char* bad : {"", "-", "1,234.00", "12a", "1.2.3"})
        EXPECT_FALSE(Currency::FromText(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(Currency, RoundsHalfAwayFromZeroOnce)
{
    EXPECT_EQ(Currency::FromText(u"1.2349")->RoundedToCents().ToText(), "1.23");
    EXPECT_EQ(Currency::FromText(u"-1.2351")->RoundedToCents().ToText(), "-1.24");
    EXPECT_EQ(Currency::FromText(u"0.005")->RoundedToCents().ToText(), "0.01");
    EXPECT_EQ(Currency::FromText(u"-0.005")->RoundedToCents().ToText(), "-0.01");
    // 100 * 2000 / 12000 is 16.66666..., rounded once at the fourth decimal.
    EXPECT_EQ(Currency::FromUnits(100).MulDiv(2000, 12000).ToText(4), "16.6667");
    EXPECT_EQ(Currency::FromDouble(0.1).Raw(), 1000);
}
