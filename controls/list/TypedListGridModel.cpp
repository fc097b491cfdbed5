#include "controls/list/TypedListGridModel.h"

#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridFiller.h"
#include "controls/list/TypedListGridSource.h"
#include "core/LargeLists.h"
#include "core/ShownText.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The room kept for the cells and texts of an emptied list: that of a long ledger, not that
// of a list of a million rows shown once.
constexpr size_t kKeptBytes = size_t(64) << 20;

// Written-over texts are gathered once they take this many characters, and more than the
// texts the cells show.
constexpr quint64 kTidyAtLeast = quint64(1) << 16;

} // namespace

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
        return ShownText::ToolTip(m_list->CutText(index.row(), index.column()));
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
        r->tags->insert(column, Text(cell->text));
        cell->kind = Kind::Tagged;
    }
    SetCellText(*cell, value.toString());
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
    const bool wider = count > m_columns;
    if (wider)
        beginInsertColumns(QModelIndex(), m_columns, count - 1);
    else
        beginRemoveColumns(QModelIndex(), count, m_columns - 1);
    if (m_rows.empty()) {
        // No cells in use: each block takes the new width in the room it has, which a
        // list that sets its columns again for every fill keeps from one fill to the next.
        const size_t was = size_t(m_columns);
        m_columns = count;
        for (std::vector<Cell>& block : m_blocks)
            block.resize(was == 0 ? 0 : block.size() / was * size_t(count));
        m_roomRows = 0;
        if (wider)
            endInsertColumns();
        else
            endRemoveColumns();
        while (m_headings.size() > count)
            m_headings.removeLast();
        return;
    }
    // Blocks of the new width; the rows' cells move to their places in them.
    std::vector<std::vector<Cell>> blocks;
    blocks.swap(m_blocks);
    const int before = m_columns;
    m_columns = count;
    const size_t kept = size_t(std::min(count, before));
    m_roomRows = 0;
    MakeRoom(m_rows.size());
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const std::vector<Cell>& from = blocks[r / kBlockRows];
        const Cell* first = from.data() + (r % kBlockRows) * size_t(before);
        Cell* to = &CellRef(r, 0);
        std::copy(first, first + kept, to);
        std::fill(to + kept, to + count, Cell());
        for (size_t c = kept; c < size_t(before); ++c)
            m_garbage += first[c].text.size;
    }
    if (wider) {
        endInsertColumns();
        return;
    }
    for (Row& r : m_rows) {
        if (r.tags)
            for (auto it = r.tags->begin(); it != r.tags->end();)
                it = it.key() >= count ? r.tags->erase(it) : std::next(it);
    }
    while (m_headings.size() > count)
        m_headings.removeLast();
    endRemoveColumns();
}

void TypedListGridModel::MakeRoom(size_t rows)
{
    if (rows <= m_roomRows)
        return;
    const size_t columns = size_t(m_columns);
    if (m_blocks.empty())
        m_blocks.emplace_back();
    if (columns == 0)
        return;
    std::vector<Cell>& first = m_blocks.front();
    if (first.size() < std::min(rows, kBlockRows) * columns) {
        // A short list's block grows as a list does, up to a whole block.
        const size_t had = first.size() / columns;
        first.resize(std::min(kBlockRows, std::max({rows, had * 2, size_t(16)})) * columns);
    }
    const size_t whole = kBlockRows * columns;
    for (size_t b = std::max<size_t>(1, m_roomRows / kBlockRows); b * kBlockRows < rows; ++b) {
        if (b == m_blocks.size())
            m_blocks.emplace_back();
        std::vector<Cell>& block = m_blocks[b];
        if (block.size() == whole)
            continue;
        if (block.capacity() < whole) {
            block.reserve(whole);
            // Every cell is written just below: the new room's pages are asked for at once.
            LargeLists::GiveNow(block.data() + block.size(), qsizetype((whole - block.size()) * sizeof(Cell)));
        }
        block.resize(whole);
    }
    m_roomRows = rows <= kBlockRows ? first.size() / columns : (rows + kBlockRows - 1) / kBlockRows * kBlockRows;
}

void TypedListGridModel::Reserve(int rows)
{
    rows = std::max(rows, 0);
    m_rows.reserve(size_t(rows));
    MakeRoom(size_t(rows));
}

TypedListGridModel::Cell* TypedListGridModel::AppendRow(int* row)
{
    if (m_source) {
        // Only the rows of the page being read are added; the source's rows are its own.
        if (m_reading.empty() || m_reading.back().next >= kPageRows) {
            Q_ASSERT_X(false, "TypedListGridModel::AppendRow", "a list showing a source takes no rows of its own");
            return nullptr;
        }
        Reading& reading = m_reading.back();
        const int at = reading.next++;
        const size_t held = size_t(reading.slot) * kPageRows + size_t(at);
        if (row)
            *row = reading.page * kPageRows + at;
        m_rows[held] = Row();
        if (m_columns == 0)
            return nullptr;
        Cell* cells = &CellRef(held, 0);
        std::fill(cells, cells + m_columns, Cell());
        return cells;
    }
    ++m_generation;
    MakeRoom(m_rows.size() + 1);
    m_rows.emplace_back();
    if (row)
        *row = int(m_rows.size()) - 1;
    if (!m_showPosted) {
        m_showPosted = true;
        QMetaObject::invokeMethod(this, &TypedListGridModel::ShowPendingRows, Qt::QueuedConnection);
    }
    if (m_columns == 0)
        return nullptr;
    Cell* cells = &CellRef(m_rows.size() - 1, 0);
    std::fill(cells, cells + m_columns, Cell());
    return cells;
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
    if (row < 0 || row >= Rows() || m_source)
        return;
    ShowPendingRows();
    ++m_generation;
    beginRemoveRows(QModelIndex(), row, row);
    for (size_t c = 0; c < size_t(m_columns); ++c)
        m_garbage += CellRef(size_t(row), c).text.size;
    // The rows below move up one place, each with its own cells.
    const size_t last = m_rows.size() - 1;
    for (size_t r = size_t(row); r < last; ++r)
        std::copy_n(&CellRef(r + 1, 0), m_columns, &CellRef(r, 0));
    m_rows.erase(m_rows.begin() + row);
    m_viewRows = Rows();
    endRemoveRows();
}

void TypedListGridModel::Clear()
{
    Q_ASSERT_X(m_reading.empty(), "TypedListGridModel::Clear", "a list is emptied between readings");
    ++m_generation;
    beginResetModel();
    // The cells hold nothing to let go: a row's cells are emptied as it is added again.
    m_rows.clear();
    m_source.reset();
    m_sourceRows = 0;
    m_slotOfPage = {};
    m_pageOfSlot.clear();
    m_slotUsed.clear();
    m_slotTexts.clear();
    m_apartFree.clear();
    m_changes.clear();
    size_t cells = 0;
    for (const std::vector<Cell>& block : m_blocks)
        cells += block.size();
    size_t characters = 0;
    for (const std::vector<char16_t>& block : m_texts)
        characters += block.size();
    if (m_rows.capacity() * sizeof(Row) + cells * sizeof(Cell) + characters * sizeof(char16_t) > kKeptBytes) {
        m_rows = {};
        m_blocks = {};
        m_texts = {};
        m_roomRows = 0;
    }
    ForgetTexts();
    m_viewRows = 0;
    endResetModel();
}

const TypedListGridModel::Cell* TypedListGridModel::CellAt(int row, int column) const
{
    if (row < 0 || row >= Rows() || column < 0 || column >= m_columns)
        return nullptr;
    return &CellRef(Held(row), size_t(column));
}

TypedListGridModel::Cell* TypedListGridModel::MutableCell(int row, int column)
{
    return const_cast<Cell*>(std::as_const(*this).CellAt(row, column));
}

void TypedListGridModel::CellChanged(int row, int column)
{
    ++m_generation;
    // A source's row keeps what the list set in it, for whenever its page is read again. Only
    // the cell's place is noted here: what it holds is taken as it finally stands when its page
    // is let go, whatever a setter writes after telling of the change.
    if (m_source && m_reading.empty() && row >= 0 && row < m_sourceRows && column >= 0 && column < m_columns) {
        QVector<Change>& changes = m_changes[row];
        if (std::none_of(changes.cbegin(), changes.cend(), [column](const Change& c) { return c.column == column; })) {
            Change change;
            change.column = column;
            changes.append(std::move(change));
        }
    }
    if (row < m_viewRows) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }
}

// ---- texts ----

QString TypedListGridModel::Text(Span span) const
{
    if (span.size == kApart)
        return m_apart.at(span.at - 1);
    if (span.at == 0)
        return QString();
    return View(span).toString();
}

QStringView TypedListGridModel::View(Span span) const
{
    if (span.size == kApart)
        return m_apart.at(span.at - 1);
    if (span.at == 0)
        return QStringView();
    if (span.size == 0)
        return QStringView(u"", 0);
    return QStringView(m_texts[span.at / kTextBlock].data() + span.at % kTextBlock, span.size);
}

char16_t* TypedListGridModel::Room(qsizetype size, Span& span)
{
    if (m_source) {
        // A page's texts go to its slot's block; a text set later, or one that does not fit,
        // lies apart until its page is let go.
        if (!m_reading.empty() && size < kApart) {
            const int slot = m_reading.back().slot;
            const size_t block = size_t(slot) + 1;
            quint32& used = m_slotTexts[size_t(slot)];
            if (used + quint32(size) <= kTextBlock) {
                std::vector<char16_t>& room = m_texts[block];
                const size_t end = size_t(used) + size_t(size);
                if (room.size() < end)
                    room.resize(std::min<size_t>(kTextBlock, std::max({end, room.size() * 2, size_t(1024)})));
                span = Span{quint32(block * kTextBlock + used), quint16(size)};
                used = quint32(end);
                return room.data() + span.at % kTextBlock;
            }
        }
        qsizetype at = m_apart.size();
        if (!m_apartFree.isEmpty())
            at = m_apartFree.takeLast();
        else
            m_apart.append(QString());
        m_apart[at] = QString(size, Qt::Uninitialized);
        span = Span{quint32(at + 1), kApart};
        return reinterpret_cast<char16_t*>(m_apart[at].data());
    }
    if (size >= kApart) {
        m_apart.append(QString(size, Qt::Uninitialized));
        span = Span{quint32(m_apart.size()), kApart};
        return reinterpret_cast<char16_t*>(m_apart.last().data());
    }
    quint32 block = m_textsUsed / kTextBlock;
    quint32 offset = m_textsUsed % kTextBlock;
    if (offset + quint32(size) > kTextBlock) {
        ++block;
        offset = 0;
    }
    if (m_texts.size() <= block)
        m_texts.resize(block + 1);
    std::vector<char16_t>& room = m_texts[block];
    const size_t end = size_t(offset) + size_t(size);
    if (room.size() < end) {
        // The first block grows with a short list; the others are whole from the start.
        room.resize(block == 0 ? std::min<size_t>(kTextBlock, std::max({end, room.size() * 2, size_t(256)})) : kTextBlock);
    }
    span = Span{block * kTextBlock + offset, quint16(size)};
    m_textsUsed = quint32(end) + block * kTextBlock;
    return room.data() + offset;
}

TypedListGridModel::Span TypedListGridModel::Keep(QStringView text)
{
    if (text.isNull())
        return Span{};
    if (text.isEmpty())
        return Span{1, 0};
    Span span;
    char16_t* to = Room(text.size(), span);
    std::memcpy(to, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    return span;
}

TypedListGridModel::Span TypedListGridModel::KeepUtf8(QByteArrayView utf8)
{
    if (utf8.isNull())
        return Span{};
    if (utf8.isEmpty())
        return Span{1, 0};
    // Codes, names and payees are mostly plain ASCII: each byte is its own character.
    const char* bytes = utf8.data();
    const qsizetype size = utf8.size();
    uchar any = 0;
    for (qsizetype i = 0; i < size; ++i)
        any |= uchar(bytes[i]);
    if (any & 0x80)
        return Keep(QString::fromUtf8(utf8));
    Span span;
    char16_t* to = Room(size, span);
    for (qsizetype i = 0; i < size; ++i)
        to[i] = char16_t(uchar(bytes[i]));
    return span;
}

void TypedListGridModel::SetCellText(Cell& cell, const QString& text)
{
    DropCellText(cell);
    // A source's texts stay where they are until their page goes: they are never gathered.
    if (!m_source && m_garbage > kTidyAtLeast && m_garbage * 2 > m_textsUsed)
        TidyTexts();
    cell.text = Keep(text);
}

void TypedListGridModel::DropCellText(Cell& cell)
{
    // A text the cell shows no more leaves its room behind (another cell may still share it);
    // a source's text set apart is let go at once, as no other cell shares it.
    if (m_source && cell.text.size == kApart && cell.text.at > 0) {
        m_apart[cell.text.at - 1] = QString();
        m_apartFree.append(cell.text.at - 1);
    } else {
        m_garbage += cell.text.size;
    }
    cell.text = Span{};
}

void TypedListGridModel::TidyTexts()
{
    std::vector<std::vector<char16_t>> texts;
    texts.swap(m_texts);
    QStringList apart;
    apart.swap(m_apart);
    m_textsUsed = 1;
    m_garbage = 0;
    ++m_textsMoved;
    // Cells that shared a text share it still.
    QHash<quint32, Span> moved;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        for (size_t c = 0; c < size_t(m_columns); ++c) {
            Span& span = CellRef(r, c).text;
            if (span.size == kApart) {
                m_apart.append(apart.at(span.at - 1));
                span.at = quint32(m_apart.size());
                continue;
            }
            if (span.size == 0)
                continue;
            const auto found = moved.constFind(span.at);
            if (found != moved.constEnd()) {
                span = *found;
                continue;
            }
            const QStringView text(texts[span.at / kTextBlock].data() + span.at % kTextBlock, span.size);
            const quint32 was = span.at;
            span = Keep(text);
            moved.insert(was, span);
        }
    }
}

void TypedListGridModel::ForgetTexts()
{
    m_textsUsed = 1;
    m_apart.clear();
    m_garbage = 0;
    ++m_textsMoved;
}

// ---- a source's rows ----

void TypedListGridModel::ShowSource(std::shared_ptr<TypedListGridSource> source)
{
    Clear();
    if (!source)
        return;
    beginResetModel();
    ++m_generation;
    m_source = std::move(source);
    m_sourceRows = std::max(m_source->Rows(), 0);
    m_slotOfPage.assign(size_t((qint64(m_sourceRows) + kPageRows - 1) / kPageRows), -1);
    // Every text lies in a slot's block or apart.
    m_texts.resize(1);
    m_textsUsed = 1;
    m_viewRows = m_sourceRows;
    endResetModel();
}

size_t TypedListGridModel::HeldOfSource(int row) const
{
    const int page = row / kPageRows;
    int slot = m_slotOfPage[size_t(page)];
    // Reading a page is what a cache does on a miss: the list's contents stay as they were.
    auto* self = const_cast<TypedListGridModel*>(this);
    if (slot < 0)
        slot = self->ReadPage(page);
    self->m_slotUsed[size_t(slot)] = ++self->m_uses;
    return size_t(slot) * kPageRows + size_t(row % kPageRows);
}

int TypedListGridModel::ReadPage(int page)
{
    int slot = -1;
    if (m_pageOfSlot.size() < size_t(kHeldPages)) {
        slot = int(m_pageOfSlot.size());
        m_pageOfSlot.push_back(-1);
        m_slotUsed.push_back(0);
        m_slotTexts.push_back(0);
        const size_t rows = m_pageOfSlot.size() * kPageRows;
        MakeRoom(rows);
        m_rows.resize(rows);
        m_texts.resize(m_pageOfSlot.size() + 1);
    } else {
        // The page used longest ago goes; never one being read, here or by a reading this one is
        // part of: its rows would be written where another page is then held.
        quint64 oldest = std::numeric_limits<quint64>::max();
        for (size_t s = 0; s < m_pageOfSlot.size(); ++s) {
            if (m_slotUsed[s] < oldest && !BeingRead(int(s))) {
                oldest = m_slotUsed[s];
                slot = int(s);
            }
        }
        LetGoSlot(slot);
    }
    m_slotOfPage[size_t(page)] = slot;
    m_pageOfSlot[size_t(slot)] = page;
    m_slotUsed[size_t(slot)] = ++m_uses;

    const int first = page * kPageRows;
    const int count = std::min(kPageRows, m_sourceRows - first);
    m_reading.push_back(Reading{slot, page, 0});
    try {
        m_list->ReadSourceRows(*m_source, first, count);
        // Rows the source did not give show empty.
        while (m_reading.back().next < count)
            AppendRow();
        for (int i = 0; i < count; ++i)
            WriteChanges(first + i, size_t(slot) * kPageRows + size_t(i));
    } catch (...) {
        // A page read in part is not held: it is read whole when next asked for, its changes
        // written then. Room refused on the way reaches the caller, which can tell it.
        m_reading.pop_back();
        LetGoSlot(slot, false);
        throw;
    }
    m_reading.pop_back();
    return slot;
}

bool TypedListGridModel::BeingRead(int slot) const
{
    return std::any_of(m_reading.cbegin(), m_reading.cend(), [slot](const Reading& r) { return r.slot == slot; });
}

void TypedListGridModel::LetGoSlot(int slot, bool keepChanges)
{
    const size_t first = size_t(slot) * kPageRows;
    const int page = m_pageOfSlot[size_t(slot)];
    Q_ASSERT(page < 0 || m_slotOfPage[size_t(page)] == slot);
    if (keepChanges && page >= 0 && !m_changes.isEmpty())
        for (size_t r = first; r < first + kPageRows; ++r)
            TakeChanges(page * kPageRows + int(r - first), r);
    for (size_t r = first; r < first + kPageRows; ++r) {
        m_rows[r] = Row();
        for (size_t c = 0; c < size_t(m_columns); ++c) {
            Cell& cell = CellRef(r, c);
            if (cell.text.size == kApart)
                DropCellText(cell);
            cell = Cell();
        }
    }
    m_slotTexts[size_t(slot)] = 0;
    if (page >= 0 && m_slotOfPage[size_t(page)] == slot)
        m_slotOfPage[size_t(page)] = -1;
    m_pageOfSlot[size_t(slot)] = -1;
}

void TypedListGridModel::LetGoFrom(int page)
{
    for (size_t slot = 0; slot < m_pageOfSlot.size(); ++slot)
        if (m_pageOfSlot[slot] >= page)
            LetGoSlot(int(slot));
}

void TypedListGridModel::RemoveSourceRows(const std::vector<int>& rows)
{
    if (!m_source || rows.empty())
        return;
    Q_ASSERT_X(m_reading.empty(), "TypedListGridModel::RemoveSourceRows", "rows leave between readings");
    ShowPendingRows();
    ++m_generation;
    // The pages before the first row gone stay as they are.
    const int unmoved = std::max(rows.front(), 0) / kPageRows;
    LetGoFrom(unmoved);
    // The changes move with their rows: a row's new place is its old one less the rows gone before it.
    QHash<int, QVector<Change>> changes;
    for (auto it = m_changes.begin(); it != m_changes.end(); ++it) {
        const auto at = std::lower_bound(rows.cbegin(), rows.cend(), it.key());
        if (at == rows.cend() || *at != it.key())
            changes.insert(it.key() - int(at - rows.cbegin()), std::move(it.value()));
    }
    m_changes.swap(changes);
    // The view hears of each run of rows gone, the last first, so that the rows it was told of
    // stay where it knows them until it hears of each run.
    for (size_t end = rows.size(); end > 0;) {
        size_t begin = end - 1;
        while (begin > 0 && rows[begin - 1] == rows[begin] - 1)
            --begin;
        if (rows[begin] >= 0 && rows[end - 1] < m_sourceRows) {
            beginRemoveRows(QModelIndex(), rows[begin], rows[end - 1]);
            m_sourceRows -= int(end - begin);
            m_viewRows = m_sourceRows;
            endRemoveRows();
        }
        end = begin;
    }
    // Pages read while the view heard of the runs were read as the rows stood then. The pages
    // before the first row gone stay held, each in its slot, with the changes not yet kept apart.
    LetGoFrom(unmoved);
    m_slotOfPage.resize(size_t((qint64(m_sourceRows) + kPageRows - 1) / kPageRows), -1);
}

void TypedListGridModel::ForgetChanges(int column)
{
    if (!m_source)
        return;
    ++m_generation;
    for (auto it = m_changes.begin(); it != m_changes.end();) {
        if (it->removeIf([column](const Change& c) { return c.column == column; }) > 0) {
            // A page held shows the changed cell: it is read again from the source.
            const int page = it.key() / kPageRows;
            if (const int slot = m_slotOfPage[size_t(page)]; slot >= 0 && !BeingRead(slot))
                LetGoSlot(slot);
        }
        it = it->isEmpty() ? m_changes.erase(it) : std::next(it);
    }
    if (m_viewRows > 0)
        emit dataChanged(index(0, column), index(m_viewRows - 1, column));
}

void TypedListGridModel::TakeChanges(int row, size_t held)
{
    const auto found = m_changes.find(row);
    if (found == m_changes.end())
        return;
    const Row& r = m_rows[held];
    for (Change& change : *found) {
        const Cell& cell = CellRef(held, size_t(change.column));
        change.kind = cell.kind;
        change.shown = cell.shown;
        change.raw = cell.raw;
        change.text = Text(cell.text);
        change.tag = cell.kind == Kind::Tagged && r.tags ? r.tags->value(change.column) : QVariant();
    }
}

void TypedListGridModel::WriteChanges(int row, size_t held)
{
    const auto found = m_changes.constFind(row);
    if (found == m_changes.constEnd())
        return;
    Row& r = m_rows[held];
    for (const Change& change : *found) {
        Cell& cell = CellRef(held, size_t(change.column));
        cell.kind = change.kind;
        cell.shown = change.shown;
        cell.raw = change.raw;
        cell.text = Keep(change.text);
        if (change.kind == Kind::Tagged) {
            if (!r.tags)
                r.tags = std::make_shared<QHash<int, QVariant>>();
            r.tags->insert(change.column, change.tag);
        } else if (r.tags) {
            r.tags->remove(change.column);
        }
    }
}

QVector<int> TypedListGridModel::ChangedRows(int column) const
{
    QVector<int> rows;
    for (auto it = m_changes.constBegin(); it != m_changes.constEnd(); ++it)
        for (const Change& change : it.value())
            if (change.column == column)
                rows.append(it.key());
    std::sort(rows.begin(), rows.end());
    return rows;
}
