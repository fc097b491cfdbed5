#include "core/LargeLists.h"

#include <cstdint>
#include <new>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t kLargePage = LargeLists::kLargePage;

std::size_t WholeLargePages(std::size_t bytes)
{
    return (bytes + kLargePage - 1) & ~(kLargePage - 1);
}

#if defined(Q_OS_LINUX)
// Gives the advice for the whole pages of `page` bytes that lie inside the room, when it
// holds at least `least` of them: the advice never reaches memory around the room.
void Advise(void* data, qsizetype bytes, std::uintptr_t page, std::uintptr_t least, int advice)
{
    if (!data || bytes < qsizetype(least * page))
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(bytes)) & ~(page - 1);
    // Older systems refuse an advice they do not know; the memory works the same.
    if (end > begin)
        (void)madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}
#endif

} // namespace

void LargeLists::PreferLargePages(void* data, qsizetype bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    Advise(data, bytes, kLargePage, 2, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

void LargeLists::GiveNow(void* data, qsizetype bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    // Small rooms lie among other memory and fault little: only a large one is given at once.
    Advise(data, bytes, 4096, 16, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

void* LargeLists::Take(std::size_t bytes)
{
#if defined(Q_OS_LINUX)
    if (bytes >= kRoomAtLeast) {
        // Mapped a large page longer, so that a start on a large page's border lies inside.
        const std::size_t size = WholeLargePages(bytes);
        void* mapped = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        const auto at = reinterpret_cast<std::uintptr_t>(mapped);
        const auto begin = (at + kLargePage - 1) & ~(kLargePage - 1);
        if (begin > at)
            munmap(mapped, begin - at);
        if (at + kLargePage > begin)
            munmap(reinterpret_cast<void*>(begin + size), at + kLargePage - begin);
        auto* data = reinterpret_cast<void*>(begin);
#if defined(MADV_HUGEPAGE)
        (void)madvise(data, size, MADV_HUGEPAGE);
#endif
        return data;
    }
#endif
    return ::operator new(bytes);
}

void LargeLists::HandBack(void* data, std::size_t bytes) noexcept
{
    if (!data)
        return;
#if defined(Q_OS_LINUX)
    if (bytes >= kRoomAtLeast) {
        munmap(data, WholeLargePages(bytes));
        return;
    }
#endif
    ::operator delete(data);
}
