/*
 * Checks the arithmetic that splits an entry into a primary line, a VAT line and one line for each
 * share, and the reading of a share from text. Rates and shares first become whole numbers,
 * millionths for a rate and hundredths of a percent for a share, and Split works from those. The
 * lines after the primary carry the opposite sign, so a complete split adds up to zero. Texts and
 * Sum turn a result into something the tests can compare, line by line and as a balance.
 */
#include "support/TestMoney.h"
#include "posting/VATSplit.h"

#include <gtest/gtest.h>

namespace {


// The VAT line is listed only when HasVAT is set, so a split without VAT differs from one whose
// VAT is 0.00.
QStringList Texts(const VATSplit::Lines& lines)
{
    QStringList texts{lines.Primary.ToText()};
    if (lines.HasVAT)
        texts << lines.VAT.ToText();
    for (const Currency& share : lines.Shares)
        texts << share.ToText();
    return texts;
}

// Zero means that the entry balances. VAT counts only when the split has such a line.
Currency Sum(const VATSplit::Lines& lines)
{
    Currency sum = lines.Primary + (lines.HasVAT ? lines.VAT : Currency());
    for (const Currency& share : lines.Shares)
        sum += share;
    return sum;
}

} // namespace

TEST(VATSplit, PercentagesCountInHundredths)
{
    // One function takes a percentage and the other a fraction: 16.1 and 0.161 both give 1610, and
    // 0.005 is half a percent, 50. Rates are finer, so 0.175 becomes 175000.
    EXPECT_EQ(VATSplit::PercentToHundredths(16.1), 1610);
    EXPECT_EQ(VATSplit::FractionToHundredths(16.1 / 100.0), 1610);
    EXPECT_EQ(VATSplit::FractionToHundredths(0.005), 50);
    EXPECT_EQ(VATSplit::RateToMillionths(0.175), 175000);
    EXPECT_EQ(VATSplit::RateToMillionths(20.0 / 100.0), 200000);

    // 16.1 + 48.2 + 35.7 is 100.00000000000001 in doubles, and exactly 100 % here.
    EXPECT_TRUE(VATSplit::SharesComplete({1610, 4820, 3570}));
    EXPECT_TRUE(VATSplit::SharesComplete({3334, 3333, 3333}));
    // A negative share is allowed as long as the total is 10000, but an empty list is not
    // complete.
    EXPECT_TRUE(VATSplit::SharesComplete({15000, -5000}));
    EXPECT_FALSE(VATSplit::SharesComplete({}));
    // 60 and 40 are hundredths here and make only 1 %, while 6000 and 3999 miss the total by one
    // hundredth.
    EXPECT_FALSE(VATSplit::SharesComplete({60, 40}));
    EXPECT_FALSE(VATSplit::SharesComplete({6000, 3999}));
}

TEST(VATSplit, SplitsAnEntryExactly)
{
    struct Case {
        const char* name;
        const char* primary;
        double rate;
        QVector<qint64> shares;
        QStringList lines;   // primary, VAT (when any), shares
    };
    // The net amount is rounded first, and the shares are taken from it. 100.00 at 20 % gives
    // 83.33 net and 16.67 VAT; 60 % of 83.33 is 49.998, so 50.00, and 40 % is 33.33. With three
    // shares, 27.78 + 27.77 + 27.77 is 83.32, and the missing cent goes to the last one. For 0.01
    // the net rounds to 0.01, which leaves a VAT line of 0.00.
    const Case cases[] = {
        {"sale 120 at 20 % on one account", "120.00", 0.2, {10000}, {"120.00", "-20.00", "-100.00"}},
        {"sale 100 at 20 % split 60/40", "100.00", 0.2, {6000, 4000}, {"100.00", "-16.67", "-50.00", "-33.33"}},
        {"expense 120 at 20 %", "-120.00", 0.2, {10000}, {"-120.00", "20.00", "100.00"}},
        {"residue on the last share", "100.00", 0.2, {3334, 3333, 3333},
         {"100.00", "-16.67", "-27.78", "-27.77", "-27.78"}},
        {"refund reverses every sign", "-100.00", 0.2, {6000, 4000}, {"-100.00", "16.67", "50.00", "33.33"}},
        {"rate 0: no VAT line", "100.00", 0.0, {6000, 4000}, {"100.00", "-60.00", "-40.00"}},
        {"a cent at 20 % still has a VAT line", "0.01", 0.2, {10000}, {"0.01", "0.00", "-0.01"}},
        {"17.5 %", "117.50", 0.175, {10000}, {"117.50", "-17.50", "-100.00"}},
        {"a share of 0 gets 0.00", "120.00", 0.2, {10000, 0}, {"120.00", "-20.00", "-100.00", "0.00"}},
        {"sub-cent amount is rounded once", "10.005", 0.0, {10000}, {"10.01", "-10.01"}},
        {"shares of 150 % and -50 %", "120.00", 0.2, {15000, -5000}, {"120.00", "-20.00", "-150.00", "50.00"}},
    };
    for (const Case& c : cases) {
        // The final argument, true, puts the rounding residue on the last share; without it the
        // sum checked below need not be zero.
        const VATSplit::Lines lines =
            VATSplit::Split(Money(c.primary), VATSplit::RateToMillionths(c.rate), c.shares, true);
        EXPECT_EQ(Texts(lines), c.lines) << c.name;
        EXPECT_TRUE(Sum(lines).IsZero()) << c.name;
    }
}

TEST(VATSplit, WithoutResidueTheSharesAreRoundedOnTheirOwn)
{
    // The same shares as in the residue case above, but with false the last stays at 27.77. VAT
    // and shares then make 99.99 against 100.00, and the sum shows the cent left over.
    const VATSplit::Lines lines =
        VATSplit::Split(Money("100.00"), VATSplit::RateToMillionths(0.2), {3334, 3333, 3333}, false);
    EXPECT_EQ(Texts(lines), (QStringList{"100.00", "-16.67", "-27.78", "-27.77", "-27.77"}));
    EXPECT_EQ(Sum(lines).ToText(), "0.01");
}

// ShareOf takes hundredths of a percent, so 5000 is a half, and NetOf takes millionths, so 200000
// divides by 1.2. Four decimals are printed to show that the net amount itself is rounded to cents
// and keeps no hidden digits.
TEST(VATSplit, HalvesRoundAwayFromZero)
{
    // 0.05 / 2 = 0.025 -> 0.03; -0.025 -> -0.03.
    EXPECT_EQ(VATSplit::ShareOf(Money("0.05"), 5000).ToText(), "0.03");
    EXPECT_EQ(VATSplit::ShareOf(Money("-0.05"), 5000).ToText(), "-0.03");
    // 2.10 / 1.2 = 1.75 exactly; 2.11 / 1.2 = 1.758333 -> 1.76.
    EXPECT_EQ(VATSplit::NetOf(Money("2.10"), 200000).ToText(4), "1.7500");
    EXPECT_EQ(VATSplit::NetOf(Money("2.11"), 200000).ToText(4), "1.7600");
}

TEST(VATSplit, RefusesARateOfMinusOneHundredOrBelow)
{
    // The net amount is the primary divided by 1 + rate. At -0.99 the divisor is still 0.01, at
    // -1.0 it is zero, and below that it would turn the sign round.
    EXPECT_TRUE(VATSplit::RateAcceptable(VATSplit::RateToMillionths(-0.99)));
    EXPECT_FALSE(VATSplit::RateAcceptable(VATSplit::RateToMillionths(-1.0)));
    EXPECT_FALSE(VATSplit::RateAcceptable(VATSplit::RateToMillionths(-1.5)));
}

TEST(VATSplit, LinesThatCannotBeFormedAreOutOfRange)
{
    // None wraps round to some other amount, such as 0.00, that a posting could take.
    struct Case { const char* name; Currency primary; double rate; };
    // The first amount is out of range from the beginning. The second is valid, but at -50 % its
    // net amount is the primary divided by 0.5, twice the largest, so the overflow arises inside
    // Split.
    const Case cases[] = {
        {"an amount out of range", Currency::OutOfRange(), 0.2},
        {"a net amount beyond the largest", Currency::Largest(), -0.5},
    };
    for (const Case& c : cases) {
        const VATSplit::Lines lines =
            VATSplit::Split(c.primary, VATSplit::RateToMillionths(c.rate), {6000, 4000}, true);
        EXPECT_FALSE(lines.Net.InRange()) << c.name;
        EXPECT_FALSE(lines.VAT.InRange()) << c.name;
        // A failed split still has one line for each share asked for. The size is asserted first
        // because the lines are then read by index.
        ASSERT_EQ(lines.Shares.size(), 2) << c.name;
        EXPECT_FALSE(lines.Shares[0].InRange()) << c.name;
        EXPECT_FALSE(lines.Shares[1].InRange()) << c.name;
        // Adding the lines must not bring an amount that is out of range back into it.
        EXPECT_FALSE(Sum(lines).InRange()) << c.name;
    }
}

TEST(VATSplit, SharesAreReadAsTheDecimalsWritten)
{
    using R = VATSplit::ShareText;
    struct Case { const char* text; R result; qint64 units; };
    // A kept share counts in millionths of a percent, so 33.333333 is 33333333. The limits apply
    // to the value after its exponent: 33333.334E-3 is 33.333334 and has six decimals, while 1e-7
    // has seven and is too fine. The huge exponents show that a zero stays zero whatever its
    // exponent, and that other digits end as too fine or out of range.
    const Case cases[] = {
        {"33.333333", R::Kept, 33333333},
        {"-0.000001", R::Kept, -1},
        {"+100", R::Kept, 100000000},
        {"50.0000000", R::Kept, 50000000},        // trailing zeros carry no decimal
        {"3.3333333e1", R::Kept, 33333333},
        {"33333.334E-3", R::Kept, 33333334},
        {"1e4", R::Kept, 10000000000},            // 10,000 %, the largest share
        {"-1E+4", R::Kept, -10000000000},
        {"0e999999999999", R::Kept, 0},
        {".5", R::Kept, 500000},
        {" 12.5 ", R::Kept, 12500000},
        {"50.0000004", R::TooFine, 0},
        {"33.3333334", R::TooFine, 0},
        {"50.00000000000000001", R::TooFine, 0},   // beyond what a double holds
        {"0.0000001", R::TooFine, 0},
        {"1e-7", R::TooFine, 0},
        {"5.00000004e1", R::TooFine, 0},
        {"1e-999999999999", R::TooFine, 0},
        {"10000.000001", R::OutOfRange, 0},
        {"1e5", R::OutOfRange, 0},
        {"99999999999999999999", R::OutOfRange, 0},
        {"1e999999999999", R::OutOfRange, 0},
        {"", R::NotANumber, 0},
        {".", R::NotANumber, 0},
        {"five", R::NotANumber, 0},
        {"60%", R::NotANumber, 0},
        {"1e", R::NotANumber, 0},
        {"--1", R::NotANumber, 0},
        {"1.2.3", R::NotANumber, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set to 0 for each case, so a refused text must leave nothing in units.
        qint64 units = 0;
        EXPECT_EQ(VATSplit::ReadPercentText(QString::fromLatin1(c.text), units), c.result);
        EXPECT_EQ(units, c.units);
    }
}

