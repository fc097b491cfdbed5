/*
 * Draws text, lines, fills and pictures in page coordinates through one QPainter. Clip makes
 * sub-surfaces that are copies with their own origin, clip, font and colour, while the painter,
 * metrics cache, applied clip, page callback and trace are shared through m_shared. A drawing call
 * adds the origin, lets Prepare settle the painter's clip and draws; if a trace is set, Record
 * logs the result.
 */
#include "print/Graphics.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <cmath>

Graphics::Graphics(QPainter& painter, int width, int height)
    : m_shared(std::make_shared<Shared>())
    , m_clip(0, 0, width, height)
    , m_width(width)
    , m_height(height)
{
    m_shared->painter = &painter;
    // Page coordinates are drawn through the painter's transform as it stands now;
    // sub-surfaces add their origin to each coordinate instead of moving the painter,
    // and clip only what would spill over, as each clip change costs the page a state.
    m_shared->painter->setClipping(false);
    m_font = painter.font();
}

// With an origin of (50, 40), Clip(10, 5, 100, 20) starts at (60, 45). Intersecting keeps the
// sub-surface inside its parent's clip; a zero or negative size leaves an empty clip, on which the
// draw calls return at once.
Graphics Graphics::Clip(int x, int y, int w, int h) const
{
    Graphics sub(*this);
    sub.m_origin = m_origin + QPoint(x, y);
    sub.m_width = w;
    sub.m_height = h;
    sub.m_clip = m_clip.intersected(QRect(sub.m_origin, QSize(qMax(0, w), qMax(0, h))));
    return sub;
}

void Graphics::SetFont(const QFont& font)
{
    if (m_metrics && m_font == font)
        return;
    m_font = font;
    m_metrics = nullptr;
}

// m_metrics and measuredWith keep addresses of cache entries, so the cache must be a container
// that leaves its elements in place as it grows.
const QFontMetricsF& Graphics::Metrics() const
{
    if (!m_metrics) {
        auto& cache = m_shared->metrics;
        for (const auto& entry : cache) {
            if (entry.first == m_font) {
                m_metrics = &entry.second;
                return *m_metrics;
            }
        }
        cache.emplace_back(m_font, QFontMetricsF(m_font, Device()));
        m_metrics = &cache.back().second;
    }
    return *m_metrics;
}

int Graphics::TextHeight() const
{
    return int(std::ceil(Metrics().height()));
}

int Graphics::TextAscent() const
{
    return int(std::ceil(Metrics().ascent()));
}

double Graphics::StringWidth(const QString& text) const
{
    Shared& s = *m_shared;
    const QFontMetricsF& metrics = Metrics();
    // One measurement is remembered for all surfaces sharing this state, so measuring a text and
    // then drawing it costs one calculation. The metrics address stands for the font.
    if (s.measuredWith == &metrics && s.measuredText == text)
        return s.measuredWidth;
    s.measuredWith = &metrics;
    s.measuredText = text;
    s.measuredWidth = metrics.horizontalAdvance(text);
    return s.measuredWidth;
}

// Relies on clipOn and appliedClip matching the painter, so clip changes made on it elsewhere
// would break this.
void Graphics::Prepare(const QRectF& bounds) const
{
    Shared& s = *m_shared;
    const QRect needed = bounds.toAlignedRect();
    if (m_clip.contains(needed)) {
        // The bounds fit this surface, but a clip left by another one would cut them.
        if (s.clipOn && !s.appliedClip.contains(needed)) {
            s.painter->setClipping(false);
            s.clipOn = false;
        }
        return;
    }
    if (s.clipOn && s.appliedClip == m_clip)
        return;
    s.painter->setClipRect(m_clip);
    s.appliedClip = m_clip;
    s.clipOn = true;
}

void Graphics::Record(Drawn drawn) const
{
    drawn.clip = m_clip;
    drawn.origin = m_origin;
    m_shared->trace->push_back(std::move(drawn));
}

// y is the baseline. wrapWidth does not wrap: with condense set, a text 120 wide in a wrapWidth of
// 90 is squeezed to 0.75 of its width.
void Graphics::DrawString(const QString& text, double x, double y, double wrapWidth, bool condense)
{
    if (m_clip.isEmpty() || text.isEmpty())
        return;
    QPainter& p = *m_shared->painter;
    const double width = StringWidth(text);
    const bool squeeze = condense && wrapWidth > 0 && width > wrapWidth;
    const double shownWidth = squeeze ? wrapWidth : width;
    const double px = m_origin.x() + x;
    const double py = m_origin.y() + y;
    Prepare(QRectF(px, py - Metrics().ascent(), shownWidth, Metrics().height()));
    if (p.font() != m_font)
        p.setFont(m_font);
    // DrawLine may have left a dashed pen, so the style is compared too.
    if (p.pen().color() != m_color || p.pen().style() != Qt::SolidLine)
        p.setPen(m_color);
    if (squeeze) {
        p.save();
        // Moving first makes the scaling start at the text's own position instead of the page
        // origin.
        p.translate(px, py);
        p.scale(wrapWidth / width, 1.0);
        p.drawText(QPointF(0, 0), text);
        p.restore();
    } else {
        p.drawText(QPointF(px, py), text);
    }
    if (m_shared->trace) {
        Drawn d;
        d.kind = Drawn::Text;
        d.text = text;
        d.rect = QRectF(px, py, shownWidth, 0);
        d.color = m_color;
        d.condensed = squeeze;
        Record(d);
    }
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2)
{
    if (m_clip.isEmpty())
        return;
    QPainter& p = *m_shared->painter;
    QPen pen(m_color, PenWidth());
    pen.setCapStyle(Qt::FlatCap);
    if (!m_dash.isEmpty()) {
        // Qt counts dash lengths in pen widths.
        QList<qreal> pattern;
        for (qreal length : m_dash)
            pattern << length / PenWidth();
        // Qt needs an even count of dashes and gaps: 4, 2, 1 becomes 4, 2, 1, 1.
        if (pattern.size() % 2)
            pattern << pattern.constLast();
        pen.setDashPattern(pattern);
        pen.setDashOffset(0);
    }
    if (p.pen() != pen)
        p.setPen(pen);
    // A line covers the pixel row (or column) below (right of) its coordinates.
    const double ox = m_origin.x() + (x1 == x2 ? 0.5 : 0.0);
    // A horizontal line at y = 10 runs along 10.5, so a pen 1 wide fills the row from 10 to 11.
    const double oy = m_origin.y() + (y1 == y2 ? 0.5 : 0.0);
    const QLineF line(x1 + ox, y1 + oy, x2 + ox, y2 + oy);
    Prepare(QRectF(line.p1(), line.p2()).normalized().adjusted(-0.5, -0.5, 0.5, 0.5));
    p.drawLine(line);
    if (m_shared->trace) {
        Drawn d;
        d.kind = Drawn::Line;
        d.line = QLineF(x1 + m_origin.x(), y1 + m_origin.y(), x2 + m_origin.x(), y2 + m_origin.y());
        d.color = m_color;
        d.dash = m_dash;
        Record(d);
    }
}

void Graphics::FillRect(int x, int y, int w, int h)
{
    if (m_clip.isEmpty() || w <= 0 || h <= 0)
        return;
    // Cut to the clip here, a visible fill needs no painter clip; the trace keeps the full size.
    const QRect area = QRect(x + m_origin.x(), y + m_origin.y(), w, h).intersected(m_clip);
    Prepare(area);
    m_shared->painter->fillRect(area, m_color);
    if (m_shared->trace) {
        Drawn d;
        d.kind = Drawn::Fill;
        d.rect = QRectF(x + m_origin.x(), y + m_origin.y(), w, h);
        d.color = m_color;
        Record(d);
    }
}

void Graphics::ClearRect(int x, int y, int w, int h)
{
    if (m_clip.isEmpty() || w <= 0 || h <= 0)
        return;
    const QRect area = QRect(x + m_origin.x(), y + m_origin.y(), w, h).intersected(m_clip);
    Prepare(area);
    m_shared->painter->fillRect(area, Qt::white);
    if (m_shared->trace) {
        Drawn d;
        d.kind = Drawn::Clear;
        d.rect = QRectF(x + m_origin.x(), y + m_origin.y(), w, h);
        Record(d);
    }
}

void Graphics::DrawPicture(const QImage& picture, int x, int y)
{
    if (m_clip.isEmpty() || picture.isNull())
        return;
    const QPoint at(x + m_origin.x(), y + m_origin.y());
    Prepare(QRectF(at, picture.size()));
    m_shared->painter->drawImage(at, picture);
    if (m_shared->trace) {
        Drawn d;
        d.kind = Drawn::Picture;
        d.rect = QRectF(at, picture.size());
        Record(d);
    }
}

void Graphics::SetPageHandling(std::function<bool()> nextPage, int copies)
{
    // Held in the shared state, so a sub-surface can turn the page too.
    m_shared->nextPage = std::move(nextPage);
    m_shared->copies = copies;
}

bool Graphics::NextPage()
{
    if (!m_shared->nextPage)
        return false;
    return m_shared->nextPage();
}

int Graphics::Copies() const
{
    return m_shared->copies;
}

QPaintDevice* Graphics::Device() const
{
    return m_shared->painter ? m_shared->painter->device() : nullptr;
}

void Graphics::SetTrace(std::vector<Drawn>* trace)
{
    // The vector stays the caller's and must live until it is replaced; nullptr ends the recording
    // for all surfaces sharing this state.
    m_shared->trace = trace;
}
