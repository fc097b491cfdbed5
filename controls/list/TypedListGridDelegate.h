#pragma once

#include "controls/list/TextBound.h"
#include "controls/list/TypedListGrid.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <optional>

// Paints the cells of a SpecialListbox: row backgrounds, colours by type, sign and
// selection, and the two arrows of a pop-up cell. Editing uses the standard line editor.
class TypedListGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TypedListGridDelegate(SpecialListbox* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The 9 x 13 arrows of a pop-up cell, on the cell's own background colour.
    static void DrawRightArrow(QPainter* painter, const QRect& cell, const QColor& background);
    static void DrawLeftArrow(QPainter* painter, const QRect& cell, const QColor& background);
    // Cell text in one line within the rectangle, shortened with an ellipsis (a `code` keeps
    // the ends that tell its rows apart); the yes/no glyphs are drawn as small pictures, since
    // the usual fonts lack them.
    // `width`, when known, is the text's width in the painter's font; `layouts`, when given,
    // keeps the texts laid out for the painter's font, each drawn again as it was laid out;
    // `metrics`, when given, are those of the painter's font.
    static void DrawCellText(QPainter* painter, const QRect& rect, const QString& text, Qt::Alignment align,
                             const SpecialListbox::CodeTelling* code = nullptr, int width = -1,
                             QHash<QString, QStaticText>* layouts = nullptr, const QFontMetrics* metrics = nullptr);
    // The width DrawCellText takes for a text holding yes/no glyphs, each a square `glyph`
    // pixels wide.
    static int GlyphTextWidth(const QFontMetrics& metrics, const QString& text, int glyph);

private:
    // The measures of the font the cells are painted in, taken once for as long as it stays.
    struct Metrics
    {
        Metrics(const QFont& shown, const QPaintDevice* on);
        QFont font;
        const QPaintDevice* device;
        QFontMetrics metrics;
        int ascent;
        int height;
        TextBound widths;   // of the texts drawn, remembered
    };
    Metrics& MetricsOf(const QFont& font, const QPaintDevice* device) const;

    SpecialListbox* m_list;
    mutable QHash<QString, QStaticText> m_layouts;   // in the same font
    mutable std::optional<Metrics> m_metrics;
};
