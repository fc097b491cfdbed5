/*
 * Exercises a bar divided into numbered panels: how comma-separated texts and alignment letters
 * reach the panels, how the bar places itself in its window, and what it paints. The value cases
 * set the lists and the panel count in different orders, then read the outcome back through Texts
 * and PanelAlignments. The drawing cases render the bar to an image and compare pixels, so a size
 * must be set or a window shown first. Some cases call Event_Open themselves, because their bar
 * stands alone and is never shown.
 */
#include "controls/InfoBar.h"
#include "ControlTestPictures.h"

#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ControlTestPictures;

namespace {

// The main window's bar: design values in the order the designer applies them.
void DesignMainBar(InfoBar& bar)
{
    // Both lists are set while the bar does not yet have its four panels, so SetNumberPanels has
    // to hand the stored items out. Three texts for four panels leave the last one empty.
    bar.SetOrientation(QStringLiteral("l,c,c,r"));
    bar.SetText(QStringLiteral("Kelvora by Aldric,Version 0.0.0,Kelvora"));
    bar.SetNumberPanels(4);
}

// Panels count from 1, so the loop includes NumberPanels itself; a bar with no panels gives an
// empty list.
QStringList Texts(const InfoBar& bar)
{
    QStringList texts;
    for (qint64 p = 1; p <= bar.NumberPanels(); ++p) texts << bar.GetPanelText(p);
    return texts;
}

} // namespace

TEST(InfoBar, MainWindowDesignGivesThreeTextsAndAnEmptyPanel)
{
    InfoBar bar;
    DesignMainBar(bar);
    EXPECT_EQ(Texts(bar), (QStringList{"Kelvora by Aldric", "Version 0.0.0", "Kelvora", ""}));
    EXPECT_EQ(bar.PanelAlignments(), (QStringList{"L", "C", "C", "R"}));
}

TEST(InfoBar, PanelNumbersOutsideTheBarAreIgnored)
{
    InfoBar bar;
    DesignMainBar(bar);
    // With four panels, 5 is just past the end and 0 just before the start. Writing to either must
    // neither add a panel nor change a neighbour.
    bar.SetPanelText(5, QStringLiteral("five"), 0);
    bar.SetPanelText(0, QStringLiteral("zero"), 0);
    EXPECT_EQ(Texts(bar), (QStringList{"Kelvora by Aldric", "Version 0.0.0", "Kelvora", ""}));
    EXPECT_EQ(bar.GetPanelText(0), QString());
    EXPECT_EQ(bar.GetPanelText(5), QString());
    bar.SetPanelText(4, QStringLiteral("Kelvora.db"), 0);
    EXPECT_EQ(bar.GetPanelText(4), QStringLiteral("Kelvora.db"));
}

TEST(InfoBar, TextAndOrientationItemsFillThePanels)
{
    struct Case { QString text, orientation; QStringList texts, alignments; };
    // Surplus texts are dropped, missing texts leave panels empty, and missing alignments become
    // L: "r,c" on four panels gives R, C, L, L.
    const Case cases[] = {
        {"a,b", "l,c,c,r", {"a", "b", "", ""}, {"L", "C", "C", "R"}},
        {"a,b,c,d,e,f", "L,C,C,R", {"a", "b", "c", "d"}, {"L", "C", "C", "R"}},
        {"a,b,c,d", "r,c", {"a", "b", "c", "d"}, {"R", "C", "L", "L"}},
        {"", "", {"", "", "", ""}, {"", "L", "L", "L"}},
    };
    for (const Case& c : cases) {
        InfoBar bar;
        bar.SetOrientation(c.orientation);
        bar.SetText(c.text);
        bar.SetNumberPanels(4);
        EXPECT_EQ(Texts(bar), c.texts) << c.text.toStdString();
        EXPECT_EQ(bar.PanelAlignments(), c.alignments) << c.orientation.toStdString();
    }
}

TEST(InfoBar, SettingTextFillsOnlyEmptyPanels)
{
    InfoBar bar;
    bar.SetNumberPanels(3);
    // Panel 1 is already taken, so "x" is lost rather than moved along, and "y" still lands in
    // panel 2.
    bar.SetPanelText(1, QStringLiteral("kept"), 0);
    bar.SetText(QStringLiteral("x,y,z"));
    EXPECT_EQ(Texts(bar), (QStringList{"kept", "y", "z"}));
}

TEST(InfoBar, CommaInAPanelTextSpillsIntoTheNextPanelsAtTheNextSetting)
{
    InfoBar bar;
    bar.SetNumberPanels(3);
    // The comma is kept until the next SetText. Then the outcome is as if the panel texts were
    // joined and split again: "one" and "two" occupy panels 1 and 2, so only "C" finds an empty
    // place.
    bar.SetPanelText(1, QStringLiteral("one,two"), 0);
    EXPECT_EQ(bar.GetPanelText(1), QStringLiteral("one,two"));
    bar.SetText(QStringLiteral("A,B,C"));
    EXPECT_EQ(Texts(bar), (QStringList{"one", "two", "C"}));
}

TEST(InfoBar, OpensAlongTheBottomOfAn800PixelWindowAndFollowsIt)
{
    QWidget window;
    window.resize(800, 600);
    auto* bar = new InfoBar(&window);
    DesignMainBar(*bar);
    // The spy must be connected before the window is shown, since showing it raises Open.
    QSignalSpy opened(bar, &InfoBar::Open);
    window.show();
    EXPECT_EQ(opened.count(), 1);
    // The bar is 18 high and 14 narrower than the window: 600 - 18 = 582 and 800 - 14 = 786.
    EXPECT_EQ(bar->geometry(), QRect(0, 582, 786, 18));
    EXPECT_EQ(bar->TextSize(), 13);
    EXPECT_EQ(bar->PrintFont(), QStringLiteral("Gill Sans"));

    const QImage image = Render(bar, "InfoBar-main");
    // 786 / 4 is cut to 196, which puts the separators at 196, 392 and 588; a text may use 196 - 4
    // = 192.
    EXPECT_EQ(bar->PanelStep(), 196);
    EXPECT_EQ(bar->MaxTextWidth(), 192);
    const QColor outline(0xE6, 0xE6, 0xE6), white(0xFF, 0xFF, 0xFF);
    for (int x : {196, 392, 588}) EXPECT_EQ(Pixel(image, x, 9), outline) << x;
    EXPECT_EQ(Pixel(image, 0, 9), outline);
    EXPECT_EQ(Pixel(image, 300, 0), outline);
    EXPECT_EQ(Pixel(image, 197, 1), white);

    window.resize(1000, 500);
    EXPECT_EQ(bar->geometry(), QRect(0, 482, 986, 18));
}

TEST(InfoBar, AlignmentOfSetPanelTextLastsOnlyOnAOnePanelBar)
{
    InfoBar multi;
    multi.resize(400, 18);
    multi.SetOrientation(QStringLiteral("l,r"));
    multi.SetNumberPanels(2);
    // The 1 asks for right alignment, which holds only until the next painting puts back the "l"
    // of the orientation list. The alignment is therefore read both before and after Render.
    multi.SetPanelText(1, QStringLiteral("t"), 1);
    EXPECT_EQ(multi.PanelAlignments().value(0), QStringLiteral("R"));
    Render(&multi);
    EXPECT_EQ(multi.PanelAlignments().value(0), QStringLiteral("L"));

    InfoBar single;
    single.Event_Open();   // builds the one default panel
    single.resize(400, 18);
    single.SetPanelText(1, QStringLiteral("t"), 2);
    Render(&single);
    EXPECT_EQ(single.PanelAlignments(), QStringList{"C"});
}

TEST(InfoBar, TextsKeepInsideTheirPanels)
{
    InfoBar bar;
    bar.Event_Open();
    bar.resize(400, 18);
    bar.SetOrientation(QStringLiteral("r,l"));
    bar.SetNumberPanels(2);
    bar.SetPanelText(1, QStringLiteral("Right"), 0);
    bar.SetPanelText(2, QString(60, QLatin1Char('W')), 0);
    const QImage image = Render(&bar, "InfoBar-alignment");
    const QColor white(0xFF, 0xFF, 0xFF);
    // A right-aligned text ends 2 pixels before the next separator (x 200).
    const QRect right = InkBounds(image, QRect(1, 1, 198, 16), white);
    // An empty rectangle has a right edge of -1 and would pass the upper limit below, so ink must
    // be found first.
    ASSERT_TRUE(right.isValid());
    EXPECT_LE(right.right(), 197);
    EXPECT_GE(right.right(), 194);
    // A text wider than its panel is shortened to MaxTextWidth (196 from x 202).
    const QRect wide = InkBounds(image, QRect(201, 1, 198, 16), white);
    ASSERT_TRUE(wide.isValid());
    EXPECT_GE(wide.left(), 202);
    EXPECT_LE(wide.right(), 202 + 196);
}

TEST(InfoBar, NoPanelsShowsOnlyBackgroundAndFrame)
{
    InfoBar bar;
    bar.Event_Open();
    bar.resize(200, 18);
    bar.SetText(QStringLiteral("hidden"));
    bar.SetNumberPanels(0);
    // Counting the paint proves that the blank interior comes from a real drawing pass.
    QSignalSpy painted(&bar, &InfoBar::Paint);
    const QImage image = Render(&bar);
    EXPECT_EQ(painted.count(), 1);
    EXPECT_FALSE(InkBounds(image, QRect(1, 1, 198, 16), QColor(0xFF, 0xFF, 0xFF)).isValid());
    EXPECT_EQ(bar.GetPanelText(1), QString());
    bar.SetNumberPanels(-1);   // refused
    EXPECT_EQ(bar.NumberPanels(), 0);
}
