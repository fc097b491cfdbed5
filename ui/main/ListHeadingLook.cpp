/*
 * Puts a new ListBoxHeading on the given list and sets its font, colours and outline;
 * ListLook::NewHeading takes the same steps, so a change here leaves headings made there
 * unchanged.
 */
#include "ui/main/ListHeadingLook.h"

#include "controls/ListBoxHeading.h"

ListBoxHeading* ListHeadingLook::NewHeading(QWidget* list, int textSize, const QColor& text, const QColor& top,
                                            const QColor& bottom, const QColor& outline)
{
    auto* heading = new ListBoxHeading(list);
    heading->SetTextFont(QStringLiteral("Gill Sans"), textSize);
    heading->TextColor = text;
    heading->BackColorTop = top;
    heading->BackColorBottom = bottom;
    heading->GradientFillOrientation = 0;
    heading->OutlineColor = outline;
    return heading;
}
