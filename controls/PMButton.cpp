/*
 * Draws a small button by hand from two flags, pointer over and button down, and turns a mouse
 * release into Action. The mouse handlers change the flags and ask for a repaint; paintEvent then
 * draws the background, the outline, the glyph and, when disabled, an overlay, in that order.
 */
#include "controls/PMButton.h"

#include "controls/ControlDrawing.h"
#include "controls/ControlPictures.h"

#include <QMouseEvent>
#include <QPainter>

PMButton::PMButton(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

PMButton* PMButton::Make(QWidget* parent, const QString& name, qint64 plusMinus, int size)
{
    auto* button = new PMButton(parent);
    button->setObjectName(name);
    button->PlusMinus = plusMinus;
    button->resize(size, size);
    return button;
}

void PMButton::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    const int W = width(), H = height();
    g.fillRect(0, 0, W, H, (mCursorOver && isEnabled()) ? FocusColor : BackgroundColor);
    g.setPen(OutlineColor);
    ControlDrawing::OutlineRect(g, 0, 0, W, H);

    const int s = int(Spacing);
    // The shift to the glyph's corner is undone by the restore, as the overlay below is placed in
    // the widget's own coordinates.
    g.save();
    switch (PlusMinus) {
    case 0: g.translate(s, s); PaintPlus(g, W - 2 * s, H - 2 * s); break;
    case 1: g.translate(s, s); PaintMinus(g, W - 2 * s, H - 2 * s); break;
    case 2: g.translate(3, 3); PaintMod(g, W - 6, H - 6); break;
    default: break;
    }
    g.restore();

    if (!isEnabled()) {
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawPixmap(QRect(1, 1, W - 2, H - 2), ControlPictures::Picture(QStringLiteral("InactiveOverlay")));
    }
}

void PMButton::PaintBars(QPainter& g, int w, int h, bool vertical)
{
    const int d = mButtonDown ? 1 : 0;
    // A region 12 wide gives c = 4 and bars cut to 11, so 4 pixels lie on either side of the
    // stroke.
    const int c = (w - 3) / 2;   // from the region's width, so the bars cross in the centre
    // Odd bar lengths, centred on the 3-pixel stroke.
    if ((w - 3) % 2 != 0) w -= 1;
    if ((h - 3) % 2 != 0) h -= 1;
    if (vertical) g.fillRect(c + d, d, 3, h, TextColor);
    g.fillRect(d, c + d, w, 3, TextColor);
}

void PMButton::PaintPlus(QPainter& g, int w, int h) { PaintBars(g, w, h, true); }

void PMButton::PaintMinus(QPainter& g, int w, int h) { PaintBars(g, w, h, false); }

void PMButton::PaintMod(QPainter& g, int w, int h)
{
    const int d = mButtonDown ? 1 : 0;
    // Pressed, the picture starts one pixel further in and loses one in size, so its right and
    // bottom edges stay put.
    g.drawPixmap(QRect(d, d, w - d, h - d), ControlPictures::Picture(QStringLiteral("ModifyGlyph")));
}

void PMButton::Event_MouseEnter()
{
    mCursorOver = true;
    update();
}

void PMButton::Event_MouseExit()
{
    mCursorOver = false;
    // Leaving ends the pressed look too: coming back with the mouse button still held lights the
    // button but does not nudge the glyph again.
    mButtonDown = false;
    update();
}

void PMButton::enterEvent(QEnterEvent* event)
{
    Event_MouseEnter();
    QWidget::enterEvent(event);
}

void PMButton::leaveEvent(QEvent* event)
{
    Event_MouseExit();
    QWidget::leaveEvent(event);
}

void PMButton::mousePressEvent(QMouseEvent* event)
{
    mButtonDown = true;
    update();
    event->accept();
}

// Qt holds enter and leave back while a button is pressed; crossing the edge
// during a press is seen here instead.
void PMButton::mouseMoveEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    // Acts only when a flag has to change, so moves within the button cause no repaint.
    if (inside && !mCursorOver) Event_MouseEnter();
    else if (!inside && (mCursorOver || mButtonDown)) Event_MouseExit();
    event->accept();
}

void PMButton::mouseReleaseEvent(QMouseEvent* event)
{
    mButtonDown = false;
    emit Action();
    update();
    event->accept();
}
