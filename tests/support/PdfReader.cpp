/*
 * Runs pdftotext, pdfinfo and pdftoppm as separate programs and turns what they print or write
 * into text, words, sizes and pictures. The text functions build on each other: PageLines cuts up
 * PageText, and FindWord searches the sorted list of PageWords. Each call starts its tool anew, so
 * nothing is kept between calls and a changed file is read as it then stands.
 */
#include "support/PdfReader.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

namespace {

QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits at most 60 seconds. Neither a failed start nor the exit code is reported: the caller
    // gets whatever was printed, perhaps nothing, which becomes no words, a page count of -1 or an
    // empty size.
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Shaping joins "fi", "fl" and the like into one ligature glyph, which the text tools
// give back as one character; a reader sees the letters.
QString SplitLigatures(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // U+FB00 to U+FB06 are the Latin ligatures. Only these are normalized, as the
        // compatibility form would change other characters too, such as a superscript two into a
        // plain 2.
        if (c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06)
            out += QString(c).normalized(QString::NormalizationForm_KC);
        else
            out += c;
    }
    return out;
}

QString Unescape(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // The ampersand comes last: "&amp;lt;" stands for the text "&lt;", and undoing "&amp;" first
    // would turn it into "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

} // namespace

namespace PdfReader {

QString PageText(const QString& pdf, int page)
{
    QStringList arguments{QStringLiteral("-layout")};
    // First and last page are the same number, which limits the tool to that page; without them it
    // gives the whole file.
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    arguments << pdf << QStringLiteral("-");
    return SplitLigatures(Run(QStringLiteral("pdftotext"), arguments));
}

QStringList PageLines(const QString& pdf, int page)
{
    QStringList lines;
    for (const QString& line : PageText(pdf, page).split(u'\n')) {
        const QString simple = line.simplified();
        if (!simple.isEmpty())
            lines << simple;
    }
    return lines;
}

std::vector<Word> PageWords(const QString& pdf, int page)
{
    // With -bbox the tool writes one word element for each word, its box as attributes, with
    // markup characters escaped.
    const QString html = Run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                              QString::number(page), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Word> words;
    auto it = word.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        words.push_back({SplitLigatures(Unescape(m.captured(5))), m.captured(1).toDouble(), m.captured(2).toDouble(),
                         m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    // The tools give a page's words block by block; a reader goes line by line, left to right.
    std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
        // Bottom edges are compared as whole points, so words at 99.6 and 100.4 both count as 100
        // and share a line, then go by their left edges.
        if (qRound(a.yMax) != qRound(b.yMax))
            return qRound(a.yMax) < qRound(b.yMax);
        return a.xMin < b.xMin;
    });
    return words;
}

std::optional<Word> FindWord(const QString& pdf, int page, const QString& text, int after)
{
    for (const Word& w : PageWords(pdf, page)) {
        // `after` is lowered only on a match, because the comparison stands first: with 1, the
        // first equal word is passed over and the second returned.
        if (w.text == text && after-- == 0)
            return w;
    }
    return std::nullopt;
}

int PageCount(const QString& pdf)
{
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = pages.match(Run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QSize PageSize(const QString& pdf)
{
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const auto m = size.match(Run(QStringLiteral("pdfinfo"), {pdf}));
    if (!m.hasMatch())
        return {};
    // Rounded to whole points: an A4 page of 595.276 x 841.89 becomes 595 x 842.
    return QSize(qRound(m.captured(1).toDouble()), qRound(m.captured(2).toDouble()));
}

QImage PageImage(const QString& pdf, int page, int dotsPerInch)
{
    QTemporaryDir dir;
    // With -singlefile the tool writes to this prefix plus ".png", without a page number. The
    // picture must be loaded before `dir` goes out of scope and removes its folder; if none was
    // written, the result is a null image.
    const QString prefix = QDir(dir.path()).filePath(QStringLiteral("page"));
    // Without smoothing every drawn pixel has exactly the colour it was drawn in.
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-aa"), QStringLiteral("no"),
         QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
         QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

int CountColour(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Rows are read as 32-bit pixels, so the image must be in such a format, as PageImage
        // returns it.
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++count;
        }
    }
    return count;
}

} // namespace PdfReader
