#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Reads printed PDF files back with the poppler tools, as a person would look at them.
namespace PdfReader {

struct Word
{
    QString text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
};

// Text of one page (from 1) in its layout; the whole file for page 0.
QString PageText(const QString& pdf, int page = 0);
// The lines of a page's text that hold anything, each with its runs of blanks made one blank.
QStringList PageLines(const QString& pdf, int page);
// Words of one page with their boxes, in points from the page's top left corner, in
// reading order: line by line from the top, each line from the left.
std::vector<Word> PageWords(const QString& pdf, int page);
// The word of a page equal to text, after `after` such words in reading order; none when there is none.
std::optional<Word> FindWord(const QString& pdf, int page, const QString& text, int after = 0);
int PageCount(const QString& pdf);
// Size of the first page in points.
QSize PageSize(const QString& pdf);
// One page rendered without smoothing; at 72 dots per inch one pixel is one point.
QImage PageImage(const QString& pdf, int page, int dotsPerInch = 72);
// How many pixels of the image have exactly this colour.
int CountColour(const QImage& image, QRgb colour);

} // namespace PdfReader
