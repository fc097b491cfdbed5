#include "controls/SharedTexts.h"

#include <algorithm>
#include <cstring>
#include <utility>

size_t SharedTexts::HashOf(QByteArrayView utf8)
{
    // A quick hash will do: the table is the list's own and holds what one fill reads. Eight
    // bytes at a time, each word mixed in by a multiplication.
    constexpr quint64 kMix = 0x9E3779B97F4A7C15ULL;
    const char* bytes = utf8.data();
    qsizetype left = utf8.size();
    quint64 hash = quint64(left) * kMix;
    for (; left >= 8; left -= 8, bytes += 8) {
        quint64 word;
        std::memcpy(&word, bytes, 8);
        hash = (hash ^ word) * kMix;
        hash ^= hash >> 29;
    }
    if (left > 0) {
        quint64 word = 0;
        std::memcpy(&word, bytes, size_t(left));
        hash = (hash ^ word) * kMix;
        hash ^= hash >> 29;
    }
    return size_t(hash ^ (hash >> 32));
}

const SharedTexts::Span* SharedTexts::Find(QByteArrayView utf8, size_t hash) const
{
    if (m_slots.empty())
        return nullptr;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (s.at < 0)
            return nullptr;
        if (s.hash == hash && s.length == utf8.size()
            && (s.length == 0 || std::memcmp(m_bytes.constData() + s.at, utf8.data(), size_t(s.length)) == 0))
            return &s.span;
    }
}

void SharedTexts::Add(QByteArrayView utf8, size_t hash, Span span)
{
    if (size_t(m_count + 1) * 2 > m_slots.size())
        Grow();
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].at >= 0)
        i = (i + 1) & mask;
    m_slots[i] = Slot{hash, m_bytes.size(), utf8.size(), span};
    m_bytes.append(utf8);
    ++m_count;
}

void SharedTexts::Grow()
{
    std::vector<Slot> previous = std::exchange(m_slots, std::vector<Slot>(m_slots.empty() ? 32 : m_slots.size() * 2));
    const size_t mask = m_slots.size() - 1;
    for (Slot& s : previous) {
        if (s.at < 0)
            continue;
        size_t i = s.hash & mask;
        while (m_slots[i].at >= 0)
            i = (i + 1) & mask;
        m_slots[i] = std::move(s);
    }
}

void SharedTexts::Clear()
{
    // The room stays for the next texts: a list fills again and again.
    std::fill(m_slots.begin(), m_slots.end(), Slot());
    m_bytes.resize(0);
    m_count = 0;
}
