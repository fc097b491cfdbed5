#include "controls/list/SharedTexts.h"

#include <algorithm>
#include <cstring>
#include <utility>

size_t SharedTexts::HashOf(QByteArrayView utf8)
{
    // A quick hash will do: the table is the list's own and holds what one fill reads. Eight
    // bytes at a time, each word mixed in by a multiplication (the last word of a text of
    // eight bytes or more overlaps the one before), and every bit of the whole mixed into
    // every bit of the result at the end, so that texts alike but for their last characters
    // (numbered payees) fall apart in the table.
    constexpr quint64 kMix = 0x9E3779B97F4A7C15ULL;
    const char* bytes = utf8.data();
    const qsizetype size = utf8.size();
    quint64 hash = quint64(size) * kMix;
    const auto mix = [&hash](quint64 word) {
        hash = (hash ^ word) * kMix;
        hash ^= hash >> 32;
    };
    if (size >= 8) {
        quint64 word;
        for (qsizetype at = 0; at + 8 < size; at += 8) {
            std::memcpy(&word, bytes + at, 8);
            mix(word);
        }
        std::memcpy(&word, bytes + size - 8, 8);
        mix(word);
    } else {
        quint64 word = 0;
        for (qsizetype at = 0; at < size; ++at)
            word = (word << 8) | uchar(bytes[at]);
        mix(word);
    }
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ULL;
    hash ^= hash >> 33;
    return size_t(hash);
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
