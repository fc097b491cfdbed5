/*
 * Advises Linux to back a big memory block with large pages; where that advice is not available,
 * it does nothing.
 */
#include "import/LargeLists.h"

#include <cstdint>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

void LargeLists::PreferLargePages(void* data, qsizetype bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    // From two large pages up, at least one whole aligned page fits wherever the block starts.
    if (!data || bytes < qsizetype(2 * kLargePage))
        return;
    // Only whole large pages inside the room; the advice never reaches memory around it.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(bytes)) & ~(kLargePage - 1);
    if (end > begin)
        (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}
