#include "core/kvExtendsGraphics.h"

namespace kvExtendsGraphics {

QColor ColorOpposite(const QColor& color)
{
    const QRgb rgb = color.rgb();
    return QColor(255 - qRed(rgb), 255 - qGreen(rgb), 255 - qBlue(rgb));
}

} // namespace kvExtendsGraphics
