/*
 * Gives each distinct byte text a number and finds it again through a hash table with linear
 * probing. Number hashes a text, lets PlaceOf find its place or the empty one where it belongs,
 * and there appends the bytes and fills the place. Grow keeps empty places in the table, which
 * PlaceOf relies on to end its search.
 */
#include "db/NumberedTexts.h"

#include <algorithm>
#include <cstring>

namespace {

// Two words mixed by a multiplication whose 128 bits are folded: every bit of each moves the
// whole hash.
quint64 Mix(quint64 a, quint64 b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return quint64(product) ^ quint64(product >> 64);
}

constexpr quint64 kSeeds[] = {0xa0761d6478bd642fULL, 0xe7037ed1a0b428dbULL, 0x8ebc6af09c88c6e3ULL};

} // namespace

quint64 NumberedTexts::HashOf(QByteArrayView text)
{
    // Read in place, a word at a time, the last one reaching back from the end: most texts of a
    // book are a word or two long.
    const char* at = text.data();
    const qsizetype size = text.size();
    quint64 first = 0;
    quint64 last = 0;
    quint64 hash = kSeeds[0] ^ quint64(size);
    if (size >= 8) {
        qsizetype from = 0;
        for (; size - from > 16; from += 16)
            hash = Mix(Word(at + from) ^ kSeeds[1], Word(at + from + 8) ^ hash);
        // What the rounds left may be shorter than a word: it is read from the end back.
        first = Word(at + qMin(from, size - 8));
        // The two words may overlap, so no byte is missed: 12 bytes are read at 0 and 4, while 20
        // bytes take one round and then read at 12 twice.
        last = Word(at + size - 8);
    } else if (size >= 4) {
        first = Half(at);
        last = Half(at + size - 4);
    } else if (size > 0) {
        first = (quint64(uchar(at[0])) << 16) | (quint64(uchar(at[size / 2])) << 8) | uchar(at[size - 1]);
    }
    return Mix(kSeeds[1] ^ size, Mix(first ^ kSeeds[1], last ^ hash) ^ kSeeds[2]);
}

QByteArrayView NumberedTexts::TextAt(qsizetype at) const
{
    Length length = 0;
    // Lengths stand at any byte offset, so they are copied out rather than read through a cast
    // pointer. The view returned points into m_bytes and may dangle once another text is added.
    std::memcpy(&length, m_bytes.constData() + at, sizeof length);
    return QByteArrayView(m_bytes.constData() + at + qsizetype(sizeof length), length);
}

qsizetype NumberedTexts::PlaceOf(QByteArrayView text, quint64 hash) const
{
    // The table size is a power of two, so the mask wraps the index; an empty table must not get
    // here.
    const qsizetype mask = m_places.size() - 1;
    const quint32 high = quint32(hash >> 32);
    const Place* places = m_places.constData();
    for (qsizetype at = qsizetype(hash) & mask;; at = (at + 1) & mask) {
        const Place& place = places[at];
        if (place.number == kEmpty)
            return at;
        if (place.hash != high)
            continue;
        if (Same(TextAt(place.at), text))
            return at;
    }
}

void NumberedTexts::Grow()
{
    const qsizetype size = std::max<qsizetype>(16, 2 * m_places.size());
    m_places = QList<Place>(size, Place{0, kEmpty, 0});
    const qsizetype mask = size - 1;
    Place* places = m_places.data();
    for (qsizetype number = 0; number < m_texts.size(); ++number) {
        // Places keep only the high half of the hash, while the low bits choose the place, so each
        // text is hashed again.
        const quint64 hash = HashOf(At(number));
        qsizetype at = qsizetype(hash) & mask;
        while (places[at].number != kEmpty)
            at = (at + 1) & mask;
        places[at] = Place{quint32(hash >> 32), qint32(number), m_texts.at(number)};
    }
}

std::pair<qsizetype, bool> NumberedTexts::Number(QByteArrayView text)
{
    // Growing comes before the search, since it moves the places. The first 8 texts fit in 16
    // places; the ninth doubles them to 32.
    if (2 * (m_texts.size() + 1) > m_places.size())
        Grow();
    const quint64 hash = HashOf(text);
    const qsizetype at = PlaceOf(text, hash);
    if (const qint32 number = m_places.at(at).number; number != kEmpty)
        return {number, false};
    const qsizetype number = m_texts.size();
    const qsizetype from = m_bytes.size();
    const Length length = Length(text.size());
    m_bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    m_bytes.append(text);
    m_texts.append(from);
    m_places[at] = Place{quint32(hash >> 32), qint32(number), from};
    return {number, true};
}

qsizetype NumberedTexts::Find(QByteArrayView text) const
{
    if (m_places.isEmpty())
        return -1;
    // An empty place holds kEmpty, which is -1, the answer for an unknown text.
    return m_places.at(PlaceOf(text, HashOf(text))).number;
}
