/*
 * Turns a comma-separated list of percentages into column widths, then fills, measures and prints
 * the row's cells. ColumnCount holds the index of the last column, not the number of columns, so
 * loops run up to and including it. Set the contents and fonts first, then call Height, which
 * wraps the texts, and then Print, which draws the wrapped lines. A changed width or text calls
 * for a new Height before printing.
 */
#include "print/kvLine.h"

#include "print/Graphics.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Percentages are held within this, so that neither their sum nor a width can wrap.
constexpr double kLargestPercentage = 1e6;

// The number a piece starts with, its fraction dropped; 0 when it starts with none.
qint64 LeadingPercentage(const QString& piece)
{
    // Text after the number is ignored: "12.7%" gives 12, ".5" gives 0 and "abc" gives 0.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch match = number.match(piece.trimmed());
    if (!match.hasMatch())
        return 0;
    const double value = match.captured(0).toDouble();
    if (!std::isfinite(value))
        return value < 0 ? qint64(-kLargestPercentage) : qint64(kLargestPercentage);
    // The clamp comes before the cast because converting an out-of-range double to an integer is
    // undefined.
    return qint64(std::clamp(value, -kLargestPercentage, kLargestPercentage));
}

} // namespace

kvLine::kvLine(const QString& columnPercentages, qint64 totalWidth)
    : TotalWidth(totalWidth)
    , ColPCs(columnPercentages)
{
    CalculateWidths();
    TabHeader = -1;
    HeaderFooter = false;
    PageNumber = -1;
    // The widths must be calculated by now, as they set ColumnCount. Without percentages it is -1
    // and the row gets no cells.
    Cells.resize(size_t(qMax<qint64>(0, ColumnCount + 1)));
    for (kvCell& cell : Cells)
        cell.Font = Font;
}

namespace {

// A column text read into its percentages. The rows of a report share a few column texts,
// so the last one read is kept: a long report reads it once, not once a row and again at
// every print.
struct ColumnPercentages
{
    QString text;
    bool read = false;
    QList<qint64> percentages;   // the last one already corrected when the sum is not 100
    qint64 sum = 0;              // as read, before the correction
};

// The result refers to the single kept entry, so reading a different text overwrites it; use it
// before the next call.
const ColumnPercentages& ReadPercentages(const QString& text)
{
    static ColumnPercentages last;
    if (last.read && last.text == text)
        return last;
    last = ColumnPercentages();
    last.text = text;
    last.read = true;
    // An empty text has no piece at all.
    const QStringList pieces = text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
    for (const QString& piece : pieces) {
        last.percentages << LeadingPercentage(piece);
        last.sum += last.percentages.constLast();
    }
    // The last column absorbs the difference: 30,30,30 becomes 30,30,40. The sum stays 90 so that
    // the caller can log it.
    if (!last.percentages.isEmpty() && last.sum != 100)
        last.percentages.last() = 100 - (last.sum - last.percentages.constLast());
    return last;
}

} // namespace

void kvLine::CalculateWidths()
{
    const ColumnPercentages& read = ReadPercentages(ColPCs);
    const QList<qint64>& percentages = read.percentages;
    ColumnCount = percentages.size() - 1;
    if (percentages.isEmpty()) {
        kvPrinterCommon::DebugLog(QStringLiteral("kvLine.CalculateWidths: Not enough columns."));
        // ColumnCount is -1 here, so the setters reject each column and the loops in Height and
        // Print do nothing.
        return;
    }
    if (read.sum != 100) {
        kvPrinterCommon::DebugLog(QStringLiteral("kvLine.CalculateWidths: Percentages don't add to 100. Value: %1").arg(read.sum));
        kvPrinterCommon::DebugLog(QStringLiteral("kvLine.CalculateWidths: Last column percentage reset. Value: %1")
                                      .arg(percentages.constLast()));
    }
    ColumnWidth.resize(ColumnCount + 1);
    qint64 remaining = TotalWidth;
    for (qint64 i = 0; i < ColumnCount; ++i) {
        ColumnWidth[i] = qint64(double(percentages.at(i)) * double(TotalWidth) / 100.0);
        remaining -= ColumnWidth.at(i);
    }
    // The last column takes what truncation left over, so no pixels are lost.
    ColumnWidth[ColumnCount] = remaining;
    // Each column after the first gets one pixel more to overlap its left neighbour. With 33,33,34
    // on 200, the widths 66, 66, 68 become 66, 67, 69, and less the two shared pixels they still
    // cover 200.
    for (qint64 i = 1; i <= ColumnCount; ++i)
        ColumnWidth[i] += 1;
}

// The number of columns stays the same, but the cells keep lines wrapped for the old width until
// Height runs again.
void kvLine::ResetWidth(qint64 width)
{
    TotalWidth = width;
    CalculateWidths();
}

kvCell* kvLine::CellAt(qint64 column, const char* setter)
{
    if (column < 0 || column > ColumnCount || column >= qint64(Cells.size())) {
        kvPrinterCommon::DebugLog(QStringLiteral("kvLine.%1: Invalid column number.").arg(QLatin1String(setter)));
        return nullptr;
    }
    return &Cells[size_t(column)];
}

void kvLine::CellBox(qint64 column, const kvBox& value)
{
    if (kvCell* cell = CellAt(column, "CellBox"))
        cell->Box = value;
}

void kvLine::CellText(qint64 column, const QString& value)
{
    if (kvCell* cell = CellAt(column, "CellText"))
        cell->Txt = value;
}

void kvLine::CellFont(qint64 column, const kvFont& value)
{
    if (kvCell* cell = CellAt(column, "CellFont"))
        cell->Font = value;
}

// Changes the colour inside the cell's font, so a later CellFont or SetFont replaces it.
void kvLine::CellTextColor(qint64 column, const QColor& value)
{
    if (kvCell* cell = CellAt(column, "CellTextColor"))
        cell->Font.TextColor = value;
}

void kvLine::CellAlignment(qint64 column, const QString& value)
{
    if (kvCell* cell = CellAt(column, "CellAlignment"))
        cell->Orientation = value;
}

void kvLine::CellVAlignment(qint64 column, const QString& value)
{
    if (kvCell* cell = CellAt(column, "CellVAlignment"))
        cell->VOrientation = value;
}

void kvLine::CellBackColor(qint64 column, const QColor& value)
{
    if (kvCell* cell = CellAt(column, "CellBackColor"))
        cell->BackColor = value;
}

void kvLine::CellBoxColor(qint64 column, const QColor& value)
{
    if (kvCell* cell = CellAt(column, "CellBoxColor"))
        cell->BoxColor = value;
}

// Overwrites the font and text colour of every cell, so call it before CellFont and CellTextColor.
void kvLine::SetFont(const kvFont& font)
{
    Font = font;
    for (kvCell& cell : Cells)
        cell.Font = font;
}

qint64 kvLine::Height(QPaintDevice* device)
{
    qint64 h = 0;
    for (qint64 i = 0; i <= ColumnCount && i < qint64(Cells.size()); ++i)
        h = qMax(h, Cells[size_t(i)].Height(ColumnWidth.value(i), device));
    // A second pass is needed because the tallest height is known only after all cells are
    // measured: 14, 42 and 28 give each cell 42.
    for (kvCell& cell : Cells)
        cell.MaxHeight = h;
    return h;
}

void kvLine::Print(Graphics& g)
{
    static const QString lineBreak = QStringLiteral("±");
    qint64 x = 0;
    for (qint64 i = 0; i <= ColumnCount && i < qint64(Cells.size()); ++i) {
        const qint64 width = ColumnWidth.value(i);
        Graphics cellSurface = g.Clip(int(x), 0, int(width), g.Height());
        kvCell& cell = Cells[size_t(i)];
        // The number replaces %p in the wrapped lines, not in Txt, so the same row needs Height
        // again before it prints another page number. Empty cells are skipped because splitting an
        // empty string would give them one blank line.
        if (HeaderFooter && PageNumber != -1 && !cell.TxtLines.isEmpty()) {
            QString joined = cell.TxtLines.join(lineBreak);
            joined.replace(QStringLiteral("%p"), QString::number(PageNumber), Qt::CaseInsensitive);
            cell.TxtLines = joined.split(lineBreak);
        }
        cell.Print(cellSurface);
        // One less than the width puts the next cell's left border on this cell's right one: after
        // a width of 66 at 0, the next starts at 65.
        x = x + width - 1;
    }
}
