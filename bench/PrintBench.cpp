// Times the table printer on a ledger-like document printed to PDF against a plain
// QPainter loop that draws the same texts, boxes and backgrounds on the same pages.
#include "core/MemoryRoom.h"
#include "BenchTiming.h"
#include "print/Graphics.h"
#include "print/kvPrinter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double kGoalRatio = 3.0;
constexpr double kGoalScaling = 2.2;
// Percentages that add up to 100. Ledger and PlainMs both take their columns from this one string,
// so a change here keeps the two layouts comparable; the loops to 9 and the cases in CellText must
// follow a change in the number of columns.
const QString kColumns = QStringLiteral("10,10,6,10,10,18,12,12,12");

// The text depends on nothing but row and column, so both printers get identical content in every
// round. Columns 6 and 7 take turns: odd rows fill the first, even rows the second, and the other
// stays empty.
QString CellText(int row, int column)
{
    switch (column) {
    case 0: return QStringLiteral("BANK");
    case 1: return QStringLiteral("SDB");
    case 2: return QStringLiteral("DEP");
    // The day stays within 01 to 28 and is padded to two digits: row 29 gives 29 % 28 + 1 = 2,
    // printed as 02-Mar-2024.
    case 3: return QStringLiteral("%1-Mar-2024").arg(row % 28 + 1, 2, 10, QLatin1Char('0'));
    case 4: return QStringLiteral("REF%1").arg(row);
    case 5: return QStringLiteral("Payee number %1").arg(row % 97);
    case 6: return row % 2 ? QStringLiteral("1,234.50 ") : QString();
    case 7: return row % 2 ? QString() : QStringLiteral("567.25 ");
    default: return QStringLiteral("%1.00 ").arg(row * 7);
    }
}

kvFont BodyFont()
{
    kvFont font = kvPrinterCommon::CreateBaseFont();
    font.TextFont = QStringLiteral("Gill Sans");
    font.TextSize = 9;
    return font;
}

// Each band sets ColumnPercentages before adding its rows: one column for the page header, three
// for the footer, nine for the table. LastIndex moves with each added row, so a row's cells have
// to be filled before the next row is added.
std::unique_ptr<kvPrinter> Ledger(int rows)
{
    auto p = std::make_unique<kvPrinter>(10, 10, 10, 10);
    p->PageOrientation = QStringLiteral("L");
    p->ColumnPercentages = QStringLiteral("100");
    p->AddHeaderRow();
    p->CellText(p->LastIndex, 0, QStringLiteral("Output for BANK"));
    p->CellAlignment(p->LastIndex, 0, QStringLiteral("C"));
    p->CellBox(p->LastIndex, 0, kvBox{true, false, true, true});
    p->AddHeaderRow();
    p->CellText(p->LastIndex, 0, QStringLiteral("From 2024-01-01 to 2024-12-31"));
    p->CellAlignment(p->LastIndex, 0, QStringLiteral("C"));
    p->CellBox(p->LastIndex, 0, kvBox{false, true, true, true});
    p->ColumnPercentages = QStringLiteral("35,35,30");
    p->AddFooterRow();
    p->CellText(p->LastIndex, 0, QStringLiteral("BANK"));
    p->CellText(p->LastIndex, 2, QStringLiteral("Page %p."));
    p->CellAlignment(p->LastIndex, 2, QStringLiteral("R"));
    for (int c = 0; c < 3; ++c)
        p->CellBox(p->LastIndex, c, kvBox{true, false, false, false});
    p->ColumnPercentages = kColumns;
    // The title row has to be added between AddTableHeader and StopTableHeader. PlainMs matches it
    // by drawing its titles again on each new page.
    p->AddTableHeader();
    p->AddRow();
    const char* titles[] = {"Account ID", "Originator", "Type", "Post Date", "Reference", "Payee", "Debit", "Credit", "Balance"};
    for (int c = 0; c < 9; ++c) {
        p->CellText(p->LastIndex, c, QString::fromLatin1(titles[c]));
        p->CellBackColor(p->LastIndex, c, QColor(0xFF, 0xFF, 0x00));
    }
    p->StopTableHeader();
    p->SetFont(BodyFont());
    for (int r = 0; r < rows; ++r) {
        p->AddRow();
        for (int c = 0; c < 9; ++c)
            p->CellText(p->LastIndex, c, CellText(r, c));
        p->CellAlignment(p->LastIndex, 3, QStringLiteral("c"));
        for (int c = 6; c < 9; ++c)
            p->CellAlignment(p->LastIndex, c, QStringLiteral("r"));
        p->CellTextColor(p->LastIndex, 6, QColor(0xFF, 0, 0));
    }
    return p;
}

// Both timed functions use this, so page size and resolution can't differ between them. It has to
// run before a QPainter opens the printer.
void PreparePrinter(QPrinter& printer, const QString& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    // With the full page in use, the origin is the corner of the paper and the callers apply their
    // own margins.
    printer.setFullPage(true);
    // At 72 dots per inch one device unit is one point, which lets the callers use
    // fullRectPoints() directly as drawing coordinates.
    printer.setResolution(72);
}

// The document is built and the printer set up before the timer starts, so the result covers
// opening the painter, laying out and drawing the pages, and closing the PDF.
double EngineMs(int rows, const QString& file)
{
    auto document = Ledger(rows);
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, file);
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&printer);
    const QRect paper = printer.pageLayout().fullRectPoints();
    Graphics page(painter, paper.width(), paper.height());
    page.SetPageHandling([&printer] { return printer.newPage(); }, 1);
    document->PrintInto(page, QRect(0, 0, paper.width(), paper.height()));
    // Ending the painter completes the PDF, so this must come before the timer is read or that
    // work would go uncounted.
    painter.end();
    return timer.nsecsElapsed() / 1e6;
}

// The same pages drawn directly: fixed row heights, the widths of the engine's columns.
double PlainMs(int rows, const QString& file)
{
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, file);
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&printer);
    const QRect paper = printer.pageLayout().fullRectPoints();
    // 56 is the 28-point margin on both sides: landscape A4 of 842 by 595 points leaves 786 by
    // 539.
    const int left = 28, top = 28, width = paper.width() - 56, height = paper.height() - 56;
    kvLine widths(kColumns, width);
    const QFont body = kvPrinterCommon::QtFont(BodyFont());
    const QFont base = kvPrinterCommon::QtFont(kvPrinterCommon::CreateBaseFont());
    // Measuring against the printer gives heights at its resolution instead of the screen's.
    const QFontMetricsF bodyMetrics(body, &printer);
    const int rowHeight = int(std::ceil(bodyMetrics.height())) + 2;
    // Two text lines with 4 points of padding each, then a 5-point gap that the header box leaves
    // free. A line height of 14 gives 2 * 18 + 5 = 41.
    const int headerHeight = 2 * (int(std::ceil(QFontMetricsF(base, &printer).height())) + 4) + 5;
    const int footerTop = height - headerHeight + 8;
    // Counted from the top margin, not the paper's edge; top is added when drawing.
    int y = 0;
    int pageNumber = 1;
    // Sets font and pen afresh because drawRow leaves its own behind, then puts y below the header
    // and selects the body font. It must therefore run before the first drawRow of each page.
    auto startPage = [&] {
        painter.setFont(base);
        painter.setPen(QColor(0x99, 0x99, 0x99));
        painter.drawRect(left, top, width, headerHeight - 5);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(left, top, width, headerHeight / 2), Qt::AlignCenter, QStringLiteral("Output for BANK"));
        painter.drawText(QRectF(left, top + headerHeight / 2, width, headerHeight / 2), Qt::AlignCenter,
                         QStringLiteral("From 2024-01-01 to 2024-12-31"));
        painter.drawLine(left, top + footerTop, left + width, top + footerTop);
        painter.drawText(left + 4, top + footerTop + 14, QStringLiteral("BANK"));
        painter.drawText(QRectF(left, top + footerTop, width - 4, 18), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Page %1.").arg(pageNumber));
        y = headerHeight;
        painter.setFont(body);
    };
    // For a title row the row number is ignored.
    auto drawRow = [&](int row, bool titles) {
        qint64 x = 0;
        for (int c = 0; c < 9; ++c) {
            const int w = int(widths.ColumnWidth.at(c));
            const QRect cell(left + int(x), top + y, w, rowHeight);
            painter.fillRect(cell, titles ? QColor(0xFF, 0xFF, 0) : QColor(Qt::white));
            painter.setPen(c == 6 && !titles ? QColor(0xFF, 0, 0) : QColor(Qt::black));
            const int align = c >= 6 ? Qt::AlignRight : c == 3 ? Qt::AlignHCenter : Qt::AlignLeft;
            painter.drawText(cell.adjusted(4, 0, -4, 0), align | Qt::AlignVCenter,
                             titles ? QStringLiteral("Title %1").arg(c) : CellText(row, c));
            // Neighbouring cells overlap by one point, as do rows below: a cell 80 wide puts the
            // next one 79 further on.
            x += w - 1;
        }
        y += rowHeight - 1;
    };
    startPage();
    drawRow(0, true);
    for (int r = 0; r < rows; ++r) {
        // Tested before drawing, so no row is split. With height 539, headerHeight 41 and
        // rowHeight 13 the limit is 498: a row at y = 485 just fits, and the next, at 497, starts
        // a new page.
        if (y + rowHeight > height - headerHeight) {
            printer.newPage();
            ++pageNumber;
            startPage();
            drawRow(0, true);
        }
        drawRow(r, false);
    }
    painter.end();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    MemoryRoom::SetUpProcess();   // as the program's process is set up
    // QGuiApplication reads the platform when constructed, so this has to come first. Offscreen
    // needs no display, and a value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Removes the directory and the PDF when main returns; every run writes to the same file name.
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("ledger.pdf"));

    EngineMs(200, file); // fonts and the PDF engine warmed up
    // Medians of five rounds, the table printer and the plain loop in alternation: the
    // machine may be shared, and three rounds let one slow one decide the scaling. The
    // scaling is the median of each round's own ratio, its two prints run one after the
    // other in either order, so that a machine slowing down between them counts in neither
    // direction more than the other.
    std::vector<double> engine10, plain10, engine20, scalings;
    for (int round = 0; round < 5; ++round) {
        if (round % 2 == 0) {
            engine10.push_back(EngineMs(10000, file));
            engine20.push_back(EngineMs(20000, file));
            plain10.push_back(PlainMs(10000, file));
        } else {
            plain10.push_back(PlainMs(10000, file));
            engine20.push_back(EngineMs(20000, file));
            engine10.push_back(EngineMs(10000, file));
        }
        // Both branches add one value to each list, so back() is this round's time whichever order
        // was used.
        scalings.push_back(engine20.back() / engine10.back());
    }
    const double ten = BenchTiming::Median(engine10);
    const double twenty = BenchTiming::Median(engine20);
    BenchTiming::Ratio(QStringLiteral("Printed ledger, 10,000 rows to PDF"), ten, BenchTiming::Median(plain10),
                       kGoalRatio, QStringLiteral("plain QPainter loop"));
    // This is not twenty divided by ten: those medians may come from different rounds, so the
    // printed ratio can differ slightly from the two times shown beside it.
    const double scaling = BenchTiming::Median(scalings);
    BenchTiming::Result(QStringLiteral("Printed ledger, 20,000 rows against 10,000"), BenchTiming::Ms(twenty),
                        BenchTiming::Ms(ten), QString::number(scaling, 'f', 2) + u'x',
                        QStringLiteral("<= %1x").arg(kGoalScaling, 0, 'f', 1), scaling <= kGoalScaling);
    // A missed goal is shown in the table; the benchmark itself ran.
    return 0;
}
