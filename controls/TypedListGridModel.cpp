/*
 * Holds the cells of a list and serves them to a Qt view. Cells lie row after row in one flat
 * vector, so a cell is found at row * columns + column, and rows and cells must grow and shrink
 * together. Appended rows are in the store at once, but the view counts them only after
 * ShowPendingRows has announced them. Displayed, edited and tooltip texts are asked back from the
 * list, which reads the cells stored here.
 */
#include "controls/TypedListGridModel.h"

#include "controls/TypedListGrid.h"
#include "core/LargeLists.h"

namespace {

// The room kept for the cells of an emptied list: that of a long ledger, not that of
// a list of a million rows shown once.
constexpr size_t kKeptBytes = size_t(64) << 20;

} // namespace

TypedListGridModel::TypedListGridModel(SpecialListbox* list)
    : QAbstractTableModel(list)
    , m_list(list)
{
}

int TypedListGridModel::rowCount(const QModelIndex& parent) const
{
    // The count announced to the view, not Rows(): Qt must not meet rows before beginInsertRows
    // has named them.
    return parent.isValid() ? 0 : m_viewRows;
}

int TypedListGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TypedListGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_list->Cell(index.row(), index.column());
    if (role == Qt::EditRole)
        return m_list->EditText(index.row(), index.column());
    if (role == Qt::ToolTipRole)
        return m_list->CutText(index.row(), index.column());
    return QVariant();
}

bool TypedListGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // The editor's text is shown as typed; the list reads it when the editor closes.
    const int row = index.row();
    const int column = index.column();
    Cell* cell = MutableCell(row, column);
    if (!cell)
        return false;
    // Runs for the first edit only, since the kind then becomes Tagged: "abc" edited to "abd" and
    // then to "abe" still has "abc" in its tag.
    if (cell->kind == Kind::Text) {
        // An edited text cell keeps the text last set by the program in its tag.
        Row* r = RowAt(row);
        if (!r->tags)
            r->tags = std::make_shared<QHash<int, QVariant>>();
        r->tags->insert(column, cell->text);
        cell->kind = Kind::Tagged;
    }
    // A typed cell keeps its kind and raw value here; only the text shown over them changes.
    cell->text = value.toString();
    cell->shown = true;
    CellChanged(row, column);
    return true;
}

Qt::ItemFlags TypedListGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_list->IsEditableCell(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TypedListGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headings.value(section);
    return QVariant();
}

void TypedListGridModel::SetHeading(int column, const QString& text)
{
    if (column < 0)
        return;
    // A heading may come before its column: setting column 3 with no headings yet pads the list to
    // four.
    while (m_headings.size() <= column)
        m_headings << QString();
    if (m_headings[column] == text)
        return;
    m_headings[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void TypedListGridModel::SetColumns(int count)
{
    count = std::max(count, 0);
    if (count == m_columns)
        return;
    ++m_generation;
    // The change is announced while columnCount still gives the old width: 3 to 5 inserts columns
    // 3 to 4, 5 to 3 removes the same two.
    const bool wider = count > m_columns;
    if (wider)
        beginInsertColumns(QModelIndex(), m_columns, count - 1);
    else
        beginRemoveColumns(QModelIndex(), count, m_columns - 1);
    if (!m_rows.empty()) {
        // Each row's cells move to their places in a block of the new width.
        std::vector<Cell> cells(m_rows.size() * size_t(count));
        // Going from 3 to 5 columns, row 2 moves from cells 6-8 to 10-12, and 13-14 stay empty.
        const size_t kept = size_t(std::min(count, m_columns));
        for (size_t r = 0; r < m_rows.size(); ++r)
            std::move(m_cells.begin() + ptrdiff_t(r * size_t(m_columns)),
                      m_cells.begin() + ptrdiff_t(r * size_t(m_columns) + kept), cells.begin() + ptrdiff_t(r * size_t(count)));
        m_cells.swap(cells);
    }
    m_columns = count;
    if (wider) {
        endInsertColumns();
        return;
    }
    // Tags of dropped columns go too, or they would turn up again on a column added later under
    // the same number.
    for (Row& r : m_rows) {
        if (r.tags)
            for (auto it = r.tags->begin(); it != r.tags->end();)
                it = it.key() >= count ? r.tags->erase(it) : std::next(it);
    }
    while (m_headings.size() > count)
        m_headings.removeLast();
    endRemoveColumns();
}

void TypedListGridModel::Reserve(int rows)
{
    rows = std::max(rows, 0);
    m_rows.reserve(size_t(rows));
    // The room depends on the current width, so columns need setting before rows are reserved.
    const size_t cells = size_t(rows) * size_t(m_columns);
    if (cells <= m_cells.capacity())
        return;
    m_cells.reserve(cells);
    // Every row reserved is filled: the new room's pages are asked for at once.
    LargeLists::GiveNow(m_cells.data() + m_cells.size(), qsizetype((m_cells.capacity() - m_cells.size()) * sizeof(Cell)));
}

void TypedListGridModel::AppendRow()
{
    ++m_generation;
    m_rows.emplace_back();
    m_cells.resize(m_cells.size() + size_t(m_columns));
    // One queued call serves all rows appended before it runs: 10,000 appends in a loop on an
    // empty list give one insert of rows 0 to 9999.
    if (!m_showPosted) {
        m_showPosted = true;
        QMetaObject::invokeMethod(this, &TypedListGridModel::ShowPendingRows, Qt::QueuedConnection);
    }
}

void TypedListGridModel::ShowPendingRows()
{
    // Cleared before the early return, so that a later append posts again even when this call
    // finds nothing new.
    m_showPosted = false;
    const int rows = Rows();
    if (rows <= m_viewRows)
        return;
    beginInsertRows(QModelIndex(), m_viewRows, rows - 1);
    m_viewRows = rows;
    endInsertRows();
}

void TypedListGridModel::RemoveRow(int row)
{
    if (row < 0 || row >= Rows())
        return;
    // Rows still pending are announced first; otherwise the removal could name a row the view has
    // never heard of.
    ShowPendingRows();
    ++m_generation;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    // With 3 columns, row 2 is cells 6 to 8. Later cells shift down, so Cell pointers from that
    // point on no longer hold.
    const auto first = m_cells.begin() + ptrdiff_t(size_t(row) * size_t(m_columns));
    m_cells.erase(first, first + m_columns);
    m_viewRows = Rows();
    endRemoveRows();
}

void TypedListGridModel::Clear()
{
    ++m_generation;
    beginResetModel();
    m_rows.clear();
    m_cells.clear();
    if (m_rows.capacity() * sizeof(Row) + m_cells.capacity() * sizeof(Cell) > kKeptBytes) {
        m_rows = {};
        m_cells = {};
    }
    m_viewRows = 0;
    endResetModel();
}

const TypedListGridModel::Cell* TypedListGridModel::CellAt(int row, int column) const
{
    if (row < 0 || row >= Rows() || column < 0 || column >= m_columns)
        return nullptr;
    return &m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
}

// Gives nullptr outside the list, as CellAt does. After writing through the pointer, call
// CellChanged, as setData does.
TypedListGridModel::Cell* TypedListGridModel::MutableCell(int row, int column)
{
    return const_cast<Cell*>(std::as_const(*this).CellAt(row, column));
}

const TypedListGridModel::Cell* TypedListGridModel::CellsOf(int row) const
{
    // Without columns there are no cells at all, so even a valid row has no first cell to point
    // to.
    if (row < 0 || row >= Rows() || m_columns == 0)
        return nullptr;
    return &m_cells[size_t(row) * size_t(m_columns)];
}

void TypedListGridModel::CellChanged(int row, int column)
{
    ++m_generation;
    // A row still pending needs no signal: the view reads it when it is inserted.
    if (row < m_viewRows) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }
}
