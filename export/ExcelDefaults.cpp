/*
 * Creates workbooks and sheets with a common page setup, and the cell formats that go with them.
 * The workbook comes first, since the sheet and format functions work on a reference to it. Each
 * format function adds a new format to that workbook on every call, while MakeTitleFormat alters
 * one the caller already has.
 */
#include "export/ExcelDefaults.h"

namespace ExcelDefaults {

namespace {

// Horizontal and vertical codes are separate sets: kRight and kMiddle are both 3 but go to
// different setters.
constexpr int kCentre = 2;
constexpr int kRight = 3;
constexpr int kMiddle = 3;

// The heading rows: bold, a pale fill, and an alignment code or none (0).
ExcelWriterFormat Heading(ExcelWriterWorkbook& book, int alignment, int red)
{
    // Only red varies in the fill: 255 gives (255, 255, 210), a pale yellow, and 225 gives (225,
    // 255, 210), a pale green for subheadings.
    ExcelWriterFormat f = book.AddFormat();
    f.Bold();
    if (alignment != 0)
        f.HorizontalAlignment(alignment);
    f.SetBackgroundColor(red, 255, 210);
    return f;
}

} // namespace

std::unique_ptr<ExcelWriterWorkbook> NewExcelDoc(const QString& file)
{
    return ExcelWriterWorkbook::Create(file);
}

ExcelWriterWorksheet NewExcelSheetWithDefaults(ExcelWriterWorkbook& book, bool landscape)
{
    ExcelWriterWorksheet sheet = book.AddWorksheet();
    sheet.Zoom(125);
    sheet.GridLines(0);
    sheet.HideZeroValues();
    sheet.PrintingCenterHorizontally();
    // The one setting left to the caller; the others are fixed.
    sheet.Landscape(landscape);
    sheet.PrintingFitToPages(1, 30);
    sheet.PrintingSetMargins(0.5, 0.5, 0.5, 0.5);
    sheet.PrintingPaperType(9);
    return sheet;
}

ExcelWriterFormat header(ExcelWriterWorkbook& book) { return Heading(book, kCentre, 255); }
ExcelWriterFormat headerText(ExcelWriterWorkbook& book) { return Heading(book, 0, 255); }
ExcelWriterFormat headerNumber(ExcelWriterWorkbook& book) { return Heading(book, kRight, 255); }
ExcelWriterFormat subHeader(ExcelWriterWorkbook& book) { return Heading(book, kCentre, 225); }
ExcelWriterFormat subHeaderText(ExcelWriterWorkbook& book) { return Heading(book, 0, 225); }
ExcelWriterFormat subHeaderNumber(ExcelWriterWorkbook& book) { return Heading(book, kRight, 225); }

ExcelWriterFormat textFormat(ExcelWriterWorkbook& book)
{
    ExcelWriterFormat f = book.AddFormat();
    f.TextWrap();
    f.VerticalAlignment(kMiddle);
    return f;
}

ExcelWriterFormat boldTextFormat(ExcelWriterWorkbook& book)
{
    ExcelWriterFormat f = book.AddFormat();
    f.Bold();
    f.VerticalAlignment(kMiddle);
    return f;
}

ExcelWriterFormat currencyFormat(ExcelWriterWorkbook& book)
{
    ExcelWriterFormat f = book.AddFormat();
    // fromLatin1 turns each byte into one character, so the pattern must stay within Latin-1.
    f.SetPresentationFormat(QString::fromLatin1(kCurrencyPresentation));
    f.VerticalAlignment(kMiddle);
    return f;
}

ExcelWriterFormat dateFormat(ExcelWriterWorkbook& book)
{
    ExcelWriterFormat f = book.AddFormat();
    f.SetPresentationFormat(QString::fromLatin1(kDatePresentation));
    f.VerticalAlignment(kMiddle);
    f.HorizontalAlignment(kCentre);
    return f;
}

void MakeTitleFormat(ExcelWriterFormat& format)
{
    // Bold, fill and number pattern are not touched here.
    format.SetFontColor(0, 0, 255);
    format.HorizontalAlignment(kCentre);
}

} // namespace ExcelDefaults
