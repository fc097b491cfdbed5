/*
 * Checks a side bar that lists work areas in a column and frames a stacked panel beside it.
 * Opening raises PopulateItems, whose handler adds the items, and selects the first one quietly.
 * Painting then computes the item boxes and fits the panel into the frame, so the tests render
 * before they click or read geometry. A side bar that has no panel of its own reports that and
 * asks to quit instead of filling itself.
 */
#include "controls/SideBarControl.h"
#include "controls/ControlDrawing.h"
#include "ControlTestPictures.h"
#include "support/DialogRecorder.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace ControlTestPictures;

namespace {

const QStringList kWorkAreas{"Sales", "Expenses", "Banking", "Ledger", "Reports", "Maintenance"};

// The main work area: the side bar over its six-page panel, items added in PopulateItems.
struct MainArea
{
    QWidget window;
    SideBarControl* bar;
    QStackedWidget* ppMain;

    explicit MainArea(const QStringList& items = kWorkAreas, qint64 textSize = 0)
    {
        window.resize(600, 400);
        bar = new SideBarControl(&window);
        bar->setGeometry(0, 0, 600, 400);
        bar->BackgroundColor = QColor(0xFF, 0xFF, 0xFF);
        bar->OutlineColor = QColor(0xCC, 0xCC, 0xCC);
        bar->TextHighlightColor = QColor(0x00, 0x80, 0x00);
        bar->TextColor = QColor(0x00, 0x00, 0xFF);
        bar->TextSize = textSize;
        ppMain = new QStackedWidget(bar);
        for (int i = 0; i < 6; ++i) ppMain->addWidget(new QLabel(QStringLiteral("area %1").arg(i)));
        // This odd starting place lets the tests tell whether a paint has moved the panel.
        ppMain->setGeometry(300, 300, 50, 50);
        // The handler runs when the window is shown, after the constructor has returned, so it
        // holds its own copy of the item list. It also holds this, so a MainArea must stay where
        // it was built.
        QObject::connect(bar, &SideBarControl::PopulateItems, bar, [this, items] {
            for (const QString& item : items) bar->AddItem(item);
        });
    }
};

void Release(QWidget* widget, int x, int y)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(x, y));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(x, y));
}

// A caption size whose bold line height is 16 pixels.
qint64 SizeForLineHeight16()
{
    // Font metrics differ between machines, so the size is searched for from 8 to 29. The result 0
    // means that none fits, and the caller's assertion then stops the test.
    for (int size = 8; size < 30; ++size)
        if (QFontMetrics(ControlDrawing::Font("System", size, true)).height() == 16) return size;
    return 0;
}

// A Qt message handler is a plain function pointer and cannot capture, so the log has to be a
// global.
QStringList gLog;
void CaptureLog(QtMsgType, const QMessageLogContext&, const QString& message) { gLog << message; }

} // namespace

TEST(SideBarControl, BoxesFromCaptionWidthsAndLineHeight)
{
    qint64 column = 0;
    // The boxes share one column width although the captions differ. Each is the line height plus
    // 10 tall, 16 + 10 = 26, and starts where the one before ends: 0, 26, 52. An empty list still
    // writes the column width, 12.
    const QVector<struct_boxes> boxes = SideBarControl::BoxesFor({40.6, 51.2, 30.0}, 16, &column);
    EXPECT_EQ(column, 73);
    ASSERT_EQ(boxes.size(), 3);
    const qint64 tops[] = {0, 26, 52};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes.at(i).Left, 0);
        EXPECT_EQ(boxes.at(i).Top, tops[i]);
        EXPECT_EQ(boxes.at(i).Width, 73);
        EXPECT_EQ(boxes.at(i).Height, 26);
    }
    EXPECT_TRUE(SideBarControl::BoxesFor({}, 16, &column).isEmpty());
    EXPECT_EQ(column, 12);
}

TEST(SideBarControl, OpensOnItemZeroWithoutRaisingChange)
{
    MainArea area;
    QSignalSpy change(area.bar, &SideBarControl::Change);
    QSignalSpy opened(area.bar, &SideBarControl::Open);
    area.window.show();
    EXPECT_EQ(opened.count(), 1);
    // An owner cannot learn of the first selection from Change, as opening does not raise it.
    EXPECT_EQ(change.count(), 0);
    EXPECT_EQ(area.bar->AssociatedPagePanel(), area.ppMain);
    EXPECT_EQ(area.bar->ItemIndex(), 0);
    EXPECT_EQ(area.ppMain->currentIndex(), 0);
    EXPECT_EQ(area.bar->Items(), kWorkAreas);
}

TEST(SideBarControl, PaintLaysThePagePanelIntoTheFrame)
{
    MainArea area;
    area.window.show();
    const QImage image = Render(area.bar, "SideBarControl-main");
    const qint64 column = area.bar->Boxes().first().Width;
    for (const auto& box : area.bar->Boxes()) EXPECT_EQ(box.Width, column);
    // The panel leaves one pixel free on each side for the frame. With a column of 73 it starts at
    // x 74 and is 525 wide, so it ends at 598, next to the outline at 599.
    EXPECT_EQ(area.ppMain->geometry(), QRect(int(column) + 1, 1, 600 - int(column) - 2, 398));
    const QColor outline(0xCC, 0xCC, 0xCC);
    EXPECT_EQ(Pixel(image, int(column), 300), outline);      // frame's left edge below the tab
    EXPECT_EQ(Pixel(image, 599, 200), outline);
    const auto& first = area.bar->Boxes().first();
    EXPECT_EQ(Pixel(image, int(column), int(first.Height / 2)), QColor(0xFF, 0xFF, 0xFF));   // tab opens into the frame
    EXPECT_EQ(Pixel(image, 0, int(first.Height / 2)), outline);                              // tab's own left edge
}

TEST(SideBarControl, ReleaseOnASharedEdgeSelectsTheLowerItem)
{
    const qint64 size = SizeForLineHeight16();
    ASSERT_GT(size, 0);
    MainArea area(kWorkAreas, size);
    area.window.show();
    Render(area.bar, "SideBarControl-16");
    ASSERT_EQ(area.bar->Boxes().size(), 6);
    EXPECT_EQ(area.bar->Boxes().at(1).Top, 26);
    EXPECT_EQ(area.bar->Boxes().at(2).Top, 52);

    QSignalSpy change(area.bar, &SideBarControl::Change);
    struct Case { int y; qint64 item; };
    // Boxes are 26 high, so y 26 is both the end of box 0 and the top of box 1, and the later box
    // takes it, while 25 still belongs to box 0. The last box starts at 130, which makes 155 its
    // last row.
    const Case cases[] = {{26, 1}, {25, 0}, {52, 2}, {155, 5}, {0, 0}};
    for (const Case& c : cases) {
        change.clear();
        Release(area.bar, 10, c.y);
        EXPECT_EQ(change.count(), 1) << c.y;
        EXPECT_EQ(area.bar->ItemIndex(), c.item) << c.y;
        // The page is read after a fresh paint; the test says nothing about the panel's page
        // between the release and that paint.
        Render(area.bar);
        EXPECT_EQ(area.ppMain->currentIndex(), c.item) << c.y;
    }
}

TEST(SideBarControl, ReleasesOutsideTheColumnChangeNothing)
{
    MainArea area;
    area.window.show();
    Render(area.bar);
    const int column = int(area.bar->Boxes().first().Width);
    // The extra pixel steps past the last box's bottom edge, so a release exactly on that edge is
    // left untested.
    const int below = int(area.bar->Boxes().last().Top + area.bar->Boxes().last().Height) + 1;
    QSignalSpy change(area.bar, &SideBarControl::Change);
    Release(area.bar, column + 1, 40);
    Release(area.bar, 10, below);
    EXPECT_EQ(change.count(), 0);
    EXPECT_EQ(area.bar->ItemIndex(), 0);
    Release(area.bar, column, int(area.bar->Boxes().at(3).Top) + 5);   // the column's last pixel counts
    EXPECT_EQ(change.count(), 1);
    EXPECT_EQ(area.bar->ItemIndex(), 3);
}

TEST(SideBarControl, ReleaseOnTheSelectedItemRaisesChangeAgain)
{
    MainArea area;
    area.window.show();
    Render(area.bar);
    QSignalSpy change(area.bar, &SideBarControl::Change);
    Release(area.bar, 10, 5);
    EXPECT_EQ(change.count(), 1);
    EXPECT_EQ(area.bar->ItemIndex(), 0);
    // A selection made from code raises Change just as a click does.
    area.bar->SetItem(4);
    EXPECT_EQ(change.count(), 2);
    EXPECT_EQ(area.bar->ItemIndex(), 4);
}

TEST(SideBarControl, WithoutItemsAPaintDrawsNothingAndClicksDoNothing)
{
    MainArea area(QStringList{});
    area.window.show();
    const QImage image = Render(area.bar, "SideBarControl-empty");
    EXPECT_EQ(area.bar->ItemIndex(), -1);
    // With no items the paint leaves the panel where it was put and draws no outline at the right
    // edge.
    EXPECT_EQ(area.ppMain->geometry(), QRect(300, 300, 50, 50));
    EXPECT_NE(Pixel(image, 599, 200), QColor(0xCC, 0xCC, 0xCC));
    QSignalSpy change(area.bar, &SideBarControl::Change);
    Release(area.bar, 5, 5);
    EXPECT_EQ(change.count(), 0);
}

TEST(SideBarControl, ItemsAddedAfterOpeningAppearAtTheNextPaint)
{
    MainArea area(QStringList{"Sales", "Expenses"});
    area.window.show();
    Render(area.bar);
    area.bar->SetItem(1);
    area.bar->AddItem("Banking");
    // The boxes date from the last paint, so the new item cannot be hit until the next one. The
    // selection survives both steps.
    EXPECT_EQ(area.bar->Boxes().size(), 2);
    Render(area.bar);
    EXPECT_EQ(area.bar->Boxes().size(), 3);
    EXPECT_EQ(area.bar->ItemIndex(), 1);
}

TEST(SideBarControl, WithoutAPagePanelItSaysSoAndAsksToQuit)
{
    DialogRecorder recorder;
    gLog.clear();
    ControlDrawing::SetDebugLogOn(true);
    QtMessageHandler previous = qInstallMessageHandler(CaptureLog);
    QWidget window;
    auto* bar = new SideBarControl(&window);
    // The page panel has to be a child of the side bar; this sibling must not be picked up.
    auto* elsewhere = new QStackedWidget(&window);   // a page panel that is not the side bar's
    elsewhere->addWidget(new QLabel("page"));
    QSignalSpy populate(bar, &SideBarControl::PopulateItems);
    QList<int> quitRequests;
    SideBarControl::SetQuitHandler([&quitRequests](int code) { quitRequests << code; });
    window.show();
    // The handler refers to the local quitRequests, so it is removed before that list goes out of
    // scope.
    SideBarControl::SetQuitHandler({});
    qInstallMessageHandler(previous);
    ControlDrawing::SetDebugLogOn(false);

    EXPECT_EQ(quitRequests, QList<int>{0});
    EXPECT_EQ(recorder.messages, QStringList{"No Associated PagePanel in SideBarControl:SideBarControl.Open"});
    EXPECT_TRUE(gLog.contains("No Associated PagePanel in SideBarControl:SideBarControl.Open"));
    EXPECT_EQ(bar->AssociatedPagePanel(), nullptr);
    EXPECT_EQ(populate.count(), 0);
    EXPECT_EQ(bar->ItemIndex(), -1);
}
