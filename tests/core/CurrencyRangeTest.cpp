/*
 * Checks the edges of the range that Currency holds, 999999999999.99 either side of zero. Text
 * beyond it gives no value or reads as Unreadable, while doubles and arithmetic give a value that
 * fails InRange and shows as "Out of range". The last test follows SignedAmount, which remembers
 * on which side such a value lies.
 */
#include "core/AmountText.h"
#include "core/Currency.h"
#include "core/SignedAmount.h"

#include <gtest/gtest.h>
#include <limits>

// Every way into Currency refuses or reports a value beyond the largest amount;
// none wraps round to some other amount.
TEST(CurrencyRange, TheLargestAmountIsOneConstantAndReadsWhole)
{
    EXPECT_EQ(Currency::Largest().ToText(), "999999999999.99");
    const auto largest = Currency::FromText(u"999999999999.99");
    ASSERT_TRUE(largest.has_value());
    EXPECT_EQ(*largest, Currency::Largest());
    EXPECT_EQ(*Currency::FromText(u"-999999999999.99"), -Currency::Largest());
    EXPECT_EQ(Currency::FromDouble(999999999999.99), Currency::Largest());
    // The largest whole number of units still fits, 0.99 below the largest amount.
    EXPECT_EQ(Currency::FromUnits(999999999999).ToText(), "999999999999.00");
    EXPECT_TRUE(Currency::Largest().InRange());
    EXPECT_EQ(Currency::Largest().RoundedToCents(), Currency::Largest());
    // Taken left to right this passes through zero to minus the largest, so no step leaves the
    // range.
    EXPECT_EQ((Currency::Largest() - Currency::Largest() - Currency::Largest()), -Currency::Largest());
}

// The texts include both 64-bit limits counted in ten-thousandths, which fit the integer yet lie
// far beyond the range, and 999999999999.995, only half a cent past the largest.
TEST(CurrencyRange, WhatWouldWrapIsRefusedOrReported)
{
    // Text: refused like unreadable text.
    for (const char* text : {"1000000000000000", "-922337203685477.5808", "922337203685477.5807", "1000000000000",
                              "999999999999.995", "-999999999999.9951", "99999999999999999999999"})
        EXPECT_FALSE(Currency::FromText(QString::fromLatin1(text)).has_value()) << text;

    struct Case { const char* name; Currency value; };
    const Currency cent = Currency::FromRaw(100);
    // This number has no positive counterpart in 64 bits, so plain integer negation would
    // overflow.
    const Currency minimum = Currency::FromRaw(std::numeric_limits<qint64>::min());
    // The compound sum adds about 1e16 raw 2000 times, some 2e19, well past the 64-bit limit of
    // about 9.2e18, so a check made only on the final total could miss a wrap. RoundedTo(0) leaves
    // the range by rounding up to 1000000000000.
    const Case cases[] = {
        {"double 1e15", Currency::FromDouble(1e15)},
        {"double -1e300", Currency::FromDouble(-1e300)},
        {"double infinity", Currency::FromDouble(std::numeric_limits<double>::infinity())},
        {"units", Currency::FromUnits(std::numeric_limits<qint64>::max() / 100)},
        {"sum", Currency::Largest() + cent},
        {"difference", -Currency::Largest() - cent},
        {"compound sum", [&] { Currency s; for (int i = 0; i < 2000; ++i) s += Currency::Largest(); return s; }()},
        {"product", Currency::Largest() * 2},
        {"product past 64 bits", Currency::Largest() * std::numeric_limits<qint64>::max()},
        {"scaled", Currency::Largest().MulDiv(3, 2)},
        {"the 64-bit minimum negated", -minimum},
        {"the 64-bit minimum made positive", minimum.Abs()},
        {"the 64-bit minimum plus a cent", minimum + cent},
        {"rounded past the largest", Currency::Largest().RoundedTo(0)},
        {"out of range stays out", Currency::OutOfRange() + Currency::Largest() - Currency::Largest()},
        {"out of range plus a negative amount", Currency::OutOfRange() + -cent},
        {"out of range taken from a negative amount", -cent - Currency::OutOfRange()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.value.InRange()) << c.name << ": " << c.value.ToText().toStdString();
        // A value out of range must not pass for a nil amount.
        EXPECT_FALSE(c.value.IsZero()) << c.name;
        EXPECT_EQ(c.value.ToText(), "Out of range") << c.name;
    }
    // Not a number reads as zero, unlike infinity, which is out of range.
    EXPECT_TRUE(Currency::FromDouble(std::numeric_limits<double>::quiet_NaN()).IsZero());
}

TEST(CurrencyRange, TypedAmountsBeyondTheLargestAreUnreadable)
{
    for (const char* text : {"1000000000000000", "1,000,000,000,000,000", "-922337203685477.5808",
                             "(922,337,203,685,477.5808)", "1,000,000,000,000.00"}) {
        EXPECT_EQ(AmountText::Read(QString::fromLatin1(text)).outcome, AmountText::Outcome::Unreadable) << text;
        EXPECT_FALSE(AmountText::ReadShown(QString::fromLatin1(text), 2).has_value()) << text;
    }
    // Brackets negate at the very limit too, and the grouping commas do not count against it.
    const AmountText::Result largest = AmountText::Read(QStringLiteral("(999,999,999,999.99)"));
    ASSERT_TRUE(largest.IsAmount());
    EXPECT_EQ(largest.value, -Currency::Largest());
    // A field keeps the places it shows.
    EXPECT_EQ(AmountText::ReadShown(QStringLiteral("0.0049"), 2), Currency());
    // Half a cent rounds away from zero: -0.015 at two places becomes -0.02, which is 200 raw.
    EXPECT_EQ(AmountText::ReadShown(QStringLiteral("-0.015"), 2), -Currency::FromRaw(200));
    EXPECT_EQ(AmountText::ReadShown(QStringLiteral("1.23456"), 4), Currency::FromRaw(12346));
    // The text itself is in range, but at no decimals it rounds to 1000000000000 and is refused.
    EXPECT_FALSE(AmountText::ReadShown(QStringLiteral("999,999,999,999.99"), 0).has_value());
    // An empty field gives no value rather than zero.
    EXPECT_FALSE(AmountText::ReadShown(QString(), 2).has_value());
}

// Currency's one value beyond the range has no sign: the side it stands on is told beside it,
// from the text it was stored as, and a sum keeps the side of what took it beyond.
TEST(CurrencyRange, AnAmountBeyondTheRangeKeepsItsSideThroughReadingAndSums)
{
    const Currency cent = Currency::FromRaw(100);
    const SignedAmount above = SignedAmount::Read(Currency::FromDouble(1e15), u"1e+15");
    // The blank before the minus must not hide the sign.
    const SignedAmount below = SignedAmount::Read(Currency::FromDouble(-1e15), u" -1000000000000000.00");
    struct Case { const char* name; SignedAmount value; bool belowZero; };
    // Once a sum is beyond the range, adding an amount from the other side neither brings it back
    // nor changes its side.
    const Case cases[] = {
        {"read above", above, false},
        {"read below", below, true},
        {"the largest and a cent", SignedAmount(Currency::Largest()) + cent, false},
        {"minus the largest and a cent", SignedAmount(-Currency::Largest()) + -cent, true},
        {"a cent and one beyond, below", SignedAmount(cent) + below, true},
        {"one beyond, above, and minus the largest", above + -Currency::Largest(), false},
        {"two beyond on either side: the first tells", below + above, true},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.value.Value().InRange()) << c.name;
        EXPECT_EQ(c.value.BelowZero(), c.belowZero) << c.name;
        // Split by its sign: its words in the column of its side, nothing in the other.
        EXPECT_EQ((c.belowZero ? c.value.Below() : c.value.ZeroOrAbove()).ToText(), "Out of range") << c.name;
        EXPECT_TRUE((c.belowZero ? c.value.ZeroOrAbove() : c.value.Below()).IsZero()) << c.name;
    }
    // Within the range the amount tells its own sign, whatever the text beside it.
    EXPECT_TRUE(SignedAmount::Read(-cent, u"12").BelowZero());
    // Below gives the size without the sign: minus one cent comes back as one cent.
    EXPECT_EQ(SignedAmount(-cent).Below(), cent);
    // Zero counts with the amounts above.
    EXPECT_FALSE(SignedAmount(Currency()).BelowZero());
}
