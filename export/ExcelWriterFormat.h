#pragma once

#include <QString>

struct lxw_format;

// One cell format of a workbook. A light handle: the workbook owns the format itself.
class ExcelWriterFormat
{
public:
    ExcelWriterFormat() = default;
    explicit ExcelWriterFormat(lxw_format* format) : m_format(format) {}

    void Bold();
    void TextWrap();
    // 2 centre, 3 right (the codes the exports pass); anything else leaves the alignment alone.
    void HorizontalAlignment(int code);
    // 3 centre; anything else leaves the alignment alone.
    void VerticalAlignment(int code);
    void SetBackgroundColor(int red, int green, int blue);
    void SetFontColor(int red, int green, int blue);
    void SetPresentationFormat(const QString& format);

    lxw_format* Handle() const { return m_format; }

private:
    lxw_format* m_format = nullptr;
};
