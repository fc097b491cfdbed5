#include "controls/TypedListGridModel.h"

#include "controls/TypedListGrid.h"

TypedListGridModel::TypedListGridModel(SpecialListbox* list)
    : QAbstractTableModel(list)
    , m_list(list)
{
}

int TypedListGridModel::rowCount(const QModelIndex& parent) const
{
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
    if (cell->kind == Kind::Text) {
        // An edited text cell keeps the text last set by the program in its tag.
        Row* r = RowAt(row);
        if (!r->tags)
            r->tags = std::make_shared<QHash<int, QVariant>>();
        r->tags->insert(column, cell->text);
        cell->kind = Kind::Tagged;
    }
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
    if (count > m_columns) {
        beginInsertColumns(QModelIndex(), m_columns, count - 1);
        m_columns = count;
        endInsertColumns();
        return;
    }
    beginRemoveColumns(QModelIndex(), count, m_columns - 1);
    m_columns = count;
    for (Row& r : m_rows) {
        if (int(r.cells.size()) > count)
            r.cells.resize(size_t(count));
        if (r.tags)
            for (auto it = r.tags->begin(); it != r.tags->end();)
                it = it.key() >= count ? r.tags->erase(it) : std::next(it);
    }
    while (m_headings.size() > count)
        m_headings.removeLast();
    endRemoveColumns();
}

void TypedListGridModel::AppendRow()
{
    ++m_generation;
    m_rows.emplace_back();
    if (!m_showPosted) {
        m_showPosted = true;
        QMetaObject::invokeMethod(this, &TypedListGridModel::ShowPendingRows, Qt::QueuedConnection);
    }
}

void TypedListGridModel::ShowPendingRows()
{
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
    ShowPendingRows();
    ++m_generation;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    m_viewRows = Rows();
    endRemoveRows();
}

void TypedListGridModel::Clear()
{
    ++m_generation;
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_viewRows = 0;
    endResetModel();
}

const TypedListGridModel::Cell* TypedListGridModel::CellAt(int row, int column) const
{
    const Row* r = RowAt(row);
    if (!r || column < 0 || column >= int(r->cells.size()))
        return nullptr;
    return &r->cells[size_t(column)];
}

TypedListGridModel::Cell* TypedListGridModel::MutableCell(int row, int column)
{
    Row* r = RowAt(row);
    if (!r || column < 0 || column >= m_columns)
        return nullptr;
    if (int(r->cells.size()) <= column) {
        // Rows of a fill are sized once for all the list's columns.
        r->cells.reserve(size_t(m_columns));
        r->cells.resize(size_t(column) + 1);
    }
    return &r->cells[size_t(column)];
}

void TypedListGridModel::CellChanged(int row, int column)
{
    ++m_generation;
    if (row < m_viewRows) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }
}
