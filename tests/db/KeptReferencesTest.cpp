// An account's references as the ledgers keep them, and the copies a page holds of them: the
// keeper goes on adding while a copy reads what it held when copied, and a copy written to
// has room of its own, whichever of the two was written to first.
#include "db/KeptLedgers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Read = std::vector<std::pair<int, QByteArray>>;

Read ReadFrom(const KeptLedgers::References& references, qsizetype from = 0)
{
    Read read;
    references.Each(from, [&read](int month, QByteArrayView reference) { read.emplace_back(month, reference.toByteArray()); });
    return read;
}

} // namespace

TEST(KeptReferences, ACopyReadsWhatItHeldWhileTheKeeperGoesOnAndEachWritesItsOwn)
{
    KeptLedgers::References keeper;
    EXPECT_TRUE(ReadFrom(keeper).empty());
    keeper.Append(24290, "A-1");
    keeper.Append(24291, QByteArray(300, 'x'));   // a length of two bytes
    const Read held = {{24290, "A-1"}, {24291, QByteArray(300, 'x')}};

    KeptLedgers::References copy = keeper;
    keeper.Append(24292, "C-3");
    EXPECT_EQ(ReadFrom(copy), held);
    EXPECT_EQ(ReadFrom(keeper), (Read{held[0], held[1], {24292, "C-3"}}));

    copy.Append(24100, "D-4");
    EXPECT_EQ(ReadFrom(copy), (Read{held[0], held[1], {24100, "D-4"}}));
    EXPECT_EQ(ReadFrom(keeper), (Read{held[0], held[1], {24292, "C-3"}}));

    // Settled while a copy holds it, and added to again: neither reads the other's.
    KeptLedgers::References later = keeper;
    keeper.Settle();
    keeper.Append(24293, "");
    later.Append(24294, "L-6");
    EXPECT_EQ(ReadFrom(keeper), (Read{held[0], held[1], {24292, "C-3"}, {24293, ""}}));
    EXPECT_EQ(ReadFrom(later), (Read{held[0], held[1], {24292, "C-3"}, {24294, "L-6"}}));
    EXPECT_EQ(ReadFrom(copy), (Read{held[0], held[1], {24100, "D-4"}}));
}

TEST(KeptReferences, AReaderGoesOnFromWhereItStopped)
{
    KeptLedgers::References references;
    references.Append(1, "first");
    const qsizetype stopped = references.End();
    const KeptLedgers::References seen = references;
    EXPECT_TRUE(ReadFrom(seen, seen.End()).empty());
    for (int i = 0; i < 1000; ++i)   // past several rooms' growth
        references.Append(2 + i % 3, QByteArray::number(i));
    const Read after = ReadFrom(references, stopped);
    ASSERT_EQ(after.size(), 1000u);
    EXPECT_EQ(after.front(), (std::pair<int, QByteArray>{2, "0"}));
    EXPECT_EQ(after.back(), (std::pair<int, QByteArray>{2 + 999 % 3, "999"}));
    EXPECT_EQ(ReadFrom(seen), (Read{{1, "first"}}));
}

TEST(KeptReferences, ManyReferencesReadBackWholeFromAnyByteAndACopyWrittenToKeepsItsOwn)
{
    // Far past the largest block, some of them long: each reads back as written, in order.
    KeptLedgers::References keeper;
    Read written;
    std::vector<qsizetype> ends;
    for (int i = 0; i < 30000; ++i) {
        const QByteArray reference = i % 1000 == 999 ? QByteArray(5000, char('a' + i % 26)) : "REF-" + QByteArray::number(i);
        keeper.Append(24000 + i % 50, reference);
        written.emplace_back(24000 + i % 50, reference);
        ends.push_back(keeper.End());
    }
    EXPECT_EQ(ReadFrom(keeper), written);
    for (const size_t stopped : {size_t(0), size_t(4321), size_t(17999), written.size() - 2}) {
        const Read after = ReadFrom(keeper, ends[stopped]);
        EXPECT_EQ(after, Read(written.begin() + qsizetype(stopped) + 1, written.end())) << stopped;
    }

    // A copy taken midway, the keeper going on, and then the copy written to.
    KeptLedgers::References copy = keeper;
    keeper.Append(1, "K");
    copy.Append(2, "C");
    Read copyRead = written;
    copyRead.emplace_back(2, "C");
    written.emplace_back(1, "K");
    EXPECT_EQ(ReadFrom(copy), copyRead);
    EXPECT_EQ(ReadFrom(keeper), written);
    keeper.Settle();
    keeper.Append(3, "after");
    written.emplace_back(3, "after");
    EXPECT_EQ(ReadFrom(keeper), written);
    EXPECT_EQ(ReadFrom(copy), copyRead);
}
