// Room for long lists: a list keeps its values whether its room comes from the heap or
// lies on large pages of its own, as it grows from one to the other and back.
#include "core/LargeLists.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

TEST(LargeLists, AListKeepsItsValuesAsItGrowsIntoLargeRoomAndIsCopiedBack)
{
    std::vector<quint64, LargeLists::Allocator<quint64>> list;
    const size_t count = 3 * LargeLists::kRoomAtLeast / sizeof(quint64) + 5;
    for (size_t i = 0; i < count; ++i)
        list.push_back(i * 2654435761u);
    ASSERT_GE(list.capacity() * sizeof(quint64), LargeLists::kRoomAtLeast);
#if defined(Q_OS_LINUX)
    // Large room starts on a large page's border, so that all of it can lie on large pages.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(list.data()) % (std::uintptr_t(2) << 20), 0u);
#endif
    for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(list[i], i * 2654435761u) << i;

    // Cut short and squeezed, the list moves back to the heap with its values.
    list.resize(1000);
    list.shrink_to_fit();
    ASSERT_LT(list.capacity() * sizeof(quint64), LargeLists::kRoomAtLeast);
    for (size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(list[i], i * 2654435761u) << i;

    // Copies and moves between lists of either room.
    std::vector<quint64, LargeLists::Allocator<quint64>> large(count, 7), small(10, 9);
    large.swap(small);
    EXPECT_EQ(small.size(), count);
    EXPECT_EQ(large.size(), 10u);
    EXPECT_EQ(small.back(), 7u);
    const auto copy = small;
    EXPECT_EQ(copy, small);
}
