// Widget-free: needs no window and no database.
#pragma once

#include <QByteArrayView>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Values found by the UTF-8 bytes of a text as a row of a statement hands them over, with no
// copy of the bytes made to look them up: for readers of many rows that meet the same few
// texts (account ids, names) again and again. Empty and absent bytes are the same key.
//
// It is asked once a row: a look-up is the bytes' hash and, mostly, one comparison. The keys
// lie in one table of places, a power of two of them and at most half taken; a key whose place
// is taken goes to the next free one, where it is looked for too.
template <typename T>
class BytesKeyed
{
public:
    // The value kept for these bytes, or nullptr.
    const T* Find(QByteArrayView bytes) const
    {
        if (m_places.empty())
            return nullptr;
        const std::string_view key = View(bytes);
        const size_t hash = Hash(key);
        for (size_t at = hash & Mask();; at = (at + 1) & Mask()) {
            const Place& place = m_places[at];
            if (!place.taken)
                return nullptr;
            if (place.hash == hash && place.key == key)
                return &place.value;
        }
    }
    // Keeps a value for bytes not kept before; bytes kept before keep their value.
    void Add(QByteArrayView bytes, T value)
    {
        if ((m_taken + 1) * 2 > m_places.size())
            Grow();
        const std::string_view key = View(bytes);
        Put(Place{Hash(key), std::string(key), std::move(value), true});
    }

private:
    struct Place
    {
        size_t hash = 0;
        std::string key;
        T value{};
        bool taken = false;
    };

    static std::string_view View(QByteArrayView bytes) { return std::string_view(bytes.data(), size_t(bytes.size())); }
    static size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
    size_t Mask() const { return m_places.size() - 1; }

    void Put(Place&& place)
    {
        for (size_t at = place.hash & Mask();; at = (at + 1) & Mask()) {
            Place& here = m_places[at];
            if (!here.taken) {
                here = std::move(place);
                ++m_taken;
                return;
            }
            if (here.hash == place.hash && here.key == place.key)
                return;
        }
    }
    void Grow()
    {
        std::vector<Place> kept;
        kept.swap(m_places);
        m_places.resize(kept.empty() ? 16 : kept.size() * 2);
        m_taken = 0;
        for (Place& place : kept)
            if (place.taken)
                Put(std::move(place));
    }

    std::vector<Place> m_places;
    size_t m_taken = 0;
};
