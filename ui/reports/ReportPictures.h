#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The pictures of the report buttons, drawn in code: "print16" and "print32" (a
// printer), "ExcelL" (16 pixels) and "ExcelH" (32 pixels), a green workbook sheet.
class ReportPictures
{
public:
    // The picture of that name; a null picture for any other name.
    static QPixmap Picture(const QString& name);
    // "print" or "Excel": the small picture with its high-resolution form in one icon.
    static QIcon Icon(const QString& name);
};
