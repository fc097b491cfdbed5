#pragma once

#include "controls/list/TypedListGridModel.h"

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

// Texts given as UTF-8 bytes that repeat down a long list (types, payees, account names):
// each distinct one is kept with where the list keeps its characters, so that a row that
// repeats it shares them. The bytes lie in one block and the entries in one table, so
// keeping one asks for no memory of its own.
class SharedTexts
{
public:
    using Span = TypedListGridModel::Span;

    static size_t HashOf(QByteArrayView utf8);
    // Where the text of these bytes is kept, or nullptr.
    const Span* Find(QByteArrayView utf8, size_t hash) const;
    void Add(QByteArrayView utf8, size_t hash, Span span);
    qsizetype Count() const { return m_count; }
    // Forgets every text, keeping the room they took.
    void Clear();

private:
    struct Slot
    {
        size_t hash = 0;
        qsizetype at = -1;   // where its bytes start in m_bytes; -1: the slot is free
        qsizetype length = 0;
        Span span;
    };
    void Grow();

    std::vector<Slot> m_slots;   // a power of two in size, at most half full
    QByteArray m_bytes;
    qsizetype m_count = 0;
};
