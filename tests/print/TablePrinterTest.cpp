/*
 * Prints small kvPrinter documents onto an in-memory image and checks where rows land, when a new
 * page starts and what is reported for each page. ImagePages owns the image, the painter and the
 * Graphics surface, collects the trace of drawn items and notes where in that trace each page
 * begins. An output test adds rows, calls PrintInto once and then reads the trace back by page
 * number. Rows made from pictures have a known height, so the expected positions are plain sums.
 * The two document tests check the row data alone, without a surface.
 */
#include "LogCapture.h"
#include "print/Graphics.h"
#include "print/kvPrinter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <tuple>

namespace {

using Drawn = Graphics::Drawn;

// Pages drawn on one image, one after the other; what was drawn is traced per page.
struct ImagePages
{
    ImagePages(int w, int h, int copies = 1)
        : image(w, h, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        // The image is filled before painting starts, and it is declared before the painter, so it
        // outlives it.
        painter.begin(&image);
        surface = std::make_unique<Graphics>(painter, w, h);
        surface->SetTrace(&trace);
        // The handler runs at each page change and stores the trace length at that moment, which
        // is the index of the new page's first item. It captures this, so the object has to stay
        // where it was built while the surface is in use.
        surface->SetPageHandling([this] {
            pageStarts.push_back(trace.size());
            return true;
        }, copies);
    }
    // Painting ends here, before the members are destroyed, while the image is still there to
    // paint on.
    ~ImagePages() { painter.end(); }

    // Page 1 is counted from the start by the initial 0 in pageStarts, so a print without a page
    // change gives 1.
    int Pages() const { return int(pageStarts.size()); }
    // What page n (from 1) holds of one kind.
    std::vector<Drawn> OnPage(int n, Drawn::Kind kind) const
    {
        // Pages count from 1. A number below 1 or above Pages() makes at() throw instead of
        // reading a wrong range.
        const size_t from = pageStarts.at(size_t(n - 1));
        // The last page has no successor in pageStarts, so it runs to the end of the trace. With
        // starts {0, 7} and 12 items, page 1 is items 0 to 6 and page 2 is 7 to 11.
        const size_t to = size_t(n) < pageStarts.size() ? pageStarts.at(size_t(n)) : trace.size();
        std::vector<Drawn> out;
        for (size_t i = from; i < to; ++i) {
            if (trace[i].kind == kind)
                out.push_back(trace[i]);
        }
        return out;
    }
    QStringList TextsOnPage(int n) const
    {
        QStringList texts;
        for (const Drawn& d : OnPage(n, Drawn::Text))
            texts << d.text;
        return texts;
    }
    // The tops of the body rows of page n, read from their first cell's background.
    QList<int> FillTopsAt(int n, int x) const
    {
        QList<int> tops;
        for (const Drawn& d : OnPage(n, Drawn::Fill)) {
            // Only fills whose left edge is at x count, so a row with several cells is listed
            // once. Header and footer rows are included too, in the order they were drawn.
            if (int(d.rect.x()) == x)
                tops << int(d.rect.y());
        }
        return tops;
    }

    QImage image;
    QPainter painter;
    std::unique_ptr<Graphics> surface;
    std::vector<Drawn> trace;
    std::vector<size_t> pageStarts{0};
};

// A row whose height is exactly h: a picture cell is its picture's height + 4.
void AddPictureRow(kvPrinter& p, int h, void (kvPrinter::*add)() = &kvPrinter::AddRow)
{
    (p.*add)();
    // The picture is h - 4 high, so h has to be above 4. Only its size matters here; its pixels
    // are never set.
    p.CellPicture(p.LastIndex, 0, QImage(4, h - 4, QImage::Format_RGB32));
}

} // namespace

TEST(TablePrinterDocument, BoundsAreCheckedBeforeAndAfterRows)
{
    kvPrinter p(0, 0, 0, 0);
    {
        // This capture ends with its block, so the second one below starts with no messages from
        // the empty document.
        LogCapture log;
        p.CellText(0, 0, QStringLiteral("x"));
        EXPECT_EQ(p.CellText(0, 0), QString());
        p.CellJustify(0, 0, true);
        EXPECT_EQ(log.Texts(), QStringList({"kvPrinter.CellText: Row out of bounds.", "kvPrinter.CellText: Row out of bounds.",
                                            "kvPrinter.CellJustify: Row out of bounds."}));
    }
    p.ColumnPercentages = QStringLiteral("50,50");
    p.AddRow();
    // A row takes its columns from ColumnPercentages when it is added. Row 0 keeps its two columns
    // after this change, while row 1 gets one, which is why column 1 is accepted in row 0 and
    // refused in row 1.
    p.ColumnPercentages = QStringLiteral("100");
    p.AddHeaderRow();
    EXPECT_EQ(p.LastIndex, 1);
    p.CellText(p.LastIndex, 0, QStringLiteral("header"));
    EXPECT_EQ(p.CellText(1, 0), "header");
    LogCapture log;
    p.CellText(0, 1, QStringLiteral("second"));
    p.CellText(1, 1, QStringLiteral("none"));
    p.CellBox(-1, 0, kvBox{});
    p.CellLineStyle(1, 2, kvBoxStyle{});
    EXPECT_EQ(p.CellText(0, 1), "second");
    EXPECT_EQ(log.Texts(), QStringList({"kvPrinter.CellText: Column out of bounds.", "kvPrinter.CellBox: Row out of bounds.",
                                        "kvPrinter.CellLineStyle: Column out of bounds."}));
}

TEST(TablePrinterDocument, TableHeaderStateAndFonts)
{
    kvPrinter p(0, 0, 0, 0);
    p.ColumnPercentages = QStringLiteral("100");
    p.AddRow();                                    // 0: not covered
    p.AddTableHeader();
    p.AddRow();                                    // 1: in table header 0
    p.AddHeaderRow();                              // 2: page header, never part of it
    p.StopTableHeader();
    p.AddRow();                                    // 3: covered by 0
    p.AddTableHeader();
    p.EndTableHeader();
    p.AddRow();                                    // 4: still collected into 1
    kvFont font = kvPrinterCommon::CreateBaseFont();
    font.TextSize = 20;
    // A new font applies to rows added afterwards: row 4 keeps size 12 and row 5 gets 20.
    p.SetFont(font);
    p.StopTableHeader();
    p.AddRow();                                    // 5: neither
    EXPECT_EQ(p.Line(0).TabHeader, -1);
    EXPECT_EQ(p.Line(1).TabHeader, 0);
    EXPECT_EQ(p.Line(2).TabHeader, -1);
    EXPECT_TRUE(p.Line(2).HeaderFooter);
    EXPECT_EQ(p.Line(3).TabHeader, 0);
    EXPECT_EQ(p.Line(4).TabHeader, 1);
    EXPECT_EQ(p.Line(5).TabHeader, -1);
    EXPECT_EQ(p.Line(4).Font.TextSize, 12);
    EXPECT_EQ(p.Line(5).Font.TextSize, 20);
    p.ResetWidth(300);
    EXPECT_EQ(p.Line(2).TotalWidth, 300);
}

TEST(TablePrinterOutput, HeaderBlockAndBodyPositions)
{
    kvPrinter p(0, 0, 0, 0);
    p.ColumnPercentages = QStringLiteral("100");
    AddPictureRow(p, 14, &kvPrinter::AddHeaderRow);
    AddPictureRow(p, 16, &kvPrinter::AddHeaderRow);
    AddPictureRow(p, 20);
    AddPictureRow(p, 20);
    AddPictureRow(p, 20);
    ImagePages pages(300, 400);
    p.PrintInto(*pages.surface, QRect(0, 0, 300, 400));
    // The block is 9 higher than its two rows together: 14 + 16 = 30, and the body starts at 39.
    EXPECT_EQ(p.HeaderHeight(), 39);
    // Header rows follow each other without overlap (0, then 14). Body rows share one pixel with
    // the row above, so rows of 20 advance by 19: 39, 58, 77.
    EXPECT_EQ(pages.FillTopsAt(1, 0), QList<int>({0, 14, 39, 58, 77}));
    EXPECT_EQ(pages.Pages(), 1);
}

TEST(TablePrinterOutput, ALineEndingAtTheFooterStaysAndOnePixelMoreMovesIt)
{
    // Body from 39; footer block 14 + 2 + 5.67 = 21; lines of 20 at 39, 58 and 77 end at 97.
    for (auto [height, pagesExpected] : {std::tuple{118, 1}, std::tuple{117, 2}}) {
        kvPrinter p(0, 0, 0, 0);
        p.ColumnPercentages = QStringLiteral("100");
        AddPictureRow(p, 14, &kvPrinter::AddHeaderRow);
        AddPictureRow(p, 16, &kvPrinter::AddHeaderRow);
        AddPictureRow(p, 14, &kvPrinter::AddFooterRow);
        for (int i = 0; i < 3; ++i)
            AddPictureRow(p, 20);
        ImagePages pages(300, height);
        p.PrintInto(*pages.surface, QRect(0, 0, 300, height));
        EXPECT_EQ(p.FooterHeight(), 21);
        // At height 118 the footer block starts at 118 - 21 = 97, just where the third line ends.
        // At 117 it starts at 96, so that line moves to page 2.
        EXPECT_EQ(pages.Pages(), pagesExpected) << height;
        // The footer's rows start 8 below the top of its block.
        EXPECT_EQ(pages.FillTopsAt(1, 0).mid(2, 1), QList<int>({height - 21 + 8}));
    }
}

TEST(TablePrinterOutput, MarginsConvertAtTwoPointEightThreeFive)
{
    kvPrinter p(10, 10, 10, 10);
    p.ColumnPercentages = QStringLiteral("100");
    p.AddRow();
    ImagePages pages(300, 400);
    p.PrintInto(*pages.surface, QRect(-18, -18, 300, 400));
    // 10 mm is 10 * 2.835 = 28.35, cut to 28. The page's origin of -18 is taken off at the top and
    // left, 28 - 18 = 10, but the bottom and right keep the full 28.
    EXPECT_EQ(p.PixelMargins().Top, 10);
    EXPECT_EQ(p.PixelMargins().Bottom, 28);
    EXPECT_EQ(p.PixelMargins().Left, 10);
    EXPECT_EQ(p.PixelMargins().Right, 28);
}

TEST(TablePrinterOutput, PageFinishedAndCopiesNumberedFromOne)
{
    kvPrinter p(0, 0, 0, 0);
    p.ColumnPercentages = QStringLiteral("100");
    p.AddHeaderRow();
    p.CellText(p.LastIndex, 0, QStringLiteral("Page %p."));
    for (int i = 0; i < 3; ++i)
        AddPictureRow(p, 40);
    QList<std::tuple<bool, qint64, qint64>> finished;
    QObject::connect(&p, &kvPrinter::PageFinished, [&](Graphics* g, qint64 y, qint64 page) {
        finished << std::tuple{g != nullptr, y, page};
    });
    ImagePages pages(200, 110, 2);
    p.PrintInto(*pages.surface, QRect(0, 0, 200, 110));
    // The header row holds text, so its height depends on the font and is read after printing. The
    // two checks below make sure that the page still breaks after the second line.
    const qint64 hh = p.HeaderHeight();
    // Two lines of 40 fit under the header (hh + 79 <= 110), the third moves on.
    ASSERT_LE(hh + 79, 110);
    ASSERT_GT(hh + 118, 110);
    EXPECT_EQ(pages.Pages(), 4);
    // Each copy opens with a call that has no surface, y 0 and page 0. After that, y is where the
    // next line would start: two lines advance 39 + 39 = 78 below the header, the single line on
    // page 2 only 39.
    const auto pass = QList<std::tuple<bool, qint64, qint64>>{
        {false, 0, 0}, {true, hh + 78, 1}, {true, hh + 39, 2}};
    EXPECT_EQ(finished, pass + pass);
    EXPECT_TRUE(pages.TextsOnPage(1).contains("Page 1."));
    EXPECT_TRUE(pages.TextsOnPage(2).contains("Page 2."));
    EXPECT_TRUE(pages.TextsOnPage(3).contains("Page 1.")) << "the second copy numbers from 1";
    EXPECT_TRUE(pages.TextsOnPage(4).contains("Page 2."));
}

TEST(TablePrinterOutput, ALineTallerThanAPageIsClippedOnAPageOfItsOwn)
{
    kvPrinter p(0, 0, 0, 0);
    p.ColumnPercentages = QStringLiteral("100");
    AddPictureRow(p, 30);
    AddPictureRow(p, 500);
    AddPictureRow(p, 30);
    ImagePages pages(200, 200);
    p.PrintInto(*pages.surface, QRect(0, 0, 200, 200));
    // The line of 500 does not fit below the first one, so it moves to page 2. It leaves no room
    // there, and the last line starts page 3.
    EXPECT_EQ(pages.Pages(), 3);
    EXPECT_EQ(pages.FillTopsAt(1, 0), QList<int>({0}));
    const auto tall = pages.OnPage(2, Drawn::Fill);
    ASSERT_EQ(tall.size(), 1u);
    EXPECT_EQ(tall[0].rect.height(), 500);
    EXPECT_EQ(tall[0].clip, QRect(0, 0, 200, 200)) << "drawn clipped to the page";
    EXPECT_EQ(pages.FillTopsAt(3, 0), QList<int>({0}));
}

TEST(TablePrinterOutput, RepeatedTableHeaderOnlyOnContinuationPagesAndNotAboveTheLastLine)
{
    // Each page holds the header row and 4 lines of 20 (y 0..77 after overlaps), height 100.
    const auto build = [](int bodyRows) {
        auto p = std::make_unique<kvPrinter>(0, 0, 0, 0);
        p->ColumnPercentages = QStringLiteral("100");
        p->AddTableHeader();
        p->AddRow();
        p->CellText(p->LastIndex, 0, QStringLiteral("Heading"));
        // The 16 pixel picture brings the heading row to 20, the same height as the body rows, so
        // all the tops are multiples of 19.
        p->CellPicture(p->LastIndex, 0, QImage(4, 16, QImage::Format_RGB32));
        p->StopTableHeader();
        for (int i = 1; i <= bodyRows; ++i)
            AddPictureRow(*p, 20);
        return p;
    };
    {
        auto p = build(5);
        ImagePages pages(200, 100);
        p->PrintInto(*pages.surface, QRect(0, 0, 200, 100));
        ASSERT_EQ(pages.Pages(), 2);
        // The fifth row ends at 76 + 20 = 96. A sixth would start at 95 and end at 115, past the
        // page height of 100, so it goes to page 2.
        EXPECT_EQ(pages.FillTopsAt(1, 0), QList<int>({0, 19, 38, 57, 76}));
        EXPECT_EQ(pages.FillTopsAt(2, 0), QList<int>({0})) << "the last line stands alone";
    }
    {
        auto p = build(6);
        ImagePages pages(200, 100);
        p->PrintInto(*pages.surface, QRect(0, 0, 200, 100));
        ASSERT_EQ(pages.Pages(), 2);
        // With six body rows two are left for page 2. The heading is repeated at 0 and pushes them
        // to 19 and 38.
        EXPECT_EQ(pages.FillTopsAt(2, 0), QList<int>({0, 19, 38})) << "table header, then two lines";
    }
}
