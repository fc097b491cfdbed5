// Widget-free: needs no window and no database.
#pragma once

#include <QByteArrayView>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

// Values found by the UTF-8 bytes of a text as a row of a statement hands them over, with no
// copy of the bytes made to look them up: for readers of many rows that meet the same few
// texts (account ids, names) again and again. Empty and absent bytes are the same key.
template <typename T>
class BytesKeyed
{
public:
    // The value kept for these bytes, or nullptr.
    const T* Find(QByteArrayView bytes) const
    {
        const auto found = m_values.find(View(bytes));
        return found == m_values.end() ? nullptr : &found->second;
    }
    // Keeps a value for bytes not kept before.
    void Add(QByteArrayView bytes, T value) { m_values.emplace(std::string(View(bytes)), std::move(value)); }

private:
    static std::string_view View(QByteArrayView bytes) { return std::string_view(bytes.data(), size_t(bytes.size())); }
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
    };
    std::unordered_map<std::string, T, Hash, std::equal_to<>> m_values;
};
