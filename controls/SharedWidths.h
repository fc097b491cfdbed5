#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

// The widths of a column's texts that rows share (a fill gives every row that repeats an
// account, a type or a payee the same text): such a text is measured once, found again
// by where its characters lie. Valid for one pass over unchanged rows.
class SharedWidths
{
public:
    template <typename Measure>
    int Of(const QString& text, Measure measure)
    {
        Slot& slot = m_slots[(quintptr(text.constData()) >> 4) % m_slots.size()];
        if (slot.data != text.constData() || slot.size != text.size())
            slot = Slot{text.constData(), text.size(), measure(text)};
        return slot.width;
    }

private:
    struct Slot
    {
        const QChar* data = nullptr;
        qsizetype size = -1;
        int width = 0;
    };
    std::array<Slot, 64> m_slots;
};
