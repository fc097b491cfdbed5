/*
 * Turns sheet settings and cell writes into libxlsxwriter calls on one worksheet, swapping
 * (column, row) into the library's (row, column) on the way. Rows pass through a clamp, and calls
 * that return an error code hand it to a common check, which notes a failure in the workbook and
 * lets the export go on. Page and view settings return nothing from the library, so they leave no
 * error behind. The sheet belongs to the library's workbook, so calls must come before that is
 * closed.
 */
#include "export/ExcelWriterWorksheet.h"

#include "export/ExcelWriterWorkbook.h"

#include <xlsxwriter.h>

#include <limits>

namespace {

// Rows past the sheet's last one cannot be written; they are reported, never wrapped.
lxw_row_t Row(qint64 row)
{
    // The type's largest value lies far past the sheet's last row, so the library refuses it with
    // an error. A plain cast would turn row 4294967296 into 0 and overwrite the first row.
    return row < 0 || row > std::numeric_limits<lxw_row_t>::max() ? std::numeric_limits<lxw_row_t>::max()
                                                                   : static_cast<lxw_row_t>(row);
}

} // namespace

// Prefixes the library's own error text with the kind of write, as in "text cell: ...". Without a
// workbook the failure is dropped.
void ExcelWriterWorksheet::Check(int error, const char* what)
{
    if (error != LXW_NO_ERROR && m_book)
        m_book->NoteError(QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                                       QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(error)))));
}

void ExcelWriterWorksheet::Zoom(int percent)
{
    worksheet_set_zoom(m_sheet, static_cast<uint16_t>(percent));
}

void ExcelWriterWorksheet::GridLines(int option)
{
    // Other values go through as the library's own options: 1 shows the lines on screen, 2 in
    // print, 3 in both.
    worksheet_gridlines(m_sheet, option == 0 ? static_cast<uint8_t>(LXW_HIDE_ALL_GRIDLINES) : static_cast<uint8_t>(option));
}

void ExcelWriterWorksheet::HideZeroValues()
{
    worksheet_hide_zero(m_sheet);
}

void ExcelWriterWorksheet::PrintingCenterHorizontally()
{
    worksheet_center_horizontally(m_sheet);
}

void ExcelWriterWorksheet::Landscape(bool landscape)
{
    if (landscape)
        worksheet_set_landscape(m_sheet);
    else
        worksheet_set_portrait(m_sheet);
}

void ExcelWriterWorksheet::PrintingPaperType(int paper)
{
    worksheet_set_paper(m_sheet, static_cast<uint8_t>(paper));
}

void ExcelWriterWorksheet::PrintingFitToPages(int across, int down)
{
    // A 0 leaves that direction unlimited: 1 across and 0 down keeps the width to one page and
    // lets the length run on.
    worksheet_fit_to_pages(m_sheet, static_cast<uint16_t>(across), static_cast<uint16_t>(down));
}

void ExcelWriterWorksheet::PrintingSetMargins(double left, double right, double top, double bottom)
{
    // Margins are in inches; a negative one keeps the library's default for that side.
    worksheet_set_margins(m_sheet, left, right, top, bottom);
}

void ExcelWriterWorksheet::ColumnWidth(int column, double width)
{
    ColumnWidth(column, column, width);
}

void ExcelWriterWorksheet::ColumnWidth(int firstColumn, int lastColumn, double width)
{
    Check(worksheet_set_column(m_sheet, static_cast<lxw_col_t>(firstColumn), static_cast<lxw_col_t>(lastColumn),
                               width, nullptr),
          "column width");
}

void ExcelWriterWorksheet::MergeCells(int firstColumn, qint64 firstRow, int lastColumn, qint64 lastRow,
                                      const QString& text, const ExcelWriterFormat& format)
{
    // The library refuses a range of a single cell, which is then noted as a failure.
    Check(worksheet_merge_range(m_sheet, Row(firstRow), static_cast<lxw_col_t>(firstColumn), Row(lastRow),
                                static_cast<lxw_col_t>(lastColumn), text.toUtf8().constData(), format.Handle()),
          "merged cells");
}

void ExcelWriterWorksheet::CellText(int column, qint64 row, const QString& text)
{
    CellText(column, row, text, ExcelWriterFormat());
}

void ExcelWriterWorksheet::CellText(int column, qint64 row, const QString& text, const ExcelWriterFormat& format)
{
    // Always a string cell: a text such as "=1+2" is shown as typed, never evaluated.
    Check(worksheet_write_string(m_sheet, Row(row), static_cast<lxw_col_t>(column), text.toUtf8().constData(),
                                 format.Handle()),
          "text cell");
}

void ExcelWriterWorksheet::CellUtf8Text(int column, qint64 row, QByteArrayView utf8, const ExcelWriterFormat& format)
{
    // Bytes that are not UTF-8, or a leading byte-order mark, are written as the text
    // decoded from them would be, so that both ways give the same cell.
    if (utf8.startsWith("\xEF\xBB\xBF") || !utf8.isValidUtf8()) {
        // Decoding drops the mark and puts U+FFFD in place of bad bytes.
        CellText(column, row, QString::fromUtf8(utf8), format);
        return;
    }
    // The view need not end in a zero byte, so it is copied into a buffer whose capacity is reused
    // from cell to cell. An empty view may hold a null pointer, hence the "".
    m_text.assign(utf8.isEmpty() ? "" : utf8.data(), size_t(utf8.size()));
    Check(worksheet_write_string(m_sheet, Row(row), static_cast<lxw_col_t>(column), m_text.c_str(), format.Handle()),
          "text cell");
}

void ExcelWriterWorksheet::CellNumericValue(int column, qint64 row, const ExcelWriterFormat& format, double value)
{
    Check(worksheet_write_number(m_sheet, Row(row), static_cast<lxw_col_t>(column), value, format.Handle()),
          "number cell");
}

void ExcelWriterWorksheet::CellDateValue(int column, qint64 row, const ExcelWriterFormat& format, const QDate& date)
{
    // An invalid date still gets a blank cell, so that its format, such as a border, is kept.
    if (!date.isValid()) {
        Check(worksheet_write_blank(m_sheet, Row(row), static_cast<lxw_col_t>(column), format.Handle()), "date cell");
        return;
    }
    // Midnight makes the stored serial a whole number: 1 March 2024 becomes 45352, shown as a date
    // only if the format has a date pattern.
    lxw_datetime when{date.year(), date.month(), date.day(), 0, 0, 0.0};
    Check(worksheet_write_datetime(m_sheet, Row(row), static_cast<lxw_col_t>(column), &when, format.Handle()),
          "date cell");
}
