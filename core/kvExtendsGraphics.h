// Widget-free: needs no window and no database.
#pragma once

#include <QColor>

namespace kvExtendsGraphics {

// Each of red, green and blue replaced by 255 less its value; the result is opaque.
QColor ColorOpposite(const QColor& color);

} // namespace kvExtendsGraphics
