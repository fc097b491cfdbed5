#pragma once

#include "export/ExcelWriterFormat.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <string>

class ExcelWriterWorkbook;
struct lxw_worksheet;

// One worksheet of a workbook. Cells are addressed (column, row), both from 0, as the
// exports count them; the writer underneath counts (row, column), and only this class swaps them.
// A failed write is kept by the workbook, which reports the first one when it closes.
class ExcelWriterWorksheet
{
public:
    ExcelWriterWorksheet() = default;
    ExcelWriterWorksheet(ExcelWriterWorkbook* book, lxw_worksheet* sheet) : m_book(book), m_sheet(sheet) {}

    void Zoom(int percent);
    // 0 hides every grid line, on screen and in print.
    void GridLines(int option);
    void HideZeroValues();
    void PrintingCenterHorizontally();
    void Landscape(bool landscape);
    // 9 is A4.
    void PrintingPaperType(int paper);
    void PrintingFitToPages(int across, int down);
    void PrintingSetMargins(double left, double right, double top, double bottom);

    void ColumnWidth(int column, double width);
    void ColumnWidth(int firstColumn, int lastColumn, double width);
    void MergeCells(int firstColumn, qint64 firstRow, int lastColumn, qint64 lastRow, const QString& text,
                    const ExcelWriterFormat& format);
    void CellText(int column, qint64 row, const QString& text);
    void CellText(int column, qint64 row, const QString& text, const ExcelWriterFormat& format);
    // The same cell from text already in UTF-8, as a row read from the database holds it.
    void CellUtf8Text(int column, qint64 row, QByteArrayView utf8, const ExcelWriterFormat& format);
    void CellNumericValue(int column, qint64 row, const ExcelWriterFormat& format, double value);
    void CellDateValue(int column, qint64 row, const ExcelWriterFormat& format, const QDate& date);

private:
    void Check(int error, const char* what);

    ExcelWriterWorkbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    std::string m_text;   // the writer wants its text ended by a zero byte
};
