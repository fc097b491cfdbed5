// A sum kept as the engine hands its terms over: decimal texts (as a server hands numeric sums
// and amounts) are summed exactly, beyond the range of an amount too, so that a sum read in
// pieces and added up is the sum read at once; a text that is no number leaves a sum that
// tells nothing, rather than a wrong one.
#include "db/BookSum.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

RowValues::Term Decimal(const char* text)
{
    return {RowValues::Term::Kind::Decimal, 0, QByteArrayView(text), {}};
}

RowValues::Term Binary(double value)
{
    return {RowValues::Term::Kind::Binary, value, {}, {}};
}

BookSum Sum(std::initializer_list<RowValues::Term> terms)
{
    BookSum sum;
    for (const RowValues::Term& term : terms)
        sum.Add(term);
    return sum;
}

} // namespace

TEST(BookSum, DecimalTermsAreSummedExactlyAsTheEngineSumsThem)
{
    const struct
    {
        const char* what;
        std::initializer_list<RowValues::Term> terms;
        const char* opening;
        const char* figure;   // to four decimals
    } cases[] = {
        {"a pair beyond the range", {Decimal("1000000000000000.00"), Decimal("-1000000000000000.00"), Decimal("-22600.49")}, "0", "-22600.4900"},
        {"written with exponents", {Decimal("1.0e+15"), Decimal("-1e15"), Decimal("2.5E-1")}, "100.00", "100.2500"},
        {"more decimals than an amount keeps", {Decimal("0.33333"), Decimal("0.33333"), Decimal("0.333333333333333333")}, "0", "1.0000"},
        {"half a ten-thousandth rounds away from zero", {Decimal("-0.00005")}, "0", "-0.0001"},
        {"nulls leave nothing", {RowValues::Term(), Decimal("12.5")}, "-84.60", "-72.1000"},
        {"a sum beyond the range", {Decimal("999999999999.99"), Decimal("0.01")}, "0", "Out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BookSum sum = Sum(c.terms);
        EXPECT_TRUE(sum.Whole());
        EXPECT_EQ(sum.Plus(*Currency::FromText(QString::fromLatin1(c.opening))).ToText(4).toStdString(), c.figure);
    }
}

TEST(BookSum, ASumReadInPiecesAndAddedUpIsTheSumReadAtOnce)
{
    // One move at a time, as the movements added since each read are taken.
    BookSum pieces;
    BookSum atOnce;
    for (int i = 0; i < 300; ++i) {
        const RowValues::Term term = i == 7 ? Decimal("1e15") : i == 107 ? Decimal("-1e15") : Decimal("0.33333");
        BookSum piece;
        piece.Add(term);
        pieces += piece;
        atOnce.Add(term);
    }
    EXPECT_EQ(pieces.Plus(Currency()).ToText(4).toStdString(), atOnce.Plus(Currency()).ToText(4).toStdString());
    EXPECT_EQ(pieces.Plus(Currency()).ToText(4).toStdString(), "99.3323");

    // Doubles, as SQLite sums its REAL amounts: kept as doubles, never rounded to an amount on
    // the way, so that many small ones add up as the engine adds them.
    BookSum binary;
    for (int i = 0; i < 300; ++i) {
        BookSum piece;
        piece.Add(Binary(0.33333));
        binary += piece;
    }
    EXPECT_EQ(binary.Plus(*Currency::FromText(u"-22600.49")).ToText(2).toStdString(), "-22500.49");
}

TEST(BookSum, AnUnreadableTermLeavesASumThatTellsNothing)
{
    for (const char* text : {"abc", "", "12.5.6", "1e", "--3"}) {
        SCOPED_TRACE(text);
        BookSum sum = Sum({Decimal("10.00"), Decimal(text)});
        EXPECT_FALSE(sum.Whole());
        EXPECT_FALSE(sum.Plus(Currency()).InRange());
        sum += Sum({Decimal("1.00")});
        EXPECT_FALSE(sum.Whole()) << "once lost, it stays lost";
    }
}

TEST(BookSum, AnAmountHandedWithItsDecimalIsSummedAsTheDecimal)
{
    // As a server's reader hands most amounts: the text read once, as the amount it is.
    const auto withAmount = [](const char* text) {
        RowValues::Term term = Decimal(text);
        term.amount = Currency::FromText(QString::fromLatin1(text));
        return term;
    };
    const BookSum read = Sum({withAmount("-1250.00"), withAmount("999999999999.99"), Decimal("1e15"), withAmount("0.0001"),
                              Decimal("-1e15"), withAmount("-999999999999.99")});
    const BookSum texts = Sum({Decimal("-1250.00"), Decimal("999999999999.99"), Decimal("1e15"), Decimal("0.0001"),
                               Decimal("-1e15"), Decimal("-999999999999.99")});
    EXPECT_TRUE(read == texts);
    EXPECT_EQ(read.Plus(*Currency::FromText(u"12.34")).ToText(4).toStdString(), "-1237.6599");
}
