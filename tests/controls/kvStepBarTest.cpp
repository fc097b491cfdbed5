/*
 * Checks a wizard's step bar that sits above a stacked panel, pushes it down and turns its pages.
 * Showing the window raises Open, where the owner adds the steps and picks the current one.
 * Painting then records the right edge of each step, and a release is matched against those edges,
 * so clicks need a paint first. A release on another step moves the bar and the panel there and
 * raises Action, whose handler can set the step back.
 */
#include "controls/kvStepBar.h"
#include "ControlTestPictures.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace ControlTestPictures;

namespace {

// A split-entry wizard: the bar laid on its two-page page panel, steps added in Open.
struct Wizard
{
    QWidget window;
    QStackedWidget* ppTran;
    kvStepBar* StepBar;

    explicit Wizard(int width = 340, int steps = 2)
    {
        window.resize(width + 20, 400);
        ppTran = new QStackedWidget(&window);
        for (int i = 0; i < 3; ++i) ppTran->addWidget(new QLabel(QStringLiteral("page %1").arg(i)));
        ppTran->setGeometry(0, 0, width, 300);
        StepBar = new kvStepBar(ppTran);
        // The connection must be made before show(), which raises Open. The panel has three pages
        // whatever the number of steps, and steps may not exceed the three caption rows.
        QObject::connect(StepBar, &kvStepBar::Open, StepBar, [this, steps] {
            const char* captions[][2] = {{"Basic Data", "Standard Data Collection"},
                                         {"Post To", "Split Data to Posting"},
                                         {"Check", "Look it over"}};
            for (int i = 0; i < steps; ++i) StepBar->AddStep(captions[i][0], captions[i][1]);
            StepBar->SetCurrentStep(0);
        });
        window.show();
    }
};

void Release(QWidget* widget, int x, int y)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(x, y));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(x, y));
}

} // namespace

TEST(kvStepBar, OpensOnTopOfItsPagePanelAndPushesItDown)
{
    Wizard w;
    EXPECT_EQ(w.StepBar->parentWidget(), &w.window);
    EXPECT_EQ(w.StepBar->AssociatedPagePanel(), w.ppTran);
    EXPECT_EQ(w.StepBar->geometry(), QRect(0, 0, 340, 50));
    // The panel loses exactly the bar's 50 rows, 300 - 50 = 250, so its bottom edge stays put and
    // the two do not overlap.
    EXPECT_EQ(w.ppTran->geometry(), QRect(0, 50, 340, 250));
    EXPECT_TRUE(w.StepBar->isVisible());
    EXPECT_EQ(w.StepBar->CurrentStep(), 0);
    EXPECT_EQ(w.StepBar->Steps().size(), 2);
    Render(w.StepBar, "kvStepBar-wizard");

    w.ppTran->resize(400, 250);   // anchored left, top and right
    EXPECT_EQ(w.StepBar->geometry(), QRect(0, 0, 400, 50));
}

TEST(kvStepBar, StepWidthsShareTheBar)
{
    struct Case { int width, steps; QVector<qint64> rhs; };
    // Widths are whole pixels and the last step takes the remainder: 341 in two gives 170 and 171,
    // and 100 in three gives 33, 33 and 34.
    const Case cases[] = {{340, 2, {170, 340}}, {341, 2, {170, 341}}, {100, 3, {33, 66, 100}}};
    for (const Case& c : cases) {
        Wizard w(c.width, c.steps);
        Render(w.StepBar);
        EXPECT_EQ(w.StepBar->RHS(), c.rhs) << c.width;
    }
}

TEST(kvStepBar, ReleaseAt170And171SelectsTheStepsOnEitherSide)
{
    Wizard w;
    Render(w.StepBar);
    QSignalSpy action(w.StepBar, &kvStepBar::Action);
    struct Case { int x, y; qint64 step; };
    // A right edge belongs to its own step, so 170 is still step 0 and 171 is step 1. Each case
    // aims at the step that is not current, because a release on the current one raises no Action.
    const Case cases[] = {{171, 1, 1}, {170, 49, 0}, {339, 25, 1}, {0, 25, 0}};
    for (const Case& c : cases) {
        action.clear();
        Release(w.StepBar, c.x, c.y);
        ASSERT_EQ(action.count(), 1) << c.x;
        EXPECT_EQ(action.at(0).at(0).toLongLong(), c.step) << c.x;
        EXPECT_EQ(w.StepBar->CurrentStep(), c.step);
        EXPECT_EQ(w.ppTran->currentIndex(), c.step);
    }
}

TEST(kvStepBar, ReleaseOnTheCurrentStepChangesNothing)
{
    Wizard w;
    Render(w.StepBar);
    QSignalSpy action(w.StepBar, &kvStepBar::Action);
    Release(w.StepBar, 10, 10);
    EXPECT_EQ(action.count(), 0);
    EXPECT_EQ(w.StepBar->CurrentStep(), 0);
    EXPECT_EQ(w.ppTran->currentIndex(), 0);
}

TEST(kvStepBar, OwnerMayRefuseTheStepInItsActionHandler)
{
    Wizard w;
    Render(w.StepBar);
    // The handler runs inside the release, so its call to SetCurrentStep is nested there. The bar
    // must not put step 1 back afterwards.
    QObject::connect(w.StepBar, &kvStepBar::Action, w.StepBar, [&w](qint64 step) {
        if (step == 1) w.StepBar->SetCurrentStep(0);   // first page incomplete
    });
    Release(w.StepBar, 200, 10);
    EXPECT_EQ(w.StepBar->CurrentStep(), 0);
    EXPECT_EQ(w.ppTran->currentIndex(), 0);
}

TEST(kvStepBar, ReleaseBeforeTheFirstPaintDoesNothing)
{
    QWidget window;
    auto* pp = new QStackedWidget(&window);
    pp->addWidget(new QLabel("a"));
    pp->addWidget(new QLabel("b"));
    pp->setGeometry(0, 0, 340, 300);
    auto* bar = new kvStepBar(pp);
    // Opening by hand leaves the bar unpainted, so there are no step edges for the release to
    // match.
    bar->Event_Open();
    bar->AddStep("one", "");
    bar->AddStep("two", "");
    QSignalSpy action(bar, &kvStepBar::Action);
    Release(bar, 200, 10);
    EXPECT_EQ(action.count(), 0);
}

TEST(kvStepBar, OutOfRangeCurrentStepClearsTheHighlightOnly)
{
    Wizard w;
    w.StepBar->SetCurrentStep(1);
    // With two steps the valid range is 0 to 1, and both values are stored as -1. The panel does
    // have a page 2, so it is the step count that sets the limit.
    for (qint64 value : {qint64(-1), qint64(2)}) {
        w.StepBar->SetCurrentStep(value);
        EXPECT_EQ(w.StepBar->CurrentStep(), -1);
        EXPECT_EQ(w.ppTran->currentIndex(), 1);
    }
    const QImage image = Render(w.StepBar, "kvStepBar-none");
    EXPECT_EQ(Pixel(image, 100, 6), QColor(207, 255, 216));
    EXPECT_EQ(Pixel(image, 270, 6), QColor(207, 255, 216));
}

TEST(kvStepBar, ArrowOutlineBadgeAndColours)
{
    const QPolygon outline = kvStepBar::StepOutline(170, 50);
    // The arrow's tip is on the step's last column, 169, at half the height. The lower edge runs
    // along y 48, one row above the bar's last.
    EXPECT_EQ(outline, (QPolygon{{QPoint(0, 0), QPoint(145, 0), QPoint(169, 25), QPoint(145, 48), QPoint(0, 48)}}));

    Wizard w;
    const QImage image = Render(w.StepBar);
    const QColor grey(0x99, 0x99, 0x99);
    EXPECT_EQ(Pixel(image, 100, 6), QColor(232, 255, 173));   // current step
    EXPECT_EQ(Pixel(image, 270, 6), QColor(207, 255, 216));
    EXPECT_EQ(Pixel(image, 80, 0), QColor(0xFF, 0, 0));
    EXPECT_EQ(Pixel(image, 80, 48), QColor(0xFF, 0, 0));       // bottom edge at y = 48
    EXPECT_EQ(Pixel(image, 170 + 80, 48), grey);
    EXPECT_EQ(Pixel(image, 170 + 168, 25), grey);               // arrow point of step 2

    // Badge: a grey disc from (5, 15), 20 across, with the white step number.
    EXPECT_EQ(Pixel(image, 8, 25), grey);
    int whitePixels = 0;
    for (int y = 15; y < 35; ++y)
        for (int x = 5; x < 25; ++x)
            if (Pixel(image, x, y).lightness() > 240) ++whitePixels;
    // The digit's shape depends on the font, so a handful of near-white pixels is enough proof
    // that it was drawn.
    EXPECT_GT(whitePixels, 5);
}

TEST(kvStepBar, WithoutAPagePanelItHidesAndStillMarksSteps)
{
    QWidget window;
    auto* bar = new kvStepBar(&window);
    QSignalSpy opened(bar, &kvStepBar::Open);
    window.show();
    // Open is raised even with no panel, so an owner's handler must be ready to find none.
    EXPECT_EQ(opened.count(), 1);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->AssociatedPagePanel(), nullptr);
    bar->AddStep("one", "");
    bar->AddStep("two", "");
    bar->SetCurrentStep(1);
    EXPECT_EQ(bar->CurrentStep(), 1);
    bar->Update();
    EXPECT_EQ(bar->height(), 50);
}

TEST(kvStepBar, CaptionsAreCutTo100BytesAndWideLinesShortened)
{
    Wizard w;
    // The limit counts UTF-8 bytes, not characters. The second text has 60 characters of two bytes
    // each, 120 in all, and keeps 50 of them.
    w.StepBar->AddStep(QString(150, QLatin1Char('W')), QString(60, QChar(0x00E9)));
    EXPECT_EQ(w.StepBar->Steps().at(2).Top.size(), 100);
    EXPECT_EQ(w.StepBar->Steps().at(2).Bottom.toUtf8().size(), 100);
    const QImage image = Render(w.StepBar, "kvStepBar-wide");   // steps added after opening appear
    EXPECT_EQ(w.StepBar->RHS().size(), 3);
    // The third step is 114 wide: its top line is clipped to x 30 .. 88 of the step.
    const QRect ink = InkBounds(image, QRect(226 + 30, 4, 60, 20), QColor(207, 255, 216));
    ASSERT_TRUE(ink.isValid());
    // The search covers x 256 to 315 and the ink must end by 314, so the last column searched has
    // to be empty.
    EXPECT_LE(ink.right(), 226 + 30 + 59 - 1);
}

TEST(kvStepBar, APanelDestroyedFirstLeavesTheBarWithNone)
{
    Wizard w;
    ASSERT_EQ(w.StepBar->AssociatedPagePanel(), w.ppTran);
    // The panel's own destruction sends the bar events while it is no panel any more.
    delete w.ppTran;
    EXPECT_EQ(w.StepBar->AssociatedPagePanel(), nullptr);
    // The step is still recorded, which keeps the bar usable after its panel has gone.
    w.StepBar->SetCurrentStep(1);   // no panel to turn
    EXPECT_EQ(w.StepBar->CurrentStep(), 1);
}
