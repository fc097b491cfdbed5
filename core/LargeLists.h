// Widget-free: needs no window and no database.
#pragma once

#include <QList>
#include <QtGlobal>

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
};
