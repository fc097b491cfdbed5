/*
 * Drives a tab header that sits on a stacked page panel and turns its pages. The fixture parents
 * the header to the panel and sets its captions; showing the container, or calling Event_Open,
 * then opens it. A render afterwards sets the tab extents that a release is matched against, so
 * the order is open, paint, click. Outcomes are read from signal spies, the header's fields, the
 * panel's current page and rendered pixels.
 */
#include "controls/PagePanelHeader.h"
#include "controls/ControlDrawing.h"

#include <QFontMetrics>
#include "ControlTestPictures.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace ControlTestPictures;

namespace {

// A tab container as the work areas build it: the header laid inside its page panel.
struct HeaderFixture
{
    QWidget container;
    QStackedWidget* pp;
    PagePanelHeader* header;

    // The panel and the header belong to the container through Qt parenting and go with it. The
    // header is handed the panel as parent, yet once open its parent widget is the container.
    // Captions and font must be set before opening, which splits the captions and sizes the header
    // from the font.
    HeaderFixture(int pages, const QString& captions, int panelWidth = 301)
    {
        container.resize(panelWidth + 40, 300);
        pp = new QStackedWidget(&container);
        for (int i = 0; i < pages; ++i) pp->addWidget(new QLabel(QStringLiteral("page %1").arg(i)));
        pp->setGeometry(10, 20, panelWidth, 200);
        header = new PagePanelHeader(pp);
        header->InitialValue = captions;
        header->TextFont = QStringLiteral("Gill Sans");
        header->TextSize = 14;
        header->TextColor = QColor(0x00, 0x00, 0xFF);
        header->HighlightTextColor = QColor(0x00, 0x80, 0x40);
    }
};

void Release(QWidget* widget, int x, int y = 5)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(x, y));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(x, y));
}

} // namespace

TEST(PagePanelHeader, OpensOverThePanelsTopEdgeWithOneTabPerPage)
{
    HeaderFixture f(3, "Balance Sheet\tProfit & Loss\tP&L List");
    QSignalSpy opened(f.header, &PagePanelHeader::Open);
    f.container.show();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(f.header->parentWidget(), &f.container);
    EXPECT_EQ(f.header->LinkedPagePanel(), f.pp);
    EXPECT_TRUE(f.header->isVisible());

    // Height: one and a half caption lines, truncated.
    const int h = f.header->height();
    const QFont font = ControlDrawing::Font("Gill Sans", 14);
    EXPECT_EQ(h, int(QFontMetrics(font).height() * 1.5));
    EXPECT_EQ(f.header->geometry(), QRect(10, 20, 301, h));
    // The panel gives up h - 1 rows, so its first row coincides with the header's last, and its
    // bottom edge stays put. With h = 25 it starts at 44 and is 176 high, still ending at 220.
    EXPECT_EQ(f.pp->geometry(), QRect(10, 20 + h - 1, 301, 200 - (h - 1)));
    EXPECT_EQ(f.header->NumberTabs, 3);
    EXPECT_EQ(f.header->Header, (QStringList{"Balance Sheet", "Profit & Loss", "P&L List"}));
    EXPECT_EQ(f.pp->currentIndex(), 0);

    // Anchored left, top and right: it keeps to the panel when the panel is resized.
    f.pp->setGeometry(10, 20 + h - 1, 401, 150);
    EXPECT_EQ(f.header->geometry(), QRect(10, 20, 401, h));
    Render(f.header, "PagePanelHeader-reports");
}

// The number of pages decides the number of tabs. With four pages, three captions gain a generated
// "Page 4." and a fifth caption, "E", is dropped.
TEST(PagePanelHeader, CaptionsAreFittedToThePages)
{
    struct Case { QString captions; QStringList header; };
    const Case cases[] = {
        {"Accounts\tLedger\tDaybook", {"Accounts", "Ledger", "Daybook", "Page 4."}},
        {"A\tB\tC\tD\tE", {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        HeaderFixture f(4, c.captions);
        f.header->Event_Open();
        EXPECT_EQ(f.header->Header, c.header);
    }
}

TEST(PagePanelHeader, TabExtentsAndReleasesOnA301PixelHeader)
{
    HeaderFixture f(3, "Accounts\tLedger\tDaybook");
    f.container.show();
    Render(f.header, "PagePanelHeader-301");
    ASSERT_EQ(f.header->ColPos().size(), 3);
    // Neighbouring tabs overlap by two pixels: 99 and 100 lie in both tab 0 and tab 1. The
    // releases below expect the left tab to win there, and likewise tab 1 at x 199. Pixel 300, the
    // header's last, lies in no tab.
    const qint64 extents[3][2] = {{0, 100}, {99, 199}, {198, 299}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.header->ColPos().at(i).TabLeft, extents[i][0]);
        EXPECT_EQ(f.header->ColPos().at(i).TabRight, extents[i][1]);
    }

    QSignalSpy clicked(f.header, &PagePanelHeader::Clicked);
    const int cases[][2] = {{299, 2}, {99, 0}, {100, 0}, {199, 1}, {150, 1}};
    for (const auto& c : cases) {
        clicked.clear();
        Release(f.header, c[0], 24);
        ASSERT_EQ(clicked.count(), 1) << c[0];
        EXPECT_EQ(clicked.at(0).at(0).toLongLong(), c[1]) << c[0];
        EXPECT_EQ(f.header->AssignedPanel, c[1]);
        EXPECT_EQ(f.pp->currentIndex(), c[1]);
    }

    clicked.clear();
    Release(f.header, 300);   // right of the last tab
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(f.header->AssignedPanel, 1);
    EXPECT_EQ(f.pp->currentIndex(), 1);
}

TEST(PagePanelHeader, ClickOnTheSelectedTabRaisesClickedAgain)
{
    HeaderFixture f(3, "Accounts\tLedger\tDaybook");
    f.container.show();
    Render(f.header);
    QSignalSpy clicked(f.header, &PagePanelHeader::Clicked);
    Release(f.header, 20);
    Release(f.header, 20);
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(1).at(0).toLongLong(), 0);
    EXPECT_EQ(f.pp->currentIndex(), 0);
}

TEST(PagePanelHeader, ReleaseBeforeTheFirstPaintFindsNoTab)
{
    HeaderFixture f(3, "Accounts\tLedger\tDaybook");
    // Opening by hand paints nothing, so there are no tab extents yet for the release to match.
    f.header->Event_Open();
    QSignalSpy clicked(f.header, &PagePanelHeader::Clicked);
    Release(f.header, 20);
    EXPECT_EQ(clicked.count(), 0);
}

TEST(PagePanelHeader, SelectedTabIsHighlightedAndOpenTowardsThePage)
{
    HeaderFixture f(3, "Accounts\tLedger\tDaybook");
    f.container.show();
    f.header->AssignedPanel = 1;   // the owner's write moves the highlight only
    const QImage image = Render(f.header, "PagePanelHeader-selected");
    // This is the row shared with the panel's first row. The selected tab keeps its fill there, so
    // it runs into the page, while the other tab shows a grey line.
    const int bottom = f.header->height() - 1;
    EXPECT_EQ(Pixel(image, 150, 3), QColor(0xFF, 0xFF, 0x66));
    EXPECT_EQ(Pixel(image, 50, 3), QColor(0xFF, 0xFF, 0xC5));
    EXPECT_EQ(Pixel(image, 150, bottom), QColor(0xFF, 0xFF, 0x66));
    EXPECT_EQ(Pixel(image, 50, bottom), QColor(0xE6, 0xE6, 0xE6));
    EXPECT_EQ(f.pp->currentIndex(), 0);
}

TEST(PagePanelHeader, WithoutAPagePanelItIsHiddenAndRaisesNoOpen)
{
    QWidget container;
    // The parent is a plain widget, not a stacked one, so the header finds no panel to link to.
    auto* header = new PagePanelHeader(&container);
    QSignalSpy opened(header, &PagePanelHeader::Open);
    container.show();
    EXPECT_FALSE(header->isVisible());
    EXPECT_EQ(header->LinkedPagePanel(), nullptr);
    EXPECT_EQ(opened.count(), 0);
}

TEST(PagePanelHeader, WideCaptionStartsAtTheTabsLeftEdge)
{
    HeaderFixture f(2, QString(80, QLatin1Char('W')) + "\tLedger", 200);
    f.container.show();
    const QImage image = Render(f.header, "PagePanelHeader-wide");
    // Eighty W's are far wider than a tab of about 100 pixels. The search spans x 1 to 98 on the
    // selected tab's fill, and the leftmost ink must lie at x 2 or less.
    const QRect ink = InkBounds(image, QRect(1, 2, 98, f.header->height() - 4), QColor(0xFF, 0xFF, 0x66));
    ASSERT_TRUE(ink.isValid());
    EXPECT_LE(ink.left(), 2);
    EXPECT_LE(ink.right(), 98);
}

TEST(PagePanelHeader, APanelDestroyedFirstLeavesTheHeaderWithNone)
{
    HeaderFixture f(2, "One\tTwo");
    f.container.show();
    ASSERT_EQ(f.header->LinkedPagePanel(), f.pp);
    // The panel's own destruction sends the header events while it is no panel any more.
    delete f.pp;
    EXPECT_EQ(f.header->LinkedPagePanel(), nullptr);
    // The header is the container's child by now, so it outlives the panel and still has to cope
    // with resizes and clicks.
    f.container.resize(500, 300);
    Release(f.header, 5);   // a click with no panel changes nothing
    EXPECT_EQ(f.header->AssignedPanel, 0);
}
