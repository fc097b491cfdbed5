#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

// Texts made from UTF-8 bytes that repeat down a long list (types, payees, account
// names): each distinct one is kept with its bytes, so that a row that repeats it shares
// the one text. The bytes lie in one block and the texts in one table, so keeping one
// asks for no memory of its own.
class SharedTexts
{
public:
    static size_t HashOf(QByteArrayView utf8);
    // The text kept for these bytes, or nullptr.
    const QString* Find(QByteArrayView utf8, size_t hash) const;
    void Add(QByteArrayView utf8, size_t hash, const QString& text);
    qsizetype Count() const { return m_count; }
    void Clear();

private:
    struct Slot
    {
        size_t hash = 0;
        qsizetype at = -1;   // where its bytes start in m_bytes; -1: the slot is free
        qsizetype length = 0;
        QString text;
    };
    void Grow();

    std::vector<Slot> m_slots;   // a power of two in size, at most half full
    QByteArray m_bytes;
    qsizetype m_count = 0;
};
