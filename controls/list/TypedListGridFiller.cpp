/*
 * Fills a list row by row without going through its cell setters. The constructor sets the column
 * types and borrows the text tables of the last fill, AddRow appends a row and points m_cells at
 * it, the value methods write through that pointer, and the destructor finishes the list and
 * returns the tables. Values given before the first AddRow have no cell to go to.
 */
#include "controls/list/TypedListGridFiller.h"

#include <algorithm>

using Kind = TypedListGridModel::Kind;

SpecialListbox::Filler::Filler(SpecialListbox& list, const QString& letters)
    : m_list(list), m_model(*list.m_model), m_texts(size_t(letters.size()))
{
    list.SetColumnTypes(letters);
    m_trueText = list.BooleanText(true, QString());
    m_falseText = list.BooleanText(false, QString());
    m_textsMoved = m_model.TextsMoved();
    // The room the list's last fill took for its texts serves this one.
    for (size_t c = 0; c < m_texts.size() && c < list.m_fillTexts.size(); ++c)
        m_texts[c] = std::move(list.m_fillTexts[c]);
}

SpecialListbox::Filler::~Filler()
{
    m_list.Finish(m_list.ColumnCount() - 1);
    // Kept for the next fill: letting a large table go costs the heap a sweep of all it holds.
    m_list.m_fillTexts.resize(std::max(m_list.m_fillTexts.size(), m_texts.size()));
    // The tables go back without their Spans: the next Filler notes the count of text moves
    // afresh, so it could not tell that old Spans had gone stale.
    for (size_t c = 0; c < m_texts.size(); ++c) {
        m_texts[c].Forget();
        m_list.m_fillTexts[c] = std::move(m_texts[c]);
    }
}

void SpecialListbox::Filler::Reserve(int rows)
{
    // Makes room only; AddRow still adds each row, and grows the room if more come.
    m_model.Reserve(rows);
}

void SpecialListbox::Filler::ForgetMovedTexts()
{
    if (m_textsMoved == m_model.TextsMoved())
        return;
    m_textsMoved = m_model.TextsMoved();
    for (ColumnTexts& texts : m_texts)
        texts.Forget();
    // An empty Span makes Boolean keep its text again at the next use.
    m_trueSpan = Span();
    m_falseSpan = Span();
}

void SpecialListbox::Filler::AddRow()
{
    ForgetMovedTexts();
    // The pointer holds for this row only, as adding another may move the cells to a larger block.
    m_cells = m_model.AppendRow(&m_row);
    m_columns = m_model.Columns();
    // Rows read for a source's page are not rows added to the list, so its last index stays.
    if (!m_model.Source())
        m_list.m_lastIndex = m_row;
}

TypedListGridModel::Cell* SpecialListbox::Filler::At(int column)
{
    return m_cells && column >= 0 && column < m_columns ? m_cells + column : nullptr;
}

TypedListGridModel::Cell* SpecialListbox::Filler::TextCell(int column)
{
    TypedListGridModel::Cell* cell = At(column);
    if (cell) {
        cell->kind = Kind::Text;
        cell->shown = false;
    }
    return cell;
}

void SpecialListbox::Filler::Text(int column, QByteArrayView utf8)
{
    if (TypedListGridModel::Cell* cell = TextCell(column)) {
        ColumnTexts* texts = TextsOf(column);
        cell->text = texts ? texts->FromBytes(utf8, m_model) : m_model.KeepUtf8(utf8);
    }
}

void SpecialListbox::Filler::Text(int column, const QString& text)
{
    if (TypedListGridModel::Cell* cell = TextCell(column)) {
        ColumnTexts* texts = TextsOf(column);
        cell->text = texts ? texts->FromString(text, m_model) : m_model.Keep(text);
    }
}

void SpecialListbox::Filler::Typed(int column, Kind kind, qint64 raw)
{
    TypedListGridModel::Cell* cell = At(column);
    if (!cell)
        return;
    cell->kind = kind;
    cell->raw = raw;
    // Set directly, with nothing counted as garbage, because AppendRow hands out emptied cells.
    cell->text = Span();
    cell->shown = false;
}

void SpecialListbox::Filler::Date(int column, const QDate& date)
{
    Typed(column, Kind::Date, date.toJulianDay());
}

void SpecialListbox::Filler::Amount(int column, Currency value)
{
    Typed(column, Kind::Currency, value.Raw());
}

void SpecialListbox::Filler::Boolean(int column, bool value)
{
    Typed(column, Kind::Boolean, value ? 1 : 0);
    if (TypedListGridModel::Cell* cell = At(column)) {
        Span& span = value ? m_trueSpan : m_falseSpan;
        // Kept at first use, then shared: a thousand true cells take the room of one text.
        if (span == Span())
            span = m_model.Keep(value ? m_trueText : m_falseText);
        cell->text = span;
        cell->shown = true;
    }
}

void SpecialListbox::Filler::Choices(int column, const QStringList& choices, const QString& current)
{
    if (At(column) && m_list.ColumnType(column) == u"L") {
        // A pop-up column of the fill: typed and aligned when the fill began.
        m_list.KeepChoices(m_row, column, choices);
    } else {
        m_list.CellValue(m_row, column, choices);
        // The setter may have added a column, or gathered the texts.
        ForgetMovedTexts();
        // A new column moves the cells into other blocks, so the row's pointer is fetched again
        // before Text writes through it.
        m_cells = m_row >= 0 ? m_model.MutableCell(m_row, 0) : nullptr;
        m_columns = m_model.Columns();
    }
    Text(column, current);
}

void SpecialListbox::Filler::Tag(const QVariant& tag)
{
    if (TypedListGridModel::Row* r = m_model.RowAt(m_row))
        r->tag = tag;
}
