#pragma once

#include <QColor>

class ListBoxHeading;
class QWidget;

// The one way the lists of the main window put their drawn heading on:
// Gill Sans titles over a top-to-bottom gradient band.
class ListHeadingLook
{
public:
    static ListBoxHeading* NewHeading(QWidget* list, int textSize, const QColor& text, const QColor& top,
                                      const QColor& bottom, const QColor& outline);
};
