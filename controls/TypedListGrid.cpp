/*
 * Fills a table whose cells carry a shown text and a typed value, and lets chosen columns be
 * edited in place. The CellValue overloads record the column's type letter, format the text and
 * store the value under the tag role; the typed readers and the editor's text start from that tag.
 * A click reaches CellClick, which opens an editor, flips a boolean or pops up choices by type
 * letter. A closing editor leads through closeEditor to CellAction, which parses, stores, resizes
 * and then signals. Type and editability belong to the column, so the last value written decides
 * for all its rows.
 */
#include "controls/TypedListGrid.h"

#include "controls/ListBoxHeading.h"

#include "app/AmountText.h"
#include "app/NumberFormat.h"
#include "app/kvExtendsDate.h"
#include "controls/ColumnWidthsText.h"
#include "controls/ControlDrawing.h"
#include "controls/TypedListGridDelegate.h"
#include "controls/TypedListGridResetRow.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <cmath>

namespace {

constexpr int kTagRole = Qt::UserRole;
constexpr int kRowTagRole = Qt::UserRole + 1;
const QString kSqlDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Alignment code of a type (0 left, 1 right, 2 centre) as a column alignment, or -1.
int ColumnAlignmentFor(int code)
{
    switch (code) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 2;
    default: return -1;
    }
}

// The leading number of an entry of the editable-column list, whole part; 0 when none.
qint64 LeadingWholeNumber(const QString& text)
{
    // Reads only the front of the entry: "3.7 x" gives 3 and "-2" gives -2.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    return static_cast<qint64>(std::trunc(m.captured(0).toDouble()));
}

std::optional<QDate> ReadSqlDate(const QString& text)
{
    // The full stamp is tried first, then a date alone; either way a time of day is dropped.
    QDateTime stamp = QDateTime::fromString(text, kSqlDateTime);
    if (stamp.isValid())
        return stamp.date();
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        return date;
    return std::nullopt;
}

} // namespace

SpecialListbox::SpecialListbox(QWidget* parent)
    : QTableWidget(parent)
{
    // Open: one untyped column, no widths, no sort, no user-resized columns.
    m_colType = QStringList{QString()};
    m_colEdit = QStringList{QString()};
    setColumnCount(1);
    setItemDelegate(new TypedListGridDelegate(this));
    // Qt's own triggers stay off because editing starts from CellClick, which must first prepare
    // the cell's text and note which cell is open.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    // With sorting on, Qt could move a row while its cells are still being filled.
    setSortingEnabled(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Without low minimums here and on the horizontal header, Qt would keep small rows and columns
    // from shrinking to the size asked for.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setStretchLastSection(false);
    MeasureRowHeight();

    // A child of the list, so it is freed with it.
    m_resetRowTimer = new SpecialListboxResetRow(this);
    m_resetRowTimer->LBox = this;

    connect(this, &QTableWidget::itemSelectionChanged, this, &SpecialListbox::Change);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int, int) { emit DoubleClick(); });
}

SpecialListbox::~SpecialListbox() = default;

QString SpecialListbox::SpecialTick() { return QString(QChar(0x2705)); }
QString SpecialListbox::SpecialCross() { return QString(QChar(0x274E)); }

QFont SpecialListbox::LayoutFont(const QString& name, int size)
{
    return ControlDrawing::Font(name, size);
}

void SpecialListbox::SetTextFont(const QString& name, int size)
{
    setFont(LayoutFont(name, size));
}

void SpecialListbox::MeasureRowHeight()
{
    const QFontMetrics fm(font());
    // One and a half lines, fraction dropped: a font height of 15 gives rows of 22.
    verticalHeader()->setDefaultSectionSize(static_cast<int>(fm.height() * 1.5));
}

void SpecialListbox::changeEvent(QEvent* event)
{
    QTableWidget::changeEvent(event);
    // Catches every font change, those inherited from a parent included, not only SetTextFont.
    if (event->type() == QEvent::FontChange)
        MeasureRowHeight();
}

// ---- cells and typed values ----

QTableWidgetItem* SpecialListbox::ItemAt(int row, int column)
{
    // Makes a missing item on first use and hands it to the table, which owns it. Outside the grid
    // the result is null, so each caller tests it.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        qWarning("SpecialListbox: no cell %d, %d", row, column);
        return nullptr;
    }
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    return cell;
}

void SpecialListbox::Prepare(int column, const QString& letter, int alignCode)
{
    // Columns are added as needed but rows are not: a row must exist before its values are
    // written. Writing column 3 of a new one-column list makes four columns, with empty types for
    // the ones skipped.
    if (column > columnCount() - 1)
        setColumnCount(column + 1);
    while (m_colType.size() <= column)
        m_colType << QString();
    m_colType[column] = letter;
    const int alignment = ColumnAlignmentFor(alignCode);
    // A type's alignment code outside 0 to 2 leaves the column's alignment as it was.
    if (alignment >= 0)
        SetColumnAlignment(column, alignment);
}

void SpecialListbox::Finish(int column)
{
    // Filling the last column counts as the end of a row. While a first row is still adding
    // columns, each new one is the last, so the headers are worked out again each time.
    if (column == columnCount() - 1)
        RecalcHeaders();
}

void SpecialListbox::CellValue(int row, int column, const QString& text)
{
    Prepare(column, QStringLiteral("S"), StringAlign);
    if (QTableWidgetItem* cell = ItemAt(row, column)) {
        cell->setText(text);
        cell->setData(kTagRole, text);
    }
    Finish(column);
}

void SpecialListbox::CellValue(int row, int column, const QDate& date)
{
    Prepare(column, QStringLiteral("D"), DateAlign);
    if (QTableWidgetItem* cell = ItemAt(row, column)) {
        cell->setText(kvExtendsDate::FormattedDate(date, DateFormat));
        // Kept as text at midnight, the form ReadSqlDate takes. An invalid date leaves an empty
        // tag, which reads back as an invalid date.
        cell->setData(kTagRole, QDateTime(date, QTime(0, 0)).toString(kSqlDateTime));
    }
    Finish(column);
}

void SpecialListbox::CellValue(int row, int column, qint64 value)
{
    Prepare(column, QStringLiteral("I"), IntegerAlign);
    if (QTableWidgetItem* cell = ItemAt(row, column)) {
        // The leading "::" is needed because the member NumberFormat hides the namespace of that
        // name.
        cell->setText(::NumberFormat::Format(value, IntegerFormat));
        cell->setData(kTagRole, value);
    }
    Finish(column);
}

void SpecialListbox::CellValue(int row, int column, double value)
{
    Prepare(column, QStringLiteral("N"), NumberAlign);
    if (QTableWidgetItem* cell = ItemAt(row, column)) {
        cell->setText(::NumberFormat::Format(value, NumberFormat, ::NumberFormat::Form::UserLocale));
        cell->setData(kTagRole, value);
    }
    Finish(column);
}

void SpecialListbox::CellValue(int row, int column, Currency value)
{
    Prepare(column, QStringLiteral("C"), CurrencyAlign);
    if (QTableWidgetItem* cell = ItemAt(row, column)) {
        cell->setText(::NumberFormat::Format(value, CurrencyFormat, ::NumberFormat::Form::UserLocale));
        // Stored as Currency rather than double, so the amount reads back without binary rounding.
        cell->setData(kTagRole, QVariant::fromValue(value));
    }
    Finish(column);
}

void SpecialListbox::CellValue(int row, int column, const QStringList& choices)
{
    Prepare(column, QStringLiteral("L"), PopupListAlign);
    if (QTableWidgetItem* cell = ItemAt(row, column)) {
        // Setting the choices empties the cell; the current choice is written afterwards with
        // CellPopupValue.
        cell->setText(QString());
        cell->setData(kTagRole, QString());
    }
    if (row >= 0 && column >= 0) {
        if (m_dropList.size() <= row)
            m_dropList.resize(row + 1);
        // Every line is widened to the same number of columns, so the assignment below cannot fall
        // outside its line.
        const int width = std::max(column + 1, columnCount());
        for (QStringList& line : m_dropList)
            while (line.size() < width)
                line << QString();
        // PopUpCellChoices splits at "|", so a choice must not contain one.
        m_dropList[row][column] = choices.join(u'|');
    }
    Finish(column);
}

void SpecialListbox::CellPopupValue(int row, int column, const QString& text)
{
    Prepare(column, QStringLiteral("L"), PopupListAlign);
    if (QTableWidgetItem* cell = ItemAt(row, column)) {
        cell->setText(text);
        cell->setData(kTagRole, text);
    }
    Finish(column);
}

QString SpecialListbox::BooleanText(bool value, const QString& current) const
{
    const QString glyph = value ? SpecialTick() : SpecialCross();
    const QString word = value ? TrueText : FalseText;
    // The glyph stands at the aligned edge: before the word for left and centre, after it for
    // right. Any other alignment code keeps the text the cell already has.
    if (BooleanAlign == 0 || BooleanAlign == 2)
        return glyph + u' ' + word;
    if (BooleanAlign == 1)
        return word + u' ' + glyph;
    return current;
}

void SpecialListbox::CellValue(int row, int column, bool value)
{
    Prepare(column, QStringLiteral("B"), BooleanAlign);
    if (QTableWidgetItem* cell = ItemAt(row, column)) {
        cell->setText(BooleanText(value, cell->text()));
        cell->setData(kTagRole, value);
    }
    Finish(column);
}

QVariant SpecialListbox::CellTag(int row, int column) const
{
    // Reading makes no item: a cell never filled gives an invalid variant, which the typed readers
    // turn into zero, false or an invalid date.
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->data(kTagRole) : QVariant();
}

void SpecialListbox::SetCellTag(int row, int column, const QVariant& tag)
{
    if (QTableWidgetItem* cell = ItemAt(row, column))
        cell->setData(kTagRole, tag);
}

QString SpecialListbox::Cell(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void SpecialListbox::SetCell(int row, int column, const QString& text)
{
    if (QTableWidgetItem* cell = ItemAt(row, column))
        cell->setText(text);
}

QString SpecialListbox::CellValueAsString(int row, int column) const
{
    return Cell(row, column);
}

qint64 SpecialListbox::CellValueAsInteger(int row, int column) const
{
    const QVariant tag = CellTag(row, column);
    // A Currency is unpacked by its type; everything else goes through QVariant's own conversion,
    // which gives 0 for what it cannot convert.
    if (tag.metaType() == QMetaType::fromType<Currency>())
        return static_cast<qint64>(tag.value<Currency>().Raw() / Currency::Scale);
    return tag.toLongLong();
}

double SpecialListbox::CellValueAsNumber(int row, int column) const
{
    const QVariant tag = CellTag(row, column);
    if (tag.metaType() == QMetaType::fromType<Currency>())
        return tag.value<Currency>().ToDouble();
    return tag.toDouble();
}

Currency SpecialListbox::CellValueAsCurrency(int row, int column) const
{
    const QVariant tag = CellTag(row, column);
    if (!tag.isValid())
        return Currency();
    if (tag.metaType() == QMetaType::fromType<Currency>())
        return tag.value<Currency>();
    // Numbers are converted by their type; only what is left, such as a tag set as text, is
    // parsed, and unreadable text gives the default Currency.
    if (tag.metaType() == QMetaType::fromType<double>())
        return Currency::FromDouble(tag.toDouble());
    if (tag.metaType() == QMetaType::fromType<qint64>() || tag.metaType() == QMetaType::fromType<int>())
        return Currency::FromUnits(tag.toLongLong());
    return ::NumberFormat::ReadCurrency(tag.toString()).value_or(Currency());
}

QDate SpecialListbox::CellValueAsDate(int row, int column) const
{
    return ReadSqlDate(CellTag(row, column).toString()).value_or(QDate());
}

bool SpecialListbox::CellValueAsBoolean(int row, int column) const
{
    return CellTag(row, column).toBool();
}

QString SpecialListbox::DropList(int row, int column) const
{
    if (row < 0 || row >= m_dropList.size())
        return QString();
    // A column beyond the line gives an empty string, as does a row without choices.
    return m_dropList[row].value(column);
}

void SpecialListbox::RecalcHeaders()
{
    const QStringList titles = InitialValue.split(u'\t');
    // Stops at whichever runs out first, columns or titles. "Name" and "Total" over two columns,
    // the second right-aligned, become "Name" and "Total " with a space to keep it off the edge.
    const int last = std::min(columnCount() - 1, int(titles.size()) - 1);
    for (int i = 0; i <= last; ++i) {
        const QString title = ColumnAlignment(i) == 3 ? titles[i] + u' ' : titles[i];
        QTableWidgetItem* head = horizontalHeaderItem(i);
        if (!head) {
            head = new QTableWidgetItem;
            setHorizontalHeaderItem(i, head);
        }
        head->setText(title);
    }
    const QStringList entries = EditableColumns.isEmpty() ? QStringList() : EditableColumns.split(u',');
    // Rebuilt from nothing each time: pop-up columns are editable by their type, others only when
    // listed. With four columns, the first of type L, the list "1, 3" gives Y, Y, N, Y.
    m_colEdit.clear();
    for (int i = 0; i < columnCount(); ++i)
        m_colEdit << (m_colType.value(i) == u"L" ? QStringLiteral("Y") : QStringLiteral("N"));
    for (const QString& entry : entries) {
        const qint64 index = LeadingWholeNumber(entry.trimmed());
        // A negative index names no column.
        if (index >= 0 && index < columnCount())
            m_colEdit[int(index)] = QStringLiteral("Y");
    }
}

QString SpecialListbox::HeadingText(int column) const
{
    const QTableWidgetItem* head = horizontalHeaderItem(column);
    return head ? head->text() : QString();
}

// ---- rows and list-box settings ----

void SpecialListbox::AddRow(const QStringList& texts)
{
    // Sets texts only: such a row has no tags, and its columns get no type from here.
    const int row = rowCount();
    insertRow(row);
    for (int c = 0; c < texts.size(); ++c) {
        if (c >= columnCount())
            setColumnCount(c + 1);
        SetCell(row, c, texts[c]);
    }
    m_lastIndex = row;
}

int SpecialListbox::ListIndex() const
{
    // Gives -1 when no row is selected.
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void SpecialListbox::SetListIndex(int row)
{
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        return;
    }
    // Clearing first makes choosing the row already selected a change as well: Change is raised
    // for the clearing and again for the selecting.
    clearSelection();
    selectRow(row);
}

void SpecialListbox::RemoveRow(int row)
{
    if (row >= 0 && row < rowCount())
        removeRow(row);
}

void SpecialListbox::DeleteAllRows()
{
    // Columns, their types and the headings stay, ready for a refill.
    setRowCount(0);
    m_lastIndex = -1;
}

QVariant SpecialListbox::RowTag(int row) const
{
    const QTableWidgetItem* head = verticalHeaderItem(row);
    return head ? head->data(kRowTagRole) : QVariant();
}

void SpecialListbox::SetRowTag(int row, const QVariant& tag)
{
    if (row < 0 || row >= rowCount())
        return;
    // The tag sits on the row's header item, which exists although the header is hidden. Qt moves
    // it along with its row when rows above are inserted or removed.
    QTableWidgetItem* head = verticalHeaderItem(row);
    if (!head) {
        head = new QTableWidgetItem;
        setVerticalHeaderItem(row, head);
    }
    head->setData(kRowTagRole, tag);
}

int SpecialListbox::ColumnAlignment(int column) const
{
    return m_columnAlign.value(column, 0);
}

void SpecialListbox::SetColumnAlignment(int column, int code)
{
    if (column < 0)
        return;
    if (m_columnAlign.size() <= column)
        m_columnAlign.resize(column + 1, 0);
    m_columnAlign[column] = code;
}

int SpecialListbox::WidthActual(int column) const
{
    // Zero marks a hidden column, which ResizeCols relies on to leave it hidden.
    return isColumnHidden(column) ? 0 : columnWidth(column);
}

// Kept in a flag of its own because a header's isVisible is false as long as the list itself is
// not shown.
bool SpecialListbox::HasHeading() const { return m_hasHeading; }

void SpecialListbox::SetHasHeading(bool on)
{
    m_hasHeading = on;
    horizontalHeader()->setVisible(on);
}

bool SpecialListbox::ScrollBarVertical() const
{
    // "As needed" counts as on, even while no bar is showing.
    return verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

void SpecialListbox::SetScrollBarVertical(bool on)
{
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

bool SpecialListbox::ScrollBarHorizontal() const
{
    return horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

void SpecialListbox::SetScrollBarHorizontal(bool on)
{
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void SpecialListbox::SetColumnWidths(const QString& text)
{
    m_columnWidths = text;
    // New widths can show or hide a scroll bar and so resize the viewport; the flag keeps
    // viewportEvent from applying the widths again from inside this call.
    m_applyingWidths = true;
    ColumnWidthsText::Apply(this, m_columnWidths);
    m_applyingWidths = false;
}

bool SpecialListbox::viewportEvent(QEvent* event)
{
    const bool handled = QTableWidget::viewportEvent(event);
    // Shares of the width follow the list when it is resized.
    if (event->type() == QEvent::Resize && !m_applyingWidths && !m_columnWidths.isEmpty())
        SetColumnWidths(m_columnWidths);
    return handled;
}

// ---- column sizing ----

void SpecialListbox::ResizeCols(bool force)
{
    // Finds the widest title or cell text of each column and passes the result on as a widths
    // text: shares of the list when everything fits or `force` is set, else plain widths with the
    // horizontal scroll bar turned on.
    const int columns = columnCount();
    QVector<qint64> need(columns, 0);
    QFont measuring = font();
    // Measured in bold, normally the wider face, so text drawn bold has room too.
    measuring.setBold(true);
    const QFontMetrics fm(measuring);
    auto widthOf = [&fm](const QString& text) { return static_cast<qint64>(fm.horizontalAdvance(text)); };

    const QStringList titles = InitialValue.isEmpty() ? QStringList() : InitialValue.split(u'\t');
    // `need` has one place per column, so surplus titles would be written past its end; the widths
    // then stay as they are.
    if (titles.size() > columns)
        return;
    // Titles drawn by a heading over the list are measured in the heading's own font too.
    const ListBoxHeading* heading = findChild<ListBoxHeading*>();
    const QFontMetrics headingMetrics(heading ? LayoutFont(heading->TextFont, heading->TextSize) : measuring);
    for (int i = 0; i < titles.size(); ++i) {
        const QString title = ColumnAlignment(i) == 3 ? titles[i] + u' ' : titles[i];
        need[i] = std::max(widthOf(title), static_cast<qint64>(headingMetrics.horizontalAdvance(title)));
    }
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            if (WidthActual(c) == 0)
                continue;
            qint64 w = widthOf(Cell(r, c));
            if (m_colType.value(c) == u"L")
                w += 32;   // room for the two arrows
            need[c] = std::max(need[c], w);
        }
    }
    qint64 total = 0;
    for (int c = 0; c < columns; ++c) {
        // Padding goes only to columns that hold something, so an empty one stays at zero.
        if (need[c] > 0)
            need[c] += kColumnPadding;
        total += need[c];
    }
    // Room for the vertical bar is set aside whenever it may appear, not only while it shows.
    if (ScrollBarVertical())
        total += 16;
    // Padded needs of 90 and 150 make 256 with the bar. A list 400 wide gets "35%,*", as 90 of 256
    // is 35 percent; one 200 wide, unforced, gets "90,150".
    if (total < width())
        force = true;

    QString text;
    if (force) {
        for (int c = 0; c < columns; ++c) {
            const bool last = c == columns - 1;
            if (WidthActual(c) != 0) {
                // The last visible column takes "*" instead of a share, so the rounded shares need
                // not add up to exactly 100.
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
        SetScrollBarHorizontal(true);
    }
    viewport()->update();
}

// ---- editing ----

void SpecialListbox::ResetRow(int row)
{
    // The timer holds a single row, so a second call before it fires replaces the first one's row.
    m_resetRowTimer->RowID = row;
    m_resetRowTimer->start();
}

void SpecialListbox::mousePressEvent(QMouseEvent* event)
{
    // The base class raises selection signals, and their handlers may remove rows or refill the
    // list. A persistent index follows the cell or turns invalid, and then no click is made of the
    // press.
    const QPersistentModelIndex pressed(indexAt(event->position().toPoint()));
    QTableWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && pressed.isValid())
        CellClick(pressed.row(), pressed.column());
}

QString SpecialListbox::EditText(int row, int column) const
{
    // Gives the text an editor starts with, made from the tag instead of the shown text, with the
    // number of decimals the column's format has. A date that cannot be read is offered as it is
    // stored.
    const QString type = m_colType.value(column);
    if (type == u"I")
        return ::NumberFormat::Format(CellValueAsInteger(row, column), QStringLiteral("-#"));
    if (type == u"N")
        return ::NumberFormat::PlainText(CellValueAsNumber(row, column), ::NumberFormat::Decimals(NumberFormat));
    if (type == u"C")
        return ::NumberFormat::PlainText(CellValueAsCurrency(row, column), ::NumberFormat::Decimals(CurrencyFormat));
    if (type == u"D") {
        const QDate date = CellValueAsDate(row, column);
        return date.isValid() ? QDateTime(date, QTime(0, 0)).toString(kSqlDateTime) : CellTag(row, column).toString();
    }
    return Cell(row, column);
}

void SpecialListbox::ShowValue(int row, int column)
{
    QTableWidgetItem* cell = item(row, column);
    if (!cell)
        return;
    // Puts the formatted text back from the tag after an abandoned or refused edit. Types without
    // a branch here keep their text, and so does a date cell whose tag holds no date.
    const QString type = m_colType.value(column);
    if (type == u"I")
        cell->setText(::NumberFormat::Format(CellValueAsInteger(row, column), IntegerFormat));
    else if (type == u"N")
        cell->setText(::NumberFormat::Format(CellValueAsNumber(row, column), NumberFormat, ::NumberFormat::Form::UserLocale));
    else if (type == u"C")
        cell->setText(::NumberFormat::Format(CellValueAsCurrency(row, column), CurrencyFormat, ::NumberFormat::Form::UserLocale));
    else if (type == u"D") {
        const QDate date = CellValueAsDate(row, column);
        if (date.isValid())
            cell->setText(kvExtendsDate::FormattedDate(date, DateFormat));
    }
}

bool SpecialListbox::CellClick(int row, int column)
{
    // A column with no entry yet compares as empty and so is not editable.
    if (m_colEdit.value(column).compare(u"Y", Qt::CaseInsensitive) != 0)
        return false;
    const QString type = m_colType.value(column);
    if (type == u"S" || type == u"I" || type == u"N" || type == u"C" || type == u"D") {
        QTableWidgetItem* cell = ItemAt(row, column);
        if (!cell)
            return false;
        // The plain form replaces the formatted one before the editor opens; CellAction puts the
        // format back whether the edit is taken, refused or abandoned.
        if (type != u"S")
            cell->setText(EditText(row, column));
        // Qt opens an editor only on an item that has this flag.
        cell->setFlags(cell->flags() | Qt::ItemIsEditable);
        // Noted before editItem, since closeEditor finds the cell and its outcome only through
        // these two members.
        m_editIndex = QPersistentModelIndex(indexFromItem(cell));
        m_editCommitted = false;
        editItem(cell);
    } else if (type == u"B") {
        // A boolean needs no editor: the click itself flips the value, stores it and signals.
        const bool value = !CellValueAsBoolean(row, column);
        if (QTableWidgetItem* cell = ItemAt(row, column)) {
            cell->setData(kTagRole, value);
            cell->setText(BooleanText(value, cell->text()));
        }
        emit CellBooleanChanged(row, column, value);
    } else if (type == u"L") {
        // Read before the menu can change the cell. The signal below is raised for a dismissed
        // menu too, so a handler that needs a real change compares the two texts.
        const QString oldText = Cell(row, column);
        PopUpCellChoices(row, column);
        ResizeCols(false);
        emit CellPopUpChanged(row, column, Cell(row, column), oldText);
    }
    return false;
}

QAction* SpecialListbox::ShowPopupMenu(QMenu& menu)
{
    // Runs an event loop of its own until the menu closes, so other handlers can run before this
    // returns.
    return menu.exec(QCursor::pos());
}

void SpecialListbox::PopUpCellChoices(int row, int column)
{
    const QString entry = DropList(row, column);
    // Splitting an empty entry would give one empty choice, so it is turned into no choices at
    // all.
    const QStringList choices = entry.isEmpty() ? QStringList() : entry.split(u'|');
    const QString current = Cell(row, column);
    QMenu menu(this);
    for (const QString& choice : choices) {
        // A lone "-" draws a line: "Red|-|Blue" shows Red, a separator and Blue.
        if (choice == u"-") {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(choice);
        action->setCheckable(true);
        action->setChecked(choice.compare(current, Qt::CaseInsensitive) == 0);
    }
    QAction* chosen = ShowPopupMenu(menu);
    // Null when the menu was dismissed; of the entries made here only the choices are checkable.
    if (chosen && chosen->isCheckable()) {
        // The list may have been refilled while the menu was up.
        if (QTableWidgetItem* cell = item(row, column)) {
            cell->setText(chosen->text());
            cell->setData(kTagRole, chosen->text());
        }
    }
}

void SpecialListbox::commitData(QWidget* editor)
{
    // Qt calls this before closeEditor when an entry is accepted and leaves it out when one is
    // abandoned, so the flag set here tells the two apart.
    QTableWidget::commitData(editor);
    m_editCommitted = true;
}

void SpecialListbox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Both members are copied and reset before anything else runs, because closing the editor or a
    // handler of CellAction's signals may start another edit, which sets them anew.
    const QPersistentModelIndex edited = m_editIndex;
    const bool committed = m_editCommitted;
    m_editIndex = QPersistentModelIndex();
    m_editCommitted = false;
    QTableWidget::closeEditor(editor, hint);
    // The index is invalid if the edited row went away meanwhile; the edit is then dropped.
    if (edited.isValid())
        CellAction(edited.row(), edited.column(), committed);
}

void SpecialListbox::CellAction(int row, int column, bool committed)
{
    // Checked again because type and editability belong to the column and may have changed while
    // the editor was open.
    if (m_colEdit.value(column).compare(u"Y", Qt::CaseInsensitive) != 0)
        return;
    const QString type = m_colType.value(column);
    if (type != u"S" && type != u"I" && type != u"N" && type != u"C" && type != u"D")
        return;
    QTableWidgetItem* cell = item(row, column);
    if (!cell)
        return;
    if (!committed) {
        // An abandoned edit leaves the stored value and shows it again.
        ShowValue(row, column);
        return;
    }
    // Trimmed for parsing only; a text column signals its text with the spaces as typed.
    const QString text = cell->text().trimmed();
    if (type == u"S") {
        // Read before DidResize: its handler may refill the list and free the cell.
        const QString edited = cell->text();
        ResizeCols(false);
        emit DidResize();
        emit CellTextChanged(row, column, edited);
        return;
    }
    // Text that is no number (or date) is refused: the old value stays and shows again.
    if (type == u"I") {
        const auto value = ::NumberFormat::ReadInteger(text);
        if (!value) {
            ShowValue(row, column);
            QApplication::beep();
            return;
        }
        // The tag comes first, then the text, the widths and the signals, so handlers find the
        // cell complete. The value is a local copy: even if a handler of DidResize refills the
        // list, the last signal carries what was entered. The branches below keep the same order.
        cell->setData(kTagRole, *value);
        cell->setText(::NumberFormat::Format(*value, IntegerFormat));
        ResizeCols(false);
        emit DidResize();
        emit CellIntegerChanged(row, column, *value);
    } else if (type == u"N") {
        const auto value = ::NumberFormat::ReadNumber(text);
        if (!value) {
            ShowValue(row, column);
            QApplication::beep();
            return;
        }
        cell->setData(kTagRole, *value);
        cell->setText(::NumberFormat::Format(*value, NumberFormat, ::NumberFormat::Form::UserLocale));
        ResizeCols(false);
        emit DidResize();
        emit CellNumberChanged(row, column, *value);
    } else if (type == u"C") {
        // Read with the same number of decimals that EditText wrote, both taken from
        // CurrencyFormat.
        const auto value = AmountText::ReadShown(text, ::NumberFormat::Decimals(CurrencyFormat));
        if (!value) {
            ShowValue(row, column);
            QApplication::beep();
            return;
        }
        cell->setData(kTagRole, QVariant::fromValue(*value));
        cell->setText(::NumberFormat::Format(*value, CurrencyFormat, ::NumberFormat::Form::UserLocale));
        ResizeCols(false);
        emit DidResize();
        emit CellCurrencyChanged(row, column, *value);
    } else {
        // Takes the stored forms that EditText offers, not the column's DateFormat.
        const auto value = ReadSqlDate(text);
        if (!value) {
            ShowValue(row, column);
            QApplication::beep();
            return;
        }
        cell->setData(kTagRole, QDateTime(*value, QTime(0, 0)).toString(kSqlDateTime));
        cell->setText(kvExtendsDate::FormattedDate(*value, DateFormat));
        ResizeCols(false);
        emit DidResize();
        emit CellDateChanged(row, column, *value);
    }
}

// ---- painting ----

QColor SpecialListbox::RowBackground(int row, bool selected, int rowHeight) const
{
    // Selection wins over both the gradient and the stripes.
    if (selected)
        return HighlightColor;
    if (!GradientFill)
        return (row % 2 == 0) ? BackgroundColor : AlternateColor;
    // The gradient is tied to the viewport: a row's shade depends on its distance from the first
    // visible row, so it changes as the list scrolls.
    int first = rowAt(0);
    if (first < 0)
        first = rowCount() > 0 ? 0 : 0;
    const int h = std::max(rowHeight, 1);
    const int top = (row - first) * h;
    // Samples near the row's lower edge. Rows 20 high with row 5 on top put row 7 at 40 + 18 = 58;
    // in a viewport 201 high that is 0.29 of the way, so a channel going from 255 to 155 gives
    // 226.
    const int y = top + 2 * ((h - 1) / 2);
    const double t = double(y) / double(std::max(viewport()->height() - 1, 1));
    auto channel = [t](int a, int b) { return static_cast<int>(a - (a - b) * t); };
    const QColor a = BackgroundColor;
    const QColor b = GradientBottomColor;
    // A row that reaches below the viewport, or lies above the first visible one, puts the share
    // outside 0 to 1, and QColor needs channels within 0 to 255.
    return QColor(std::clamp(channel(a.red(), b.red()), 0, 255), std::clamp(channel(a.green(), b.green()), 0, 255),
                  std::clamp(channel(a.blue(), b.blue()), 0, 255));
}

void SpecialListbox::paintEvent(QPaintEvent* event)
{
    QTableWidget::paintEvent(event);
    // The rows below the last one keep alternating down to the bottom of the list.
    QPainter painter(viewport());
    const int h = verticalHeader()->defaultSectionSize();
    // A height of zero would keep the loop below from ever reaching the bottom.
    if (h <= 0)
        return;
    // An empty list is striped from the very top.
    int y = 0;
    if (rowCount() > 0) {
        const int last = rowCount() - 1;
        y = rowViewportPosition(last) + rowHeight(last);
    }
    const int right = viewport()->width();
    // Counting on from rowCount continues the pattern: after three rows the first filler is row 3,
    // which is odd and takes AlternateColor.
    for (int row = rowCount(); y < viewport()->height(); ++row, y += h)
        painter.fillRect(QRect(0, y, right, h), RowBackground(row, false, h));
}
