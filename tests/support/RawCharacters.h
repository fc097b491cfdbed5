#pragma once

#include <QChar>
#include <QString>

#include <algorithm>

// A character that must not reach a message raw: a control character, or one that turns the
// direction of what follows or starts a line.
inline bool RawInMessage(QChar c)
{
    const char16_t u = c.unicode();
    return c.category() == QChar::Other_Control || u == 0x061C || u == 0x200E || u == 0x200F
           || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x2028 || u == 0x2029;
}

inline bool HoldsRawCharacters(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), RawInMessage);
}
