#pragma once

#include "print/kvHeader.h"
#include "print/kvLine.h"
#include "print/kvPrinterCommon.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class Graphics;
class QPageLayout;
class QPrinter;
class QProgressDialog;

// The table printer: one list of rows with page-header, page-footer and table-header
// blocks, laid out on pages and drawn with page numbers.
class kvPrinter : public QObject
{
    Q_OBJECT

public:
    // Page margins in millimetres.
    kvPrinter(qint64 top, qint64 bottom, qint64 left, qint64 right);
    ~kvPrinter() override;

    // Shows the printer dialog on setup (made when empty) and prints every page.
    void Print(std::unique_ptr<QPrinter>& setup);
    // Prints on g, whose page occupies r.
    void PrintInto(Graphics& g, const QRect& r);

    void ResetWidth(qint64 width);
    void AddRow();
    void AddHeaderRow();
    void AddFooterRow();
    void AddTableHeader();
    void StopTableHeader();
    void EndTableHeader();
    // The body rows added from StartBlock to EndBlock (or to the next StartBlock) print on one
    // page when they fit on one. A block longer than a page breaks, and each page it goes on to
    // starts with its own rows down to the end of the table header that covers the row that
    // moved on (a transaction's date line and its movement titles).
    void StartBlock();
    void EndBlock();
    void SetFont(const kvFont& font) { Font = font; }

    QString CellText(qint64 row, qint64 column) const;
    void CellText(qint64 row, qint64 column, const QString& value);
    void CellBackColor(qint64 row, qint64 column, const QColor& value);
    void CellAlignment(qint64 row, qint64 column, const QString& value);
    void CellVAlignment(qint64 row, qint64 column, const QString& value);
    void CellBox(qint64 row, qint64 column, const kvBox& value);
    void CellBoxColor(qint64 row, qint64 column, const QColor& value);
    void CellTextColor(qint64 row, qint64 column, const QColor& value);
    void CellPicture(qint64 row, qint64 column, const QImage& value);
    void CellFont(qint64 row, qint64 column, const kvFont& value);
    void CellLineStyle(qint64 row, qint64 column, const kvBoxStyle& value);
    void CellJustify(qint64 row, qint64 column, bool value);

    QString PageOrientation = QStringLiteral("P");
    qint64 LastIndex = 0;
    QString ColumnPercentages;
    kvFont Font;

    // Read back by tests and by the reports' callers.
    qint64 LineCount() const { return qint64(ReportLine.size()); }
    kvLine& Line(qint64 row) { return *ReportLine.at(size_t(row)); }
    const kvMargins& PixelMargins() const { return MarginsPixels; }
    // The edges of the paper a printer of this layout cannot reach, in points: its margins.
    static kvMargins UnprintableArea(const QPageLayout& layout);
    const kvMargins& Margins() const { return MarginsMM; }
    qint64 PrintableWidth() const { return TotalWidth; }
    qint64 HeaderHeight();
    qint64 FooterHeight();

signals:
    // At the start of each pass (no surface, 0, 0), before each page advance and after
    // the last line: the surface, the position reached and the page's number.
    void PageFinished(Graphics* g, qint64 y, qint64 page);

private:
    // The line of a row that passes the bounds test, or nullptr after its diagnostic.
    kvLine* LineForCell(qint64 row, qint64 column, const char* operation) const;
    kvLine& Append(bool headerFooter);

    void CalculateValues(qint64 topOffset, qint64 leftOffset);
    Graphics CalcMargins(Graphics& g, const QRect& r);
    void SetupPrint(Graphics& s);
    // Whether the row stands in the body as a row of its own table header.
    bool IsTabHeaderRow(size_t row) const;
    // The height of the heading rows from `first` together with the row they head.
    qint64 HeadingHeight(size_t first);
    // A body row's height in this pass, measured once.
    qint64 RowHeight(size_t row);
    // The height of the block whose first row is `first`, down to its last row.
    qint64 BlockHeight(size_t first);
    // Draws again, from y, the rows of the block that starts at `first` which head `row`: those
    // before it down to the end of the table header that covers it. The new y.
    qint64 PrintBlockHead(Graphics& s, size_t first, size_t row, qint64 y);
    // Draws the page header and footer; returns where the footer begins.
    qint64 StartPage(Graphics& s, qint64& y);
    qint64 TabHeaderHeight(qint64 tabHeader);
    void PrintTabHeader(Graphics& b, qint64 tabHeader);
    void PrintHeader(Graphics& b);
    void PrintFooter(Graphics& b);
    void Progress();

    std::vector<std::unique_ptr<kvLine>> ReportLine;
    kvMargins MarginsMM;
    kvMargins MarginsPixels;
    kvMargins mUnprintable;   // of the printer being printed on, from the paper's edges
    qint64 CurrentPage = 0;
    qint64 TotalWidth = 0;
    std::vector<kvHeader> intTabHeader;
    bool InTabHeader = false;
    bool UseTabHeader = false;
    qint64 OpenBlock = -1;         // the block new body rows belong to
    qint64 BlockCount = 0;
    std::vector<qint64> mHeights;   // of this pass, -1 until measured
    std::optional<kvHeader> Header;
    std::optional<kvHeader> Footer;

    QPaintDevice* mDevice = nullptr;        // the page being printed, for measuring
    QPointer<QProgressDialog> mProgress;    // shown by Print for a long document
    QElapsedTimer mProgressClock;
    qint64 mProgressDone = 0;
};
