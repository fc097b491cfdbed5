/*
 * Builds fonts and draws single lines of text and frames on a painter the caller owns. Aligned
 * text is placed first and then handed to the condensed drawing, which measures and shortens it
 * with the painter's current font, so the font must be set before the call. The log switch is one
 * flag for the whole process.
 */
#include "controls/ControlDrawing.h"

#include <QApplication>
#include <QDebug>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

QFont ControlDrawing::Font(const QString& name, qint64 size, bool bold, bool italic, bool underline)
{
    QFont font = QApplication::font();
    if (!name.isEmpty() && name.compare(QStringLiteral("System"), Qt::CaseInsensitive) != 0) {
        // A face the machine lacks falls back to a plain sans-serif one.
        font.setFamilies({name, QStringLiteral("DejaVu Sans")});
        font.setStyleHint(QFont::SansSerif);
    }
    if (size > 0)
        font.setPixelSize(int(size));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

void ControlDrawing::DrawCondensed(QPainter& g, int x, int baseline, const QString& text, int width)
{
    const QString shown = g.fontMetrics().elidedText(text, Qt::ElideRight, qMax(0, width));
    g.drawText(x, baseline, shown);
}

void ControlDrawing::WriteString(QPainter& g, int w, int h, const QString& text, qint64 align, qint64 margin)
{
    const QFontMetrics fm = g.fontMetrics();
    const double textWidth = QFontMetricsF(g.font()).horizontalAdvance(text);
    const int baseline = int(fm.ascent() + (h - fm.height()) / 2.0);
    double x = 0;
    switch (align) {
    case 0: x = double(margin); break;
    // Text wider than the surface would start at a negative x, so the margin is the least: w 100,
    // margin 4 and text 120 give -10, hence 4, and the text is cut to 92 pixels.
    case 1: x = qMax(double(margin), double(qint64((w - textWidth) / 2.0))); break;
    case 2: x = qMax(double(margin), double(qint64(w - margin - textWidth))); break;
    default: x = 0; break;
    }
    DrawCondensed(g, int(x), baseline, text, int(w - 2 * margin));
}

void ControlDrawing::OutlineRect(QPainter& g, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0) return;
    g.save();
    g.setBrush(Qt::NoBrush);
    g.setRenderHint(QPainter::Antialiasing, false);
    // Qt's outline with a one-pixel pen reaches one pixel past the given width and height, hence
    // the minus 1.
    g.drawRect(x, y, w - 1, h - 1);
    g.restore();
}

namespace {
// Off in every build the program runs in: the log is for whoever debugs the controls.
bool gDebugLogOn = false;
}

void ControlDrawing::SetDebugLogOn(bool on)
{
    gDebugLogOn = on;
}

bool ControlDrawing::DebugLogOn()
{
    return gDebugLogOn;
}

void ControlDrawing::DebugLog(const QString& text)
{
    if (gDebugLogOn)
        qDebug().noquote() << text;
}
