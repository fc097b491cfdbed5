#pragma once

#include "export/ExcelWriterFormat.h"
#include "export/ExcelWriterWorkbook.h"
#include "export/ExcelWriterWorksheet.h"

#include <QString>
#include <memory>

// What every export shares: its workbook, its one worksheet with the export's view and
// print settings, and the ten cell formats. Each maker adds a new format; none is shared.
namespace ExcelDefaults {

// Positive with group separators, two decimals and a blank; negatives red in brackets; zero blank.
inline constexpr const char* kCurrencyPresentation = "#,###,###,##0.00 ;[Red] (#,###,###,##0.00); ";
inline constexpr const char* kDatePresentation = "dd-mmm-yyyy";

std::unique_ptr<ExcelWriterWorkbook> NewExcelDoc(const QString& file);
ExcelWriterWorksheet NewExcelSheetWithDefaults(ExcelWriterWorkbook& book, bool landscape);

ExcelWriterFormat header(ExcelWriterWorkbook& book);
ExcelWriterFormat headerText(ExcelWriterWorkbook& book);
ExcelWriterFormat headerNumber(ExcelWriterWorkbook& book);
ExcelWriterFormat subHeader(ExcelWriterWorkbook& book);
ExcelWriterFormat subHeaderText(ExcelWriterWorkbook& book);
ExcelWriterFormat subHeaderNumber(ExcelWriterWorkbook& book);
ExcelWriterFormat textFormat(ExcelWriterWorkbook& book);
ExcelWriterFormat boldTextFormat(ExcelWriterWorkbook& book);
ExcelWriterFormat currencyFormat(ExcelWriterWorkbook& book);
ExcelWriterFormat dateFormat(ExcelWriterWorkbook& book);

// Turns a bold text format into the blue, centred title format.
void MakeTitleFormat(ExcelWriterFormat& format);

} // namespace ExcelDefaults
