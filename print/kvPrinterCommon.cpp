/*
 * Turns the engine's plain font records into Qt fonts and metrics and places single lines of text
 * on a surface. Write and JustifyText draw with whatever font the surface already has. Fonts and
 * metrics are cached in function statics without a lock, so they are meant for one thread.
 */
#include "print/kvPrinterCommon.h"

#include "core/FixedText.h"
#include "controls/ControlDrawing.h"
#include "print/Graphics.h"

#include <QPaintDevice>
#include <list>
#include <vector>
#include <QPrinter>
#include <QStringList>

namespace kvPrinterCommon {

std::unique_ptr<QPrinter> mPrinterSetup;

kvFont CreateBaseFont()
{
    kvFont font;
    font.TextFont = QStringLiteral("System");
    font.TextSize = 12;
    font.TextColor = QColor(0, 0, 0);
    return font;
}

QFont QtFont(const kvFont& font)
{
    // A report asks for the same few fonts thousands of times.
    static std::vector<std::pair<kvFont, QFont>> cache;
    for (const auto& entry : cache) {
        if (entry.first == font)
            return entry.second;
    }
    QFont qt = ControlDrawing::Font(FixedText(font.TextFont, 100), font.TextSize, font.Bold, font.Italic,
                                    font.Underline);
    // Without a size the engine's base size applies, so that measuring and drawing agree.
    if (font.TextSize <= 0)
        qt.setPixelSize(12);
    // The result is returned by value, so emptying the cache takes nothing away from earlier
    // callers.
    if (cache.size() > 64)
        cache.clear();
    cache.emplace_back(font, qt);
    return qt;
}

const QFontMetricsF& Metrics(const kvFont& font, QPaintDevice* device)
{
    struct Entry
    {
        kvFont font;
        int devType;
        int dpi;
        QFontMetricsF metrics;
    };
    // Keyed by the kind and resolution of the device, never by its address.
    static std::list<Entry> cache;
    // Without a device both keys are -1, which keeps the screen's metrics apart from those of real
    // devices.
    const int devType = device ? device->devType() : -1;
    const int dpi = device ? device->logicalDpiY() : -1;
    for (const Entry& entry : cache) {
        if (entry.devType == devType && entry.dpi == dpi && entry.font == font)
            return entry.metrics;
    }
    // Callers get a reference into this list. A list leaves its other entries in place when one is
    // added or dropped, but the oldest goes once there are more than 64, so a reference should not
    // be kept for long.
    if (cache.size() > 64)
        cache.pop_front();
    const QFont qt = QtFont(font);
    cache.push_back({font, devType, dpi, device ? QFontMetricsF(qt, device) : QFontMetricsF(qt)});
    return cache.back().metrics;
}

void Write(Graphics& g, const QString& text, const QString& horizontal, const QString& vertical)
{
    // In a width of 200, a text 60 wide starts at 70 for "C" and at 140 for "R". Fractions are cut
    // to whole units.
    const double W = g.Width();
    const double w = g.StringWidth(text);
    double x = 0;
    if (horizontal.compare(QStringLiteral("L"), Qt::CaseInsensitive) == 0)
        x = 0;
    else if (horizontal.compare(QStringLiteral("C"), Qt::CaseInsensitive) == 0)
        x = qint64((W - w) / 2);
    else if (horizontal.compare(QStringLiteral("R"), Qt::CaseInsensitive) == 0)
        x = qint64(W - w);
    // Compressed to the width from the left edge: a negative x would cut the first digits.
    if (w > W)
        x = 0;

    double y = 0;
    if (vertical.compare(QStringLiteral("T"), Qt::CaseInsensitive) == 0)
        y = g.TextHeight() + 2;
    else if (vertical.compare(QStringLiteral("C"), Qt::CaseInsensitive) == 0)
        y = qint64(g.TextAscent() + (g.Height() - g.TextHeight()) / 2.0);
    else if (vertical.compare(QStringLiteral("B"), Qt::CaseInsensitive) == 0)
        y = g.Height() - 5;

    g.DrawString(text, x, y, W, true);
}

void JustifyText(Graphics& g, const QString& text)
{
    // Erasing comes first, so a text without words still leaves an empty surface.
    g.ClearRect(0, 0, g.Width(), g.Height());
    QStringList words;
    for (const QString& piece : text.split(QLatin1Char(' '))) {
        if (!piece.trimmed().isEmpty())
            words << piece;
    }
    const qsizetype n = words.size();
    if (n == 0)
        return;
    const qint64 T = qint64(g.StringWidth(words.join(QLatin1Char(' '))));
    double G = 0;
    // With fewer than three words there is no space to share out, and the divisor would be zero or
    // negative. A single word ends up flush right, two words stand at the two edges.
    if (n >= 3)
        G = (g.Width() - T) / double(n - 2);
    const double y = qint64(g.TextAscent() + (g.Height() - g.TextHeight()) / 2.0);
    qint64 x = 0;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QString word = words.at(i) + QLatin1Char(' ');
        g.DrawString(word, double(x), y, 0, false);
        x = qint64(x + g.StringWidth(word) + G);
    }
    const QString& last = words.constLast();
    g.DrawString(last, double(qint64(g.Width() - g.StringWidth(last))), y, 0, false);
}

void DebugLog(const QString& text)
{
    ControlDrawing::DebugLog(text);
}

} // namespace kvPrinterCommon
