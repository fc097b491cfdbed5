#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

class SpecialListbox;

// The rows of a SpecialListbox: one compact record per row, no object per cell. A typed
// cell keeps its value and is formatted when shown, so a long ledger costs little memory.
// Rows added one by one reach the view together, on the next turn of the event loop or
// when the list next needs them, so that a fill is a single insert however long it is.
class TypedListGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Kind : quint8 { Empty, Text, Integer, Number, Currency, Date, Boolean, Tagged };

    struct Cell
    {
        QString text;       // the shown text when `shown`; for Text also the value
        qint64 raw = 0;     // Integer, Currency (ten-thousandths), Date (julian day), Boolean; Number as bits
        Kind kind = Kind::Empty;
        bool shown = false;  // `text` overrides the formatting of the value
    };

    struct Row
    {
        QVariant tag;
        std::shared_ptr<QHash<int, QVariant>> tags;   // tags that are no typed value, rarely used
    };

    explicit TypedListGridModel(SpecialListbox* list);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The store, as the list sees it (pending rows included).
    int Rows() const { return int(m_rows.size()); }
    int Columns() const { return m_columns; }
    void SetColumns(int count);
    void AppendRow();
    void Reserve(int rows);
    void RemoveRow(int row);
    void Clear();
    // Tells the view about rows added since it last heard.
    void ShowPendingRows();
    // Counts every change of contents, so measurements can be kept until the next one.
    quint64 Generation() const { return m_generation; }

    const Cell* CellAt(int row, int column) const;   // nullptr outside the list
    Cell* MutableCell(int row, int column);
    // The row's cells, one for every column; nullptr outside the list.
    const Cell* CellsOf(int row) const;
    Row* RowAt(int row) { return row >= 0 && row < Rows() ? &m_rows[size_t(row)] : nullptr; }
    const Row* RowAt(int row) const { return row >= 0 && row < Rows() ? &m_rows[size_t(row)] : nullptr; }
    void CellChanged(int row, int column);

    void SetHeading(int column, const QString& text);
    QString Heading(int column) const { return m_headings.value(column); }

private:
    SpecialListbox* m_list;
    std::vector<Row> m_rows;
    // The rows' cells, a cell for every column, row after row in blocks of kBlockRows rows:
    // a growing list adds blocks and never moves the ones it has. The blocks are kept when
    // the list is emptied, so that a list filled again and again (a ledger shown for one
    // account after another) reuses its memory rather than asking for fresh pages each time.
    // Cells beyond the rows in use are empty.
    static constexpr size_t kBlockRows = 1024;
    const Cell& CellRef(size_t row, size_t column) const
    {
        return m_blocks[row / kBlockRows][(row % kBlockRows) * size_t(m_columns) + column];
    }
    Cell& CellRef(size_t row, size_t column) { return const_cast<Cell&>(std::as_const(*this).CellRef(row, column)); }
    // Cells for this many rows: the first block grows with a short list until it is whole,
    // then whole blocks are added.
    void MakeRoom(size_t rows);
    std::vector<std::vector<Cell>> m_blocks;
    size_t m_roomRows = 0;   // rows whose cells exist in the blocks
    int m_viewRows = 0;   // the rows the view has been told of
    int m_columns = 0;
    bool m_showPosted = false;
    quint64 m_generation = 0;
    QStringList m_headings;
};
