/*
 * Exercises a small button that draws a plus, minus or modify glyph and raises Action when the
 * mouse is released. Each test places a button with MakeButton, drives it with mouse, enter and
 * leave events, and renders it to an image. The glyph is found as the box round the pixels that
 * differ from the fill, so a test must know which fill the button's state gives: white at rest,
 * the focus colour while the pointer is over it.
 */
#include "controls/PMButton.h"
#include "ControlTestPictures.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace ControlTestPictures;

namespace {

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kGrey(0x80, 0x80, 0x80);

// A button as the lists place them: grey glyph on white, light frame.
PMButton* MakeButton(QWidget* parent, qint64 glyph, int size = 20)
{
    auto* button = new PMButton(parent);
    // 0 draws a plus, 1 a minus and 2 the modify glyph; any other value leaves the button blank.
    button->PlusMinus = glyph;
    button->OutlineColor = QColor(0xCC, 0xCC, 0xCC);
    button->FocusColor = QColor(0xE6, 0xE6, 0xE6);
    button->TextColor = kGrey;
    button->setGeometry(0, 0, size, size);
    return button;
}

// The event is sent directly, so hovering does not depend on where the real pointer is.
void Enter(QWidget* widget)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(widget, &event);
}

void Leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// Leaves out the one-pixel frame. The fill must match the button's present state, otherwise the
// whole interior counts as glyph.
QRect Glyph(const QImage& image, int size, const QColor& fill = kWhite)
{
    return InkBounds(image, QRect(1, 1, size - 2, size - 2), fill);
}

} // namespace

TEST(PMButton, PlusAndMinusGlyphsFromTheBarGeometry)
{
    // bounds is the box round the whole glyph, and stroke is one bar of it that must be solid. For
    // size 22 the region starts at 4, so strokes at 5 to 7 of it lie at 9 to 11 of the button.
    struct Case { int size; qint64 glyph; QRect bounds; QRect stroke; };
    const Case cases[] = {
        // 20 x 20, spacing 4: an 11 x 11 plus whose strokes cover 8 to 10 of the button.
        {20, 0, QRect(4, 4, 11, 11), QRect(8, 4, 3, 11)},
        {20, 1, QRect(4, 8, 11, 3), QRect(4, 8, 11, 3)},
        // 22 x 22: a 13 x 13 plus with strokes at 5 to 7 of its 14 x 14 region.
        {22, 0, QRect(4, 4, 13, 13), QRect(9, 4, 3, 13)},
    };
    for (const Case& c : cases) {
        QWidget window;
        PMButton* button = MakeButton(&window, c.glyph, c.size);
        window.show();
        const QImage image = Render(button, QStringLiteral("PMButton-%1-%2").arg(c.glyph).arg(c.size));
        EXPECT_EQ(Glyph(image, c.size), c.bounds) << c.size << " " << c.glyph;
        // The bounding box alone would also fit a hollow or paler shape, so each pixel of the bar
        // is checked.
        for (int y = c.stroke.top(); y <= c.stroke.bottom(); ++y)
            for (int x = c.stroke.left(); x <= c.stroke.right(); ++x)
                EXPECT_EQ(Pixel(image, x, y), kGrey) << x << "," << y;
        EXPECT_EQ(Pixel(image, 0, 0), QColor(0xCC, 0xCC, 0xCC));
    }
}

TEST(PMButton, PressNudgesTheGlyphAndDragOffStillRaisesActionOnce)
{
    QWidget window;
    PMButton* button = MakeButton(&window, 0);
    window.resize(100, 100);
    window.show();
    QSignalSpy action(button, &PMButton::Action);

    Enter(button);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(button->ButtonDown());
    const QImage pressed = Render(button, "PMButton-pressed");
    // The press moves the plus one pixel right and down, from 4,4 to 5,5, without changing its
    // size.
    EXPECT_EQ(Glyph(pressed, 20, QColor(0xE6, 0xE6, 0xE6)), QRect(5, 5, 11, 11));

    QTest::mouseMove(button, QPoint(60, 60));   // off the button, still pressed
    EXPECT_FALSE(button->ButtonDown());
    EXPECT_FALSE(button->CursorOver());
    // Measured against white, so this also shows that the focus colour has gone. The release
    // outside still raises Action.
    EXPECT_EQ(Glyph(Render(button), 20), QRect(4, 4, 11, 11));

    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(action.count(), 1);
}

TEST(PMButton, HoverLightsTheButtonUntilThePointerLeaves)
{
    QWidget window;
    PMButton* button = MakeButton(&window, 1);
    window.show();
    Enter(button);
    // Pixel 2,2 lies inside the frame and clear of the minus, so it shows the bare fill.
    EXPECT_EQ(Pixel(Render(button, "PMButton-hover"), 2, 2), QColor(0xE6, 0xE6, 0xE6));
    Leave(button);
    EXPECT_EQ(Pixel(Render(button), 2, 2), kWhite);
}

TEST(PMButton, ClickRaisesActionAtTheRelease)
{
    QWidget window;
    PMButton* button = MakeButton(&window, 0);
    window.show();
    QSignalSpy action(button, &PMButton::Action);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(action.count(), 0);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(action.count(), 1);
    EXPECT_FALSE(button->ButtonDown());
}

TEST(PMButton, OtherGlyphValueDrawsOnlyFillAndFrame)
{
    QWidget window;
    PMButton* button = MakeButton(&window, 3);
    window.show();
    EXPECT_FALSE(Glyph(Render(button), 20).isValid());
}

TEST(PMButton, ModifyGlyphIsSixPixelsSmallerAndOneMoreWhilePressed)
{
    QWidget window;
    PMButton* button = MakeButton(&window, 2);
    window.resize(100, 100);
    window.show();
    // 20 - 6 = 14, starting at 3. Pressed, it starts at 4 and is 13 wide, so its far edge stays at
    // 16. No enter event was sent, so the fill is still white.
    EXPECT_EQ(Glyph(Render(button, "PMButton-modify"), 20), QRect(3, 3, 14, 14));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Glyph(Render(button), 20), QRect(4, 4, 13, 13));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
}

TEST(PMButton, DisabledButtonShowsTheRedOverlayAndNoHover)
{
    QWidget window;
    PMButton* button = MakeButton(&window, 0, 22);
    window.show();
    // The pointer enters before the button is disabled, so disabling has to take away a hover that
    // is already showing.
    Enter(button);
    button->setEnabled(false);
    const QImage image = Render(button, "PMButton-disabled");
    EXPECT_EQ(Pixel(image, 20, 20), kWhite);   // no hover colour in the corner
    int red = 0;
    for (int y = 1; y < 21; ++y)
        for (int x = 1; x < 21; ++x) {
            const QColor c = Pixel(image, x, y);
            // Accepts strong reds, blended edges included. The white fill fails on green and blue,
            // and the grey glyph fails on red.
            if (c.red() > 200 && c.green() < 120 && c.blue() < 120) ++red;
        }
    EXPECT_GT(red, 20);
}
