#pragma once

#include <QStringView>
#include <QtGlobal>
#include <algorithm>
#include <vector>

// The widths of a column's texts that rows share (a fill gives every row that repeats an
// account, a type or a payee the one text): such a text is measured once, found again
// by where its characters lie. Valid for one pass over unchanged rows.
class SharedWidths
{
public:
    // `where` and `size` tell the text apart from every other of the pass; `measure()` gives
    // its width.
    template <typename Measure>
    int Of(quint64 where, qsizetype size, Measure measure)
    {
        if (m_off || size > kLongest)
            return measure();
        if (m_slots.empty())
            m_slots.resize(kFirst);
        const size_t mask = m_slots.size() - 1;
        size_t i = Hash(where) & mask;
        for (; m_slots[i].size >= 0; i = (i + 1) & mask) {
            if (m_slots[i].where == where && m_slots[i].size == size) {
                ++m_hits;
                return m_slots[i].width;
            }
        }
        const int width = measure();
        // A column of texts that never repeat (references) is not worth remembering.
        if (++m_misses >= kTrial && m_hits == 0) {
            m_off = true;
        } else if (m_count < kMost) {
            m_slots[i] = Slot{where, qint32(size), width};
            if (size_t(++m_count) * 2 > m_slots.size())
                Grow();
        }
        return width;
    }
    // A text seen where it lies.
    template <typename Measure>
    int Of(QStringView text, Measure measure)
    {
        if (text.isEmpty())
            return measure(text);
        return Of(quint64(quintptr(text.data())), text.size(), [&] { return measure(text); });
    }

    // Forgets every width, keeping the room.
    void Clear()
    {
        std::fill(m_slots.begin(), m_slots.end(), Slot());
        m_count = 0;
        m_hits = 0;
        m_misses = 0;
        m_off = false;
    }

private:
    static constexpr size_t kFirst = 64;
    static constexpr qsizetype kMost = 2048;
    static constexpr int kTrial = 128;
    static constexpr qsizetype kLongest = 0x7FFFFFFF;
    struct Slot
    {
        quint64 where = 0;
        qint32 size = -1;   // -1: free
        int width = 0;
    };
    static size_t Hash(quint64 where) { return size_t(where * 0x9E3779B97F4A7C15ULL >> 20); }
    void Grow()
    {
        std::vector<Slot> previous(m_slots.size() * 2);
        previous.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot& s : previous) {
            if (s.size < 0)
                continue;
            size_t i = Hash(s.where) & mask;
            while (m_slots[i].size >= 0)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots;
    qsizetype m_count = 0;
    int m_hits = 0;
    int m_misses = 0;
    bool m_off = false;
};
