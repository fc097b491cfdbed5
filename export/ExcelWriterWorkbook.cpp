/*
 * Owns a libxlsxwriter workbook from creation until workbook_close writes the file and frees it,
 * along with its sheets and formats, so their handles must not be used after that.
 */
#include "export/ExcelWriterWorkbook.h"

#include <xlsxwriter.h>

#include <memory>

ExcelWriterWorkbook::~ExcelWriterWorkbook()
{
    // A workbook dropped without Close is still written out, so the writer frees it;
    // the caller then removes the half-made file.
    if (m_book)
        workbook_close(m_book);
}

std::unique_ptr<ExcelWriterWorkbook> ExcelWriterWorkbook::Create(const QString& destination)
{
    lxw_workbook* book = workbook_new(destination.toUtf8().constData());
    if (!book)
        return nullptr;
    return std::unique_ptr<ExcelWriterWorkbook>(new ExcelWriterWorkbook(book));
}

ExcelWriterWorksheet ExcelWriterWorkbook::AddWorksheet()
{
    lxw_worksheet* sheet = workbook_add_worksheet(m_book, nullptr);
    if (!sheet)
        NoteError(QStringLiteral("the worksheet could not be added"));
    return ExcelWriterWorksheet(this, sheet);
}

ExcelWriterFormat ExcelWriterWorkbook::AddFormat()
{
    return ExcelWriterFormat(workbook_add_format(m_book));
}

bool ExcelWriterWorkbook::Close()
{
    if (!m_book)
        return false;
    const lxw_error result = workbook_close(m_book);
    // The library frees the workbook even when writing fails; clearing the pointer keeps the
    // destructor from closing it again.
    m_book = nullptr;
    if (result != LXW_NO_ERROR)
        NoteError(QString::fromUtf8(lxw_strerror(result)));
    // An error noted earlier, as by AddWorksheet, gives false even when the file itself was
    // written.
    return m_error.isEmpty();
}

void ExcelWriterWorkbook::NoteError(const QString& error)
{
    if (m_error.isEmpty())
        m_error = error;
}
