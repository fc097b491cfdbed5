#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The controls' own pictures, drawn once in code and kept for the run.
// Names: "OK16", "OK32", "Cancel16", "Cancel32", "Print16", "Print32", "Excel16",
// "Excel32", "Transfer16", "Transfer32" (button icons), "ModifyGlyph"
// (32 x 32 crop sign) and "InactiveOverlay" (60 x 60 prohibition sign).
class ControlPictures
{
public:
    static QPixmap Picture(const QString& name);
    // "OK", "Cancel", "Print", "Excel" or "Transfer": the 16-pixel picture with its 32-pixel form in one icon.
    static QIcon Icon(const QString& name);
};
