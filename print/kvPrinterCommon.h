#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <memory>

class Graphics;
class QPaintDevice;
class QPrinter;

// The value records of the table print engine. Plain values: a copy copies every field.
struct kvFont
{
    QString TextFont;     // family; empty means none set (kept to 100 bytes)
    qint64 TextSize = 0;  // points, which are the page's units
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QColor TextColor = QColor(0, 0, 0);

    bool operator==(const kvFont&) const = default;
};

struct kvBox
{
    bool Top = false;
    bool Bottom = false;
    bool Left = false;
    bool Right = false;
};

// Line-style codes of each edge (0 solid; see kvCell for the dash codes).
struct kvBoxStyle
{
    qint64 Top = 0;
    qint64 Bottom = 0;
    qint64 Left = 0;
    qint64 Right = 0;
};

struct kvMargins
{
    qint64 Top = 0;
    qint64 Bottom = 0;
    qint64 Left = 0;
    qint64 Right = 0;
};

// What every piece of the print engine shares: the default font, the two routines
// that place one line of text on a surface, the diagnostic sink and the run's page setup.
namespace kvPrinterCommon {

// "System", 12, plain, black.
kvFont CreateBaseFont();

// The Qt font of a print font; sizes are points of the 72-unit page.
QFont QtFont(const kvFont& font);
// Its metrics on a device (the screen's when none).
const QFontMetricsF& Metrics(const kvFont& font, QPaintDevice* device);

// One line of text on g: horizontal "L", "C", "R", vertical "T", "C", "B" (any case);
// another code puts the text at 0 on that axis. A text wider than g is compressed
// sideways to g's width from its left edge, so it is never cut.
void Write(Graphics& g, const QString& text, const QString& horizontal, const QString& vertical);

// Erases g and spreads the words of text over its whole width, the last one flush right.
void JustifyText(Graphics& g, const QString& text);

// The engine's diagnostic texts; they go where the controls' diagnostics go.
void DebugLog(const QString& text);

// The page setup of the run: made by the first print and kept for every later one.
extern std::unique_ptr<QPrinter> mPrinterSetup;

} // namespace kvPrinterCommon
