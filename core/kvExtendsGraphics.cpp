/*
 * Inverts colours, and picks legible ones by measuring contrast from luminance and changing
 * lightness. Readable searches outward from the colour's own lightness, judging each try by its
 * weakest contrast among the backgrounds; ReadableSelection applies it to a palette's selection.
 */
#include "core/kvExtendsGraphics.h"

#include <algorithm>
#include <cmath>

namespace kvExtendsGraphics {

QColor ColorOpposite(const QColor& color)
{
    const QRgb rgb = color.rgb();
    return QColor(255 - qRed(rgb), 255 - qGreen(rgb), 255 - qBlue(rgb));
}

namespace {

double Luminance(const QColor& c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double LeastContrast(const QColor& color, std::initializer_list<QColor> backgrounds)
{
    // 21 is the highest ratio there is, so it serves as the start of a minimum; an empty list
    // leaves it standing.
    double least = 21.0;
    for (const QColor& background : backgrounds)
        least = std::min(least, Contrast(color, background));
    return least;
}

} // namespace

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The lighter colour goes on top, so the order of arguments does not matter: black and white
    // give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Readable(const QColor& color, std::initializer_list<QColor> backgrounds, double ratio)
{
    if (LeastContrast(color, backgrounds) >= ratio)
        return color;
    const QColor hsl = color.toHsl();
    const int lightness = hsl.lightness();
    QColor nearest = color;
    double best = LeastContrast(color, backgrounds);
    // 255 steps reach every lightness from any start; those outside 0 to 255 are passed over.
    for (int step = 1; step <= 255; ++step) {
        for (const int l : {lightness - step, lightness + step}) {
            if (l < 0 || l > 255)
                continue;
            const QColor tried = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), l).toRgb();
            const double contrast = LeastContrast(tried, backgrounds);
            if (contrast >= ratio)
                return tried;
            // Strictly greater, so among equals the try closest to the original stays.
            if (contrast > best) {
                best = contrast;
                nearest = tried;
            }
        }
    }
    return nearest;
}

QPalette ReadableSelection(QPalette palette)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor text = palette.color(group, QPalette::HighlightedText);
        // Contrast is symmetric, so the text can stand as the background while the highlight is
        // moved.
        palette.setColor(group, QPalette::Highlight,
                         Readable(palette.color(group, QPalette::Highlight), {text}, kSelectionContrast));
    }
    return palette;
}

} // namespace kvExtendsGraphics
