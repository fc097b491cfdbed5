/*
 * Bounds a text's width by adding up character advances kept in a table, and turns to whole-text
 * measuring at the first character beyond that table.
 */
#include "controls/TextBound.h"

#include <cmath>

TextBound::TextBound(const QFont& font)
    : m_fm(font)
    , m_whole(font)
{
    // Minus one marks an advance not measured yet, as zero is a real width.
    m_advance.fill(-1);
}

int TextBound::Width(const QString& text)
{
    qreal sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= kTable)
            return Whole(text);
        if (m_advance[u] < 0)
            m_advance[u] = m_fm.horizontalAdvance(c);
        sum += m_advance[u];
    }
    return int(std::ceil(sum));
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
