/*
 * Works out column widths, which always end as a widths text handed to ColumnWidthsText::Apply:
 * either one given by a caller, or one that ResizeCols builds from the measured titles and cells.
 * SetColumnWidths keeps the text so that viewportEvent can apply it again when the viewport is
 * resized. Cell texts are measured through one cached CellTextWidths, replaced when the font or a
 * format differs. SampledRows picks a limited set of rows from a long list, so that not all of
 * them need to be looked at.
 */
#include "controls/list/TypedListGrid.h"

#include "controls/ColumnFitting.h"
#include "controls/ColumnWidthsText.h"
#include "controls/ListBoxHeading.h"
#include "controls/list/CellTextWidths.h"
#include "controls/list/TypedListGridModel.h"
#include "controls/list/TypedListGridSource.h"
#include "core/NumberFormat.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <algorithm>
#include <numeric>

// A list's column widths: the widths text it is given, and what its texts need.

void SpecialListbox::SetColumnWidths(const QString& text)
{
    m_columnWidths = text;
    // Applying widths may show or hide a scroll bar and so resize the viewport; the flag keeps
    // viewportEvent from calling back in here meanwhile.
    m_applyingWidths = true;
    ColumnWidthsText::Apply(this, m_columnWidths);
    m_applyingWidths = false;
}

bool SpecialListbox::viewportEvent(QEvent* event)
{
    const bool handled = QTableView::viewportEvent(event);
    // Shares of the width follow the list when it is resized.
    if (event->type() == QEvent::Resize && !m_applyingWidths && !m_columnWidths.isEmpty())
        SetColumnWidths(m_columnWidths);
    return handled;
}

// Holds a measurer for one font and set of formats at a time. Asking with another font destroys
// the last one, so a reference from here, or from MeasuringBound, must not be kept across such a
// call.
CellTextWidths& SpecialListbox::WidthsIn(const QFont& font) const
{
    if (!m_cellWidths || !m_cellWidths->Measures(font, DateFormat, IntegerFormat, CurrencyFormat))
        m_cellWidths = std::make_unique<CellTextWidths>(font, DateFormat, IntegerFormat, CurrencyFormat);
    return *m_cellWidths;
}

TextBound& SpecialListbox::MeasuringBound(const QFont& font) const
{
    return WidthsIn(font).Bound();
}

QVector<int> SpecialListbox::WidestCellTexts(const QFont& font) const
{
    return WidthsIn(font).Widest(*this, *m_model);
}

void SpecialListbox::SetFiguresRoom(int column, const QList<Currency>& figures)
{
    if (figures.isEmpty())
        m_figuresRoom.remove(column);
    else
        m_figuresRoom.insert(column, figures);
}

// A column without figures stays at 0, and an entry for a column beyond the current count is
// passed over.
QVector<int> SpecialListbox::FiguresRoomWidths(const QFont& font) const
{
    QVector<int> widths(ColumnCount(), 0);
    for (auto it = m_figuresRoom.cbegin(); it != m_figuresRoom.cend(); ++it)
        if (it.key() < widths.size())
            widths[it.key()] = WidthsIn(font).AmountsWidth(*it);
    return widths;
}

QVector<int> SpecialListbox::SampledRows() const
{
    const int rows = ListCount();
    QVector<int> sampled;
    if (rows <= kSampledRows) {
        sampled.resize(rows);
        std::iota(sampled.begin(), sampled.end(), 0);
        return sampled;
    }
    // rowAt gives -1 when no row stands at the top, hence the lower bound of 0. The extra row in
    // the count below covers one cut off at the bottom edge.
    const int first = std::max(rowAt(0), 0);
    const int inView = viewport()->height() / std::max(verticalHeader()->defaultSectionSize(), 1) + 1;
    sampled.reserve(kSampledRows + inView);
    for (int r = first; r < std::min(rows, first + inView); ++r)
        sampled << r;
    // Spreads the picks evenly from row 0: were kSampledRows 100, a list of 1000 rows would give
    // 0, 10, 20 and so on to 990. The product is taken in 64 bits because it can pass the range of
    // an int.
    for (int i = 0; i < kSampledRows; ++i)
        sampled << int(qint64(i) * rows / kSampledRows);
    // Rows a source holds are read as they are asked for: it names those that may show widest.
    if (const TypedListGridSource* source = m_model->Source())
        for (const int row : source->WidestRows())
            if (row >= 0 && row < rows)
                sampled << row;
    // The three groups of rows can overlap; unique drops only neighbouring repeats, so the sort
    // must come first.
    std::sort(sampled.begin(), sampled.end());
    sampled.erase(std::unique(sampled.begin(), sampled.end()), sampled.end());
    return sampled;
}

quint64 SpecialListbox::ContentsGeneration() const
{
    return m_model->Generation();
}

void SpecialListbox::ResizeCols(bool force)
{
    // A list fitted by the column rule keeps it: shares would squeeze its figures.
    if (ColumnFitting::Refit(this)) {
        viewport()->update();
        return;
    }
    const int columns = ColumnCount();
    QVector<qint64> need(columns, 0);
    QFont measuring = font();
    measuring.setBold(true);
    const QFontMetrics fm(measuring);
    auto widthOf = [&fm](const QString& text) { return static_cast<qint64>(fm.horizontalAdvance(text)); };

    const QStringList titles = InitialValue.isEmpty() ? QStringList() : InitialValue.split(u'\t');
    if (titles.size() > columns)
        return;
    // Titles drawn by a heading over the list are measured in the heading's own font too.
    const ListBoxHeading* heading = findChild<ListBoxHeading*>();
    const QFontMetrics headingMetrics(heading ? LayoutFont(heading->TextFont, heading->TextSize) : measuring);
    for (int i = 0; i < titles.size(); ++i) {
        const QString title = ColumnAlignment(i) == 3 ? titles[i] + u' ' : titles[i];
        need[i] = std::max(widthOf(title), static_cast<qint64>(headingMetrics.horizontalAdvance(title)));
    }
    if (ListCount() > 0) {
        const QVector<int> widest = WidestCellTexts(measuring);
        for (int c = 0; c < columns; ++c) {
            // A column hidden at width 0 is not measured by its cells; the forced branch below
            // writes 0 for it, so it stays hidden.
            if (WidthActual(c) == 0)
                continue;
            qint64 w = widest[c];
            if (m_colType.value(c) == u"L")
                w += 32;   // room for the two arrows
            need[c] = std::max(need[c], w);
        }
    }
    qint64 total = 0;
    for (int c = 0; c < columns; ++c) {
        if (need[c] > 0)
            need[c] += kColumnPadding;
        total += need[c];
    }
    if (ScrollBarVertical())
        total += 16;
    // When everything fits with room to spare, shares are used even if the caller did not force
    // them.
    if (total < width())
        force = true;

    QString text;
    if (force) {
        // Each visible column but the last gets its part of the total as a percentage, and the
        // last gets a star. Needs of 50, 100 and 50 with a total of 200 give "25%,50%,*".
        for (int c = 0; c < columns; ++c) {
            const bool last = c == columns - 1;
            if (WidthActual(c) != 0) {
                if (last)
                    text += u'*';
                else
                    text += ::NumberFormat::Format(double(need[c]) / double(std::max<qint64>(total, 1)) * 100.0,
                                                   QStringLiteral("#")) + QStringLiteral("%,");
            } else {
                text += last ? QStringLiteral("0") : QStringLiteral("0,");
            }
        }
        SetColumnWidths(text);
    } else {
        QStringList entries;
        for (qint64 n : need)
            entries << ::NumberFormat::Format(n, QStringLiteral("#"));
        SetColumnWidths(entries.join(u','));
        // The total is at least the list's width here, so the pixel widths may run past its edge
        // and the columns have to be scrolled to.
        SetScrollBarHorizontal(true);
    }
    viewport()->update();
}
