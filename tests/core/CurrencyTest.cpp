#include "core/Currency.h"

#include <gtest/gtest.h>

TEST(Currency, ReadsPlainDecimalText)
{
    struct Case { const char* text; qint64 raw; };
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
    EXPECT_EQ(Currency::FromUnits(100).MulDiv(2000, 12000).ToText(4), "16.6667");
    EXPECT_EQ(Currency::FromDouble(0.1).Raw(), 1000);
}

// Its text at each number of decimals: rounded half away from zero, the decimals kept to their
// count, a sign only before an amount that is not zero once rounded.
TEST(Currency, TextAtEachNumberOfDecimals)
{
    const struct
    {
        qint64 raw;
        const char* text[5];   // 0 to 4 decimals
    } cases[] = {
        {0, {"0", "0.0", "0.00", "0.000", "0.0000"}},
        {1, {"0", "0.0", "0.00", "0.000", "0.0001"}},
        {-1, {"0", "0.0", "0.00", "0.000", "-0.0001"}},
        {5, {"0", "0.0", "0.00", "0.001", "0.0005"}},
        {-5000, {"-1", "-0.5", "-0.50", "-0.500", "-0.5000"}},
        {123456, {"12", "12.3", "12.35", "12.346", "12.3456"}},
        {-123456, {"-12", "-12.3", "-12.35", "-12.346", "-12.3456"}},
        {99995, {"10", "10.0", "10.00", "10.000", "9.9995"}},
        {Currency::Largest().Raw(),
         {"1000000000000", "1000000000000.0", "999999999999.99", "999999999999.990", "999999999999.9900"}},
        {-Currency::Largest().Raw(),
         {"-1000000000000", "-1000000000000.0", "-999999999999.99", "-999999999999.990", "-999999999999.9900"}},
    };
    for (const auto& [raw, text] : cases)
        for (int decimals = 0; decimals <= 4; ++decimals)
            EXPECT_EQ(Currency::FromRaw(raw).ToText(decimals), QString::fromLatin1(text[decimals]))
                << raw << " at " << decimals;
}

// A stored amount comes back from the engine as a double: it must read as its decimal text
// reads, whether it is whole cents, a hair off them, or at a half of the fourth decimal.
TEST(Currency, ReadsADoubleAsItsDecimalTextReads)
{
    const auto byText = [](double value) { return Currency::FromText(QString::number(value, 'f', 6)); };
    std::vector<double> values = {0.1, 0.2, 0.3, 1234.56, -1234.56, 0.01, -0.01, -0.0, 0.0, 0.00005, -0.00005,
                                  0.00015, 1.23455, -1.23455, 2.675, 1.005, 999999999.99, 1000000000.01,
                                  -999999999.995, 123456789.0049, 0.1 + 0.2, 1e-7, 5e-5 + 1e-12, 99999999.99};
    // Cents across the magnitudes the books hold, as doubles read back from storage.
    for (qint64 cents = 1; cents < 1000000000000LL; cents = cents * 7 + 13) {
        values.push_back(double(cents) / 100.0);
        values.push_back(-double(cents) / 100.0);
        values.push_back(double(cents) / 100.0 + 1e-9);
    }
    for (double value : values) {
        const auto expected = byText(value);
        ASSERT_TRUE(expected.has_value()) << value;
        EXPECT_EQ(Currency::FromDouble(value).Raw(), expected->Raw()) << QString::number(value, 'g', 17).toStdString();
    }
    EXPECT_EQ(Currency::FromDouble(0.1).Raw(), 1000);
    EXPECT_EQ(Currency::FromDouble(-1234.56).Raw(), -12345600);
    EXPECT_EQ(Currency::FromDouble(0.00005).Raw(), 1);   // a half of the fourth decimal rounds away
}
