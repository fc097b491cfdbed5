#pragma once

#include <QFont>
#include <QString>

class QPainter;

// Drawing services shared by the drawn controls: fonts with a fallback for the
// macOS faces Linux lacks, one-line text shortened with an ellipsis, framework-style
// outlines, and the controls' debug log.
class ControlDrawing
{
public:
    // "System" (or "") is the application's font; a size of 0 keeps its size.
    // Sizes are pixels, as a macOS point is one pixel at the controls' resolution.
    static QFont Font(const QString& name, qint64 size, bool bold = false, bool italic = false,
                      bool underline = false);

    // Draws text on one line at a baseline, shortened with a trailing ellipsis
    // when it is wider than width.
    static void DrawCondensed(QPainter& g, int x, int baseline, const QString& text, int width);

    // One line of text vertically centred on a surface of w x h (the painter's
    // origin at its top-left): align 0 left, 1 centred, 2 right, other values x = 0.
    static void WriteString(QPainter& g, int w, int h, const QString& text, qint64 align, qint64 margin);

    // A one-pixel frame covering x .. x + w - 1 and y .. y + h - 1 in the pen's colour.
    static void OutlineRect(QPainter& g, int x, int y, int w, int h);

    // The controls' and the print engine's diagnostic texts. They go nowhere unless the
    // log is switched on (tests switch it on to capture them with a message handler).
    static void DebugLog(const QString& text);
    static void SetDebugLogOn(bool on);
    static bool DebugLogOn();
};
