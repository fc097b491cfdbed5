#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QWidget>

// Pictures of the drawn controls for the tests: grab() paints the widget for real.
namespace ControlTestPictures {

inline QImage Render(QWidget* widget, const QString& name = QString())
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Set KELVORA_CONTROL_PICTURES to a folder to look at what the controls draw.
    const QString folder = qEnvironmentVariable("KELVORA_CONTROL_PICTURES");
    if (!folder.isEmpty() && !name.isEmpty()) {
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    return image;
}

inline QColor Pixel(const QImage& image, int x, int y) { return QColor::fromRgb(image.pixel(x, y)); }

// The bounding box of the pixels of `area` that differ from `background`.
inline QRect InkBounds(const QImage& image, const QRect& area, const QColor& background)
{
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Pixel(image, x, y) != background) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace ControlTestPictures
