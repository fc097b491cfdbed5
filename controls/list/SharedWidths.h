#pragma once

#include "controls/list/SharedTexts.h"
#include "controls/list/TypedListGridModel.h"

#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>
#include <algorithm>
#include <vector>

// The widths of the texts of one pass over a column's rows, each distinct text measured once:
// rows repeat an account, a type, a payee. A text is known by its `Key`: its characters (a
// QStringView, which must stay where it lies, unchanged, until Clear), or the Span where the
// list keeps it, which every row that shows the text shares.
template <typename Key = QStringView>
class SharedWidths
{
public:
    // The width of the text known by `key`: `measure(key)` when it was not met before.
    template <typename Measure>
    int Of(const Key& key, Measure measure)
    {
        if (NeverRepeats())
            return measure(key);
        if (m_slots.empty())
            m_slots.resize(kFirstSlots);
        const size_t mask = m_slots.size() - 1;
        size_t at = HashOf(key) & mask;
        for (; m_slots[at].width != kFree; at = (at + 1) & mask) {
            if (m_slots[at].key == key) {
                ++m_found;
                return m_slots[at].width;
            }
        }
        const int width = measure(key);
        ++m_measured;
        if (!NeverRepeats() && m_count < kTextsAtMost) {
            m_slots[at] = Slot{key, width};
            if (size_t(++m_count) * 2 > m_slots.size())
                Grow();
        }
        return width;
    }

    // Forgets every width, keeping the room.
    void Clear()
    {
        std::fill(m_slots.begin(), m_slots.end(), Slot());
        m_count = 0;
        m_found = 0;
        m_measured = 0;
    }

private:
    // A column whose first this many texts were each new (references) is measured text by
    // text from then on: looking its texts up would only cost.
    static constexpr int kNewTextsBeforeARepeat = 128;
    // The most widths kept: a column of more distinct texts measures the others each time.
    static constexpr int kTextsAtMost = 2048;
    static constexpr size_t kFirstSlots = 64;
    static constexpr int kFree = -1;

    struct Slot
    {
        Key key{};
        int width = kFree;
    };

    static size_t HashOf(QStringView text)
    {
        // The list's own quick hash of its texts, over the characters' bytes.
        return SharedTexts::HashOf(QByteArrayView(reinterpret_cast<const char*>(text.data()), text.size() * 2));
    }
    static size_t HashOf(TypedListGridModel::Span span)
    {
        // Spans lie far apart and close together alike: every bit of the place is mixed in.
        return size_t(((quint64(span.at) << 16) | span.size) * 0x9E3779B97F4A7C15ULL >> 20);
    }
    bool NeverRepeats() const { return m_found == 0 && m_measured >= kNewTextsBeforeARepeat; }
    void Grow()
    {
        std::vector<Slot> previous(m_slots.size() * 2);
        previous.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot& slot : previous) {
            if (slot.width == kFree)
                continue;
            size_t at = HashOf(slot.key) & mask;
            while (m_slots[at].width != kFree)
                at = (at + 1) & mask;
            m_slots[at] = slot;
        }
    }

    std::vector<Slot> m_slots;   // a power of two of them, at most half used
    int m_count = 0;
    int m_found = 0;
    int m_measured = 0;
};
