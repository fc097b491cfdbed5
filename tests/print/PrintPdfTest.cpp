/*
 * Prints small kvPrinter documents to PDF files and reads them back to check paging, repeated
 * rows, colours, cell widths, orientation, copies and the offered file name. A test builds its
 * document, mostly with FramedDocument, queues a target path in recorder.printAnswers, calls Print
 * with the shared kvPrinterCommon::mPrinterSetup and inspects the pages through PdfReader. The
 * path has to be queued before Print, because an empty answer counts as a cancelled dialog. The
 * printer setup and the last save folder outlive a single document, so some tests print several
 * times to see what carries over.
 */
#include "support/PdfReader.h"
#include "core/KVUtils.h"
#include "print/Graphics.h"
#include "print/kvPrinter.h"
#include "support/DialogRecorder.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A document with the reports' frame: two title rows, a footer row with the page number,
// a yellow column-title row as table header and numbered body rows.
std::unique_ptr<kvPrinter> FramedDocument(int rows, const QString& orientation = QStringLiteral("P"))
{
    auto p = std::make_unique<kvPrinter>(10, 10, 10, 10);
    p->PageOrientation = orientation;
    // The column list is set before the rows meant for it and changes twice more below: 100 for
    // the titles, 35,35,30 for the footer, 60,40 for the table. Moving an assignment past its Add
    // call would give those rows another block's columns.
    p->ColumnPercentages = QStringLiteral("100");
    p->AddHeaderRow();
    p->CellText(p->LastIndex, 0, QStringLiteral("Output for BANK"));
    p->CellAlignment(p->LastIndex, 0, QStringLiteral("C"));
    p->CellBox(p->LastIndex, 0, kvBox{true, false, true, true});
    p->AddHeaderRow();
    p->CellText(p->LastIndex, 0, QStringLiteral("March, 2024"));
    p->CellAlignment(p->LastIndex, 0, QStringLiteral("C"));
    p->CellBox(p->LastIndex, 0, kvBox{false, true, true, true});
    p->ColumnPercentages = QStringLiteral("35,35,30");
    p->AddFooterRow();
    p->CellText(p->LastIndex, 0, QStringLiteral("Footnote"));
    // %p becomes the number of the page being printed, so page 3 reads "Page 3.".
    p->CellText(p->LastIndex, 2, QStringLiteral("Page %p."));
    p->CellAlignment(p->LastIndex, 2, QStringLiteral("R"));
    p->ColumnPercentages = QStringLiteral("60,40");
    // Rows added between AddTableHeader and StopTableHeader come back at the top of the pages that
    // follow. The body rows must therefore be added after StopTableHeader.
    p->AddTableHeader();
    p->AddRow();
    p->CellText(p->LastIndex, 0, QStringLiteral("Heading"));
    p->CellText(p->LastIndex, 1, QStringLiteral("Amount"));
    p->CellBackColor(p->LastIndex, 0, QColor(0xFF, 0xFF, 0x00));
    p->CellBackColor(p->LastIndex, 1, QColor(0xFF, 0xFF, 0x00));
    p->StopTableHeader();
    for (int i = 1; i <= rows; ++i) {
        p->AddRow();
        // The text "Row" stands in the body rows alone, which lets RowsOn count them.
        p->CellText(p->LastIndex, 0, QStringLiteral("Row%1").arg(i));
        p->CellText(p->LastIndex, 1, QStringLiteral("%1.00").arg(i));
        // Alignment letters are used in both cases, "r" here and "R" in the footer, as are the
        // orientations "l" and "P" further down.
        p->CellAlignment(p->LastIndex, 1, QStringLiteral("r"));
    }
    return p;
}

class PrintPdf : public ::testing::Test
{
protected:
    QString Pdf(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Counts occurrences of the text "Row" on one page, with pages numbered from 1. A document
    // that used the word in a title or footer would be counted wrongly.
    int RowsOn(const QString& pdf, int page) const
    {
        return int(PdfReader::PageText(pdf, page).count(QStringLiteral("Row")));
    }

    QTemporaryDir dir;
    DialogRecorder recorder;
};

} // namespace

TEST_F(PrintPdf, EveryPageHasTheTitleAndFooterAndItsNumber)
{
    // 150 rows fill at least three pages, so there is a first, a middle and a last page to
    // compare.
    auto p = FramedDocument(150);
    recorder.printAnswers.push_back(Pdf("framed.pdf"));
    p->Print(kvPrinterCommon::mPrinterSetup);
    const QString pdf = Pdf("framed.pdf");
    const int pages = PdfReader::PageCount(pdf);
    ASSERT_GE(pages, 3);
    EXPECT_EQ(PdfReader::PageSize(pdf), QSize(595, 842));
    int rows = 0;
    for (int n = 1; n <= pages; ++n) {
        const QString text = PdfReader::PageText(pdf, n);
        EXPECT_TRUE(text.contains("Output for BANK")) << n;
        EXPECT_TRUE(text.contains("March, 2024")) << n;
        EXPECT_TRUE(text.contains("Footnote")) << n;
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1.").arg(n))) << n;
        EXPECT_EQ(text.count("Heading"), 1) << "the column titles on every page, once: " << n;
        rows += RowsOn(pdf, n);
    }
    // A row lost or printed twice at a page break would change this sum.
    EXPECT_EQ(rows, 150);
    // The title stands above the column titles, the footer below the last row.
    const auto words = PdfReader::PageWords(pdf, 2);
    // Tops grow down the page, so a smaller yMin stands higher. The row position takes the largest
    // value found, which makes the order of the words irrelevant.
    double title = -1, heading = -1, footer = -1, lastRow = -1;
    for (const auto& w : words) {
        if (w.text == "BANK") title = w.yMin;
        if (w.text == "Heading") heading = w.yMin;
        if (w.text == "Footnote") footer = w.yMin;
        if (w.text.startsWith("Row")) lastRow = qMax(lastRow, w.yMin);
    }
    EXPECT_LT(title, heading);
    EXPECT_LT(heading, lastRow);
    EXPECT_LT(lastRow, footer);
}

TEST_F(PrintPdf, TheBlocksSecondTableHeaderWhenTheBreakFallsAmongItsRows)
{
    auto p = std::make_unique<kvPrinter>(10, 10, 10, 10);
    p->ColumnPercentages = QStringLiteral("100");
    p->AddTableHeader();
    p->AddRow();
    p->CellText(p->LastIndex, 0, QStringLiteral("BlockTitle"));
    p->StopTableHeader();
    p->AddRow();
    p->CellText(p->LastIndex, 0, QStringLiteral("Transaction"));
    // The second table header takes over from the first. A break among the Move rows must bring
    // back MovementTitles and leave BlockTitle on page 1.
    p->AddTableHeader();
    p->AddRow();
    // The first row of this header stays empty, which is why page 2's text is trimmed before its
    // beginning is compared.
    p->AddRow();
    p->CellText(p->LastIndex, 0, QStringLiteral("MovementTitles"));
    p->StopTableHeader();
    for (int i = 1; i <= 80; ++i) {
        p->AddRow();
        p->CellText(p->LastIndex, 0, QStringLiteral("Move%1").arg(i));
    }
    recorder.printAnswers.push_back(Pdf("blocks.pdf"));
    p->Print(kvPrinterCommon::mPrinterSetup);
    ASSERT_EQ(PdfReader::PageCount(Pdf("blocks.pdf")), 2);
    const QString page1 = PdfReader::PageText(Pdf("blocks.pdf"), 1);
    const QString page2 = PdfReader::PageText(Pdf("blocks.pdf"), 2);
    EXPECT_TRUE(page1.contains("BlockTitle") && page1.contains("MovementTitles"));
    EXPECT_TRUE(page2.contains("MovementTitles"));
    EXPECT_FALSE(page2.contains("BlockTitle"));
    EXPECT_TRUE(page2.trimmed().startsWith("MovementTitles"));
}

TEST_F(PrintPdf, NoTableHeaderAboveTheDocumentsLastLine)
{
    // How many rows page 1 holds, then a document whose last row alone moves on.
    auto probe = FramedDocument(200);
    recorder.printAnswers.push_back(Pdf("probe.pdf"));
    probe->Print(kvPrinterCommon::mPrinterSetup);
    // The capacity of a page is measured instead of written down, so the test follows changes of
    // font or margins. If 50 rows fitted, the next document would get 51 and Row51 would stand
    // alone on page 2.
    const int perPage = RowsOn(Pdf("probe.pdf"), 1);
    ASSERT_GT(perPage, 10);

    auto last = FramedDocument(perPage + 1);
    recorder.printAnswers.push_back(Pdf("last.pdf"));
    last->Print(kvPrinterCommon::mPrinterSetup);
    ASSERT_EQ(PdfReader::PageCount(Pdf("last.pdf")), 2);
    const QString page2 = PdfReader::PageText(Pdf("last.pdf"), 2);
    EXPECT_TRUE(page2.contains(QStringLiteral("Row%1").arg(perPage + 1)));
    // The column titles are not repeated for a single remaining line, while the page's footer is
    // still printed.
    EXPECT_FALSE(page2.contains("Heading"));
    EXPECT_TRUE(page2.contains("Page 2."));
}

TEST_F(PrintPdf, YellowBackgroundsAndRedText)
{
    auto p = FramedDocument(3);
    p->AddRow();
    kvFont big = kvPrinterCommon::CreateBaseFont();
    big.TextSize = 28;
    big.Bold = true;
    p->CellFont(p->LastIndex, 0, big);
    // Large bold upright strokes leave solid red areas; thin glyphs would consist mostly of edge
    // pixels blended with the background.
    p->CellText(p->LastIndex, 0, QStringLiteral("IIII"));
    p->CellTextColor(p->LastIndex, 0, QColor(0xFF, 0x00, 0x00));
    recorder.printAnswers.push_back(Pdf("colours.pdf"));
    p->Print(kvPrinterCommon::mPrinterSetup);
    const QImage page = PdfReader::PageImage(Pdf("colours.pdf"), 1);
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(PdfReader::CountColour(page, 0xFFFF00), 1000);
    EXPECT_GT(PdfReader::CountColour(page, 0xFF0000), 50);
    // The same frame without the red row is the control: it must hold no red pixel, so the red
    // counted above comes from the text.
    auto plain = FramedDocument(3);
    recorder.printAnswers.push_back(Pdf("plain.pdf"));
    plain->Print(kvPrinterCommon::mPrinterSetup);
    EXPECT_EQ(PdfReader::CountColour(PdfReader::PageImage(Pdf("plain.pdf"), 1), 0xFF0000), 0);
}

TEST_F(PrintPdf, CondensedAmountsKeepEveryDigitInsideTheirCell)
{
    auto p = std::make_unique<kvPrinter>(10, 10, 10, 10);
    p->ColumnPercentages = QStringLiteral("90,10");
    p->AddRow();
    p->CellText(p->LastIndex, 0, QStringLiteral("Wide"));
    p->CellText(p->LastIndex, 1, QStringLiteral("(99,999,999.99)"));
    p->CellAlignment(p->LastIndex, 1, QStringLiteral("r"));
    recorder.printAnswers.push_back(Pdf("condensed.pdf"));
    p->Print(kvPrinterCommon::mPrinterSetup);
    const QString text = PdfReader::PageText(Pdf("condensed.pdf"), 1);
    // Finding the amount as one piece shows that it was neither wrapped nor cut off in the narrow
    // column.
    EXPECT_TRUE(text.contains("(99,999,999.99)")) << text.toStdString();
    // Printable width 595 - 2 * 28 = 539; the cell starts at 28 + 485 - 1 and is 55 wide.
    const auto words = PdfReader::PageWords(Pdf("condensed.pdf"), 1);
    const auto amount = std::find_if(words.begin(), words.end(), [](const auto& w) { return w.text == "(99,999,999.99)"; });
    ASSERT_NE(amount, words.end());
    // The 4 is the space kept free at each side of the cell and the 1 a tolerance, so the amount
    // must lie between 515 and 564 points.
    EXPECT_GE(amount->xMin, 28 + 484 + 4 - 1);
    EXPECT_LE(amount->xMax, 28 + 484 + 55 - 4 + 1);
}

TEST_F(PrintPdf, CancelWritesNothingAndRaisesNoPageFinished)
{
    auto p = FramedDocument(5);
    int finished = 0;
    QObject::connect(p.get(), &kvPrinter::PageFinished, [&finished] { ++finished; });
    // An empty answer stands for a cancelled dialog: the dialog is shown once, but no page is
    // finished and no file is written.
    recorder.printAnswers.push_back(QString());
    p->Print(kvPrinterCommon::mPrinterSetup);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(recorder.printersShown.size(), 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(PrintPdf, TwoPrintsShareOnePrinterAndLandscapeTurnsThePage)
{
    auto first = FramedDocument(5, QStringLiteral("l"));
    recorder.printAnswers.push_back(Pdf("landscape.pdf"));
    first->Print(kvPrinterCommon::mPrinterSetup);
    // The portrait document follows the landscape one on the same printer object, so a print that
    // failed to set its own orientation would inherit the previous one.
    auto second = FramedDocument(5, QStringLiteral("P"));
    recorder.printAnswers.push_back(Pdf("portrait.pdf"));
    second->Print(kvPrinterCommon::mPrinterSetup);
    ASSERT_EQ(recorder.printersShown.size(), 2);
    EXPECT_EQ(recorder.printersShown[0], recorder.printersShown[1]);
    EXPECT_EQ(recorder.printersShown[0], kvPrinterCommon::mPrinterSetup.get());
    EXPECT_EQ(recorder.landscapeShown, QList<bool>({true, false}));
    EXPECT_EQ(PdfReader::PageSize(Pdf("landscape.pdf")), QSize(842, 595));
    EXPECT_EQ(PdfReader::PageSize(Pdf("portrait.pdf")), QSize(595, 842));
    EXPECT_TRUE(PdfReader::PageText(Pdf("landscape.pdf"), 1).contains("Row5"));
}

TEST_F(PrintPdf, TwoCopiesGiveTwiceThePagesEachNumberedFromOne)
{
    auto p = FramedDocument(70);
    recorder.printCopies = 2;
    recorder.printAnswers.push_back(Pdf("copies.pdf"));
    p->Print(kvPrinterCommon::mPrinterSetup);
    recorder.printCopies = 1;
    // The printer cannot make copies itself, so the pages have to be printed twice: 70 rows take
    // two pages, and two copies make four.
    ASSERT_FALSE(kvPrinterCommon::mPrinterSetup->supportsMultipleCopies());
    const QString pdf = Pdf("copies.pdf");
    ASSERT_EQ(PdfReader::PageCount(pdf), 4);
    EXPECT_TRUE(PdfReader::PageText(pdf, 1).contains("Page 1."));
    EXPECT_TRUE(PdfReader::PageText(pdf, 2).contains("Page 2."));
    EXPECT_TRUE(PdfReader::PageText(pdf, 3).contains("Page 1."));
    // The space after "Row1" keeps Row10 to Row19 from matching. Finding it on page 3 shows that
    // the second copy starts again at the first row.
    EXPECT_TRUE(PdfReader::PageText(pdf, 3).contains("Row1 "));
    EXPECT_TRUE(PdfReader::PageText(pdf, 4).contains("Page 2."));
}

TEST_F(PrintPdf, APrintToAFileIsOfferedInTheDocumentsThenInTheFolderLastUsed)
{
    // Started from another folder, as a build folder starts the program: that folder is never offered.
    QTemporaryDir working, exports;
    ASSERT_TRUE(working.isValid() && exports.isValid());
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    // With no folder remembered, the first print has to fall back on the documents folder.
    KVUtils::SetLastSaveFolder(QString());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(documents.isEmpty());
    // Gives the folder of the file offered last, or an empty text when no print has offered one
    // yet.
    const auto offeredFolder = [this] {
        return recorder.printFilesOffered.isEmpty() ? QString() : QFileInfo(recorder.printFilesOffered.last()).absolutePath();
    };

    FramedDocument(3)->Print(kvPrinterCommon::mPrinterSetup);   // cancelled
    EXPECT_EQ(offeredFolder(), documents);
    EXPECT_TRUE(recorder.printFilesOffered.last().endsWith(QStringLiteral(".pdf")));
    FramedDocument(3)->Print(kvPrinterCommon::mPrinterSetup);   // a cancelled print moves nothing
    EXPECT_EQ(offeredFolder(), documents);

    recorder.printAnswers.push_back(Pdf("report.pdf"));
    FramedDocument(3)->Print(kvPrinterCommon::mPrinterSetup);
    ASSERT_TRUE(QFile::exists(Pdf("report.pdf")));
    FramedDocument(3)->Print(kvPrinterCommon::mPrinterSetup);
    // After a completed print the whole path is offered again, file name included.
    EXPECT_EQ(recorder.printFilesOffered.last(), Pdf("report.pdf"));

    // Prints and the exports' save dialogs follow one another.
    recorder.saveAnswers.push_back(QDir(exports.path()).filePath("Ledger.xlsx"));
    // The save dialog and the prints share one remembered folder: this dialog opens where the
    // report was printed, and its own answer then moves the next print to the exports folder.
    KVUtils::GetSaveTextDialog("xlsx", "Save Excel File", "Excel", "Ledger.xlsx");
    EXPECT_EQ(recorder.saveFolders.last(), QFileInfo(Pdf("report.pdf")).absolutePath());
    FramedDocument(3)->Print(kvPrinterCommon::mPrinterSetup);
    EXPECT_EQ(offeredFolder(), QFileInfo(exports.path()).absoluteFilePath());

    // Two cancelled prints, the one saved as report.pdf and the two after it make five offers.
    EXPECT_EQ(recorder.printFilesOffered.size(), 5);
    EXPECT_FALSE(recorder.printFilesOffered.join(u'|').contains(working.path()));
    // The current folder is put back before the temporary folders are removed at the end of the
    // test, since some platforms refuse to delete a folder in use.
    QDir::setCurrent(started);
    KVUtils::SetLastSaveFolder(QString());
}
