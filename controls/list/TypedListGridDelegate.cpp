#include "controls/list/TypedListGridDelegate.h"

#include "controls/list/TypedListGrid.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

const QColor kArrowLight(0xCCCCCC);
const QColor kArrowDark(0x7F7F7F);

void HLine(QPainter* p, int x0, int x1, int y, const QColor& colour)
{
    if (x1 >= x0)
        p->fillRect(QRect(x0, y, x1 - x0 + 1, 1), colour);
}

void DrawGlyph(QPainter* p, const QRect& box, bool tick)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(QRgb(0x77B255)));
    const QRectF r = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    p->drawRoundedRect(r, r.width() * 0.18, r.height() * 0.18);
    QPen pen(Qt::white, std::max(1.5, r.width() * 0.14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    const double w = r.width();
    const double x = r.left();
    const double y = r.top();
    if (tick) {
        QPainterPath path;
        path.moveTo(x + w * 0.24, y + w * 0.52);
        path.lineTo(x + w * 0.43, y + w * 0.71);
        path.lineTo(x + w * 0.77, y + w * 0.30);
        p->drawPath(path);
    } else {
        p->drawLine(QPointF(x + w * 0.3, y + w * 0.3), QPointF(x + w * 0.7, y + w * 0.7));
        p->drawLine(QPointF(x + w * 0.7, y + w * 0.3), QPointF(x + w * 0.3, y + w * 0.7));
    }
    p->restore();
}

// Letters (Latin ones, accented too), figures and punctuation: text that needs no shaping.
// Where a text `width` pixels wide starts in `rect` by `align`, at its baseline.
QPoint TextOrigin(const QRect& rect, int width, Qt::Alignment align, const QFontMetrics& fm)
{
    int x = rect.left();
    if (align & Qt::AlignHCenter)
        x += (rect.width() - width) / 2;
    else if (align & Qt::AlignRight)
        x += rect.width() - width;
    return QPoint(x, rect.top() + fm.ascent() + (rect.height() - fm.height()) / 2);
}

bool IsLatin(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x250; });
}

} // namespace

TypedListGridDelegate::TypedListGridDelegate(SpecialListbox* list)
    : QStyledItemDelegate(list)
    , m_list(list)
{
}

void TypedListGridDelegate::DrawRightArrow(QPainter* p, const QRect& cell, const QColor& background)
{
    const int left = cell.left() + 7;
    const int top = cell.top() + (cell.height() - 13) / 2;
    p->fillRect(QRect(left, top, 9, 13), background);
    for (int y = 0; y <= 12; ++y)
        HLine(p, left, left + 8 - std::abs(y - 6), top + y, kArrowLight);
    for (int y = 1; y <= 11; ++y)
        HLine(p, left + 1, left + 7 - std::abs(y - 6), top + y, kArrowDark);
}

void TypedListGridDelegate::DrawLeftArrow(QPainter* p, const QRect& cell, const QColor& background)
{
    const int left = cell.left() + cell.width() - 16;
    const int top = cell.top() + (cell.height() - 13) / 2;
    p->fillRect(QRect(left, top, 9, 13), background);
    for (int y = 0; y <= 12; ++y)
        HLine(p, left + std::abs(y - 6), left + 8, top + y, kArrowLight);
    for (int y = 1; y <= 11; ++y)
        HLine(p, left + std::abs(y - 6) + 1, left + 7, top + y, kArrowDark);
}

void TypedListGridDelegate::DrawCellText(QPainter* p, const QRect& rect, const QString& text, Qt::Alignment align,
                                        const SpecialListbox::CodeTelling* code, int knownWidth,
                                        QHash<QString, QStaticText>* layouts, const QFontMetrics* metrics)
{
    const std::optional<QFontMetrics> own = metrics ? std::nullopt : std::optional<QFontMetrics>(p->font());
    const QFontMetrics& fm = metrics ? *metrics : *own;
    const QChar tick(SpecialListbox::kTick);
    const QChar cross(SpecialListbox::kCross);
    const bool latin = IsLatin(text);   // then without the yes/no glyphs, which lie beyond
    if (latin || (!text.contains(tick) && !text.contains(cross))) {
        // Laid out once and drawn at its baseline: a text that fits is not shaped again to
        // shorten it, nor run through the paragraph layout of the rectangle form.
        int width = knownWidth >= 0 ? knownWidth : fm.horizontalAdvance(text);
        QString shown = text;
        if (width > rect.width()) {
            shown = SpecialListbox::FittedText(fm, text, rect.width(), code);
            width = fm.horizontalAdvance(shown);
        }
        const QPoint origin = TextOrigin(rect, width, align, fm);
        if (layouts && (shown.isSharedWith(text) ? latin : IsLatin(shown))) {
            // A text of letters, figures and punctuation is laid out once and drawn from its
            // layout, pixel for pixel as it would be drawn anew.
            constexpr qsizetype kLayoutsAtMost = 2048;   // then forgotten at once
            auto found = layouts->find(shown);
            if (found == layouts->end()) {
                if (layouts->size() >= kLayoutsAtMost)
                    layouts->clear();
                QStaticText layout(shown);
                layout.setTextFormat(Qt::PlainText);
                found = layouts->insert(shown, layout);
            }
            p->drawStaticText(QPoint(origin.x(), origin.y() - fm.ascent()), *found);
            return;
        }
        p->drawText(origin, shown);
        return;
    }
    const int glyph = std::min(fm.height(), rect.height());
    const int width = GlyphTextWidth(fm, text, glyph);
    const QPoint origin = TextOrigin(rect, width, align, fm);
    int x = origin.x();
    const int baseline = origin.y();
    QString run;
    auto flush = [&]() {
        if (!run.isEmpty()) {
            p->drawText(x, baseline, run);
            x += fm.horizontalAdvance(run);
            run.clear();
        }
    };
    p->save();
    p->setClipRect(rect);
    for (QChar c : text) {
        if (c == tick || c == cross) {
            flush();
            DrawGlyph(p, QRect(x, rect.top() + (rect.height() - glyph) / 2, glyph, glyph), c == tick);
            x += glyph;
        } else {
            run += c;
        }
    }
    flush();
    p->restore();
}

int TypedListGridDelegate::GlyphTextWidth(const QFontMetrics& metrics, const QString& text, int glyph)
{
    const QChar tick(SpecialListbox::kTick);
    const QChar cross(SpecialListbox::kCross);
    int width = 0;
    for (QChar c : text)
        width += (c == tick || c == cross) ? glyph : metrics.horizontalAdvance(c);
    return width;
}

void TypedListGridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const SpecialListbox* lb = m_list;
    const int row = index.row();
    const int column = index.column();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QRect cell = option.rect;
    const QColor background = lb->RowBackground(row, selected, cell.height());

    // The cells of one repaint share the painter: its font is set once, and each cell sets
    // the pen it draws with, rather than the whole state saved and restored for every cell.
    p->fillRect(cell, background);
    const QString type = lb->ColumnType(column);
    const QString text = lb->WholeShown(row, column);
    if (p->font() != lb->font())
        p->setFont(lb->font());
    Metrics& metrics = MetricsOf(p->font(), p->device());

    if (type == u"L") {
        DrawRightArrow(p, cell, background);
        DrawLeftArrow(p, cell, background);
        const QFontMetrics& fm = metrics.metrics;
        const int w = cell.width();
        const int h = cell.height();
        // Placed by what it shows: a pick cut short stands between the arrows, not over them; a
        // code (an account's id) by the ends that tell the choices apart.
        const SpecialListbox::CodeTelling telling = lb->CodeTellingOf(column);
        const QString shown = SpecialListbox::FittedText(fm, text, std::max(w - SpecialListbox::kPopupArrows, 0),
                                                         lb->IsCodeColumn(column) ? &telling : nullptr);
        const int textWidth = fm.horizontalAdvance(shown);
        const int y = metrics.ascent + (h - metrics.height) / 2;
        int offset = 0;
        if (lb->PopupListAlign == 1)
            offset = w - SpecialListbox::kPopupArrows - textWidth;
        else if (lb->PopupListAlign == 2)
            offset = (w - 32 - textWidth) / 2;
        p->setPen(lb->ShownColour(lb->ListColor, selected, true));
        p->drawText(cell.left() + offset + 16, cell.top() + y, shown);
        return;
    }

    QColor colour = lb->TextColor;
    bool inverts = type == u"S";
    if (type == u"I")
        colour = lb->CellValueAsInteger(row, column) < 0 ? lb->NegativeIntegerColor : lb->IntegerColor;
    else if (type == u"N")
        colour = lb->CellValueAsNumber(row, column) < 0 ? lb->NegativeNumberColor : lb->NumberColor;
    else if (type == u"C")
        colour = lb->CellValueAsCurrency(row, column).IsNegative() ? lb->NegativeCurrencyColor : lb->CurrencyColor;
    else if (type == u"D") {
        colour = lb->DateColor;
        inverts = true;
    }
    // Figures keep their sign's hue in the selected row; texts and dates may take their opposite.
    colour = lb->ShownColour(colour, selected, inverts);

    Qt::Alignment align = Qt::AlignLeft;
    switch (lb->ColumnAlignment(column)) {
    case 2: align = Qt::AlignHCenter; break;
    case 3:
    case 4: align = Qt::AlignRight; break;
    default: break;
    }
    p->setPen(colour);
    const SpecialListbox::CodeTelling telling = lb->CodeTellingOf(column);
    // A list shows the same dates, types and names on many rows, and again at every repaint.
    const int width = metrics.widths.Exact(text);
    DrawCellText(p, cell.marginsRemoved(lb->TextMargins(column)), text, align, lb->IsCodeColumn(column) ? &telling : nullptr,
                 width, &m_layouts, &metrics.metrics);
}

TypedListGridDelegate::Metrics& TypedListGridDelegate::MetricsOf(const QFont& font, const QPaintDevice* device) const
{
    // Fonts alike on another device (another resolution) measure otherwise.
    if (!m_metrics || !(m_metrics->font == font) || m_metrics->device != device) {
        m_metrics.emplace(font, device);
        m_layouts.clear();
    }
    return *m_metrics;
}

TypedListGridDelegate::Metrics::Metrics(const QFont& shown, const QPaintDevice* on)
    : font(shown)
    , device(on)
    , metrics(shown)
    , ascent(metrics.ascent())
    , height(metrics.height())
    , widths(shown)
{
}
