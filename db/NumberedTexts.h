#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstring>
#include <utility>

// Texts as their bytes, each numbered once, from 0 in the order first met. A text is found
// through a table of places (open addressing, kept at most half full), each holding a part of
// the text's hash, its number and where its bytes stand, the texts' bytes one after another each
// behind its length: a text looked up costs a hash, a place or two and one comparison of bytes,
// however many there are. A copy shares what it holds until either is added to.
class NumberedTexts
{
public:
    // The number of `text`, and whether it was met now for the first time.
    std::pair<qsizetype, bool> Number(QByteArrayView text);
    // The number of `text`; -1 where it was never met.
    qsizetype Find(QByteArrayView text) const;
    QByteArrayView At(qsizetype number) const { return TextAt(m_texts.at(number)); }
    qsizetype size() const { return m_texts.size(); }

    // Whether two texts are the same bytes: asked of most movements' texts, against the one
    // before; short ones (most of a book's) are compared a word at a time, in place.
    static bool Same(QByteArrayView text, QByteArrayView other)
    {
        const qsizetype size = text.size();
        if (size != other.size())
            return false;
        const char* a = text.data();
        const char* b = other.data();
        if (size > 16)
            return std::memcmp(a, b, size_t(size)) == 0;
        if (size >= 8)
            return Word(a) == Word(b) && Word(a + size - 8) == Word(b + size - 8);
        if (size >= 4)
            return Half(a) == Half(b) && Half(a + size - 4) == Half(b + size - 4);
        for (qsizetype i = 0; i < size; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

private:
    // A place: the high bits of the text's hash, its number and where it stands in m_bytes; an
    // empty place holds kEmpty.
    struct Place
    {
        quint32 hash;
        qint32 number;
        qsizetype at;
    };
    static constexpr qint32 kEmpty = -1;
    using Length = qint32;

    static quint64 Word(const char* at)
    {
        quint64 word;
        std::memcpy(&word, at, sizeof word);
        return word;
    }
    static quint32 Half(const char* at)
    {
        quint32 half;
        std::memcpy(&half, at, sizeof half);
        return half;
    }
    static quint64 HashOf(QByteArrayView text);
    QByteArrayView TextAt(qsizetype at) const;
    // The place where `text` (of that hash) stands, or the empty place where it would.
    qsizetype PlaceOf(QByteArrayView text, quint64 hash) const;
    void Grow();

    QByteArray m_bytes;       // every text, its length and its bytes, one after another
    QList<qsizetype> m_texts; // where each stands in m_bytes, by number
    QList<Place> m_places;    // a power of two of them, or none
};
