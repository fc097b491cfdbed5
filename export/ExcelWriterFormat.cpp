/*
 * Passes styling requests on to libxlsxwriter; copies of a handle point at one format, so a change
 * through either shows in both.
 */
#include "export/ExcelWriterFormat.h"

#include <xlsxwriter.h>

namespace {

lxw_color_t Rgb(int red, int green, int blue)
{
    // Red takes the highest byte: 255, 128, 0 gives 0xFF8000. The masks keep a larger value out of
    // its neighbour's byte, so 256 counts as 0.
    return static_cast<lxw_color_t>(((red & 0xFF) << 16) | ((green & 0xFF) << 8) | (blue & 0xFF));
}

} // namespace

void ExcelWriterFormat::Bold()
{
    format_set_bold(m_format);
}

void ExcelWriterFormat::TextWrap()
{
    format_set_text_wrap(m_format);
}

void ExcelWriterFormat::HorizontalAlignment(int code)
{
    if (code == 2)
        format_set_align(m_format, LXW_ALIGN_CENTER);
    else if (code == 3)
        format_set_align(m_format, LXW_ALIGN_RIGHT);
}

void ExcelWriterFormat::VerticalAlignment(int code)
{
    if (code == 3)
        format_set_align(m_format, LXW_ALIGN_VERTICAL_CENTER);
}

void ExcelWriterFormat::SetBackgroundColor(int red, int green, int blue)
{
    format_set_bg_color(m_format, Rgb(red, green, blue));
}

void ExcelWriterFormat::SetFontColor(int red, int green, int blue)
{
    format_set_font_color(m_format, Rgb(red, green, blue));
}

void ExcelWriterFormat::SetPresentationFormat(const QString& format)
{
    // The UTF-8 bytes live only until this statement ends, which is enough as the library copies
    // them.
    format_set_num_format(m_format, format.toUtf8().constData());
}
