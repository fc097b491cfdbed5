#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringView>
#include <array>

// How wide a text can be in a font, without shaping it: the sum of its characters'
// advances, each measured once and rounded up. No text is given less than it needs
// (kerning only narrows). Text beyond the Latin letters and punctuation, where shaping
// matters, is measured whole and remembered.
class TextBound
{
public:
    explicit TextBound(const QFont& font);

    int Width(QStringView text);
    // The text's own width as the font shapes it, remembered: for texts met again and again
    // (a payee's first characters, fill after fill).
    int Exact(const QString& text) { return Whole(text); }

private:
    static constexpr char16_t kTable = 0x0250;   // Latin letters, extended ones included
    static constexpr int kWholeTexts = 4096;     // remembered at most, then forgotten at once
    static constexpr int kUnits = 64;            // advances are summed in 64ths of a pixel

    // The sum of the characters' advances, in units; false when one lies beyond the table.
    bool Units(QStringView text, qint64& units);
    qint32 Advance(QChar c);
    int Whole(const QString& text);

    QFontMetricsF m_fm;
    QFontMetrics m_whole;
    std::array<qint32, kTable> m_advance;   // -1: not measured yet
    QHash<QString, int> m_texts;
};
