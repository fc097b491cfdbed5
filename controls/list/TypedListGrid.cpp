/*
 * Runs a table view as a list box whose cells hold a typed value beside the text they show. The
 * CellValue overloads call Prepare, which makes and types the column, then store the value in the
 * model, then call Finish, which rebuilds the headings after the last column. Reading goes two
 * ways: TextOf gives the shown text, formatting raw values on demand, while CellTag gives the
 * value behind it, which the typed readers convert. The choices of list columns lie apart in
 * m_dropList, so code that removes or replaces rows has to keep the two in step.
 */
#include "controls/list/TypedListGrid.h"

#include "controls/ControlDrawing.h"
#include "controls/list/CellTextWidths.h"
#include "controls/list/ColumnTexts.h"
#include "controls/list/TypedListGridDelegate.h"
#include "controls/list/TypedListGridFiller.h"
#include "controls/list/TypedListGridModel.h"
#include "controls/list/TypedListGridSource.h"
#include "controls/list/TypedListGridResetRow.h"
#include "core/NumberFormat.h"
#include "core/kvExtendsDate.h"

#include <QEvent>
#include <QHeaderView>
#include <QRegularExpression>
#include <bit>
#include <cmath>

// The list's cells, their typed values and rows, and its settings. What a cell shows and how it
// is painted, its editing and its column sizing are in the files named after them.

namespace {

// How the books write a date and time: a date cell's value as text.
const QString kSqlDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Alignment code of a type (0 left, 1 right, 2 centre) as a column alignment, or -1.
int ColumnAlignmentFor(int code)
{
    // Column alignments are 1 left, 2 centre and 3 right, so code 1 becomes 3 while code 2 stays
    // 2. On -1 Prepare leaves the column's alignment as it was.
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
    // Only the start of the entry has to be a number, and its fraction is cut off: "12abc" gives
    // 12, "-3.7" gives -3 and ".5" gives 0.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    return static_cast<qint64>(std::trunc(m.captured(0).toDouble()));
}

} // namespace

using Kind = TypedListGridModel::Kind;

SpecialListbox::SpecialListbox(QWidget* parent)
    : QTableView(parent)
{
    // Open: one untyped column, no widths, no sort, no user-resized columns.
    m_colType = QStringList{QString()};
    m_colEdit = QStringList{QString()};
    m_model = new TypedListGridModel(this);
    setModel(m_model);
    m_model->SetColumns(1);
    setItemDelegate(new TypedListGridDelegate(this));
    // Cells hold figures, dates, codes and names: Latin text is drawn without kerning or
    // ligatures (scripts that need shaping still get it), which a list repaints far faster.
    // Only the strategy is set here; family and size still follow the parent.
    QFont strategy;
    strategy.setStyleStrategy(QFont::PreferNoShaping);
    setFont(strategy);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    setSortingEnabled(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The list paints every pixel of its rows and of the room below them (paintEvent): the
    // viewport is not filled first.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setStretchLastSection(false);
    MeasureRowHeight();

    m_resetRowTimer = new SpecialListboxResetRow(this);
    m_resetRowTimer->LBox = this;

    // setModel made this selection model, so the connection has to come after it. Another call of
    // setModel would bring a new selection model that Change does not hear.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &SpecialListbox::Change);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { emit DoubleClick(); });
}

SpecialListbox::~SpecialListbox() = default;

QString SpecialListbox::SpecialTick() { return QString(QChar(kTick)); }
QString SpecialListbox::SpecialCross() { return QString(QChar(kCross)); }

QFont SpecialListbox::LayoutFont(const QString& name, int size)
{
    return ControlDrawing::Font(name, size);
}

void SpecialListbox::SetTextFont(const QString& name, int size)
{
    QFont font = LayoutFont(name, size);
    // This font replaces the one set in the constructor, so the strategy has to be set again. A
    // change of font then reaches changeEvent, which measures the row height anew.
    font.setStyleStrategy(QFont::PreferNoShaping);
    setFont(font);
}

void SpecialListbox::MeasureRowHeight()
{
    const QFontMetrics fm(font());
    // Rows are one and a half times the font's height, cut to whole pixels: a height of 15 gives
    // 22.
    verticalHeader()->setDefaultSectionSize(static_cast<int>(fm.height() * 1.5));
}

void SpecialListbox::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        MeasureRowHeight();
}

void SpecialListbox::showEvent(QShowEvent* event)
{
    m_model->ShowPendingRows();
    QTableView::showEvent(event);
}

// ---- cells and typed values ----

void SpecialListbox::Prepare(int column, const QString& letter, int alignCode)
{
    // Each CellValue overload comes here before it fetches its cell, since the column may not
    // exist yet. The column number must be 0 or more; m_colType is padded with empty types up to
    // it.
    if (column > ColumnCount() - 1)
        SetColumnCount(column + 1);
    while (m_colType.size() <= column)
        m_colType << QString();
    if (m_colType[column] != letter)
        m_colType[column] = letter;
    const int alignment = ColumnAlignmentFor(alignCode);
    if (alignment >= 0)
        SetColumnAlignment(column, alignment);
}

void SpecialListbox::Finish(int column)
{
    // A fill that writes its columns from left to right gets here once per row, when the columns
    // before this one have their types already.
    if (column == ColumnCount() - 1)
        RecalcHeaders();
}

// Stores a value as its kind and 64 raw bits: a Julian day, a whole number, the bits of a double,
// a Currency's raw figure, or 0 and 1. No text is made here; with shown false, TextOf formats it
// when asked. The old text and the column's tag are dropped because they belonged to the value
// before.
void SpecialListbox::SetTyped(int row, int column, int kind, qint64 raw)
{
    TypedListGridModel::Cell* cell = m_model->MutableCell(row, column);
    if (!cell) {
        qWarning("SpecialListbox: no cell %d, %d", row, column);
        return;
    }
    cell->kind = Kind(kind);
    cell->raw = raw;
    m_model->DropCellText(*cell);
    cell->shown = false;
    if (TypedListGridModel::Row* r = m_model->RowAt(row); r && r->tags)
        r->tags->remove(column);
    m_model->CellChanged(row, column);
}

void SpecialListbox::SetText(int row, int column, const QString& text)
{
    TypedListGridModel::Cell* cell = m_model->MutableCell(row, column);
    if (!cell) {
        qWarning("SpecialListbox: no cell %d, %d", row, column);
        return;
    }
    // For this kind the text is the value itself: both TextOf and CellTag read it, so any tag left
    // from before has to go.
    cell->kind = Kind::Text;
    m_model->SetCellText(*cell, text);
    cell->shown = false;
    if (TypedListGridModel::Row* r = m_model->RowAt(row); r->tags)
        r->tags->remove(column);
    m_model->CellChanged(row, column);
}

void SpecialListbox::SetShownText(int row, int column, const QString& text)
{
    TypedListGridModel::Cell* cell = m_model->MutableCell(row, column);
    if (!cell) {
        qWarning("SpecialListbox: no cell %d, %d", row, column);
        return;
    }
    // A typed cell keeps its value in raw, so a new text beside it changes nothing but the
    // display. A text cell has one field for both, so its value moves to the row's tags first: "A"
    // shown as "B" gives "B" from Cell and still "A" from CellTag.
    if (cell->kind == Kind::Text) {
        // The value of a text cell stays what the program set.
        TypedListGridModel::Row* r = m_model->RowAt(row);
        if (!r->tags)
            r->tags = std::make_shared<QHash<int, QVariant>>();
        // This has to come before SetCellText below, which gives the cell its new text.
        r->tags->insert(column, m_model->Text(cell->text));
        cell->kind = Kind::Tagged;
    }
    m_model->SetCellText(*cell, text);
    cell->shown = true;
    m_model->CellChanged(row, column);
}

void SpecialListbox::CellValue(int row, int column, const QString& text)
{
    Prepare(column, QStringLiteral("S"), StringAlign);
    TypedListGridModel::Cell* cell = m_model->MutableCell(row, column);
    if (cell) {
        cell->kind = Kind::Text;
        cell->shown = false;
        // A text like the one above shares its storage (an account id, a type, a payee); a
        // source's rows keep their own, as the row above may be let go before this one.
        const TypedListGridModel::Cell* above = m_model->Source() ? nullptr : m_model->CellAt(row - 1, column);
        if (above && above->kind == Kind::Text && m_model->View(above->text) == text) {
            m_model->DropCellText(*cell);
            cell->text = above->text;
        } else {
            m_model->SetCellText(*cell, text);
        }
        if (TypedListGridModel::Row* r = m_model->RowAt(row); r->tags)
            r->tags->remove(column);
        m_model->CellChanged(row, column);
    } else {
        qWarning("SpecialListbox: no cell %d, %d", row, column);
    }
    Finish(column);
}

void SpecialListbox::CellValue(int row, int column, const QDate& date)
{
    Prepare(column, QStringLiteral("D"), DateAlign);
    // A null date survives the trip: QDate gives it a day number of its own, which fromJulianDay
    // turns back into a null date.
    SetTyped(row, column, int(Kind::Date), date.toJulianDay());
    Finish(column);
}

void SpecialListbox::CellValue(int row, int column, qint64 value)
{
    Prepare(column, QStringLiteral("I"), IntegerAlign);
    SetTyped(row, column, int(Kind::Integer), value);
    Finish(column);
}

void SpecialListbox::CellValue(int row, int column, double value)
{
    Prepare(column, QStringLiteral("N"), NumberAlign);
    // The bits are kept as they are, not converted to a whole number, so 2.75 comes back exactly
    // through the reverse cast in CellTag and TextOf.
    SetTyped(row, column, int(Kind::Number), std::bit_cast<qint64>(value));
    Finish(column);
}

void SpecialListbox::CellValue(int row, int column, Currency value)
{
    Prepare(column, QStringLiteral("C"), CurrencyAlign);
    SetTyped(row, column, int(Kind::Currency), value.Raw());
    Finish(column);
}

void SpecialListbox::CellValue(int row, int column, const QStringList& choices)
{
    Prepare(column, QStringLiteral("L"), PopupListAlign);
    // The choices do not go into the cell: its text becomes null here, and KeepChoices files the
    // list where DropList looks for it.
    SetText(row, column, QString());
    KeepChoices(row, column, choices);
    Finish(column);
}

int SpecialListbox::ChoicesAt(int row) const
{
    // m_dropList is indexed by what the model's Held gives for a row, not by the row's number in
    // the list. A row outside the list gives -1, which callers take as no choices.
    return row < 0 || row >= ListCount() ? -1 : int(m_model->Held(row));
}

void SpecialListbox::KeepChoices(int row, int column, const QStringList& choices)
{
    row = ChoicesAt(row);
    if (row < 0 || column < 0)
        return;
    if (m_dropList.size() <= row)
        m_dropList.resize(row + 1);
    // Only this row is padded: readers take a missing entry as no choices.
    QStringList& line = m_dropList[row];
    const int width = std::max(column + 1, ColumnCount());
    // A fill hands every row the same list: it is joined once and the rows share the text.
    if (!choices.isSharedWith(m_lastChoices) || m_lastChoices.isEmpty()) {
        // The test above compares storage, not content, so an equal list built afresh is simply
        // joined again. Holding a copy here makes a caller that changes its list detach from it,
        // so changed choices cannot pass for these.
        m_lastChoices = choices;
        m_lastJoined = choices.join(u'|');
    }
    if (line.isEmpty()) {
        // A row with no choices yet takes the line built for the row before, when alike.
        if (m_sharedLine.size() != width || !m_sharedLine.at(column).isSharedWith(m_lastJoined)
            || std::count_if(m_sharedLine.cbegin(), m_sharedLine.cend(), [](const QString& t) { return !t.isNull(); }) != 1) {
            // The line is built anew unless it has this width, holds this very text in this column
            // and has no other entry filled. The rows that take it share its storage.
            m_sharedLine = QStringList(width);
            m_sharedLine[column] = m_lastJoined;
        }
        line = m_sharedLine;
    } else {
        while (line.size() < width)
            line << QString();
        // Writing here detaches the line from m_sharedLine, so a second list column in a row
        // changes that row alone.
        line[column] = m_lastJoined;
    }
}

void SpecialListbox::CellPopupValue(int row, int column, const QString& text)
{
    Prepare(column, QStringLiteral("L"), PopupListAlign);
    // The row's choices stay as they are, whereas CellValue with a list empties the text. A cell
    // that needs both therefore gets its list first and its text afterwards.
    SetText(row, column, text);
    Finish(column);
}

QString SpecialListbox::BooleanText(bool value, const QString& current) const
{
    const QString glyph = value ? SpecialTick() : SpecialCross();
    const QString word = value ? TrueText : FalseText;
    // The glyph stands at the edge the column is aligned to: before the word for left and centre,
    // after it for right. Another code leaves the text the cell showed.
    if (BooleanAlign == 0 || BooleanAlign == 2)
        return glyph + u' ' + word;
    if (BooleanAlign == 1)
        return word + u' ' + glyph;
    return current;
}

void SpecialListbox::CellValue(int row, int column, bool value)
{
    Prepare(column, QStringLiteral("B"), BooleanAlign);
    // Read before SetTyped drops it, since BooleanText may hand it back.
    const QString current = Cell(row, column);
    SetTyped(row, column, int(Kind::Boolean), value ? 1 : 0);
    if (TypedListGridModel::Cell* cell = m_model->MutableCell(row, column)) {
        // TextOf has no format for a boolean, so the text is made here and marked as shown.
        // Changing TrueText or BooleanAlign later does not alter cells already filled.
        m_model->SetCellText(*cell, BooleanText(value, current));
        cell->shown = true;
    }
    Finish(column);
}

QVariant SpecialListbox::CellTag(int row, int column) const
{
    const TypedListGridModel::Cell* cell = m_model->CellAt(row, column);
    if (!cell)
        return QVariant();
    // The type of the QVariant matters to the readers below, which treat a Currency, a double and
    // a whole number differently. A date comes out as text at midnight, such as "2024-03-05
    // 00:00:00", and ReadSqlDate reads that form back.
    switch (cell->kind) {
    case Kind::Empty: return QVariant();
    case Kind::Text: return m_model->Text(cell->text);
    case Kind::Integer: return QVariant::fromValue(cell->raw);
    case Kind::Number: return std::bit_cast<double>(cell->raw);
    case Kind::Currency: return QVariant::fromValue(Currency::FromRaw(cell->raw));
    case Kind::Date: return SqlDateTime(QDate::fromJulianDay(cell->raw));
    case Kind::Boolean: return cell->raw != 0;
    case Kind::Tagged: {
        const TypedListGridModel::Row* r = m_model->RowAt(row);
        return r->tags ? r->tags->value(column) : QVariant();
    }
    }
    return QVariant();
}

void SpecialListbox::SetCellTag(int row, int column, const QVariant& tag)
{
    TypedListGridModel::Cell* cell = m_model->MutableCell(row, column);
    if (!cell) {
        qWarning("SpecialListbox: no cell %d, %d", row, column);
        return;
    }
    // The cell keeps showing what it showed; only its value changes.
    const QString shown = Cell(row, column);
    m_model->SetCellText(*cell, shown);
    cell->shown = true;
    // From here on TextOf takes the stored text and CellTag the tag, and raw is no longer read.
    // That is why the shown text was formatted above, while the cell still had its old kind.
    cell->kind = Kind::Tagged;
    TypedListGridModel::Row* r = m_model->RowAt(row);
    if (!r->tags)
        r->tags = std::make_shared<QHash<int, QVariant>>();
    r->tags->insert(column, tag);
    m_model->CellChanged(row, column);
}

QString SpecialListbox::TextOf(int row, int column) const
{
    const TypedListGridModel::Cell* cell = m_model->CellAt(row, column);
    if (!cell)
        return QString();
    // A stored text wins over the value: once shown is set, a number or date is no longer
    // formatted, and a change of its format does not reach the cell.
    if (cell->shown || cell->kind == Kind::Text || cell->kind == Kind::Tagged)
        return m_model->Text(cell->text);
    switch (cell->kind) {
    case Kind::Integer: return ::NumberFormat::Format(cell->raw, IntegerFormat);
    case Kind::Number:
        return ::NumberFormat::Format(std::bit_cast<double>(cell->raw), NumberFormat, ::NumberFormat::Form::UserLocale);
    case Kind::Currency:
        return ::NumberFormat::Format(Currency::FromRaw(cell->raw), CurrencyFormat, ::NumberFormat::Form::UserLocale);
    case Kind::Date:
        // Rows of one day follow one another: the text of the last date formatted is kept.
        if (cell->raw != m_lastDate || DateFormat != m_lastDateFormat || m_lastDateText.isNull()) {
            // The null test above makes the first call format its date whatever m_lastDate holds.
            // The format is remembered with the day, so a new DateFormat is not answered with the
            // old text.
            m_lastDateText = kvExtendsDate::FormattedDate(QDate::fromJulianDay(cell->raw), DateFormat);
            m_lastDate = cell->raw;
            m_lastDateFormat = DateFormat;
        }
        return m_lastDateText;
    default: return m_model->Text(cell->text);
    }
}

QString SpecialListbox::Cell(int row, int column) const
{
    return TextOf(row, column);
}

void SpecialListbox::SetCell(int row, int column, const QString& text)
{
    SetShownText(row, column, text);
}

QString SpecialListbox::CellValueAsString(int row, int column) const
{
    return Cell(row, column);
}

qint64 SpecialListbox::CellValueAsInteger(int row, int column) const
{
    const QVariant tag = CellTag(row, column);
    // The fraction of a Currency is cut off, not rounded: 1.99 gives 1 and -1.99 gives -1.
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
    // A currency cell is answered from raw without going through a QVariant. For other cells the
    // type of the tag decides: a whole number 5 means five units, not a raw figure of 5, and text
    // goes through ReadCurrency. No value, or text that cannot be read, gives a default Currency.
    if (const TypedListGridModel::Cell* cell = m_model->CellAt(row, column); cell && cell->kind == Kind::Currency)
        return Currency::FromRaw(cell->raw);
    const QVariant tag = CellTag(row, column);
    if (!tag.isValid())
        return Currency();
    if (tag.metaType() == QMetaType::fromType<Currency>())
        return tag.value<Currency>();
    if (tag.metaType() == QMetaType::fromType<double>())
        return Currency::FromDouble(tag.toDouble());
    if (tag.metaType() == QMetaType::fromType<qint64>() || tag.metaType() == QMetaType::fromType<int>())
        return Currency::FromUnits(tag.toLongLong());
    return ::NumberFormat::ReadCurrency(tag.toString()).value_or(Currency());
}

QDate SpecialListbox::CellValueAsDate(int row, int column) const
{
    if (const TypedListGridModel::Cell* cell = m_model->CellAt(row, column); cell && cell->kind == Kind::Date)
        return QDate::fromJulianDay(cell->raw);
    // A text or tagged cell can hold a date as well, with or without a time. What ReadSqlDate
    // cannot read gives a null date.
    return ReadSqlDate(CellTag(row, column).toString()).value_or(QDate());
}

bool SpecialListbox::CellValueAsBoolean(int row, int column) const
{
    return CellTag(row, column).toBool();
}

QString SpecialListbox::DropList(int row, int column) const
{
    row = ChoicesAt(row);
    if (row < 0 || row >= m_dropList.size())
        return QString();
    return m_dropList[row].value(column);
}

void SpecialListbox::RecalcHeaders()
{
    // A fill calls this once per row; the heading only changes with its settings.
    const int columns = ColumnCount();
    if (columns == m_headedColumns && InitialValue == m_headedInitial && EditableColumns == m_headedEditable
        && m_colType == m_headedTypes)
        return;
    m_headedColumns = columns;
    m_headedInitial = InitialValue;
    m_headedEditable = EditableColumns;
    m_headedTypes = m_colType;

    const QStringList titles = InitialValue.split(u'\t');
    // Titles and columns need not match in number: "Date" and "Payee" over three columns set
    // columns 0 and 1 and leave column 2's heading alone. An empty InitialValue still splits into
    // one empty title, so column 0 is set to that.
    const int last = std::min(columns - 1, int(titles.size()) - 1);
    for (int i = 0; i <= last; ++i)
        m_model->SetHeading(i, ColumnAlignment(i) == 3 ? titles[i] + u' ' : titles[i]);
    const QStringList entries = EditableColumns.isEmpty() ? QStringList() : EditableColumns.split(u',');
    m_colEdit.clear();
    // List columns start as editable and EditableColumns can only add to them: types D, L and S
    // with the entry "2" give N, Y, Y.
    for (int i = 0; i < columns; ++i)
        m_colEdit << (m_colType.value(i) == u"L" ? QStringLiteral("Y") : QStringLiteral("N"));
    for (const QString& entry : entries) {
        const qint64 index = LeadingWholeNumber(entry.trimmed());
        // A negative index names no column.
        if (index >= 0 && index < columns)
            m_colEdit[int(index)] = QStringLiteral("Y");
    }
}

QString SpecialListbox::HeadingText(int column) const
{
    return m_model->Heading(column);
}

// ---- rows and list-box settings ----

int SpecialListbox::ListCount() const
{
    return m_model->Rows();
}

int SpecialListbox::ColumnCount() const
{
    return m_model->Columns();
}

void SpecialListbox::SetColumnCount(int count)
{
    m_model->SetColumns(count);
}

void SpecialListbox::setRowCount(int count)
{
    if (count <= 0) {
        DeleteAllRows();
        return;
    }
    // Rows are taken from the end through RemoveRow, so those that stay keep their numbers and the
    // choices of the others go with them.
    while (ListCount() > count)
        RemoveRow(ListCount() - 1);
    while (ListCount() < count)
        AddRow();
}

void SpecialListbox::AddRow(const QStringList& texts)
{
    if (m_model->Source())
        DeleteAllRows();   // a list of its own again
    m_model->AppendRow();
    const int row = m_model->Rows() - 1;
    for (int c = 0; c < texts.size(); ++c) {
        if (c >= ColumnCount())
            SetColumnCount(c + 1);
        // SetCell sets what is shown, not a typed value: a cell of kind Empty shows the text, yet
        // CellTag still gives an invalid QVariant for it. Columns added here get no type letter
        // either, as Prepare is not called.
        SetCell(row, c, texts[c]);
    }
    m_lastIndex = row;
}

int SpecialListbox::ListIndex() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void SpecialListbox::SetListIndex(int row)
{
    m_model->ShowPendingRows();
    if (row < 0 || row >= ListCount()) {
        clearSelection();
        return;
    }
    // The selection is cleared even when this row has it already, so selecting the row again still
    // sends Change.
    clearSelection();
    selectRow(row);
}

void SpecialListbox::ShowRowsNow()
{
    m_model->ShowPendingRows();
    // Lays the rows out within this call instead of leaving it to the view's delayed layout.
    doItemsLayout();
}

void SpecialListbox::RemoveRow(int row)
{
    if (row >= 0 && row < ListCount()) {
        m_model->RemoveRow(row);
        if (row < m_dropList.size())
            m_dropList.remove(row);   // the choices go with their row
    }
}

void SpecialListbox::DeleteAllRows()
{
    // The selection goes with the rows, and its listeners hear of it as before.
    const bool hadSelection = selectionModel()->hasSelection();
    m_model->Clear();
    // The room of the rows' choices stays for the next fill, as the cells' does, but that of
    // a list of very many rows.
    constexpr qsizetype kKeptChoices = qsizetype(1) << 18;
    m_dropList.clear();
    // clear() keeps the capacity, so memory is given back only by a list that had grown past
    // 262,144 entries.
    if (m_dropList.capacity() > kKeptChoices)
        m_dropList.squeeze();
    m_lastIndex = -1;
    // Sent last, so that a listener finds the rows and their choices gone and m_lastIndex at -1.
    if (hadSelection)
        emit Change();
}

void SpecialListbox::ShowSource(std::shared_ptr<TypedListGridSource> source)
{
    // The old rows go first, and their choices with them; left in m_dropList, those would be taken
    // for choices of the source's rows.
    DeleteAllRows();
    m_model->ShowSource(std::move(source));
}

QVector<int> SpecialListbox::ChangedRows(int column) const
{
    return m_model->ChangedRows(column);
}

void SpecialListbox::RemoveSourceRows(const std::vector<int>& rows)
{
    m_model->RemoveSourceRows(rows);
}

void SpecialListbox::ForgetChanges(int column)
{
    m_model->ForgetChanges(column);
}

void SpecialListbox::ReadSourceRows(TypedListGridSource& source, int first, int count)
{
    // The choices of the rows let go with the page go with them.
    const int held = count > 0 ? int(m_model->Held(first)) : 0;
    // The entries are emptied, not removed, because removing them would shift the choices of the
    // rows held after them.
    for (int r = held; r < held + count && r < m_dropList.size(); ++r)
        m_dropList[r] = QStringList();
    // The columns keep the types they have; a fill types only those that have one.
    QString letters;
    for (const QString& type : std::as_const(m_colType)) {
        // The letters must stand for the columns from 0 on without a gap, so the first column
        // without a one-letter type ends them: D, C, none, S gives "DC".
        if (type.size() != 1)
            break;
        letters += type;
    }
    Filler fill(*this, letters);
    source.Fill(first, count, fill);
}

QVariant SpecialListbox::RowTag(int row) const
{
    const TypedListGridModel::Row* r = m_model->RowAt(row);
    return r ? r->tag : QVariant();
}

void SpecialListbox::SetRowTag(int row, const QVariant& tag)
{
    // A row that RowAt does not find is passed over without a warning, unlike in the cell setters.
    if (TypedListGridModel::Row* r = m_model->RowAt(row))
        r->tag = tag;
}

int SpecialListbox::ColumnAlignment(int column) const
{
    // 0 stands for a column whose alignment was never set; Prepare sets 1 to 3.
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
    return isColumnHidden(column) ? 0 : columnWidth(column);
}

bool SpecialListbox::HasHeading() const { return m_hasHeading; }

void SpecialListbox::SetHasHeading(bool on)
{
    m_hasHeading = on;
    horizontalHeader()->setVisible(on);
}

bool SpecialListbox::ScrollBarVertical() const
{
    return verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

void SpecialListbox::SetScrollBarVertical(bool on)
{
    // On means a bar when the rows need one, not a bar at all times.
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

void SpecialListbox::SetColumnTypes(const QString& letters)
{
    // Types the columns ahead of any cell, making those that are missing. S and letters not named
    // here take StringAlign, and columns beyond the string keep their types. Finish is not called,
    // so the headings wait for the next RecalcHeaders.
    for (int column = 0; column < letters.size(); ++column) {
        const QChar letter = letters.at(column);
        const int align = letter == u'D'   ? DateAlign
                          : letter == u'C' ? CurrencyAlign
                          : letter == u'N' ? NumberAlign
                          : letter == u'I' ? IntegerAlign
                          : letter == u'L' ? PopupListAlign
                          : letter == u'B' ? BooleanAlign
                                           : StringAlign;
        Prepare(column, QString(letter), align);
    }
}

QString SpecialListbox::SqlDateTime(const QDate& date)
{
    // A null date makes an invalid QDateTime, whose text is empty.
    return QDateTime(date, QTime(0, 0)).toString(kSqlDateTime);
}

std::optional<QDate> SpecialListbox::ReadSqlDate(const QString& text)
{
    // Each pattern has to match the whole text, hence the two attempts: "2024-03-05 10:15:00"
    // passes the first and loses its time, while "2024-03-05" fails it and passes the second. An
    // empty text fails both and gives nullopt.
    const QDateTime stamp = QDateTime::fromString(text, kSqlDateTime);
    if (stamp.isValid())
        return stamp.date();
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        return date;
    return std::nullopt;
}
