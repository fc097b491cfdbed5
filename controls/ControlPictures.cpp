#include "controls/ControlPictures.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

QImage Blank(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A picture of size x size, drawn by paint on a 16-unit grid scaled to it.
template <class Paint>
QImage OnGrid16(int size, Paint paint)
{
    QImage image = Blank(size);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.scale(size / 16.0, size / 16.0);
    paint(g);
    return image;
}

// A green tick.
QImage DrawOK(int size)
{
    return OnGrid16(size, [](QPainter& g) {
        QPainterPath tick;
        tick.moveTo(2.5, 8.5);
        tick.lineTo(6.5, 12.5);
        tick.lineTo(13.5, 3.5);
        g.setPen(QPen(QColor(0x00, 0x90, 0x30), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPath(tick);
    });
}

// A red cross.
QImage DrawCancel(int size)
{
    return OnGrid16(size, [](QPainter& g) {
        g.setPen(QPen(QColor(0xD0, 0x20, 0x20), 2.6, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        g.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    });
}

// Two arrows passing each other: money moved from one account to another.
QImage DrawTransfer(int size)
{
    return OnGrid16(size, [](QPainter& g) {
        g.setPen(QPen(QColor(0x10, 0x60, 0xC0), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawLine(QPointF(2, 5), QPointF(13, 5));
        g.drawPolyline(QPolygonF{QPointF(10, 2), QPointF(13.5, 5), QPointF(10, 8)});
        g.setPen(QPen(QColor(0x00, 0x90, 0x30), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawLine(QPointF(14, 11), QPointF(3, 11));
        g.drawPolyline(QPolygonF{QPointF(6, 8), QPointF(2.5, 11), QPointF(6, 14)});
    });
}

// A printer: grey body, white sheet fed in at the top and out at the front.
QImage DrawPrint(int size)
{
    return OnGrid16(size, [](QPainter& g) {
        g.setPen(QPen(QColor(0x40, 0x40, 0x40), 0.8));
        g.setBrush(Qt::white);
        g.drawRect(QRectF(4.5, 1.5, 7, 5));
        g.setBrush(QColor(0x90, 0x90, 0x98));
        g.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.2, 1.2);
        g.setBrush(Qt::white);
        g.drawRect(QRectF(4.5, 9.5, 7, 5));
        g.setPen(QPen(QColor(0x60, 0x60, 0x60), 0.7));
        g.drawLine(QPointF(6, 11.5), QPointF(10, 11.5));
        g.drawLine(QPointF(6, 13), QPointF(10, 13));
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0x20, 0xC0, 0x40));
        g.drawEllipse(QPointF(12.3, 7.5), 0.8, 0.8);
    });
}

// A green workbook: a sheet with a grid and a white cross on its green front.
QImage DrawExcel(int size)
{
    return OnGrid16(size, [](QPainter& g) {
        g.setPen(QPen(QColor(0x1D, 0x6F, 0x42), 0.8));
        g.setBrush(Qt::white);
        g.drawRect(QRectF(6.5, 2.5, 8, 11));
        for (double y = 5.5; y < 13; y += 2.5)
            g.drawLine(QPointF(6.5, y), QPointF(14.5, y));
        g.drawLine(QPointF(10.5, 2.5), QPointF(10.5, 13.5));
        g.setBrush(QColor(0x1D, 0x6F, 0x42));
        g.drawRoundedRect(QRectF(1.5, 4, 8, 8), 1, 1);
        g.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(3.7, 6.2), QPointF(7.3, 9.8));
        g.drawLine(QPointF(7.3, 6.2), QPointF(3.7, 9.8));
    });
}

// Crop sign: a bracket with its corner at the lower left and one with its corner at
// the upper right, 5-pixel strokes crossing with a one-pixel gap.
QImage DrawModify()
{
    QImage image = Blank(32);
    QPainter g(&image);
    const QColor black(0, 0, 0);
    // Upper-right bracket first; the lower-left one then cuts its gap through it.
    g.fillRect(0, 5, 27, 5, black);
    g.fillRect(22, 5, 5, 27, black);
    const QRect lowerVertical(5, 0, 5, 27), lowerHorizontal(5, 22, 27, 5);
    g.setCompositionMode(QPainter::CompositionMode_Clear);
    g.fillRect(lowerVertical.adjusted(-1, -1, 1, 1), Qt::transparent);
    g.fillRect(lowerHorizontal.adjusted(-1, -1, 1, 1), Qt::transparent);
    g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    g.fillRect(lowerVertical, black);
    g.fillRect(lowerHorizontal, black);
    return image;
}

// Bright red ring with a bar from upper right to lower left.
QImage DrawInactive()
{
    QImage image = Blank(60);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(251, 0, 7), 6));
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(QPointF(30, 30), 25, 25);
    g.drawLine(QPointF(47.7, 12.3), QPointF(12.3, 47.7));
    return image;
}

QImage Draw(const QString& name)
{
    if (name == QLatin1String("OK16")) return DrawOK(16);
    if (name == QLatin1String("OK32")) return DrawOK(32);
    if (name == QLatin1String("Cancel16")) return DrawCancel(16);
    if (name == QLatin1String("Cancel32")) return DrawCancel(32);
    if (name == QLatin1String("Print16")) return DrawPrint(16);
    if (name == QLatin1String("Print32")) return DrawPrint(32);
    if (name == QLatin1String("Excel16")) return DrawExcel(16);
    if (name == QLatin1String("Excel32")) return DrawExcel(32);
    if (name == QLatin1String("Transfer16")) return DrawTransfer(16);
    if (name == QLatin1String("Transfer32")) return DrawTransfer(32);
    if (name == QLatin1String("ModifyGlyph")) return DrawModify();
    if (name == QLatin1String("InactiveOverlay")) return DrawInactive();
    return {};
}

} // namespace

QPixmap ControlPictures::Picture(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    auto found = cache.constFind(name);
    if (found != cache.constEnd()) return *found;
    const QPixmap picture = QPixmap::fromImage(Draw(name));
    cache.insert(name, picture);
    return picture;
}

QIcon ControlPictures::Icon(const QString& name)
{
    QIcon icon;
    icon.addPixmap(Picture(name + QStringLiteral("16")));
    icon.addPixmap(Picture(name + QStringLiteral("32")));
    return icon;
}
