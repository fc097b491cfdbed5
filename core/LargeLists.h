// Widget-free: needs no window and no database.
#pragma once

#include <QList>
#include <QtGlobal>
#include <cstddef>
#include <new>

// Reserves room for a list of many records that is about to be filled. A statement of
// a few hundred thousand lines takes some hundred megabytes of records; where the
// system offers large memory pages, the room asks for them, so that filling it costs a
// page fault per two megabytes rather than per four kilobytes.
class LargeLists
{
public:
    template <typename T>
    static void Reserve(QList<T>& list, qsizetype size)
    {
        list.reserve(size);
        PreferLargePages(list.data(), list.capacity() * qsizetype(sizeof(T)));
    }

    // Advice only: the memory reads and writes the same whatever the system does with it.
    static void PreferLargePages(void* data, qsizetype bytes);
    // For room that is about to be written whole: the system gives all its pages in one
    // call, which costs far less than a fault on every page as it is first written
    // (above all in a virtual machine). Room that may stay partly unused is not given.
    static void GiveNow(void* data, qsizetype bytes);

    // Room of at least `bytes` for a long list: from `kRoomAtLeast` bytes on it is a whole
    // number of large pages of its own, so that its first writing faults once per two
    // megabytes (a fault costs some microseconds, far more in a virtual machine) and room
    // that stays unwritten takes no memory; smaller room comes from the heap. Handed back
    // with the same size.
    static void* Take(std::size_t bytes);
    static void HandBack(void* data, std::size_t bytes) noexcept;
    static constexpr std::size_t kRoomAtLeast = std::size_t(1) << 20;
    // The size of a large page, of which such room is made.
    static constexpr std::size_t kLargePage = std::size_t(2) << 20;

    // For a std::vector that may grow long.
    template <typename T>
    struct Allocator
    {
        using value_type = T;
        Allocator() = default;
        template <typename U>
        Allocator(const Allocator<U>&) noexcept
        {
        }
        T* allocate(std::size_t n)
        {
            if (n > std::size_t(-1) / sizeof(T))
                throw std::bad_array_new_length();
            return static_cast<T*>(Take(n * sizeof(T)));
        }
        void deallocate(T* p, std::size_t n) noexcept { HandBack(p, n * sizeof(T)); }
        template <typename U>
        bool operator==(const Allocator<U>&) const noexcept
        {
            return true;
        }
    };
};
