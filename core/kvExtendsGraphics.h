// Widget-free: needs no window and no database.
#pragma once

#include <QColor>
#include <QPalette>

#include <initializer_list>

namespace kvExtendsGraphics {

// Each of red, green and blue replaced by 255 less its value; the result is opaque.
QColor ColorOpposite(const QColor& color);

// The contrast a selected row's text and background are chosen for. Its text is drawn
// antialiased in a small font whose strokes seldom cover a pixel whole (their brightest
// pixels are a tenth to a fifth of the way to the background): chosen at 7:1, it is still
// above 4.5:1 as painted.
constexpr double kSelectionContrast = 7.0;

// The contrast ratio of two colours (1 to 21), from their relative luminance.
double Contrast(const QColor& a, const QColor& b);
// The colour with its hue and saturation kept and its lightness moved as little as needed
// (darker at an equal step) for a contrast of at least `ratio` against every background;
// where no lightness reaches it, the lightness that comes nearest.
QColor Readable(const QColor& color, std::initializer_list<QColor> backgrounds, double ratio = 4.5);
// The palette with the background of its selected rows moved in lightness, hue kept, until the
// selected text reads on it at kSelectionContrast, in the active and inactive colour groups (a
// disabled list's greyed selection is left as the platform draws it).
QPalette ReadableSelection(QPalette palette);

} // namespace kvExtendsGraphics
