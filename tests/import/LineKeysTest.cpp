// Keys made for statement lines that carry no identifier of their own.
#include "support/InChild.h"
#include "support/TestMoney.h"
#include "import/LineKeys.h"

#include <QCryptographicHash>
#include <functional>
#include <gtest/gtest.h>

#include <new>
#include <sys/resource.h>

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
    // gets 2 however many lines came between, whether the lines share a payee or each
    // names one of its own, in an account of its own.
    struct Case
    {
        const char* name;
        std::function<QString(int)> account;
        std::function<QString(int)> payee;
    };
    const Case cases[] = {
        {"one payee", [](int i) { return i % 2 ? QStringLiteral("A") : QStringLiteral("B"); },
         [](int) { return QStringLiteral("SHOP"); }},
        {"payees and accounts of their own", [](int i) { return QStringLiteral("ACCOUNT %1").arg(i / 10); },
         [](int i) { return QStringLiteral("SHOP %1").arg(i); }},
    };
    const int lines = 5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineKeys keys;
        for (int round = 1; round <= 2; ++round) {
            for (int i = 0; i < lines; ++i) {
                const QDate date = QDate(2024, 1, 1).addDays(i % 366);
                const Currency amount = Money((QByteArray::number(i / 366) + ".25").constData());
                const QString key = keys.Next(c.account(i), date, amount, c.payee(i));
                ASSERT_EQ(key, LineKeys::Key(date, amount, c.payee(i), round)) << round << " " << i;
            }
        }
    }
}

// A statement whose every line names a payee, and often an account, of its own: where the
// system refuses room to the keys (here a child's address space limited to a little more than
// it holds, at several sizes, so that the refusal meets each of the keys' tables as it grows),
// the refusal reaches their maker as any list's does, and the program goes on.
TEST(LineKeys, KeysOfLinesEachOfItsOwnPayeeTakeRoomThatMayBeRefused)
{
    if (!kAddressSpaceLimits)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    const QList<int> limits = {24, 32, 40, 48, 56, 64, 80, 96};
    const ChildEnd end = InChild([&] {
        const qint64 held = ProcessFigure("VmSize");
        QStringList told;
        for (const int mb : limits) {
            if (held <= 0 || !LimitAddressSpace(held, quint64(mb) << 20))
                return QByteArray("no limit set");
            qint64 i = 0;
            try {
                LineKeys keys;
                for (;; ++i) {
                    keys.NextParts(QString::number(i / 100), QDate(2024, 1, 1), Money("1.25"),
                                   QStringLiteral("PAYEE OF ITS OWN %1").arg(i));
                }
            } catch (const std::bad_alloc&) {
            }
            LimitAddressSpace(0, RLIM_INFINITY);
            told << QStringLiteral("%1 MB: refused after %2").arg(mb).arg(i > 100000 ? "many lines" : QString::number(i));
        }
        return told.join('\n').toUtf8();
    });
    ASSERT_TRUE(end.Normal()) << end.Described().toStdString();
    QStringList expected;
    for (const int mb : limits)
        expected << QStringLiteral("%1 MB: refused after many lines").arg(mb);
    EXPECT_EQ(QString::fromUtf8(end.told).split('\n'), expected);
}

} // namespace
