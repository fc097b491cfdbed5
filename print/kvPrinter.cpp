/*
 * Keeps a report as one flat list of rows and draws it page by page through Graphics. Page
 * headers, page footers and table headers hold only row indexes into that list, and a body row
 * carries the number of its table header and of its block. Print readies the printer and passes
 * the paper to PrintInto, which works out the margins and runs SetupPrint once for each copy.
 * SetupPrint walks the rows and decides where pages break. The measuring device and the cached row
 * heights belong to one such pass, so the methods that use the cache have to be called within it.
 */
#include "print/kvPrinter.h"

#include "core/KVUtils.h"
#include "print/Graphics.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A print to a file offers its file in the folder of the last file saved or printed to, else
// in the user's documents: never in the process's working folder, which the dialog would take.
void OfferFileInSaveFolder(QPrinter& printer)
{
    // Only the name survives from a path set earlier; its folder is replaced by the save folder.
    QString name = QFileInfo(printer.outputFileName()).fileName();
    if (name.isEmpty())
        name = QStringLiteral("print.pdf");
    const QPrinter::OutputFormat format = printer.outputFormat();
    printer.setOutputFileName(QDir(KVUtils::SaveFolder()).filePath(name));
    // A ".pdf" name turns the printer to PDF; a printer chosen before stays chosen.
    if (printer.outputFormat() != format)
        printer.setOutputFormat(format);
}

} // namespace

kvPrinter::kvPrinter(qint64 top, qint64 bottom, qint64 left, qint64 right)
    : Font(kvPrinterCommon::CreateBaseFont())
{
    MarginsMM.Top = top;
    MarginsMM.Bottom = bottom;
    MarginsMM.Left = left;
    MarginsMM.Right = right;
    InTabHeader = false;
}

kvPrinter::~kvPrinter() = default;

// ---- the document ----

kvLine& kvPrinter::Append(bool headerFooter)
{
    // The row takes ColumnPercentages and Font as they stand now, so set both before adding the
    // row they are meant for. The width of 500 lasts until ResetWidth; SetupPrint calls it with
    // TotalWidth on the whole list.
    auto line = std::make_unique<kvLine>(ColumnPercentages, 500);
    line->SetFont(Font);
    line->HeaderFooter = headerFooter;
    ReportLine.push_back(std::move(line));
    // The index of the new row. The three Add...Row methods store it in their header or footer,
    // and callers can use it to address the row's cells.
    LastIndex = qint64(ReportLine.size()) - 1;
    return *ReportLine.back();
}

// The calls are meant in this order: AddTableHeader, AddRow for the titles, StopTableHeader,
// AddRow for the rows below them, EndTableHeader. Until the stop a row is recorded in the table
// header's own list as well; until the end it carries that header's number, which is how
// SetupPrint knows what to repeat on a new page.
void kvPrinter::AddRow()
{
    kvLine& line = Append(false);
    const qint64 current = qint64(intTabHeader.size()) - 1;
    if (InTabHeader && current >= 0) {
        intTabHeader.back().AddRow(LastIndex);
        line.TabHeader = current;
    }
    if (UseTabHeader && current >= 0)
        line.TabHeader = current;
    // This is -1 outside a block. Header and footer rows get no block here, and the block methods
    // skip them by their HeaderFooter flag.
    line.Block = OpenBlock;
}

// The row joins the same list as the body, but its HeaderFooter flag makes SetupPrint pass over
// it, so it may be added before, between or after body rows. Header stays unset until the first
// such row, and StartPage then reserves no space for it.
void kvPrinter::AddHeaderRow()
{
    Append(true);
    if (!Header)
        Header.emplace();
    Header->AddRow(LastIndex);
}

void kvPrinter::AddFooterRow()
{
    Append(true);
    if (!Footer)
        Footer.emplace();
    Footer->AddRow(LastIndex);
}

void kvPrinter::AddTableHeader()
{
    // AddRow works with the last entry. Rows added earlier keep the number of theirs, so one
    // report can hold several tables with different titles.
    intTabHeader.emplace_back();
    InTabHeader = true;
    UseTabHeader = true;
}

void kvPrinter::StopTableHeader()
{
    InTabHeader = false;
}

void kvPrinter::EndTableHeader()
{
    UseTabHeader = false;
}

void kvPrinter::StartBlock()
{
    // Numbers run 0, 1, 2 and are not reused, so two blocks that follow each other without an
    // EndBlock between them still count as two when SetupPrint compares them.
    OpenBlock = BlockCount++;
}

void kvPrinter::EndBlock()
{
    OpenBlock = -1;
}

void kvPrinter::ResetWidth(qint64 width)
{
    for (auto& line : ReportLine)
        line->ResetWidth(width);
}

// The cell accessors below all come through here. After a bad index the text getter returns an
// empty string and the setters change nothing, so a wrong row shows up in the diagnostics and not
// as a crash.
kvLine* kvPrinter::LineForCell(qint64 row, qint64 column, const char* operation) const
{
    if (row < 0 || row >= qint64(ReportLine.size())) {
        kvPrinterCommon::DebugLog(QStringLiteral("kvPrinter.%1: Row out of bounds.").arg(QLatin1String(operation)));
        return nullptr;
    }
    kvLine* line = ReportLine.at(size_t(row)).get();
    if (column < 0 || column > line->ColumnCount) {
        kvPrinterCommon::DebugLog(QStringLiteral("kvPrinter.%1: Column out of bounds.").arg(QLatin1String(operation)));
        return nullptr;
    }
    return line;
}

QString kvPrinter::CellText(qint64 row, qint64 column) const
{
    if (kvLine* line = LineForCell(row, column, "CellText"))
        return line->Cells[size_t(column)].Txt;
    return QString();
}

void kvPrinter::CellText(qint64 row, qint64 column, const QString& value)
{
    if (kvLine* line = LineForCell(row, column, "CellText"))
        line->CellText(column, value);
}

void kvPrinter::CellBackColor(qint64 row, qint64 column, const QColor& value)
{
    if (kvLine* line = LineForCell(row, column, "CellBackColor"))
        line->CellBackColor(column, value);
}

void kvPrinter::CellAlignment(qint64 row, qint64 column, const QString& value)
{
    if (kvLine* line = LineForCell(row, column, "CellAlignment"))
        line->CellAlignment(column, value);
}

void kvPrinter::CellVAlignment(qint64 row, qint64 column, const QString& value)
{
    if (kvLine* line = LineForCell(row, column, "CellVAlignment"))
        line->CellVAlignment(column, value);
}

void kvPrinter::CellBox(qint64 row, qint64 column, const kvBox& value)
{
    if (kvLine* line = LineForCell(row, column, "CellBox"))
        line->CellBox(column, value);
}

void kvPrinter::CellBoxColor(qint64 row, qint64 column, const QColor& value)
{
    if (kvLine* line = LineForCell(row, column, "CellBoxColor"))
        line->CellBoxColor(column, value);
}

void kvPrinter::CellTextColor(qint64 row, qint64 column, const QColor& value)
{
    if (kvLine* line = LineForCell(row, column, "CellTextColor"))
        line->CellTextColor(column, value);
}

void kvPrinter::CellPicture(qint64 row, qint64 column, const QImage& value)
{
    if (kvLine* line = LineForCell(row, column, "CellPicture"))
        line->Cells[size_t(column)].Picture(value);
}

void kvPrinter::CellFont(qint64 row, qint64 column, const kvFont& value)
{
    if (kvLine* line = LineForCell(row, column, "CellFont"))
        line->CellFont(column, value);
}

void kvPrinter::CellLineStyle(qint64 row, qint64 column, const kvBoxStyle& value)
{
    if (kvLine* line = LineForCell(row, column, "CellLineStyle"))
        line->Cells[size_t(column)].BoxStyle = value;
}

void kvPrinter::CellJustify(qint64 row, qint64 column, bool value)
{
    if (kvLine* line = LineForCell(row, column, "CellJustify"))
        line->Cells[size_t(column)].Justify = value;
}

// ---- page output ----

void kvPrinter::Print(std::unique_ptr<QPrinter>& setup)
{
    // The caller owns the printer and gets it back even when the dialog is cancelled. Passing the
    // same pointer again keeps the choices made for the next print.
    if (!setup)
        setup = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // "L" or "l" gives landscape; any other text gives portrait. The paper size is read after the
    // dialog, so an orientation changed there is the one that counts.
    if (PageOrientation.compare(QStringLiteral("L"), Qt::CaseInsensitive) == 0) {
        kvPrinterCommon::DebugLog(QStringLiteral("Landscape selected."));
        setup->setPageOrientation(QPageLayout::Landscape);
    } else {
        kvPrinterCommon::DebugLog(QStringLiteral("Portrait selected."));
        setup->setPageOrientation(QPageLayout::Portrait);
    }
    OfferFileInSaveFolder(*setup);
    if (!KVUtils::PrinterDialog(*setup))
        return;

    // The page is drawn in points from the paper's corner.
    setup->setFullPage(true);
    // Set before the painter begins, because the resolution of a QPrinter cannot change while it
    // is being painted on. At 72 dots per inch one device unit is one point.
    setup->setResolution(72);
    QPainter painter;
    if (!painter.begin(setup.get())) {
        KVUtils::MsgBox(QStringLiteral("The document could not be printed."),
                        QStringLiteral("The printer or the file could not be opened."));
        return;
    }
    // The next save or print to a file starts where this one went.
    if (setup->outputFormat() == QPrinter::PdfFormat && !setup->outputFileName().isEmpty())
        KVUtils::SetLastSaveFolder(QFileInfo(setup->outputFileName()).absolutePath());
    // A printer may not take 72 and keep a resolution of its own. Scaling then makes one unit a
    // point again: at 600 the factor is 600 / 72, about 8.33.
    const double scale = setup->resolution() / 72.0;
    if (scale != 1.0)
        painter.scale(scale, scale);
    const QRect paper = setup->pageLayout().fullRectPoints();
    // Has to be set before PrintInto, where CalculateValues reads it. It is cleared again after
    // the pass, so a direct call of PrintInto on another surface works with the plain margins.
    mUnprintable = UnprintableArea(setup->pageLayout());
    Graphics page(painter, paper.width(), paper.height());
    // Where the print system makes the copies, one pass is enough.
    QPrinter* printer = setup.get();
    const int copies = printer->supportsMultipleCopies() ? 1 : qMax(1, printer->copyCount());
    page.SetPageHandling([printer] { return printer->newPage(); }, copies);

    std::unique_ptr<QProgressDialog> progress;
    // Widgets need a QApplication, so under a plainer application object the pages print without a
    // progress dialog. Its range counts the whole row list once per pass made here: 120 rows in 2
    // passes give 240.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("Printing…"), QString(), 0,
                                                     int(qMin<qint64>(LineCount() * copies, INT_MAX)),
                                                     QApplication::activeWindow());
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(500);
        // Reaching the maximum must neither hide nor rewind the dialog; it goes away when Print
        // returns and its owner is destroyed.
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        mProgress = progress.get();
        mProgressDone = 0;
        mProgressClock.start();
    }
    PrintInto(page, QRect(0, 0, paper.width(), paper.height()));
    mProgress = nullptr;
    mUnprintable = kvMargins();
    painter.end();
}

kvMargins kvPrinter::UnprintableArea(const QPageLayout& layout)
{
    // The print system's margins, in points, and never less than what the printer cannot reach.
    QPageLayout points = layout;
    points.setUnits(QPageLayout::Point);
    const QMarginsF margins = points.margins();
    const QMarginsF least = points.minimumMargins();
    // Takes the larger margin, not below zero, and rounds it up so that no fraction of a point is
    // lost: 12.3 and 9 give 13.
    const auto edge = [](qreal a, qreal b) { return qint64(std::ceil(qMax<qreal>(0, qMax(a, b)))); };
    kvMargins area;
    area.Top = edge(margins.top(), least.top());
    area.Bottom = edge(margins.bottom(), least.bottom());
    area.Left = edge(margins.left(), least.left());
    area.Right = edge(margins.right(), least.right());
    return area;
}

void kvPrinter::Progress()
{
    ++mProgressDone;
    // The pointer is tested first because the clock is started only together with a dialog.
    // Updates closer than 50 ms apart are dropped, but the count above still goes on.
    if (!mProgress || mProgressClock.elapsed() < 50)
        return;
    mProgressClock.restart();
    // For a modal dialog setValue also processes pending events, so other code of the program can
    // run in the middle of a pass.
    mProgress->setValue(int(qMin<qint64>(mProgressDone, mProgress->maximum())));
}

void kvPrinter::PrintInto(Graphics& g, const QRect& r)
{
    // The order matters: CalcMargins needs the pixel margins, and SetupPrint needs the device for
    // measuring and the TotalWidth that CalcMargins sets. Each copy is laid out from the start,
    // with its page numbers beginning at 1 again.
    CalculateValues(r.top(), r.left());
    mDevice = g.Device();
    for (int copy = 1; copy <= qMax(1, g.Copies()); ++copy) {
        // A further copy starts on a page of its own.
        if (copy > 1)
            g.NextPage();
        Graphics s = CalcMargins(g, r);
        SetupPrint(s);
    }
    // The device belongs to the caller. Header and footer heights asked for after this are
    // measured without one.
    mDevice = nullptr;
}

namespace {

// Millimetres to pixels, truncated; a margin no paper has is held to a size that cannot wrap.
qint64 ToPixels(qint64 mm)
{
    // For example, 10 mm is 28.35 and becomes 28. The clamp comes before the conversion, since a
    // double outside the range of qint64 has no defined result.
    return qint64(std::clamp(double(mm) * 2.835, -1e9, 1e9));
}

int ToInt(qint64 value)
{
    // Half of the int range, so that the sum of two such values still fits an int.
    return int(std::clamp<qint64>(value, INT_MIN / 2, INT_MAX / 2));
}

} // namespace

// Top and Left are positions that already include the surface's offset, while Bottom and Right are
// distances from the far edges. With a 10 mm top margin, no offset and 36 points out of reach, Top
// is the larger of 28 and 36, so 36.
void kvPrinter::CalculateValues(qint64 topOffset, qint64 leftOffset)
{
    // Never inside the part of the paper that the printer cannot reach.
    MarginsPixels.Top = qMax(ToPixels(MarginsMM.Top) + topOffset, mUnprintable.Top);
    MarginsPixels.Bottom = qMax(ToPixels(MarginsMM.Bottom), mUnprintable.Bottom);
    MarginsPixels.Left = qMax(ToPixels(MarginsMM.Left) + leftOffset, mUnprintable.Left);
    MarginsPixels.Right = qMax(ToPixels(MarginsMM.Right), mUnprintable.Right);
}

Graphics kvPrinter::CalcMargins(Graphics& g, const QRect& r)
{
    // Left already contains r.left(), so the offset is added here once to cancel out. A surface
    // 595 wide at 0 with margins of 28 leaves 539; moved to 100 it is 100 + 595 - 128 - 28, again
    // 539.
    const qint64 width = qint64(r.left()) + r.width() - MarginsPixels.Left - MarginsPixels.Right;
    const qint64 height = qint64(r.top()) + r.height() - MarginsPixels.Top - MarginsPixels.Bottom;
    TotalWidth = width;
    return g.Clip(ToInt(MarginsPixels.Left), ToInt(MarginsPixels.Top), ToInt(width), ToInt(height));
}

qint64 kvPrinter::HeaderHeight()
{
    if (!Header)
        return 0;
    // Two rows of 15 give 17 + 17 + 5.67, cut to 39. PrintHeader stacks the rows without the extra
    // 2, so they fill 30 and the other 9 separate the header from the body.
    double sum = 0;
    for (qint64 row : Header->RepLines)
        sum += ReportLine.at(size_t(row))->Height(mDevice) + 2;
    return qint64(sum + 5.67);
}

qint64 kvPrinter::FooterHeight()
{
    if (!Footer)
        return 0;
    double sum = 0;
    for (qint64 row : Footer->RepLines)
        sum += ReportLine.at(size_t(row))->Height(mDevice) + 2;
    return qint64(sum + 5.67);
}

qint64 kvPrinter::TabHeaderHeight(qint64 tabHeader)
{
    // These rows are stacked at their full heights, as PrintTabHeader draws them, without the
    // overlap of one unit that body rows have. The two methods must keep the same step.
    qint64 sum = 0;
    for (qint64 row : intTabHeader.at(size_t(tabHeader)).RepLines)
        sum += RowHeight(size_t(row));
    return sum;
}

void kvPrinter::PrintHeader(Graphics& b)
{
    qint64 y = 0;
    for (qint64 row : Header->RepLines) {
        kvLine& line = *ReportLine.at(size_t(row));
        const qint64 h = line.Height(mDevice);
        // Has to be set before the row prints. Page header and footer rows get the number anew on
        // each page; body rows are not given one here.
        line.PageNumber = CurrentPage;
        Graphics rowSurface = b.Clip(0, int(y), b.Width(), int(h));
        line.Print(rowSurface);
        y += h;
    }
}

void kvPrinter::PrintFooter(Graphics& b)
{
    // The first row starts 8 below the top of the footer block, which keeps it apart from the
    // body.
    qint64 y = 8;
    for (qint64 row : Footer->RepLines) {
        kvLine& line = *ReportLine.at(size_t(row));
        const qint64 h = line.Height(mDevice);
        line.PageNumber = CurrentPage;
        Graphics rowSurface = b.Clip(0, int(y), b.Width(), int(h));
        line.Print(rowSurface);
        y += h;
    }
}

void kvPrinter::PrintTabHeader(Graphics& b, qint64 tabHeader)
{
    qint64 y = 0;
    for (qint64 row : intTabHeader.at(size_t(tabHeader)).RepLines) {
        kvLine& line = *ReportLine.at(size_t(row));
        const qint64 h = RowHeight(size_t(row));
        Graphics rowSurface = b.Clip(0, int(y), b.Width(), int(h));
        line.Print(rowSurface);
        y += h;
    }
}

// Draws the footer before any body row, so CurrentPage must already be that of the new page. y
// changes only when there is a page header. With a height of 786 and a footer of 39 the body ends
// at 747.
qint64 kvPrinter::StartPage(Graphics& s, qint64& y)
{
    if (Header) {
        const qint64 hh = HeaderHeight();
        Graphics block = s.Clip(0, 0, s.Width(), int(hh));
        PrintHeader(block);
        y = hh;
    }
    if (!Footer)
        return s.Height();
    const qint64 fh = FooterHeight();
    Graphics block = s.Clip(0, int(s.Height() - fh), s.Width(), int(fh));
    PrintFooter(block);
    return s.Height() - fh;
}

bool kvPrinter::IsTabHeaderRow(size_t row) const
{
    // Rows below the titles carry the same table header number, so the number alone does not make
    // a heading; the row's index must also be in the header's list.
    const qint64 tabHeader = ReportLine[row]->TabHeader;
    if (tabHeader < 0 || tabHeader >= qint64(intTabHeader.size()))
        return false;
    const QList<qint64>& rows = intTabHeader[size_t(tabHeader)].RepLines;
    return std::find(rows.cbegin(), rows.cend(), qint64(row)) != rows.cend();
}

qint64 kvPrinter::HeadingHeight(size_t first)
{
    // The heading rows from `first`, any single row standing between two of them (a block's
    // own line between its two headings), and the first row after them.
    const size_t count = ReportLine.size();
    const auto nextBodyRow = [this, count](size_t row) {
        do
            ++row;
        while (row < count && ReportLine[row]->HeaderFooter);
        return row;
    };
    qint64 height = 0;
    size_t row = first;
    while (row < count) {
        // Neighbouring rows share one unit, and the last one gets it back at the end: headings of
        // 20 and 20 with a row of 15 give 19 + 19 + 14 + 1 = 53.
        height += RowHeight(row) - 1;
        const size_t next = nextBodyRow(row);
        if (!IsTabHeaderRow(row) && (next >= count || !IsTabHeaderRow(next)))
            break;
        row = next;
    }
    return height + 1;
}

qint64 kvPrinter::RowHeight(size_t row)
{
    // Valid because SetupPrint sets the widths before it empties this cache. A cell changed later
    // in the pass does not alter a height already measured.
    qint64& h = mHeights[row];
    if (h < 0)
        h = ReportLine[row]->Height(mDevice);
    return h;
}

qint64 kvPrinter::BlockHeight(size_t first)
{
    const qint64 block = ReportLine[first]->Block;
    qint64 height = 0;
    for (size_t row = first; row < ReportLine.size(); ++row) {
        const kvLine& line = *ReportLine[row];
        // A page header or footer row added in the middle of a block takes no room in the body and
        // does not end the block. Three rows of 15 give 14 * 3 + 1 = 43.
        if (line.HeaderFooter)
            continue;
        if (line.Block != block)
            break;
        height += RowHeight(row) - 1;
    }
    return height + 1;
}

qint64 kvPrinter::PrintBlockHead(Graphics& s, size_t first, size_t row, qint64 y)
{
    const qint64 tabHeader = ReportLine[row]->TabHeader;
    size_t last = row;   // the rows before `row`
    // Table header rows are added in rising order, so the last entry is the lowest title. With a
    // block starting at row 10, titles in 11 and 12 and row 20 moving on, this is 13, and rows 10
    // to 12 are drawn again.
    if (tabHeader >= 0 && tabHeader < qint64(intTabHeader.size()) && !intTabHeader[size_t(tabHeader)].RepLines.isEmpty())
        last = std::min(row, size_t(intTabHeader[size_t(tabHeader)].RepLines.constLast()) + 1);
    for (size_t head = first; head < last; ++head) {
        kvLine& line = *ReportLine[head];
        if (line.HeaderFooter)
            continue;
        const qint64 h = RowHeight(head);
        Graphics lineSurface = s.Clip(0, int(y), s.Width(), int(h));
        line.Print(lineSurface);
        y = y + h - 1;
    }
    return y;
}

void kvPrinter::SetupPrint(Graphics& s)
{
    // Tells listeners that a new pass begins. The surface is null here, so a slot must test it
    // before drawing.
    emit PageFinished(nullptr, 0, 0);
    CurrentPage = 1;
    // Widths come first, then the cache is emptied, so that no height measured at another width is
    // used.
    for (auto& line : ReportLine)
        line->ResetWidth(TotalWidth);
    mHeights.assign(ReportLine.size(), -1);

    const int W = s.Width();
    qint64 y = 0;
    // The footer is measured once a page, as it is drawn: nothing changes it while a page fills.
    qint64 bottom = StartPage(s, y);
    qint64 top = y;   // where the body of every page begins
    // Nothing of the body stands on the page yet: a line that does not fit now never will.
    bool freshPage = true;
    // The block of the row placed last, and the first row of that block.
    qint64 placedBlock = -1;
    size_t blockFirst = 0;

    const size_t count = ReportLine.size();
    size_t i = 0;
    while (i < count) {
        kvLine& line = *ReportLine[i];
        if (line.HeaderFooter) {
            ++i;
            Progress();
            continue;
        }
        const qint64 h = RowHeight(i);
        // A block's heading rows go to the next page with its first row rather than end this one.
        const bool heading = IsTabHeaderRow(i);
        bool keptTogether = !heading || freshPage || y + HeadingHeight(i) <= bottom;
        // A block that fits on a page starts on a new one rather than break.
        const bool blockStarts = line.Block >= 0 && line.Block != placedBlock;
        // Worked example with the body from 39 to 747 and y at 600: a block of 200 would end at
        // 800 but fits on a page of its own (239), so it moves. A block of 800 fits on no page, so
        // it starts here and breaks.
        if (blockStarts && !freshPage && keptTogether) {
            const qint64 blockHeight = BlockHeight(i);
            keptTogether = y + blockHeight <= bottom || top + blockHeight > bottom;
        }
        const bool fits = y + h <= bottom && keptTogether;
        if (!fits && !freshPage) {
            // Sent while the surface still stands on the finished page, so a listener can add to
            // it. The page number goes up before StartPage, which prints it in the header and
            // footer.
            emit PageFinished(&s, y, CurrentPage);
            s.NextPage();
            ++CurrentPage;
            y = 0;
            bottom = StartPage(s, y);
            top = y;
            freshPage = true;
            if (i + 1 < count && line.Block >= 0 && line.Block == placedBlock) {
                // A block longer than a page goes on under its own heading rows.
                y = PrintBlockHead(s, blockFirst, i, y);
            } else if (line.TabHeader != -1 && i + 1 < count && !heading) {
                // A heading row that moves on stands there itself: repeating its heading would print it twice.
                const qint64 th = TabHeaderHeight(line.TabHeader);
                Graphics block = s.Clip(0, int(y), W, int(th));
                PrintTabHeader(block, line.TabHeader);
                y = y + th - 1;
            }
            // The same row is tried again. Because freshPage is set it is now placed, clipped if
            // need be, and this is what keeps the loop from turning pages for ever.
            continue;
        }
        if (fits) {
            Graphics lineSurface = s.Clip(0, int(y), W, int(h));
            line.Print(lineSurface);
        } else {
            // Taller than a page's body: drawn clipped on this page of its own, and printing goes on.
            Graphics room = s.Clip(0, int(y), W, int(qMax<qint64>(0, bottom - y)));
            // The inner surface has the row's full height, so the row is laid out as usual, while
            // the outer one ends at the footer and cuts off the rest.
            Graphics lineSurface = room.Clip(0, 0, W, int(h));
            line.Print(lineSurface);
        }
        // The next row starts on this row's last unit, so that their borders fall together: a row
        // of 20 at 39 puts the next one at 58.
        y = y + h - 1;
        freshPage = false;
        if (blockStarts)
            blockFirst = i;
        placedBlock = line.Block;
        ++i;
        Progress();
    }
    // Reports the last page, which no page advance announces. A report with neither body rows nor
    // a page header leaves y at 0 and sends nothing.
    if (y > 0)
        emit PageFinished(&s, y, CurrentPage);
}
