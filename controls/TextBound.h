#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <array>

// How wide a text can be in a font, without shaping it: the sum of its characters'
// advances, each measured once. No text is given less than it needs (kerning only
// narrows). Text beyond the Latin letters and punctuation, where shaping matters, is
// measured whole and remembered.
class TextBound
{
public:
    explicit TextBound(const QFont& font);

    int Width(const QString& text);

private:
    static constexpr char16_t kTable = 0x0250;   // Latin letters, extended ones included
    static constexpr int kWholeTexts = 4096;     // remembered at most, then forgotten at once

    int Whole(const QString& text);

    QFontMetricsF m_fm;
    QFontMetrics m_whole;
    std::array<qreal, kTable> m_advance;
    QHash<QString, int> m_texts;
};
