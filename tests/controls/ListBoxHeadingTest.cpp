/*
 * Exercises a heading strip laid over the top of a list, which takes its titles from the list's
 * tab-separated InitialValue and shares out the column widths. It serves both SpecialListbox,
 * through its members, and a plain QTableWidget, through dynamic properties. The static drawing
 * helpers are tried on bare images. The other drawing cases show the list, wait until it is
 * exposed, change something, let the event loop run briefly and then grab the heading to look for
 * pixels of a known colour.
 */
#include "controls/ListBoxHeading.h"
#include "core/kvExtendsGraphics.h"
#include "controls/list/TypedListGrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

// The constructor itself must throw. If it does not, FAIL records the failure and leaves the test;
// an exception of another type is not caught here and fails the test too.
TEST(ListBoxHeading, RefusesAParentThatIsNoList)
{
    QWidget notAList;
    try {
        ListBoxHeading heading(&notAList);
        FAIL() << "no error raised";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "ListBoxHeading.Open: Not a listbox.");
    }
}

TEST(ListBoxHeading, StandsOverTheListAndItsRowsStartBelow)
{
    QWidget window;
    window.resize(500, 300);
    auto* lb = new SpecialListbox(&window);
    lb->setGeometry(10, 10, 480, 280);
    lb->InitialValue = QStringLiteral("Date\tPayee\tAmount");
    auto* heading = new ListBoxHeading(lb);
    heading->SetTextFont(QStringLiteral("Gill Sans"), 14);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const int textHeight = QFontMetrics(SpecialListbox::LayoutFont("Gill Sans", 14)).height();
    // The strip is two text lines high, measured with the same layout font the heading was given,
    // so the check holds for whatever font the machine substitutes.
    EXPECT_EQ(heading->height(), 2 * textHeight);
    EXPECT_EQ(heading->geometry().topLeft(), QPoint(0, 0));
    EXPECT_TRUE(heading->isVisible());
    // Room for the strip is made inside the list: its viewport starts lower while its outer
    // rectangle stays put.
    EXPECT_GE(lb->viewport()->geometry().top(), heading->height());
    EXPECT_EQ(lb->geometry(), QRect(10, 10, 480, 280));   // the list keeps its place in the window
    EXPECT_EQ(heading->Heading(), (QStringList{"Date", "Payee", "Amount"}));
}

TEST(ListBoxHeading, HidesWhenTheListShowsItsOwnHeadingRow)
{
    SpecialListbox lb;
    lb.SetHasHeading(true);
    // The heading is declared after its list so that it is destroyed first. The other way round,
    // the list would try to delete a child that lives on the stack.
    ListBoxHeading heading(&lb);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    EXPECT_FALSE(heading.isVisible());
}

TEST(ListBoxHeading, ResizeTakesTheColumnCountFromTheTitlesAndSizesTheGrid)
{
    SpecialListbox lb;
    lb.resize(400, 200);
    lb.AddRow();
    // Writing to column 4 stretches the grid to five columns. Resize then has to cut it back to
    // the two that have titles.
    lb.CellValue(0, 4, QStringLiteral("x"));
    ASSERT_EQ(lb.ColumnCount(), 5);
    lb.InitialValue = QStringLiteral("Date\tPayee");
    ListBoxHeading heading(&lb);
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    heading.Resize();
    EXPECT_EQ(lb.ColumnCount(), 2);
    EXPECT_TRUE(lb.ColumnWidths().endsWith(u'*'));
}

TEST(ListBoxHeading, PlainListsGetShares)
{
    QTableWidget one(0, 1);
    // QTableWidget has no InitialValue or ColumnWidths of its own, so both travel as dynamic
    // properties, and Resize writes the new widths back to ColumnWidths.
    one.setProperty("InitialValue", QStringLiteral("Name"));
    ListBoxHeading h1(&one);
    h1.Resize();
    EXPECT_EQ(one.property("ColumnWidths").toString(), "*");

    QTableWidget three(1, 3);
    three.resize(400, 200);
    three.setProperty("InitialValue", QStringLiteral("Key\tA\tB"));
    // A width of 0 marks a hidden column. It must stay 0 and hidden after Resize, while the second
    // column gets a percentage and the last takes the rest with "*".
    three.setProperty("ColumnWidths", QStringLiteral("0,100,100"));
    three.setItem(0, 1, new QTableWidgetItem(QStringLiteral("mmmm")));
    three.setItem(0, 2, new QTableWidgetItem(QStringLiteral("mmmmmmmmmmmm")));
    ListBoxHeading h3(&three);
    h3.Resize();
    const QString text = three.property("ColumnWidths").toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("0,"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("%,*"))) << text.toStdString();
    EXPECT_TRUE(three.isColumnHidden(0));
}

TEST(ListBoxHeading, GradientBlendsFromTheFirstColourToTheSecond)
{
    QImage image(100, 34, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&image);
        ListBoxHeading::GradientFill(p, image.size(), 0, QColor(QRgb(0x0080FF)), QColor(QRgb(0x66FFFF)));
    }
    EXPECT_EQ(QColor(image.pixel(50, 0)), QColor(QRgb(0x0080FF)));
    // Row 17 of 34 is halfway: red goes from 0 to 0x66 and stands at 0x33, green from 0x80 to 0xFF
    // and stands at 0xBF, and blue stays at 0xFF.
    EXPECT_EQ(QColor(image.pixel(50, 17)), QColor(QRgb(0x33BFFF)));

    image.fill(Qt::black);
    {
        QPainter p(&image);
        // White on a black image would show at once, so a black pixel means that orientation 2
        // drew nothing there.
        ListBoxHeading::GradientFill(p, image.size(), 2, Qt::white, Qt::white);
    }
    EXPECT_EQ(QColor(image.pixel(50, 17)), QColor(Qt::black));   // other orientations paint nothing
    // Four steps give five values, both ends included. Each step is 2.5 and fractions are cut off:
    // 10, 7.5, 5, 2.5, 0 becomes 10, 7, 5, 2, 0.
    EXPECT_EQ(ListBoxHeading::CalcStep(10, 0, 4), (QVector<qint64>{10, 7, 5, 2, 0}));
}

TEST(ListBoxHeading, TitlesAreWrittenInTheirColumnsPlace)
{
    // A right-aligned title ends 4 pixels (plus its blank) before the column's edge;
    // a long one is shortened and starts at the margin.
    QImage image(100, 30, QImage::Format_RGB32);
    // Scans column by column from the left, so the first dark pixel found is the leftmost one.
    // Faint edge pixels are passed over, and -1 means that nothing was written.
    auto leftmostInk = [&image]() {
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (QColor(image.pixel(x, y)).lightness() < 128)
                    return x;
        return -1;
    };
    const QFont font = SpecialListbox::LayoutFont("Gill Sans", 14);
    // The width includes the trailing blank. With the margin of 4 in an image 100 wide, the title
    // should start at 100 - 4 - width; the tolerance of 2 allows for the space beside the first
    // letter.
    const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("Total "));
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        ListBoxHeading::WriteString(p, image.rect(), QStringLiteral("Total "), 2, 4);
    }
    EXPECT_NEAR(leftmostInk(), 96 - width, 2);

    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        ListBoxHeading::WriteString(p, image.rect(), QStringLiteral("A very long column title indeed "), 2, 4);
    }
    EXPECT_NEAR(leftmostInk(), 4, 2);
}

TEST(ListBoxHeading, TitlesAndSeparatorsFollowAListScrolledSideways)
{
    QWidget window;
    window.resize(300, 200);
    auto* lb = new SpecialListbox(&window);
    lb->setGeometry(0, 0, 300, 200);
    lb->GridLinesVertical = 2;
    lb->InitialValue = QStringLiteral("Name\tDescription\tAmount");
    auto* heading = new ListBoxHeading(lb);
    // A pure red outline gives the scan below a colour it can match exactly.
    heading->OutlineColor = QColor(0xFF0000);
    heading->SetTextFont(QStringLiteral("Gill Sans"), 14);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    lb->SetColumnCount(3);
    // Three columns of 200 make 600 pixels in a list 300 wide, so there is enough to scroll by 50.
    lb->SetColumnWidths(QStringLiteral("200,200,200"));
    lb->SetScrollBarHorizontal(true);
    QTest::qWait(20);

    // The red separator between the first two columns, below the frame's top edge.
    auto separatorAt = [heading]() {
        const QImage image = heading->grab().toImage();
        // The first and last pixel columns are left out, because the frame's sides would otherwise
        // be taken for a separator.
        for (int x = 1; x < image.width() - 1; ++x)
            if (image.pixelColor(x, image.height() / 2) == QColor(0xFF0000))
                return x;
        return -1;
    };
    // The heading starts at the list's own edge but the columns start at the viewport, so the
    // viewport's offset is added. Scrolling by 50 moves the separator from 200 to 150 past it.
    const int frame = lb->viewport()->x();
    EXPECT_EQ(separatorAt(), frame + 200);
    lb->horizontalScrollBar()->setValue(50);
    QTest::qWait(20);
    EXPECT_EQ(lb->horizontalHeader()->offset(), 50);
    EXPECT_EQ(separatorAt(), frame + 150);
}

TEST(ListBoxHeading, LeftAlignedTitleStartsWhereItsColumnsTextStarts)
{
    QWidget window;
    window.resize(400, 200);
    auto* lb = new SpecialListbox(&window);
    lb->setGeometry(0, 0, 400, 200);
    lb->SetTextFont(QStringLiteral("Gill Sans"), 14);
    // The title and the cell below it hold the same letters in the same font, so the space before
    // the first stroke is equal and the two positions can be compared exactly.
    lb->InitialValue = QStringLiteral("Date\tLLLL");
    auto* heading = new ListBoxHeading(lb);
    heading->SetTextFont(QStringLiteral("Gill Sans"), 14);
    lb->AddRow();
    lb->CellValue(0, 0, QDate(2024, 3, 1));
    lb->CellValue(0, 1, QStringLiteral("LLLL"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    heading->Resize();
    QTest::qWait(20);

    const int left = lb->columnViewportPosition(1);   // in the rows' own coordinates
    // Starts at the second column so that ink of the first is not found, and returns -1 when there
    // is none. For the title, the caller leaves out two rows at the top and bottom to avoid the
    // frame.
    auto firstInk = [left](const QImage& image, int top, int bottom) {
        for (int x = left; x < image.width(); ++x)
            for (int y = top; y < bottom; ++y)
                if (QColor(image.pixel(x, y)).lightness() < 100)
                    return x;
        return -1;
    };
    const QImage title = heading->grab().toImage();
    const QImage rows = lb->viewport()->grab().toImage();
    const int titleInk = firstInk(title, 2, title.height() - 2);
    ASSERT_GE(titleInk, left);
    // The row's ink is measured from the viewport and the title's from the heading, so the
    // viewport's offset brings both to the same origin.
    EXPECT_EQ(lb->viewport()->x() + firstInk(rows, 0, lb->rowHeight(0)), titleInk);
}

// The titles are repainted whenever a column's width changes, whoever changes it, and
// when the titles change; a refill under the same titles and widths leaves them be.
TEST(ListBoxHeading, RepaintsWhenWidthsOrTitlesChange)
{
    // Counts paint events on their way to the heading. Returning false lets each one through, so
    // the heading still draws.
    struct PaintCount : QObject
    {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    };
    SpecialListbox lb;
    lb.resize(500, 200);
    lb.InitialValue = QStringLiteral("Date\tPayee\tAmount");
    ListBoxHeading heading(&lb);
    heading.Resize();
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    // Lets the paints caused by showing the list finish before counting starts.
    QTest::qWait(20);
    PaintCount count;
    heading.installEventFilter(&count);

    lb.SetColumnWidths(QStringLiteral("90,120,*"));
    QTest::qWait(20);
    // Qt may merge several updates into one paint, so the test asks for at least one and not for
    // an exact number.
    EXPECT_GT(count.paints, 0) << "widths changed";

    count.paints = 0;
    lb.InitialValue = QStringLiteral("Day\tPayee\tAmount");
    // The new titles are only assigned to the list; RefreshHeader is the call that makes the
    // heading read them again.
    heading.RefreshHeader();
    QTest::qWait(20);
    EXPECT_GT(count.paints, 0) << "titles changed";
    EXPECT_EQ(heading.Heading().value(0), "Day");

    count.paints = 0;
    // Goes straight to the header view and past SetColumnWidths, so the heading must react to the
    // section itself.
    lb.horizontalHeader()->resizeSection(0, 60);
    QTest::qWait(20);
    EXPECT_GT(count.paints, 0) << "a section resized directly";
}

// The ledger headings' yellow titles on the blue-to-cyan gradient: the hue stays, the
// lightness moves until the titles read at 4.5:1 on both ends of the gradient; titles that
// already read keep their colour.
TEST(ListBoxHeading, TitlesReadOnTheirGradient)
{
    // The first text colour must change, and only darkening can help: even white reaches only
    // about 3.8:1 on 0x0080FF. The second is dark on two pale colours and is kept.
    struct Case { QRgb text, top, bottom; bool kept; };
    for (const Case& c : {Case{0xFFFF66, 0x0080FF, 0x66FFFF, false}, Case{0x800040, 0x66FFCC, 0xD8FFCC, true}}) {
        SCOPED_TRACE(QColor(c.text).name().toStdString());
        QWidget window;
        window.resize(420, 240);
        auto* list = new QTableWidget(2, 1, &window);
        list->setGeometry(0, 0, 420, 200);
        list->setProperty("InitialValue", QStringLiteral("Accounts With A Long Title"));
        auto* heading = new ListBoxHeading(list);
        heading->SetTextFont(QStringLiteral("Gill Sans"), 24);
        heading->TextColor = QColor(c.text);
        heading->BackColorTop = QColor(c.top);
        heading->BackColorBottom = QColor(c.bottom);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        heading->Resize();
        const QImage shot = heading->grab().toImage();

        // The expected colour comes from Readable itself, so the contrast and hue checks test that
        // function, while the pixel counts below test that the heading draws with its result.
        const QColor drawn = kvExtendsGraphics::Readable(QColor(c.text), {QColor(c.top), QColor(c.bottom)});
        EXPECT_EQ(drawn == QColor(c.text), c.kept);
        EXPECT_GE(kvExtendsGraphics::Contrast(drawn, QColor(c.top)), 4.5);
        EXPECT_GE(kvExtendsGraphics::Contrast(drawn, QColor(c.bottom)), 4.5);
        EXPECT_EQ(drawn.toHsl().hslHue(), QColor(c.text).toHsl().hslHue());
        int inDrawn = 0;
        int inGiven = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                // Only exact matches count. Smoothed letter edges are blends and match neither
                // colour, which is why the title is set in a large size.
                inDrawn += QColor(shot.pixel(x, y)) == drawn;
                inGiven += QColor(shot.pixel(x, y)) == QColor(c.text);
            }
        }
        EXPECT_GT(inDrawn, 20);   // the titles' strokes are in the readable colour
        // A kept colour is both the given and the drawn one, so it must be found; a replaced one
        // must not appear anywhere in the heading.
        EXPECT_EQ(inGiven > 0, c.kept);
    }
}
