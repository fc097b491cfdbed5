/*
 * Checks the print engine from single texts up to whole rows by drawing on an image and reading
 * back a trace of what was drawn. A test clips a surface out of a page, lets the engine draw
 * there, and compares the recorded texts, lines, fills and clears with figures worked out by hand
 * or from the same font's metrics. Cells and rows are measured with Height before they are
 * printed. Messages of the diagnostic log are compared word for word, so changing their text or
 * order breaks tests here.
 */
#include "LogCapture.h"
#include "controls/ControlDrawing.h"
#include "controls/list/TypedListGridResetRow.h"
#include "print/Graphics.h"
#include "print/kvCell.h"
#include "print/kvHeader.h"
#include "print/kvLine.h"
#include "print/kvPrinterCommon.h"

#include <QImage>
#include <QSignalSpy>
#include <QPainter>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

namespace {

using Drawn = Graphics::Drawn;

// A white page image with a painter and a traced surface over it.
struct Page
{
    explicit Page(int w = 400, int h = 300)
        : image(w, h, QImage::Format_RGB32)
    {
        // The image is filled before the painter begins and without the surface, so the trace
        // starts empty.
        image.fill(Qt::white);
        painter.begin(&image);
        surface = std::make_unique<Graphics>(painter, w, h);
        surface->SetTrace(&trace);
    }
    // Painting ends here, before any member is destroyed, while the image is still there.
    ~Page() { painter.end(); }

    // Keeps the order of drawing, which the tests rely on when they index the result.
    std::vector<Drawn> Of(Drawn::Kind kind) const
    {
        std::vector<Drawn> out;
        for (const Drawn& d : trace) {
            if (d.kind == kind)
                out.push_back(d);
        }
        return out;
    }

    // Declared before the painter, so that it is destroyed after it; a paint device must outlive
    // its painter.
    QImage image;
    QPainter painter;
    std::unique_ptr<Graphics> surface;
    std::vector<Drawn> trace;
};

// Qt substitutes another family where this one isn't installed, so text widths and heights differ
// between machines and the tests measure them.
kvFont FontOfSize(qint64 size)
{
    kvFont font = kvPrinterCommon::CreateBaseFont();
    font.TextFont = QStringLiteral("Gill Sans");
    font.TextSize = size;
    return font;
}

// A font whose text height is 16 on an image page, so the figures below are the ones to expect.
kvFont FontOfHeight16()
{
    QImage image(10, 10, QImage::Format_RGB32);
    for (qint64 size = 8; size <= 20; ++size) {
        // Measured against an image, so that the metrics use the resolution of the device the
        // tests draw on. The height is rounded up: 15.2 counts as 16.
        const QFontMetricsF metrics(kvPrinterCommon::QtFont(FontOfSize(size)), &image);
        if (int(std::ceil(metrics.height())) == 16)
            return FontOfSize(size);
    }
    // No size from 8 to 20 fits: the empty font has TextSize 0, which HeightsOfTextAndPictureCells
    // checks for.
    return {};
}

} // namespace

TEST(PrintPrimitives, BaseFontIsSystemTwelvePlainBlack)
{
    const kvFont font = kvPrinterCommon::CreateBaseFont();
    EXPECT_EQ(font.TextFont, "System");
    EXPECT_EQ(font.TextSize, 12);
    EXPECT_FALSE(font.Bold || font.Italic || font.Underline);
    EXPECT_EQ(font.TextColor, QColor(0, 0, 0));
}

TEST(PrintPrimitives, WritePlacesTextByItsCodesInAnyCase)
{
    struct Case { const char* h; const char* v; };
    // The last pair holds codes that mean nothing to Write; both offsets are then expected to be
    // 0.
    const Case cases[] = {{"L", "T"}, {"l", "t"}, {"C", "C"}, {"c", "c"}, {"R", "B"}, {"r", "b"}, {"X", "Z"}};
    for (const Case& c : cases) {
        Page page;
        // The clip starts at (10, 20) and the trace records page coordinates, hence the 10 and 20
        // added to the expected offsets below.
        Graphics g = page.surface->Clip(10, 20, 200, 40);
        g.SetFont(kvPrinterCommon::QtFont(FontOfSize(12)));
        kvPrinterCommon::Write(g, QStringLiteral("Total"), QString::fromLatin1(c.h), QString::fromLatin1(c.v));
        const auto texts = page.Of(Drawn::Text);
        ASSERT_EQ(texts.size(), 1u) << c.h << c.v;
        const double w = g.StringWidth(QStringLiteral("Total"));
        const QString h = QString::fromLatin1(c.h).toUpper();
        const QString v = QString::fromLatin1(c.v).toUpper();
        // Offsets are cut to whole numbers: a text 33.5 wide in 200 is centred at 83 (from 83.25)
        // and right-aligned at 166 (from 166.5).
        const double x = h == "L" ? 0 : h == "C" ? double(qint64((200 - w) / 2)) : h == "R" ? double(qint64(200 - w)) : 0;
        // With a text height of 16 and an ascent of 12, top gives 16 + 2 = 18 and centre gives 12
        // + (40 - 16) / 2 = 24. Bottom doesn't depend on the font: 35 in this clip of 40.
        const double y = v == "T" ? g.TextHeight() + 2
                         : v == "C" ? double(qint64(g.TextAscent() + (40 - g.TextHeight()) / 2.0))
                         : v == "B" ? 35.0 : 0.0;
        EXPECT_DOUBLE_EQ(texts[0].rect.x(), 10 + x) << c.h << c.v;
        EXPECT_DOUBLE_EQ(texts[0].rect.y(), 20 + y) << c.h << c.v;
        EXPECT_FALSE(texts[0].condensed);
    }
}

TEST(PrintPrimitives, WriteCentresOnASurfaceOneLineHigh)
{
    Page page;
    // Serves only to measure the font, since the height of the real clip depends on it.
    Graphics probe = page.surface->Clip(0, 0, 100, 10);
    probe.SetFont(kvPrinterCommon::QtFont(FontOfSize(12)));
    Graphics g = page.surface->Clip(0, 0, 100, probe.TextHeight() + 2);
    g.SetFont(probe.Font());
    kvPrinterCommon::Write(g, QStringLiteral("x"), QStringLiteral("C"), QStringLiteral("C"));
    ASSERT_EQ(page.Of(Drawn::Text).size(), 1u);
    // The clip is 2 higher than the text, so half of that, 1, is left above it.
    EXPECT_DOUBLE_EQ(page.Of(Drawn::Text)[0].rect.y(), g.TextAscent() + 1);
}

TEST(PrintPrimitives, WriteCompressesAWideTextFromTheLeftEdgeNeverCuttingIt)
{
    Page page;
    // Far narrower than the text at this size. Right alignment was asked for, yet the text must
    // start at the left edge, 50, and fill exactly the 40 available.
    Graphics g = page.surface->Clip(50, 0, 40, 20);
    g.SetFont(kvPrinterCommon::QtFont(FontOfSize(12)));
    kvPrinterCommon::Write(g, QStringLiteral("(99,999,999.99)"), QStringLiteral("R"), QStringLiteral("C"));
    const auto texts = page.Of(Drawn::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].condensed);
    EXPECT_DOUBLE_EQ(texts[0].rect.x(), 50);
    EXPECT_DOUBLE_EQ(texts[0].rect.width(), 40);
}

TEST(PrintPrimitives, JustifyTextSpreadsTheWords)
{
    using Expected = std::function<std::vector<double>(const Graphics&)>;
    struct Case { const char* text; std::vector<const char*> words; Expected xs; };
    // The last word ends at the right edge, 300, with its start cut to a whole number.
    const auto flushRight = [](const Graphics& g, const char* word) {
        return double(qint64(300 - g.StringWidth(QString::fromLatin1(word))));
    };
    const Case cases[] = {
        {"Total", {"Total"}, [&](const Graphics& g) { return std::vector<double>{flushRight(g, "Total")}; }},
        {"Net Total", {"Net ", "Total"}, [&](const Graphics& g) { return std::vector<double>{0, flushRight(g, "Total")}; }},
        // The first gap takes all the extra width; the second stays one space wide.
        {"a   b  c", {"a ", "b ", "c"}, [&](const Graphics& g) {
             const double T = qint64(g.StringWidth(QStringLiteral("a b c")));
             // If "a b c" is 30 wide and "a " and "b " are 11 each, "b " starts at 11 + (300 - 30)
             // = 281 and "c", 8 wide, at 292. Runs of spaces in the source count as one.
             return std::vector<double>{0, double(qint64(g.StringWidth(QStringLiteral("a ")) + (300 - T))),
                                        flushRight(g, "c")};
         }},
    };
    for (const Case& c : cases) {
        Page page;
        Graphics g = page.surface->Clip(0, 0, 300, 20);
        g.SetFont(kvPrinterCommon::QtFont(FontOfSize(12)));
        g.SetForeColor(Qt::yellow);
        g.FillRect(0, 0, 300, 20);
        // Drops the entry of the yellow fill, so that the first one left is JustifyText's own.
        page.trace.clear();
        kvPrinterCommon::JustifyText(g, QString::fromLatin1(c.text));
        ASSERT_FALSE(page.trace.empty());
        EXPECT_EQ(page.trace.front().kind, Drawn::Clear) << "erased first";
        EXPECT_EQ(page.trace.front().rect, QRectF(0, 0, 300, 20));
        const auto texts = page.Of(Drawn::Text);
        const std::vector<double> xs = c.xs(g);
        ASSERT_EQ(texts.size(), c.words.size()) << c.text;
        for (size_t i = 0; i < texts.size(); ++i) {
            // Words before the last keep one trailing space in the drawn text.
            EXPECT_EQ(texts[i].text, QString::fromLatin1(c.words[i])) << c.text;
            EXPECT_DOUBLE_EQ(texts[i].rect.x(), xs[i]) << c.text << " word " << i;
        }
    }
}

TEST(PrintPrimitives, DebugLogGoesToTheDiagnosticsAndChangesNothing)
{
    LogCapture log;
    // A null text is still written, as an empty entry of its own.
    kvPrinterCommon::DebugLog(QString());
    kvPrinterCommon::DebugLog(QStringLiteral("anything"));
    EXPECT_EQ(log.Texts(), QStringList({QString(), QStringLiteral("anything")}));
}

namespace {
// Outside the test because the handler is a plain function and can't capture a local.
QStringList gUnswitched;
void KeepUnswitched(QtMsgType, const QMessageLogContext&, const QString& text)
{
    gUnswitched << text;
}
} // namespace

TEST(PrintPrimitives, DebugLogWritesNothingUntilSwitchedOn)
{
    // As the program runs: the engine's and the list timer's diagnostics go nowhere.
    ASSERT_FALSE(ControlDrawing::DebugLogOn());
    gUnswitched.clear();
    // LogCapture can't be used for this half, as it would switch the log on.
    const QtMessageHandler previous = qInstallMessageHandler(KeepUnswitched);
    kvPrinterCommon::DebugLog(QStringLiteral("anything"));
    // The percentages add up to 80, which is worth a message when the log is on. Column 0 gets 250
    // of the 500, the last one 500 - 250 + 1 = 251.
    kvLine uneven(QStringLiteral("50,30"), 500);
    SpecialListboxResetRow timer;
    QSignalSpy fired(&timer, &QTimer::timeout);
    timer.start();
    ASSERT_TRUE(fired.wait(2000));
    // Put back before LogCapture is created, as that remembers the handler it finds and restores
    // it at the end.
    qInstallMessageHandler(previous);
    EXPECT_EQ(gUnswitched, QStringList());
    EXPECT_EQ(uneven.ColumnWidth.value(1), 251) << "the last column still takes the rest";

    // The same steps with the log on, which proves that the silence above came from the switch and
    // not from a lack of messages.
    LogCapture log;
    kvPrinterCommon::DebugLog(QStringLiteral("anything"));
    kvLine again(QStringLiteral("50,30"), 500);
    timer.start();
    // QSignalSpy::wait needs a new signal after the call, so the earlier timeout doesn't satisfy
    // it.
    ASSERT_TRUE(fired.wait(2000));
    EXPECT_EQ(log.Texts(), QStringList({QStringLiteral("anything"),
                                        QStringLiteral("kvLine.CalculateWidths: Percentages don't add to 100. Value: 80"),
                                        QStringLiteral("kvLine.CalculateWidths: Last column percentage reset. Value: 50"),
                                        QStringLiteral("In the timer Action."), QStringLiteral("Executed the timer.")}));
}

TEST(PrintCell, DashLengthsOfTheLineStyles)
{
    EXPECT_EQ(kvCell::DashLengths(1, 1), QList<qreal>({1, 2}));
    EXPECT_EQ(kvCell::DashLengths(3, 1), QList<qreal>({6, 3, 1, 3}));
    // Styles 7 and 0 give no pattern, while a negative style falls back to even dashes.
    EXPECT_EQ(kvCell::DashLengths(7, 1), QList<qreal>());
    EXPECT_EQ(kvCell::DashLengths(0, 1), QList<qreal>());
    EXPECT_EQ(kvCell::DashLengths(-1, 1), QList<qreal>({4, 4}));
    // At width 3 the dash is 6 * 3 = 18 and the gap 3 * 3 = 9, but the dots are 2, not three times
    // their length at width 1.
    EXPECT_EQ(kvCell::DashLengths(4, 3), QList<qreal>({18, 9, 2, 9, 2, 9}));
}

TEST(PrintCell, BreakoutCases)
{
    Page page;
    Graphics g = page.surface->Clip(0, 0, 60, 10);
    g.SetFont(kvPrinterCommon::QtFont(FontOfSize(12)));
    struct Case { QString text; QStringList lines; };
    // A null text gives no line at all, and two line breaks at the end give one empty line, not
    // two. Double spaces survive within a line that fits.
    const Case cases[] = {
        {QString(), {}},
        // A word wider than the cell keeps its own line, the first when it comes first: drawn condensed.
        {QStringLiteral("Extraordinarily"), {QStringLiteral("Extraordinarily")}},
        {QStringLiteral("Hi Extraordinarily"), {QStringLiteral("Hi"), QStringLiteral("Extraordinarily")}},
        {QStringLiteral("Alpha Bravo Delta"), {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Delta")}},
        {QStringLiteral("ab\n\n"), {QStringLiteral("ab"), QString()}},
        {QStringLiteral("a  b"), {QStringLiteral("a  b")}},
    };
    for (const Case& c : cases) {
        kvCell cell;
        cell.Txt = c.text;
        cell.Breakout(g);
        EXPECT_EQ(cell.TxtLines, c.lines) << c.text.toStdString();
    }
}

TEST(PrintCell, HeightsOfTextAndPictureCells)
{
    kvCell text;
    text.Font = FontOfHeight16();
    // Stops here if FontOfHeight16 found nothing, since the figures below hold only for a height
    // of 16.
    ASSERT_EQ(text.Font.TextSize > 0, true) << "a font of height 16 exists";
    QImage device(10, 10, QImage::Format_RGB32);
    text.Txt = QStringLiteral("One");
    // One line takes the text height plus 2: 16 + 2 = 18.
    EXPECT_EQ(text.Height(200, &device), 18);
    text.MaxHeight = 40;
    // Despite its name, MaxHeight raises the height of a text cell here, from 18 to 40.
    EXPECT_EQ(text.Height(200, &device), 40);
    text.Txt.clear();
    text.MaxHeight = 0;
    EXPECT_EQ(text.Height(200, &device), 18) << "an empty text is one line high";
    EXPECT_TRUE(text.TxtLines.isEmpty());

    kvCell picture;
    picture.Picture(QImage(30, 50, QImage::Format_RGB32));
    picture.MaxHeight = 90;
    picture.TxtLines = QStringList{QStringLiteral("kept")};
    // The picture's 50 plus 4; its MaxHeight of 90 has no effect. The text lines set beforehand
    // must stay untouched.
    EXPECT_EQ(picture.Height(200, &device), 54);
    EXPECT_EQ(picture.TxtLines, QStringList{QStringLiteral("kept")});
}

TEST(PrintCell, TextTopsByVerticalAlignment)
{
    struct Case { const char* v; QString text; qint64 top; };
    // Tops within a clip 40 high, at 18 a line. Centred, two lines start at (40 - 36) / 2 = 2 and
    // three at (40 - 54) / 2 = -7, above the clip. At the bottom one line starts at 40 - 18 = 22,
    // and an unknown code gives 0.
    const Case cases[] = {
        {"C", QStringLiteral("one\ntwo"), 2},
        {"C", QStringLiteral("one\ntwo\nthree"), -7},
        {"B", QStringLiteral("one"), 22},
        {"T", QStringLiteral("one"), 2},
        {"Q", QStringLiteral("one"), 0},
    };
    for (const Case& c : cases) {
        Page page;
        kvCell cell;
        cell.Font = FontOfHeight16();
        cell.Txt = c.text;
        cell.VOrientation = QString::fromLatin1(c.v);
        cell.Height(100, page.surface->Device());
        // Starts at 100 on the page so that the negative top still lies on the image; the 100 is
        // taken off again below.
        Graphics g = page.surface->Clip(0, 100, 100, 40);
        cell.Print(g);
        const auto texts = page.Of(Drawn::Text);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front().origin.y() - 100, c.top) << c.v << " " << c.text.toStdString();
        EXPECT_EQ(texts.front().origin.x(), 4);
    }
}

TEST(PrintCell, BoxOnAllEdgesAndJustifiedLines)
{
    Page page;
    kvCell cell;
    cell.Box = kvBox{true, true, true, true};
    // Only the left edge gets a style, so its line carries the dashes of style 1 while the right
    // one stays without any.
    cell.BoxStyle.Left = 1;
    cell.Height(100, page.surface->Device());
    Graphics g = page.surface->Clip(0, 0, 100, 30);
    cell.Print(g);
    const auto lines = page.Of(Drawn::Line);
    ASSERT_EQ(lines.size(), 4u);
    // Edges come in the order top, bottom, left, right. Bottom and right lie one inside the clip,
    // at 30 - 1 = 29 and 100 - 1 = 99, or they would fall outside it.
    EXPECT_EQ(lines[0].line, QLineF(0, 0, 100, 0));
    EXPECT_EQ(lines[1].line, QLineF(0, 29, 100, 29));
    EXPECT_EQ(lines[2].line, QLineF(0, 0, 0, 30));
    EXPECT_EQ(lines[2].dash, QList<qreal>({1, 2}));
    EXPECT_EQ(lines[3].line, QLineF(99, 0, 99, 30));
    EXPECT_TRUE(lines[3].dash.isEmpty());
    EXPECT_EQ(lines[0].color, QColor(0x99, 0x99, 0x99));

    for (const char* orientation : {"L", "R"}) {
        Page justified(400, 200);
        kvCell words;
        words.Justify = true;
        words.Orientation = QString::fromLatin1(orientation);
        words.Txt = QStringLiteral("a b c\nd e f");
        words.Height(300, justified.surface->Device());
        Graphics j = justified.surface->Clip(0, 0, 300, 60);
        words.Print(j);
        // JustifyText starts by erasing, so clears show where it ran: once for the two lines of a
        // left-aligned cell, not at all for a right-aligned one, even with Justify set.
        const size_t clears = justified.Of(Drawn::Clear).size();
        EXPECT_EQ(clears, QString::fromLatin1(orientation) == "L" ? 1u : 0u) << orientation;
    }
}

TEST(PrintLine, ColumnWidthsAndCellPositions)
{
    struct Case { const char* percentages; QList<qint64> widths; QList<double> xs; };
    // Neighbours overlap by one unit. For "25,25,50" of 500 the first column is 125 wide, the next
    // 125 + 1 = 126 and the last 500 - 250 + 1 = 251; they start at 0, 125 - 1 = 124 and 124 + 126
    // - 1 = 249, and 249 + 251 ends at 500.
    const Case cases[] = {
        {"50,50", {250, 251}, {0, 249}},
        {"25,25,50", {125, 126, 251}, {0, 124, 249}},
        {"100", {500}, {0}},
    };
    for (const Case& c : cases) {
        kvLine line(QString::fromLatin1(c.percentages), 500);
        EXPECT_EQ(line.ColumnWidth, c.widths) << c.percentages;
        Page page(600, 100);
        line.Height(page.surface->Device());
        Graphics g = page.surface->Clip(0, 0, 500, 20);
        line.Print(g);
        const auto fills = page.Of(Drawn::Fill);
        ASSERT_EQ(fills.size(), size_t(c.xs.size()));
        for (qsizetype i = 0; i < c.xs.size(); ++i)
            EXPECT_DOUBLE_EQ(fills[size_t(i)].rect.x(), c.xs[i]) << c.percentages;
        EXPECT_DOUBLE_EQ(fills.back().rect.x() + fills.back().rect.width(), 500) << "the row ends at x 499";
    }
}

TEST(PrintLine, PercentagesThatDoNotAddUp)
{
    struct Case { const char* percentages; QStringList logged; qint64 lastWidth; qint64 columnCount; };
    // ColumnCount is the index of the last column: 7 for eight columns, -1 for none. Fractions are
    // dropped, so 33.9 and 66.1 add up to 33 + 66 = 99, and an entry that isn't a number counts as
    // 0. The last column then takes what is missing to 100: in the first case 100 - 87 = 13, with
    // a width of 1000 - 870 + 1 = 131.
    const Case cases[] = {
        {"8,8,15,15,7,13,21,7",
         {"kvLine.CalculateWidths: Percentages don't add to 100. Value: 94",
          "kvLine.CalculateWidths: Last column percentage reset. Value: 13"},
         1000 - (80 + 80 + 150 + 150 + 70 + 130 + 210) + 1, 7},
        {" 33.9 , 66.1 ",
         {"kvLine.CalculateWidths: Percentages don't add to 100. Value: 99",
          "kvLine.CalculateWidths: Last column percentage reset. Value: 67"},
         1000 - 330 + 1, 1},
        {"60",
         {"kvLine.CalculateWidths: Percentages don't add to 100. Value: 60",
          "kvLine.CalculateWidths: Last column percentage reset. Value: 100"},
         1000, 0},
        {"50,x", {"kvLine.CalculateWidths: Percentages don't add to 100. Value: 50",
                  "kvLine.CalculateWidths: Last column percentage reset. Value: 50"}, 501, 1},
        {"", {"kvLine.CalculateWidths: Not enough columns."}, 0, -1},
    };
    for (const Case& c : cases) {
        LogCapture log;
        kvLine line(QString::fromLatin1(c.percentages), 1000);
        EXPECT_EQ(log.Texts(), c.logged) << c.percentages;
        EXPECT_EQ(line.ColumnCount, c.columnCount) << c.percentages;
        // QList::value returns 0 for an index outside the list, which covers the case without
        // columns, where the index is -1.
        EXPECT_EQ(line.ColumnWidth.value(c.columnCount), c.lastWidth) << c.percentages;
    }
    kvLine split(QStringLiteral("33.9,66.1"), 1000);
    // The first column gets 33 percent of 1000, so 330 and not 339; the last takes 1000 - 330 + 1
    // = 671.
    EXPECT_EQ(split.ColumnWidth, QList<qint64>({339 - 9, 671}));
}

TEST(PrintLine, SettersCheckTheColumnAndFontsFollowSetFont)
{
    kvLine line(QStringLiteral("50,50"), 500);
    LogCapture log;
    // Valid columns are 0 and 1. An index outside them is logged and otherwise ignored, so no cell
    // may change.
    line.CellText(-1, QStringLiteral("x"));
    line.CellText(2, QStringLiteral("x"));
    line.CellBackColor(5, Qt::red);
    EXPECT_EQ(log.Texts(), QStringList({"kvLine.CellText: Invalid column number.", "kvLine.CellText: Invalid column number.",
                                        "kvLine.CellBackColor: Invalid column number."}));
    EXPECT_TRUE(line.Cells[0].Txt.isEmpty() && line.Cells[1].Txt.isEmpty());
    EXPECT_EQ(line.Cells[0].Font.TextSize, 0) << "cells start with the row's empty font";

    kvFont big = FontOfSize(20);
    line.CellFont(1, big);
    line.CellText(1, QStringLiteral("ok"));
    EXPECT_EQ(line.Cells[1].Font.TextSize, 20);
    // Setting the font of the row replaces one given to a single cell before, so SetFont has to
    // come first and CellFont after it. The texts stay.
    line.SetFont(FontOfSize(9));
    EXPECT_EQ(line.Cells[1].Font.TextSize, 9);
    EXPECT_EQ(line.Cells[1].Txt, "ok");
}

TEST(PrintLine, HeightBecomesEveryCellsLeastHeight)
{
    QImage device(10, 10, QImage::Format_RGB32);
    kvLine line(QStringLiteral("50,50"), 500);
    line.SetFont(FontOfHeight16());
    line.Cells[0].Picture(QImage(10, 36, QImage::Format_RGB32));
    line.CellText(1, QStringLiteral("short"));
    // The picture cell needs 36 + 4 = 40 and the text cell 18; the row takes the larger and hands
    // it to its cells.
    EXPECT_EQ(line.Height(&device), 40);
    EXPECT_EQ(line.Cells[1].MaxHeight, 40);
    line.Cells[0].Picture(QImage());
    // The picture is gone, but the MaxHeight of 40 left by the first call still lifts the text
    // cell. A row used again for shorter content therefore keeps its former height.
    EXPECT_EQ(line.Height(&device), 40) << "a row never measures smaller than before";
}

TEST(PrintLine, PageNumbersInHeaderAndFooterRows)
{
    for (bool headerFooter : {true, false}) {
        kvLine line(QStringLiteral("100"), 300);
        line.HeaderFooter = headerFooter;
        line.CellText(0, QStringLiteral("Page %P. ± next"));
        // The same row is printed for two pages, so the first print must leave the %P in the
        // cell's text for the second.
        for (qint64 pageNumber : {3, 4}) {
            Page page;
            line.PageNumber = pageNumber;
            line.Height(page.surface->Device());
            Graphics g = page.surface->Clip(0, 0, 300, 40);
            line.Print(g);
            QStringList texts;
            for (const Drawn& d : page.Of(Drawn::Text))
                texts << d.text;
            // In a header or footer row %P becomes the page number and ± starts a new line, with
            // the spaces around it dropped. In other rows both stay as plain text.
            if (headerFooter)
                EXPECT_EQ(texts, QStringList({QStringLiteral("Page %1.").arg(pageNumber), QStringLiteral("next")}));
            else
                EXPECT_EQ(texts, QStringList({QStringLiteral("Page %P. ± next")}));
        }
    }
}

TEST(PrintLine, HeaderBlockKeepsPositionsInOrder)
{
    kvHeader header;
    header.AddRow(5);
    header.AddRow(2);
    // Rows stay in the order they were added, not sorted by number.
    EXPECT_EQ(header.RepLines, QList<qint64>({5, 2}));
}
