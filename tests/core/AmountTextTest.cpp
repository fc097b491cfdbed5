/*
 * Runs a table of typed texts through AmountText::Read and checks the outcome and the raw value of
 * each. Every row that is not an amount expects zero beside its outcome, so a refused text must
 * not leave a half-read number behind.
 */
#include "core/AmountText.h"

#include <gtest/gtest.h>

namespace {

struct AmountCase
{
    const char* text;
    AmountText::Outcome outcome;
    qint64 raw; // ten-thousandths, when an amount
};

class AmountTextCases : public testing::TestWithParam<AmountCase> {};

TEST_P(AmountTextCases, ReadsAsTypedOrRefuses)
{
    const AmountCase c = GetParam();
    // The table holds currency signs and Arabic digits, so its bytes are decoded as UTF-8.
    const AmountText::Result r = AmountText::Read(QString::fromUtf8(c.text));
    EXPECT_EQ(r.outcome, c.outcome) << c.text;
    EXPECT_EQ(r.value.Raw(), c.raw) << c.text;
}

using O = AmountText::Outcome;

// Commas must set off groups of three: "12,50" and "1234,567" are refused. Brackets or a leading
// minus negate, but not both.
INSTANTIATE_TEST_SUITE_P(Typed, AmountTextCases, testing::Values(
    AmountCase{"", O::Empty, 0},
    AmountCase{"   ", O::Empty, 0},
    AmountCase{"£1,234.50", O::Amount, 12345000},
    AmountCase{"(25.00)", O::Amount, -250000},
    AmountCase{"-25", O::Amount, -250000},
    AmountCase{" 1 234.5 ", O::Amount, 12345000},
    AmountCase{"€ 7", O::Amount, 70000},
    AmountCase{"1,234,567.891", O::Amount, 12345678910},
    AmountCase{".5", O::Amount, 5000},
    AmountCase{"12,50", O::Unreadable, 0},
    AmountCase{"1e3", O::Unreadable, 0},
    AmountCase{"1.2.3", O::Unreadable, 0},
    AmountCase{"12-5", O::Unreadable, 0},
    AmountCase{",123", O::Unreadable, 0},
    AmountCase{"1234,567", O::Unreadable, 0},
    AmountCase{"(-5)", O::Unreadable, 0},
    AmountCase{"()", O::Unreadable, 0},
    AmountCase{"abc", O::Unreadable, 0},
    AmountCase{"-", O::Unreadable, 0},
    AmountCase{"١٢", O::Unreadable, 0}));

} // namespace
