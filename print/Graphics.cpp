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
    m_shared->base = painter.transform();
    m_font = painter.font();
}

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
    m_metrics.reset();
}

const QFontMetricsF& Graphics::Metrics() const
{
    if (!m_metrics)
        m_metrics.emplace(m_font, Device());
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
    return Metrics().horizontalAdvance(text);
}

// The painter is shared by every sub-surface: its origin and clip follow the one drawing.
void Graphics::Apply() const
{
    Shared& s = *m_shared;
    if (s.applied && s.appliedOrigin == m_origin && s.appliedClip == m_clip)
        return;
    QTransform t = s.base;
    t.translate(m_origin.x(), m_origin.y());
    s.painter->setTransform(t);
    s.painter->setClipRect(m_clip.translated(-m_origin));
    s.appliedOrigin = m_origin;
    s.appliedClip = m_clip;
    s.applied = true;
}

void Graphics::Record(Drawn drawn) const
{
    drawn.clip = m_clip;
    drawn.origin = m_origin;
    m_shared->trace->push_back(std::move(drawn));
}

void Graphics::DrawString(const QString& text, double x, double y, double wrapWidth, bool condense)
{
    if (m_clip.isEmpty() || text.isEmpty())
        return;
    Apply();
    QPainter& p = *m_shared->painter;
    if (p.font() != m_font)
        p.setFont(m_font);
    p.setPen(m_color);
    const double width = StringWidth(text);
    const bool squeeze = condense && wrapWidth > 0 && width > wrapWidth;
    if (squeeze) {
        p.save();
        p.translate(x, y);
        p.scale(wrapWidth / width, 1.0);
        p.drawText(QPointF(0, 0), text);
        p.restore();
    } else {
        p.drawText(QPointF(x, y), text);
    }
    if (m_shared->trace) {
        Drawn d;
        d.kind = Drawn::Text;
        d.text = text;
        d.rect = QRectF(m_origin.x() + x, m_origin.y() + y, squeeze ? wrapWidth : width, 0);
        d.color = m_color;
        d.condensed = squeeze;
        Record(d);
    }
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2)
{
    if (m_clip.isEmpty())
        return;
    Apply();
    QPainter& p = *m_shared->painter;
    QPen pen(m_color, PenWidth());
    pen.setCapStyle(Qt::FlatCap);
    if (!m_dash.isEmpty()) {
        // Qt counts dash lengths in pen widths.
        QList<qreal> pattern;
        for (qreal length : m_dash)
            pattern << length / PenWidth();
        if (pattern.size() % 2)
            pattern << pattern.constLast();
        pen.setDashPattern(pattern);
        pen.setDashOffset(0);
    }
    p.setPen(pen);
    // A line covers the pixel row (or column) below (right of) its coordinates.
    const QLineF line(x1 + (x1 == x2 ? 0.5 : 0.0), y1 + (y1 == y2 ? 0.5 : 0.0),
                      x2 + (x1 == x2 ? 0.5 : 0.0), y2 + (y1 == y2 ? 0.5 : 0.0));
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
    Apply();
    m_shared->painter->fillRect(QRect(x, y, w, h), m_color);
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
    Apply();
    m_shared->painter->fillRect(QRect(x, y, w, h), Qt::white);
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
    Apply();
    m_shared->painter->drawImage(QPoint(x, y), picture);
    if (m_shared->trace) {
        Drawn d;
        d.kind = Drawn::Picture;
        d.rect = QRectF(x + m_origin.x(), y + m_origin.y(), picture.width(), picture.height());
        Record(d);
    }
}

void Graphics::SetPageHandling(std::function<bool()> nextPage, int copies)
{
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
    m_shared->trace = trace;
}
