/*
 * Checks how numbers become text by a mask and how typed text becomes numbers again. The masks
 * below and the helper C feed tables of cases, each giving an input and the exact text or amount
 * expected. Formatting is tried with currency amounts, doubles and integers, then plain text
 * without a mask, then reading. The tests share only constants, so they can run in any order.
 */
#include "core/NumberFormat.h"

#include <gtest/gtest.h>

namespace {
// Sections are split by semicolons: above zero, below zero, zero. A backslash shows the next
// character as it is, so the zero section is a single blank and 0 comes out as " ".
const QString kList = QStringLiteral("#,###,###,##0.00\\ ;(#,###,###,##0.00);\\ ");
// Two sections only, the second ending in a backslash with nothing after it to escape.
const QString kClassDefault = QStringLiteral("#,###,###,##0.00\\ ;(#,###,###,##0.00)\\");
const QString kWhole = QStringLiteral("#,###,###,###\\ ;(#,###,###,###);\\ ");
const QString kOneDecimal = QStringLiteral("#,###,###,##0.0\\ ;(#,###,###,##0.0);\\ ");

// The result is dereferenced unchecked, so the text must be one that FromText can read.
Currency C(const char* text) { return *Currency::FromText(QString::fromLatin1(text)); }
}

TEST(NumberFormat, FormatsCurrencyExactlyByMask)
{
    struct Case { const char* amount; QString mask; const char* shown; };
    // With a section for negatives the brackets stand for the sign: -1234.5 under kList gives
    // "(1,234.50)" with no minus. Digits past the mask's decimals are rounded, so .5477 shows as
    // .55.
    const Case cases[] = {
        {"1234.5", kList, "1,234.50 "},
        {"-1234.5", kList, "(1,234.50)"},
        {"0", kList, " "},
        {"-12", kList, "(12.00)"},
        {"1234567890.12", kList, "1,234,567,890.12 "},
        {"0.5", kList, "0.50 "},
        {"0.005", kList, "0.01 "},          // half away from zero, from the exact value
        {"-0.005", kList, "(0.01)"},
        {"0", kClassDefault, "0.00 "},       // no zero section: the first one
        {"-3", kClassDefault, "(3.00)"},     // lone trailing escape shows nothing
        {"-1234.5", "-#0.00", "-1234.50"},
        {"1234.5", "-#0.00", "1234.50"},
        {"-1234.5", "-#,##0.00", "-1,234.50"},
        {"0", "-#,##0.00", "0.00"},
        {"-1234.567", "-##0.00", "-1234.57"},
        {"-1234.5", "#,##0.00", "-1,234.50"}, // a one-section mask keeps the sign
        {"0", "#,0.00;(#,0.00);\\ ", " "},
        {"92233720368.5477", kList, "92,233,720,368.55 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberFormat::Format(C(c.amount), c.mask), QString::fromUtf8(c.shown)) << c.amount << " " << c.mask.toStdString();
}

TEST(NumberFormat, AnAmountOutOfRangeShowsAsItsOwnWordsUnderEveryMask)
{
    // A balance summed past the largest amount: no mask groups, brackets or signs its words.
    const Currency beyond = Currency::Largest() + Currency::Largest();
    // Stops here if the sum still fits, since the expectations below would then be about an
    // ordinary amount.
    ASSERT_FALSE(beyond.InRange());
    for (const QString& mask : {kList, kClassDefault, kWhole, QStringLiteral("-#0.00"), QStringLiteral("#,##0.00")}) {
        EXPECT_EQ(NumberFormat::Format(beyond, mask).toStdString(), "Out of range") << mask.toStdString();
        EXPECT_EQ(NumberFormat::Format(beyond, mask, NumberFormat::Form::UserLocale).toStdString(), "Out of range") << mask.toStdString();
    }
}

TEST(NumberFormat, FormatsDoublesAndIntegers)
{
    EXPECT_EQ(NumberFormat::Format(1234.5, kList), "1,234.50 ");
    EXPECT_EQ(NumberFormat::Format(-1234.5, kList), "(1,234.50)");
    EXPECT_EQ(NumberFormat::Format(0.0, kList), " ");
    EXPECT_EQ(NumberFormat::Format(17.5, kOneDecimal), "17.5 ");
    // A mask without a decimal point drops the fraction and the point with it.
    EXPECT_EQ(NumberFormat::Format(25.25, "#"), "25");
    EXPECT_EQ(NumberFormat::Format(0.2, "#"), "");      // "#" shows no digit for nothing
    EXPECT_EQ(NumberFormat::Format(qint64(1234567), kWhole), "1,234,567 ");
    EXPECT_EQ(NumberFormat::Format(qint64(-1234567), kWhole), "(1,234,567)");
    EXPECT_EQ(NumberFormat::Format(qint64(0), kWhole), " ");
    EXPECT_EQ(NumberFormat::Format(qint64(-12), "-#"), "-12");
    // Each 0 in a mask forces a digit, so 7 is padded to two places.
    EXPECT_EQ(NumberFormat::Format(7, "00"), "07");
    EXPECT_EQ(NumberFormat::Format(2024, "####"), "2024");
    EXPECT_EQ(NumberFormat::Format(qint64(123456), "###,##0"), "123,456");
    EXPECT_EQ(NumberFormat::Format(qint64(12), "-##0"), "12");
}

TEST(NumberFormat, PlainTextKeepsEveryDecimal)
{
    // The second argument is the fewest decimals to show, not the most: -1234.5 is padded to two,
    // while 12.3456 keeps all four.
    EXPECT_EQ(NumberFormat::PlainText(C("-1234.5"), 2), "-1234.50");
    EXPECT_EQ(NumberFormat::PlainText(C("12.3456"), 2), "12.3456");
    EXPECT_EQ(NumberFormat::PlainText(C("12"), 0), "12");
    EXPECT_EQ(NumberFormat::PlainText(17.56, 1), "17.56");
    EXPECT_EQ(NumberFormat::PlainText(17.5, 1), "17.5");
    EXPECT_EQ(NumberFormat::PlainText(20.0, 2), "20.00");
    EXPECT_EQ(NumberFormat::Decimals(kList), 2);
    EXPECT_EQ(NumberFormat::Decimals(kOneDecimal), 1);
    EXPECT_EQ(NumberFormat::Decimals("-#"), 0);
}

TEST(NumberFormat, ReadsTypedNumbersAndRefusesTheRest)
{
    struct Case { const char* text; const char* amount; };
    const Case good[] = {
        {"1,234.50", "1234.5"}, {" -1234.50 ", "-1234.5"}, {"(1,234.50)", "-1234.5"},
        {"12", "12"}, {"+7.25", "7.25"}, {".5", "0.5"}, {"1,234,567.891", "1234567.891"},
    };
    for (const Case& c : good) {
        auto read = NumberFormat::ReadCurrency(QString::fromLatin1(c.text));
        // Must come before the dereference below: an empty optional has no value to compare.
        ASSERT_TRUE(read.has_value()) << c.text;
        EXPECT_EQ(*read, C(c.amount)) << c.text;
        auto number = NumberFormat::ReadNumber(QString::fromLatin1(c.text));
        ASSERT_TRUE(number.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*number, C(c.amount).ToDouble()) << c.text;
    }
    // Commas must part full groups of three after a first group of one to three digits, so
    // "1234,567" is refused though its last group is whole.
    for (const char* bad : {"", "abc", "12a", "1.2.3", ",5", "5,", "1,,2", "--3", "£12", "-",
                            "1,23", "1,2,3", "12,34.5", "1,2345", "1234,567"}) {
        // The pound sign takes two bytes in UTF-8, so this list is decoded as UTF-8 and not as
        // Latin-1.
        EXPECT_FALSE(NumberFormat::ReadCurrency(QString::fromUtf8(bad)).has_value()) << bad;
        EXPECT_FALSE(NumberFormat::ReadNumber(QString::fromUtf8(bad)).has_value()) << bad;
    }
    EXPECT_EQ(NumberFormat::ReadInteger(u"12.9"), 12);
    // The fraction is cut toward zero; rounding down would give -13.
    EXPECT_EQ(NumberFormat::ReadInteger(u"-12.9"), -12);
    EXPECT_EQ(NumberFormat::ReadInteger(u"1,000"), 1000);
    EXPECT_FALSE(NumberFormat::ReadInteger(u"x").has_value());
}
