#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

class SpecialListbox;
class TypedListGridSource;

// The rows of a SpecialListbox: one compact record per row, no object per cell. A typed
// cell keeps its value and is formatted when shown, so a long ledger costs little memory.
// The cells' texts lie one after the other in blocks of characters the list keeps (no string
// of its own for a cell, no count of users to keep for a text many rows share), and come
// out as a string only when shown or read.
// Rows added one by one reach the view together, on the next turn of the event loop or
// when the list next needs them, so that a fill is a single insert however long it is.
//
// A list may instead show the rows of a source (TypedListGridSource): its rows are then read a
// page at a time as they are asked for, and only the pages used last are held (kHeldPages of
// kPageRows rows), so that what the list costs is what is in view, however many rows it shows.
// A page is let go only to make room for another, the one used longest ago first (never one
// still being read): what one piece of work reads of fewer than kHeldPages pages (a painting, a
// measuring) stands while it works. A cell changed by the list's setters or its editing is
// noted, by row and column; as its page is let go the cell is kept apart as it then stands, and
// written again over the source's value whenever its page is read again, until the list is
// emptied.
//
// What holds between the calls: a page is held in at most one slot, and the slot names it back
// (m_slotOfPage and m_pageOfSlot agree); a change noted on a row whose page is not held has been
// kept apart. Rows removed move the changes after them, so every page from the first row removed
// on is let go first; the pages before stay held where they are.
class TypedListGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Kind : quint8 { Empty, Text, Integer, Number, Currency, Date, Boolean, Tagged };

    // Where a text lies in the list's characters: `at` 0 with `size` 0 is no text (a null
    // string), any other `at` with `size` 0 the empty one; a text too long for `size` lies
    // apart, `at` naming it.
    struct Span
    {
        quint32 at = 0;
        quint16 size = 0;
        bool operator==(const Span&) const = default;
    };

    struct Cell
    {
        qint64 raw = 0;     // Integer, Currency (ten-thousandths), Date (julian day), Boolean; Number as bits
        Span text;          // the shown text when `shown`; for Text also the value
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
    int Rows() const { return m_source ? m_sourceRows : int(m_rows.size()); }
    int Columns() const { return m_columns; }
    void SetColumns(int count);
    // A new row at the end, every cell empty; its cells, and its row in `row` when asked. While a
    // page of a source is read, the next row of that page.
    Cell* AppendRow(int* row = nullptr);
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
    const Cell* CellsOf(int row) const
    {
        return row < 0 || row >= Rows() || m_columns == 0 ? nullptr : &CellRef(Held(row), 0);
    }
    // The cells of the row and of the rows after it that lie next to it, row after row, and
    // how many rows that is; nullptr outside the list.
    const Cell* CellsFrom(int row, int& rows) const
    {
        const Cell* cells = CellsOf(row);
        const size_t run = m_source ? kPageRows : kBlockRows;
        rows = cells ? int(std::min<size_t>(size_t(Rows() - row), run - size_t(row) % run)) : 0;
        return cells;
    }
    Row* RowAt(int row) { return row >= 0 && row < Rows() ? &m_rows[Held(row)] : nullptr; }
    const Row* RowAt(int row) const { return row >= 0 && row < Rows() ? &m_rows[Held(row)] : nullptr; }
    void CellChanged(int row, int column);

    // Shows the source's rows in place of the list's own (the list is emptied first); a null
    // source empties it. The source stays until the list is emptied or given another.
    void ShowSource(std::shared_ptr<TypedListGridSource> source);
    const TypedListGridSource* Source() const { return m_source.get(); }
    // Where the row's cells are held: the row itself, or for a source's row the place its page
    // was read into (read now when it is not held).
    size_t Held(int row) const { return m_source ? HeldOfSource(row) : size_t(row); }
    // The rows whose cell in the column was changed by the list since the source was shown.
    QVector<int> ChangedRows(int column) const;
    // The source's rows of those places (in order) are gone from it: they leave the list, the rows
    // after them move up with the cells changed in them, and every page is read again as asked.
    void RemoveSourceRows(const std::vector<int>& rows);
    // The cells of the column show the source's values again, as if never changed.
    void ForgetChanges(int column);
    // The room for a source's rows: so many rows a page, so many pages held at once.
    static constexpr int kPageRows = 4;
    static constexpr int kHeldPages = 1024;

    // A cell's text: as a string of its own, or seen where it lies, valid until the next
    // change of the list's texts.
    QString Text(Span span) const;
    QStringView View(Span span) const;
    // Keeps a text with the list's others and tells where it lies, for a cell of a row being
    // added (a fill); `text` must not lie among the list's own texts.
    Span Keep(QStringView text);
    // The same, from UTF-8 bytes.
    Span KeepUtf8(QByteArrayView utf8);
    // Gives a cell a text of its own in place of the one it had, or none. A text written
    // over leaves its room behind; once such room is more than the texts the cells show,
    // the texts are gathered again, so that a list whose cells are set again and again
    // without being emptied keeps only what it shows.
    void SetCellText(Cell& cell, const QString& text);
    void DropCellText(Cell& cell);
    // Counts every move of the texts (an emptied list, a gathering), after which Spans held
    // outside the cells are void.
    quint64 TextsMoved() const { return m_textsMoved; }

    void SetHeading(int column, const QString& text);
    QString Heading(int column) const { return m_headings.value(column); }

private:
    SpecialListbox* m_list;
    // The list's own rows; with a source, the rows of the pages held, a page's rows together.
    std::vector<Row> m_rows;
    // The rows' cells, a cell for every column, row after row in blocks of kBlockRows rows:
    // a growing list adds blocks and never moves the ones it has. The blocks are kept when
    // the list is emptied, so that a list filled again and again (a ledger shown for one
    // account after another) reuses its memory rather than asking for fresh pages each time.
    // A row's cells are emptied as it is added.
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

    // The texts: characters in blocks of kTextBlock, a text never across two; the first
    // block grows with a short list. Position 0 is never used, so that `at` 0 is no text.
    static constexpr quint32 kTextBlock = quint32(1) << 16;
    static constexpr quint16 kApart = 0xFFFF;   // `size` of a text kept apart
    char16_t* Room(qsizetype size, Span& span);
    void TidyTexts();
    void ForgetTexts();
    std::vector<std::vector<char16_t>> m_texts;
    quint32 m_textsUsed = 1;
    QStringList m_apart;          // texts of kApart characters or more
    quint64 m_garbage = 0;        // characters of texts written over, at the most
    quint64 m_textsMoved = 0;

    // A source's rows. Each place of a page (a slot) keeps its texts in a block of its own
    // (block slot + 1), so that letting a page go moves no other text; a text that does not fit
    // there, and a text the list sets later, lies apart and is let go with its page.
    struct Change
    {
        int column = 0;
        Kind kind = Kind::Empty;
        bool shown = false;
        qint64 raw = 0;
        QString text;
        QVariant tag;   // a Tagged cell's value
    };
    size_t HeldOfSource(int row) const;
    // Reads the page into a slot (the one used longest ago when all are taken); its slot.
    int ReadPage(int page);
    // The slot's page let go of; its changed cells kept apart unless the page was never read whole.
    void LetGoSlot(int slot, bool keepChanges = true);
    bool BeingRead(int slot) const;
    // Every page from this one on let go of, its changed cells kept.
    void LetGoFrom(int page);
    // A row's changed cells as they stand where the row is held, kept for its page's next
    // reading; and written there again when it is read.
    void TakeChanges(int row, size_t held);
    void WriteChanges(int row, size_t held);
    std::shared_ptr<TypedListGridSource> m_source;
    int m_sourceRows = 0;
    std::vector<qint32> m_slotOfPage;   // by page, -1 for a page not held
    std::vector<qint32> m_pageOfSlot;   // by slot, -1 for a free one
    std::vector<quint64> m_slotUsed;    // by slot, when it was last used
    std::vector<quint32> m_slotTexts;   // by slot, the characters its block holds
    QVector<qsizetype> m_apartFree;     // places of m_apart let go
    quint64 m_uses = 0;
    // The pages being read, the last the one the rows added go to: a source may read the list
    // while its page is read, and each reading keeps its own place.
    struct Reading
    {
        int slot = -1;
        int page = -1;
        int next = 0;   // its next row
    };
    std::vector<Reading> m_reading;
    QHash<int, QVector<Change>> m_changes;   // by row
};
