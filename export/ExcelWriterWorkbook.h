#pragma once

#include "export/ExcelWriterFormat.h"
#include "export/ExcelWriterWorksheet.h"

#include <QString>
#include <memory>

struct lxw_workbook;

// A workbook being written to one file. Nothing reaches the file before Close.
class ExcelWriterWorkbook
{
public:
    ~ExcelWriterWorkbook();
    ExcelWriterWorkbook(const ExcelWriterWorkbook&) = delete;
    ExcelWriterWorkbook& operator=(const ExcelWriterWorkbook&) = delete;

    // A new workbook for the file; null when the writer cannot make one.
    static std::unique_ptr<ExcelWriterWorkbook> Create(const QString& destination);

    ExcelWriterWorksheet AddWorksheet();
    ExcelWriterFormat AddFormat();
    // Writes the file; false (and Error()) when any write or the file itself failed.
    bool Close();

    // The first failure met, for the user's message.
    QString Error() const { return m_error; }
    void NoteError(const QString& error);

private:
    explicit ExcelWriterWorkbook(lxw_workbook* book) : m_book(book) {}

    lxw_workbook* m_book = nullptr;
    QString m_error;
};
