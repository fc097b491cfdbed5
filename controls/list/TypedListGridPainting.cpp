#include "controls/list/TypedListGrid.h"

#include "controls/list/TypedListGridModel.h"
#include "core/ShownText.h"
#include "core/kvExtendsGraphics.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

// What a cell shows, and how the list paints it: a text as written with what would break its
// line escaped, cut to its cell (a code to the ends that tell its rows apart), in a colour
// that reads on its row.

using Kind = TypedListGridModel::Kind;

QStringView SpecialListbox::CellView(int row, int column, QString& scratch) const
{
    const TypedListGridModel::Cell* cell = m_model->CellAt(row, column);
    if (!cell)
        return QStringView();
    if (cell->shown
        || (cell->kind != Kind::Integer && cell->kind != Kind::Number && cell->kind != Kind::Currency
            && cell->kind != Kind::Date))
        return AsShown(m_model->View(cell->text), scratch);
    scratch = TextOf(row, column);
    return scratch;
}

QString SpecialListbox::WholeShown(int row, int column) const
{
    const QString text = TextOf(row, column);
    return ShownText::IsPlain(text) ? text : ShownText::Visible(text);
}

QStringView SpecialListbox::AsShown(QStringView text, QString& scratch)
{
    if (ShownText::IsPlain(text))
        return text;
    scratch = ShownText::Visible(text.toString());
    return scratch;
}

QString SpecialListbox::CutText(int row, int column) const
{
    const QString text = TextOf(row, column);
    // Measured as it is shown, against the widest margins a cell keeps, whatever its alignment
    // (a pop-up's, its arrows); the tip shows it as written.
    const int margins = ColumnType(column) == u"L" ? kPopupArrows : kTextIndent + kTextInset;
    if (text.isEmpty() || fontMetrics().horizontalAdvance(WholeShown(row, column)) + margins <= columnWidth(column))
        return QString();
    return text;
}

void SpecialListbox::SetCodeColumns(const QVector<int>& columns)
{
    if (m_codeColumns == columns)
        return;
    m_codeColumns = columns;
    viewport()->update();
}

namespace {

// Whether a cut at `at` of a shown text would split a character outside the basic plane, or part
// a joiner its script keeps from the characters it joins.
bool SplitsAt(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return false;
    return text.at(at - 1).isHighSurrogate() || text.at(at).isLowSurrogate()
           || ShownText::IsKeptJoiner(text, at - 1) || ShownText::IsKeptJoiner(text, at);
}

// A cut of the text's start at `at`, moved on until it splits nothing.
qsizetype StartCut(QStringView text, qsizetype at)
{
    while (SplitsAt(text, at))
        ++at;
    return at;
}

// The length of the text's end kept by a cut `kept` units before its end, moved back until it
// splits nothing.
qsizetype EndCut(QStringView text, qsizetype kept)
{
    qsizetype at = text.size() - kept;
    while (SplitsAt(text, at))
        --at;
    return text.size() - at;
}

} // namespace

bool SpecialListbox::CodeEndsCut(QStringView text, int chars, qsizetype& head, qsizetype& tail, int lead)
{
    if (chars <= 0 || text.size() <= 2 * qsizetype(chars) + lead + 1)
        return false;
    // Each end keeps its characters whole, and a kept joiner with both its neighbours.
    head = StartCut(text, chars + lead);
    tail = EndCut(text, chars);
    return head + tail + 1 < text.size();
}

QString SpecialListbox::CodeEnds(const QString& text, int chars, int lead)
{
    qsizetype head = 0;
    qsizetype tail = 0;
    if (!CodeEndsCut(text, chars, head, tail, lead))
        return text;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}

void SpecialListbox::SetCodeTelling(int column, const CodeTelling& telling)
{
    if (m_codeTelling.value(column) == telling)
        return;
    m_codeTelling.insert(column, telling);
    viewport()->update();
}

bool SpecialListbox::CodeEndCut(QStringView text, int chars, bool tail, qsizetype& kept)
{
    if (chars <= 0 || text.size() <= qsizetype(chars) + 1)
        return false;
    kept = tail ? EndCut(text, chars) : StartCut(text, chars);
    return kept + 1 < text.size();
}

QString SpecialListbox::CodeEnd(const QString& text, int chars, bool tail)
{
    qsizetype kept = 0;
    if (!CodeEndCut(text, chars, tail, kept))
        return text;
    return tail ? QChar(0x2026) + text.right(kept) : text.left(kept) + QChar(0x2026);
}

namespace {

// The most characters up to `most` whose text `shown` makes fits in `width` pixels; 0 when
// none does. Each more widens the text.
template <typename Shown>
int MostFitting(const QFontMetrics& metrics, int width, int most, Shown shown)
{
    int fitting = 0;
    for (int low = 1, high = most; low <= high;) {
        const int middle = (low + high) / 2;
        if (metrics.horizontalAdvance(shown(middle)) <= width) {
            fitting = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return fitting;
}

} // namespace

QString SpecialListbox::FittedText(const QFontMetrics& metrics, const QString& text, int width, const CodeTelling* code)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    if (code) {
        const int both = MostFitting(metrics, width, int((text.size() - 2 - code->lead) / 2),
                                     [&](int chars) { return CodeEnds(text, chars, code->lead); });
        // Fewer characters of each end than tell the rows apart could show two codes alike:
        // the one end that tells them apart shows instead.
        if (both > 0 && (both >= code->endChars || code->end == CodeEnd::Both))
            return CodeEnds(text, both, code->lead);
        if (code->end != CodeEnd::Both) {
            const bool tail = code->end == CodeEnd::Tail;
            const int one = MostFitting(metrics, width, int(text.size() - 2),
                                        [&](int chars) { return CodeEnd(text, chars, tail); });
            if (one > 0)
                return CodeEnd(text, one, tail);
        }
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

QMargins SpecialListbox::TextMargins(int column) const
{
    const int alignment = ColumnAlignment(column);
    const bool left = alignment != 2 && alignment != 3 && alignment != 4;
    return QMargins(left ? kTextIndent : kTextInset, 0, kTextInset, 0);
}

int SpecialListbox::TextRoom(int column) const
{
    const QMargins margins = TextMargins(column);
    return columnWidth(column) - margins.left() - margins.right();
}

QString SpecialListbox::FittedShown(int row, int column) const
{
    const QString text = WholeShown(row, column);
    const QFontMetrics metrics(font());
    const CodeTelling telling = CodeTellingOf(column);
    // A pop-up's text stands between its arrows.
    const int room = ColumnType(column) == u"L" ? std::max(columnWidth(column) - kPopupArrows, 0) : TextRoom(column);
    return FittedText(metrics, text, room, IsCodeColumn(column) ? &telling : nullptr);
}

QColor SpecialListbox::RowBackground(int row, bool selected, int rowHeight) const
{
    if (selected)
        return HighlightColor;
    if (!GradientFill)
        return (row % 2 == 0) ? BackgroundColor : AlternateColor;
    int first = rowAt(0);
    if (first < 0)
        first = 0;
    const int h = std::max(rowHeight, 1);
    const int top = (row - first) * h;
    const int y = top + 2 * ((h - 1) / 2);
    const double t = double(y) / double(std::max(viewport()->height() - 1, 1));
    auto channel = [t](int a, int b) { return static_cast<int>(a - (a - b) * t); };
    const QColor a = BackgroundColor;
    const QColor b = GradientBottomColor;
    return QColor(std::clamp(channel(a.red(), b.red()), 0, 255), std::clamp(channel(a.green(), b.green()), 0, 255),
                  std::clamp(channel(a.blue(), b.blue()), 0, 255));
}

QColor SpecialListbox::ShownColour(const QColor& colour, bool selected, bool inverts) const
{
    if (!ReadableText)
        return selected && inverts ? kvExtendsGraphics::ColorOpposite(colour) : colour;
    // Worked out once a colour and kind of row while the backgrounds stay as they are.
    const std::array<QRgb, 4> backgrounds = {BackgroundColor.rgb(), AlternateColor.rgb(), HighlightColor.rgb(),
                                             GradientBottomColor.rgb()};
    if (backgrounds != m_shownFor || GradientFill != m_shownGradient) {
        m_shown.clear();
        m_shownFor = backgrounds;
        m_shownGradient = GradientFill;
    }
    // Only the selected row tells texts from figures.
    const quint64 key = quint64(colour.rgb() & 0xFFFFFF) | (quint64(selected) << 24) | (quint64(selected && inverts) << 25);
    const auto known = m_shown.constFind(key);
    if (known != m_shown.constEnd())
        return QColor(*known);
    QColor shown;
    if (!selected) {
        shown = kvExtendsGraphics::Readable(colour, {BackgroundColor, GradientFill ? GradientBottomColor : AlternateColor});
    } else {
        QColor base = colour;
        if (inverts) {
            const QColor opposite = kvExtendsGraphics::ColorOpposite(colour);
            if (kvExtendsGraphics::Contrast(opposite, HighlightColor) >= kvExtendsGraphics::Contrast(colour, HighlightColor))
                base = opposite;
        }
        shown = kvExtendsGraphics::Readable(base, {HighlightColor}, kvExtendsGraphics::kSelectionContrast);
    }
    m_shown.insert(key, shown.rgb());
    return shown;
}

void SpecialListbox::paintEvent(QPaintEvent* event)
{
    // A list painted before the event loop turned (grabbed, printed) shows its new rows too.
    m_model->ShowPendingRows();
    const int shownRows = m_model->rowCount();
    int y = 0;
    if (shownRows > 0) {
        const int last = shownRows - 1;
        y = rowViewportPosition(last) + rowHeight(last);
    }
    const int right = viewport()->width();
    const int h = verticalHeader()->defaultSectionSize();
    {
        // The viewport is not filled before it is painted: every cell fills its own room, and
        // the list fills the rest, with the view's own background where no row stands.
        QPainter painter(viewport());
        const QBrush base = viewport()->palette().brush(viewport()->backgroundRole());
        const bool opaqueRows = BackgroundColor.alpha() == 255 && AlternateColor.alpha() == 255
                                && HighlightColor.alpha() == 255 && GradientBottomColor.alpha() == 255;
        if (!opaqueRows || isRightToLeft()) {
            painter.fillRect(event->rect(), base);
        } else {
            const int columnsRight = horizontalHeader()->length() - horizontalHeader()->offset();
            if (y > 0 && columnsRight < right)
                painter.fillRect(QRect(columnsRight, 0, right - columnsRight, y), base);
            if (h <= 0 && y < viewport()->height())
                painter.fillRect(QRect(0, y, right, viewport()->height() - y), base);
        }
    }
    QTableView::paintEvent(event);
    // The rows below the last one keep alternating down to the bottom of the list.
    if (h <= 0)
        return;
    QPainter painter(viewport());
    for (int row = shownRows; y < viewport()->height(); ++row, y += h)
        painter.fillRect(QRect(0, y, right, h), RowBackground(row, false, h));
}
