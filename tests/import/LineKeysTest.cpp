// Keys made for statement lines that carry no identifier of their own.
#include "support/TestMoney.h"
#include "import/LineKeys.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

QString Digest(const char* payee)
{
    return QString::fromLatin1(QCryptographicHash::hash(payee, QCryptographicHash::Sha256).toHex().left(8));
}

TEST(LineKeys, CountsRunPerAccountDateAmountAndPayee)
{
    LineKeys keys;
    const QDate day(2024, 2, 1);
    const QString coffee = "20240201--280-" + Digest("COFFEE") + "-";
    EXPECT_EQ(keys.Next("A", day, Money("-2.80"), "COFFEE"), coffee + "1");
    // The same line in another account's statement starts its own count.
    EXPECT_EQ(keys.Next("B", day, Money("-2.80"), "COFFEE"), coffee + "1");
    EXPECT_EQ(keys.Next("A", day, Money("-2.80"), "COFFEE"), coffee + "2");
    EXPECT_EQ(keys.Next("B", day, Money("-2.80"), "COFFEE"), coffee + "2");
    EXPECT_EQ(keys.Next("A", day, Money("-2.80"), "COFFEE"), coffee + "3");
    // Another date, amount or payee is another line.
    EXPECT_EQ(keys.Next("A", day.addDays(1), Money("-2.80"), "COFFEE"), "20240202--280-" + Digest("COFFEE") + "-1");
    EXPECT_EQ(keys.Next("A", day, Money("-2.81"), "COFFEE"), "20240201--281-" + Digest("COFFEE") + "-1");
    EXPECT_EQ(keys.Next("A", day, Money("-2.80"), "TEA"), "20240201--280-" + Digest("TEA") + "-1");
    // A line without a date, and one whose amount has more decimals than cents.
    EXPECT_EQ(keys.Next("A", QDate(), Money("5"), "X"), "00000000-500-" + Digest("X") + "-1");
    EXPECT_EQ(keys.Next("A", QDate(), Money("5"), "X"), "00000000-500-" + Digest("X") + "-2");
    EXPECT_EQ(keys.Next("A", day, Money("1.005"), "X"), LineKeys::Key(day, Money("1.01"), "X", 1));
}

TEST(LineKeys, ALongStatementKeepsEveryCount)
{
    // Thousands of lines, each met twice, in two accounts: the second meeting of each
    // gets 2 however many lines came between.
    LineKeys keys;
    const int lines = 5000;
    for (int round = 1; round <= 2; ++round) {
        for (int i = 0; i < lines; ++i) {
            const QString account = i % 2 ? QStringLiteral("A") : QStringLiteral("B");
            const QDate date = QDate(2024, 1, 1).addDays(i % 366);
            const Currency amount = Money((QByteArray::number(i / 366) + ".25").constData());
            const QString key = keys.Next(account, date, amount, QStringLiteral("SHOP"));
            ASSERT_EQ(key, LineKeys::Key(date, amount, QStringLiteral("SHOP"), round)) << round << " " << i;
        }
    }
}

} // namespace
