#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTransform>
#include <functional>
#include <list>
#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QPaintDevice;

// The print engine's drawing surface over a QPainter: a page, or a part of it
// made by Clip, with its own origin and drawing only inside its rectangle.
// Units are the page's: 72 to the inch, so one unit is one point.
class Graphics
{
public:
    // One thing drawn, in the page's coordinates (kept only when a trace is set).
    struct Drawn
    {
        enum Kind { Text, Line, Fill, Clear, Picture };
        Kind kind = Text;
        QString text;
        QRectF rect;          // text: x, baseline, drawn width, 0; fill: the rectangle
        QLineF line;
        QColor color;
        QList<qreal> dash;    // lengths of the line's dash pattern, empty when solid
        QRect clip;           // the surface's visible rectangle
        QPoint origin;        // the surface's origin
        bool condensed = false;
    };

    // A page of width x height units on the painter; the painter's transform at this
    // moment maps page units to the device.
    Graphics(QPainter& painter, int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // A sub-surface with its origin at (x, y) of this one, w x h large, drawing only
    // where both it and this surface are visible.
    Graphics Clip(int x, int y, int w, int h) const;

    void SetFont(const QFont& font);
    const QFont& Font() const { return m_font; }
    void SetForeColor(const QColor& color) { m_color = color; }
    QColor ForeColor() const { return m_color; }

    int TextHeight() const;
    int TextAscent() const;
    double StringWidth(const QString& text) const;

    // Text at x with its baseline at y. A wrap width of 0 draws one line without limit;
    // with condense, a text wider than the wrap width is compressed sideways to it.
    void DrawString(const QString& text, double x, double y, double wrapWidth, bool condense);
    void DrawLine(int x1, int y1, int x2, int y2);
    void FillRect(int x, int y, int w, int h);
    // Back to blank paper.
    void ClearRect(int x, int y, int w, int h);
    void DrawPicture(const QImage& picture, int x, int y);

    double PenWidth() const { return 1.0; }
    // Lengths alternate drawn and skipped, from the start of each line; empty is solid.
    void SetLineDash(const QList<qreal>& lengths) { m_dash = lengths; }
    QList<qreal> LineDash() const { return m_dash; }

    // Page handling, given by whoever made the page surface.
    void SetPageHandling(std::function<bool()> nextPage, int copies);
    bool NextPage();
    int Copies() const;

    QPaintDevice* Device() const;

    // Tests read back what was drawn.
    void SetTrace(std::vector<Drawn>* trace);

private:
    struct Shared
    {
        QPainter* painter = nullptr;
        QRect appliedClip;    // the painter's clip, in page coordinates, while clipOn
        bool clipOn = false;
        std::list<std::pair<QFont, QFontMetricsF>> metrics;   // a list: entries never move
        // The last text measured: a line is measured to be placed and then drawn.
        const QFontMetricsF* measuredWith = nullptr;
        QString measuredText;
        double measuredWidth = 0;
        std::function<bool()> nextPage;
        int copies = 1;
        std::vector<Drawn>* trace = nullptr;
    };

    Graphics() = default;
    // Clips the painter to this surface unless what is drawn lies inside it anyway.
    void Prepare(const QRectF& bounds) const;
    void Record(Drawn drawn) const;
    const QFontMetricsF& Metrics() const;

    std::shared_ptr<Shared> m_shared;
    QPoint m_origin;   // in page coordinates
    QRect m_clip;      // visible part, in page coordinates
    int m_width = 0;
    int m_height = 0;
    QFont m_font;
    QColor m_color = QColor(0, 0, 0);
    QList<qreal> m_dash;
    mutable const QFontMetricsF* m_metrics = nullptr;
};
