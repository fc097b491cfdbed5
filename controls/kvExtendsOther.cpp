/*
 * Filters a text down to number characters, and centres one widget over another by way of their
 * window's coordinates.
 */
#include "controls/kvExtendsOther.h"

#include <QWidget>

namespace kvExtendsOther {

QString NumbersOnly(const QString& text)
{
    static const QString kept = QStringLiteral("1234567890-+.");
    QString result;
    for (const QChar c : text) {
        // Order and repeats are kept, so "1,234.50 kr" gives "1234.50" but "1-2" stays "1-2",
        // which is no number.
        if (kept.contains(c))
            result += c;
    }
    return result;
}

void CenterMe(QWidget* control, QWidget* outer)
{
    if (!control || !outer)
        return;
    // Both rectangles in the coordinates of the control's parent, which may differ from the outer's.
    QWidget* window = control->window();
    const QPoint outerTopLeft = outer->isWindow() ? QPoint(0, 0) : outer->mapTo(window, QPoint(0, 0));
    // An outer 400 wide at x 100 puts a control 100 wide at 250.
    const double left = outerTopLeft.x() + (outer->width() - control->width()) / 2.0;
    const double top = outerTopLeft.y() + (outer->height() - control->height()) / 2.0;
    QPoint target(static_cast<int>(left), static_cast<int>(top));
    // move() counts from the parent, so a nested control needs the target converted.
    if (QWidget* parent = control->parentWidget(); parent && parent != window)
        target = parent->mapFrom(window, target);
    control->move(target);
    control->update();
}

} // namespace kvExtendsOther
