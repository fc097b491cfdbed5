/*
 * Adds up character advances in 64ths of a pixel, measuring each character once per font. One
 * character at or beyond kTable sends the whole text to Whole, which remembers shaped widths by
 * string.
 */
#include "controls/list/TextBound.h"

#include <cmath>

TextBound::TextBound(const QFont& font)
    : m_fm(font)
    , m_whole(font)
{
    m_advance.fill(-1);
}

qint32 TextBound::Advance(QChar c)
{
    // Rounded up, so that a sum of them is never below the advances' own sum.
    return qint32(std::ceil(m_fm.horizontalAdvance(c) * kUnits));
}

bool TextBound::Units(QStringView text, qint64& units)
{
    units = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= kTable)
            return false;
        if (m_advance[u] < 0)
            m_advance[u] = Advance(c);
        units += m_advance[u];
    }
    return true;
}

int TextBound::Width(QStringView text)
{
    qint64 units = 0;
    if (!Units(text, units))
        return Whole(text.toString());
    // Adding kUnits - 1 rounds up to whole pixels: 64 units give 1, 65 give 2, an empty text 0.
    return int((units + kUnits - 1) / kUnits);
}

int TextBound::Whole(const QString& text)
{
    auto it = m_texts.constFind(text);
    if (it != m_texts.constEnd())
        return *it;
    if (m_texts.size() >= kWholeTexts)
        m_texts.clear();
    const int w = m_whole.horizontalAdvance(text);
    m_texts.insert(text, w);
    return w;
}
