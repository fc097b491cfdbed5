/*
 * Measures, wraps and draws one rectangular cell. Height wraps the text into TxtLines and Print
 * draws those stored lines as they are, so measuring comes first and must be repeated after the
 * text, font or width changes. A picture replaces the text in both steps. Insets and line spacing
 * have to agree between measuring and drawing.
 */
#include "print/kvCell.h"

#include "print/Graphics.h"

#include <QRegularExpression>
#include <cmath>

kvCell::kvCell()
    : Font(kvPrinterCommon::CreateBaseFont())
{
}

QList<qreal> kvCell::DashLengths(qint64 code, double w)
{
    // Rounding up keeps the dot at least 1 for a positive width: at width 1, code 3 gives 6, 3, 1,
    // 3.
    const double dot = std::ceil(w / 2);
    switch (code) {
    case -1: return {4 * w, 4 * w};
    case 1: return {dot, 2 * w};
    case 2: return {8 * w, 4 * w};
    case 3: return {6 * w, 3 * w, dot, 3 * w};
    case 4: return {6 * w, 3 * w, dot, 3 * w, dot, 3 * w};
    default: return {};
    }
}

void kvCell::SetFontOn(Graphics& g) const
{
    g.SetFont(kvPrinterCommon::QtFont(Font));
    g.SetForeColor(Font.TextColor);
}

qint64 kvCell::Height(qint64 width, QPaintDevice* device)
{
    // The extra 4 covers the 2 above and 2 below that Print leaves around a picture.
    if (!iPic.isNull())
        return iPic.height() + 4;
    const QFontMetricsF& metrics = kvPrinterCommon::Metrics(Font, device);
    // Print insets the text by 4 on each side, hence the 8.
    BreakoutWith(metrics, double(width - 8));
    const qint64 lineHeight = qint64(std::ceil(metrics.height())) + 2;
    // Empty text has no wrapped lines but still takes the height of one: at 14 a line, none gives
    // 14 and three give 42.
    qint64 h = qMax<qint64>(1, TxtLines.size()) * lineHeight;
    if (h < MaxHeight)
        h = MaxHeight;
    return h;
}

void kvCell::Breakout(const Graphics& g)
{
    QFontMetricsF metrics(g.Font(), g.Device());
    BreakoutWith(metrics, g.Width());
}

void kvCell::BreakoutWith(const QFontMetricsF& metrics, double W)
{
    // The pair is tried first, so \r\n counts as one break and not two.
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    const bool severalLines = Txt.contains(QLatin1Char('\n')) || Txt.contains(QLatin1Char('\r'));
    const QStringList paragraphs = severalLines ? Txt.split(lineEnds) : QStringList{Txt};
    for (const QString& paragraph : paragraphs) {
        QString current;
        // A paragraph that fits whole needs no word-by-word measuring.
        if (metrics.horizontalAdvance(paragraph.trimmed()) < W) {
            lines << paragraph.trimmed();
            continue;
        }
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString candidate = current + word + QLatin1Char(' ');
            // A width equal to W already breaks. With W 50, words of 20 and spaces of 5, two words
            // (45) fit and the third (70) starts a new line.
            if (metrics.horizontalAdvance(candidate.trimmed()) >= W) {
                // A first word wider than the cell stays on the first line, drawn condensed:
                // an id is never pushed down below an empty line.
                if (!current.trimmed().isEmpty())
                    lines << current.trimmed();
                current = word + QLatin1Char(' ');
            } else {
                current = candidate;
            }
        }
        lines << current.trimmed();
    }
    // One blank line is dropped at the end, while those between paragraphs stay. Empty text
    // therefore ends with no lines.
    if (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
        lines.removeLast();
    TxtLines = lines;
}

void kvCell::Print(Graphics& g)
{
    const int W = g.Width();
    const int H = g.Height();
    g.SetForeColor(BackColor);
    g.FillRect(0, 0, W, H);

    g.SetForeColor(BoxColor);
    if (Box.Top) {
        StyleLine(g, BoxStyle.Top);
        g.DrawLine(0, 0, W, 0);
    }
    if (Box.Bottom) {
        StyleLine(g, BoxStyle.Bottom);
        g.DrawLine(0, H - 1, W, H - 1);
    }
    if (Box.Left) {
        StyleLine(g, BoxStyle.Left);
        g.DrawLine(0, 0, 0, H);
    }
    if (Box.Right) {
        StyleLine(g, BoxStyle.Right);
        g.DrawLine(W - 1, 0, W - 1, H);
    }

    if (!iPic.isNull()) {
        Graphics inner = g.Clip(4, 2, W - 8, H - 4);
        PrintPicture(inner);
        StyleLine(g, 0);
        return;
    }

    // The background and borders were drawn in their own colours, so the text colour has to be set
    // after them.
    SetFontOn(g);
    const qint64 n = TxtLines.size();
    const qint64 lh = g.TextHeight() + 2;
    // An unrecognised alignment stays at 0. Centred, two lines of 14 in a height of 40 start at 6.
    qint64 y = 0;
    if (VOrientation.compare(QStringLiteral("T"), Qt::CaseInsensitive) == 0)
        y = 2;
    else if (VOrientation.compare(QStringLiteral("C"), Qt::CaseInsensitive) == 0)
        y = (H - n * lh) / 2;
    else if (VOrientation.compare(QStringLiteral("B"), Qt::CaseInsensitive) == 0)
        y = H - n * lh;

    const bool left = Orientation.compare(QStringLiteral("L"), Qt::CaseInsensitive) == 0;
    for (qint64 i = 0; i < n; ++i) {
        Graphics line = g.Clip(4, int(y), W - 8, int(lh));
        SetFontOn(line);
        const QString text = TxtLines.at(i).trimmed();
        if (Justify && left && i != n - 1)
            kvPrinterCommon::JustifyText(line, text);
        else
            kvPrinterCommon::Write(line, text, Orientation, QStringLiteral("C"));
        y += lh;
    }
    // Code 0 has no dashes, so g is left drawing solid lines.
    StyleLine(g, 0);
}

// The picture is not scaled. Centred, a width of 40 in 100 starts at 30; unrecognised alignments
// mean left and top.
void kvCell::PrintPicture(Graphics& g)
{
    const int W = g.Width();
    const int H = g.Height();
    const int w = iPic.width();
    const int h = iPic.height();
    int x = 0;
    if (Orientation.compare(QStringLiteral("R"), Qt::CaseInsensitive) == 0)
        x = W - w;
    else if (Orientation.compare(QStringLiteral("C"), Qt::CaseInsensitive) == 0)
        x = int((W - w) / 2.0);
    int y = 0;
    if (VOrientation.compare(QStringLiteral("B"), Qt::CaseInsensitive) == 0)
        y = H - h;
    else if (VOrientation.compare(QStringLiteral("C"), Qt::CaseInsensitive) == 0)
        y = int((H - h) / 2.0);
    g.DrawPicture(iPic, x, y);
}

void kvCell::StyleLine(Graphics& g, qint64 code)
{
    g.SetLineDash(DashLengths(code, g.PenWidth()));
}
