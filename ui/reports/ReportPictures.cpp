/*
 * Paints the report buttons' pictures and hands them out by name. Icon asks Picture for a small
 * and a large form; Picture looks in its cache first and on a miss calls a drawing function, which
 * paints through OnGrid16. Shapes are given in grid units, so one set of coordinates serves both
 * sizes. QPixmap needs a running GUI application and its main thread, so calls belong there.
 */
#include "ui/reports/ReportPictures.h"

#include <QHash>
#include <QImage>
#include <QPainter>

namespace {

// A picture of size x size, drawn on a 16-unit grid scaled to it.
template <class Paint>
QPixmap OnGrid16(int size, Paint paint)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill they would show around the shapes.
    image.fill(Qt::transparent);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    // At size 32 the factor is 2, so a pen of 0.8 units draws 1.6 pixels wide.
    g.scale(size / 16.0, size / 16.0);
    paint(g);
    g.end();
    return QPixmap::fromImage(image);
}

// A grey printer with a sheet of paper coming out of it.
QPixmap DrawPrinter(int size)
{
    return OnGrid16(size, [](QPainter& g) {
        g.setPen(QPen(QColor(0x40, 0x40, 0x40), 0.8));
        g.setBrush(Qt::white);
        g.drawRect(QRectF(4.5, 1.5, 7, 5));                      // paper waiting
        g.setBrush(QColor(0x90, 0x90, 0x98));
        // Later shapes cover earlier ones: the body starts at y 6.0 and hides the foot of the
        // waiting paper, which reaches 6.5.
        g.drawRoundedRect(QRectF(1.5, 6.0, 13, 6), 1.2, 1.2);    // body
        g.setBrush(Qt::white);
        g.drawRect(QRectF(4.5, 10.0, 7, 4.5));                   // paper printed
        g.setPen(QPen(QColor(0x30, 0x30, 0xC0), 0.7));
        g.drawLine(QPointF(5.5, 11.5), QPointF(10.5, 11.5));
        g.drawLine(QPointF(5.5, 13.0), QPointF(9.5, 13.0));
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0x20, 0xC0, 0x20));
        g.drawEllipse(QPointF(12.5, 8.0), 0.8, 0.8);             // power light
    });
}

// A green workbook sheet with a white cross over a grid.
QPixmap DrawWorkbook(int size)
{
    return OnGrid16(size, [](QPainter& g) {
        g.setPen(QPen(QColor(0x10, 0x60, 0x30), 0.8));
        g.setBrush(Qt::white);
        g.drawRect(QRectF(5.5, 2.5, 9, 11));
        g.setPen(QPen(QColor(0x10, 0x80, 0x40), 0.6));
        for (double y : {5.5, 8.0, 10.5})
            g.drawLine(QPointF(5.5, y), QPointF(14.5, y));
        g.drawLine(QPointF(10.0, 2.5), QPointF(10.0, 13.5));
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0x1D, 0x6F, 0x42));
        // Painted after the sheet, since it overlaps the sheet's left part from x 5.5 to 9.
        g.drawRoundedRect(QRectF(1.0, 4.0, 8, 8), 1.0, 1.0);
        g.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(3.0, 6.0), QPointF(7.0, 10.0));
        g.drawLine(QPointF(7.0, 6.0), QPointF(3.0, 10.0));
    });
}

} // namespace

QPixmap ReportPictures::Picture(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    QPixmap picture;
    if (name == QLatin1String("print16"))
        picture = DrawPrinter(16);
    else if (name == QLatin1String("print32"))
        picture = DrawPrinter(32);
    else if (name == QLatin1String("ExcelL"))
        picture = DrawWorkbook(16);
    else if (name == QLatin1String("ExcelH"))
        picture = DrawWorkbook(32);
    else
        return QPixmap();
    // Unknown names have returned by now, so the cache never grows beyond the names listed above.
    cache.insert(name, picture);
    return picture;
}

QIcon ReportPictures::Icon(const QString& name)
{
    QIcon icon;
    if (name == QLatin1String("print")) {
        icon.addPixmap(Picture(QStringLiteral("print16")));
        icon.addPixmap(Picture(QStringLiteral("print32")));
    } else if (name == QLatin1String("Excel")) {
        icon.addPixmap(Picture(QStringLiteral("ExcelL")));
        icon.addPixmap(Picture(QStringLiteral("ExcelH")));
    }
    // Any other name gives an icon without pictures.
    return icon;
}
