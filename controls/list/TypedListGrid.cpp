#include "controls/list/TypedListGrid.h"

#include "controls/ListBoxHeading.h"

#include "core/AmountText.h"
#include "core/NumberFormat.h"
#include "core/kvExtendsDate.h"
#include "controls/ColumnFitting.h"
#include "controls/ColumnWidthsText.h"
#include "controls/ControlDrawing.h"
#include "controls/list/TypedListGridDelegate.h"
#include "controls/list/TypedListGridModel.h"
#include "core/ShownText.h"
#include "core/kvExtendsGraphics.h"
#include "controls/list/TypedListGridResetRow.h"
#include "controls/list/TextBound.h"
#include "controls/list/SharedWidths.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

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
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    return static_cast<qint64>(std::trunc(m.captured(0).toDouble()));
}

std::optional<QDate> ReadSqlDate(const QString& text)
{
    QDateTime stamp = QDateTime::fromString(text, kSqlDateTime);
    if (stamp.isValid())
        return stamp.date();
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        return date;
    return std::nullopt;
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

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &SpecialListbox::Change);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { emit DoubleClick(); });
}

QString SpecialListbox::SpecialTick() { return QString(QChar(kTick)); }
QString SpecialListbox::SpecialCross() { return QString(QChar(kCross)); }

QFont SpecialListbox::LayoutFont(const QString& name, int size)
{
    return ControlDrawing::Font(name, size);
}

void SpecialListbox::SetTextFont(const QString& name, int size)
{
    QFont font = LayoutFont(name, size);
    font.setStyleStrategy(QFont::PreferNoShaping);
    setFont(font);
}

void SpecialListbox::MeasureRowHeight()
{
    const QFontMetrics fm(font());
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
    if (column == ColumnCount() - 1)
        RecalcHeaders();
}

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
    if (cell->kind == Kind::Text) {
        // The value of a text cell stays what the program set.
        TypedListGridModel::Row* r = m_model->RowAt(row);
        if (!r->tags)
            r->tags = std::make_shared<QHash<int, QVariant>>();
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
        // A text like the one above shares its storage (an account id, a type, a payee).
        const TypedListGridModel::Cell* above = m_model->CellAt(row - 1, column);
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
    SetText(row, column, QString());
    KeepChoices(row, column, choices);
    Finish(column);
}

void SpecialListbox::KeepChoices(int row, int column, const QStringList& choices)
{
    if (row < 0 || column < 0)
        return;
    if (m_dropList.size() <= row)
        m_dropList.resize(row + 1);
    // Only this row is padded: readers take a missing entry as no choices.
    QStringList& line = m_dropList[row];
    const int width = std::max(column + 1, ColumnCount());
    // A fill hands every row the same list: it is joined once and the rows share the text.
    if (!choices.isSharedWith(m_lastChoices) || m_lastChoices.isEmpty()) {
        m_lastChoices = choices;
        m_lastJoined = choices.join(u'|');
    }
    if (line.isEmpty()) {
        // A row with no choices yet takes the line built for the row before, when alike.
        if (m_sharedLine.size() != width || !m_sharedLine.at(column).isSharedWith(m_lastJoined)
            || std::count_if(m_sharedLine.cbegin(), m_sharedLine.cend(), [](const QString& t) { return !t.isNull(); }) != 1) {
            m_sharedLine = QStringList(width);
            m_sharedLine[column] = m_lastJoined;
        }
        line = m_sharedLine;
    } else {
        while (line.size() < width)
            line << QString();
        line[column] = m_lastJoined;
    }
}

void SpecialListbox::CellPopupValue(int row, int column, const QString& text)
{
    Prepare(column, QStringLiteral("L"), PopupListAlign);
    SetText(row, column, text);
    Finish(column);
}

QString SpecialListbox::BooleanText(bool value, const QString& current) const
{
    const QString glyph = value ? SpecialTick() : SpecialCross();
    const QString word = value ? TrueText : FalseText;
    if (BooleanAlign == 0 || BooleanAlign == 2)
        return glyph + u' ' + word;
    if (BooleanAlign == 1)
        return word + u' ' + glyph;
    return current;
}

void SpecialListbox::CellValue(int row, int column, bool value)
{
    Prepare(column, QStringLiteral("B"), BooleanAlign);
    const QString current = Cell(row, column);
    SetTyped(row, column, int(Kind::Boolean), value ? 1 : 0);
    if (TypedListGridModel::Cell* cell = m_model->MutableCell(row, column)) {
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
    switch (cell->kind) {
    case Kind::Empty: return QVariant();
    case Kind::Text: return m_model->Text(cell->text);
    case Kind::Integer: return QVariant::fromValue(cell->raw);
    case Kind::Number: return std::bit_cast<double>(cell->raw);
    case Kind::Currency: return QVariant::fromValue(Currency::FromRaw(cell->raw));
    case Kind::Date: return QDateTime(QDate::fromJulianDay(cell->raw), QTime(0, 0)).toString(kSqlDateTime);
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
            m_lastDateText = kvExtendsDate::FormattedDate(QDate::fromJulianDay(cell->raw), DateFormat);
            m_lastDate = cell->raw;
            m_lastDateFormat = DateFormat;
        }
        return m_lastDateText;
    default: return m_model->Text(cell->text);
    }
}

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
    return ::ShownText::IsPlain(text) ? text : ::ShownText::Visible(text);
}

QStringView SpecialListbox::AsShown(QStringView text, QString& scratch)
{
    if (::ShownText::IsPlain(text))
        return text;
    scratch = ::ShownText::Visible(text.toString());
    return scratch;
}

QString SpecialListbox::CutText(int row, int column) const
{
    const QString text = TextOf(row, column);
    // Measured as it is shown, against the widest margins a cell keeps, whatever its alignment;
    // the tip shows it as written.
    if (text.isEmpty() || fontMetrics().horizontalAdvance(WholeShown(row, column)) + kTextIndent + kTextInset <= columnWidth(column))
        return QString();
    return text;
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
    const int last = std::min(columns - 1, int(titles.size()) - 1);
    for (int i = 0; i <= last; ++i)
        m_model->SetHeading(i, ColumnAlignment(i) == 3 ? titles[i] + u' ' : titles[i]);
    const QStringList entries = EditableColumns.isEmpty() ? QStringList() : EditableColumns.split(u',');
    m_colEdit.clear();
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
    while (ListCount() > count)
        RemoveRow(ListCount() - 1);
    while (ListCount() < count)
        AddRow();
}

void SpecialListbox::AddRow(const QStringList& texts)
{
    m_model->AppendRow();
    const int row = m_model->Rows() - 1;
    for (int c = 0; c < texts.size(); ++c) {
        if (c >= ColumnCount())
            SetColumnCount(c + 1);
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
    clearSelection();
    selectRow(row);
}

void SpecialListbox::ShowRowsNow()
{
    m_model->ShowPendingRows();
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
    if (m_dropList.capacity() > kKeptChoices)
        m_dropList.squeeze();
    m_lastIndex = -1;
    if (hadSelection)
        emit Change();
}

QVariant SpecialListbox::RowTag(int row) const
{
    const TypedListGridModel::Row* r = m_model->RowAt(row);
    return r ? r->tag : QVariant();
}

void SpecialListbox::SetRowTag(int row, const QVariant& tag)
{
    if (TypedListGridModel::Row* r = m_model->RowAt(row))
        r->tag = tag;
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

// ---- column sizing ----

namespace {

// How wide a figure's text can be: its shape with every digit the font's widest.
class FigureMeasure
{
public:
    explicit FigureMeasure(const QFont& font)
        : m_fm(font)
    {
        int widest = -1;
        for (char d = '0'; d <= '9'; ++d) {
            const int w = m_fm.horizontalAdvance(QChar(d));
            if (w > widest) {
                widest = w;
                m_digit = QChar(d);
            }
        }
    }

    int Width(QString text)
    {
        for (QChar& c : text)
            if (c.isDigit())
                c = m_digit;
        auto it = m_shapes.constFind(text);
        if (it != m_shapes.constEnd())
            return *it;
        const int w = m_fm.horizontalAdvance(text);
        m_shapes.insert(text, w);
        return w;
    }

    int Exact(const QString& text) const { return m_fm.horizontalAdvance(text); }

private:
    QFontMetrics m_fm;
    QChar m_digit = u'0';
    QHash<QString, int> m_shapes;
};

// The decimal digits of a number above zero.
int DigitsOf(quint64 value)
{
    static constexpr quint64 kPowers[20] = {1ULL,
                                            10ULL,
                                            100ULL,
                                            1000ULL,
                                            10000ULL,
                                            100000ULL,
                                            1000000ULL,
                                            10000000ULL,
                                            100000000ULL,
                                            1000000000ULL,
                                            10000000000ULL,
                                            100000000000ULL,
                                            1000000000000ULL,
                                            10000000000000ULL,
                                            100000000000000ULL,
                                            1000000000000000ULL,
                                            10000000000000000ULL,
                                            100000000000000000ULL,
                                            1000000000000000000ULL,
                                            10000000000000000000ULL};
    // Every power of two spans at most one power of ten: a guess from the bits, then one test.
    const int guess = int((std::bit_width(value) * 1233) >> 12);
    return guess + (value >= kPowers[guess] ? 1 : 0);
}

// Up to this many cells a list measures every shown text as it is.
constexpr qint64 kMeasureEveryCell = 2000;

// What one column's rows hold to be measured: its texts, the shapes of its figures and its
// dates, each measured once.
struct ColumnGathered
{
    SharedWidths texts;                  // rows that share a text share where it lies
    TypedListGridModel::Span lastText;   // the text of the row before, measured already
    bool lastGlyph = false;
    bool anyText = false;
    quint32 digits[2][2] = {};           // [whole number, amount][sign]: the digit counts met
    std::vector<qint64> days;            // the dates met, mostly each once
    std::array<qint64, 512> lastDays{};  // the last date met at each place: days that repeat
    bool anyDay = false;
    int widest = 0;

    // Empty again, keeping its room.
    void Clear()
    {
        texts.Clear();
        lastText = {};
        lastGlyph = false;
        anyText = false;
        std::fill(&digits[0][0], &digits[0][0] + 4, 0u);
        days.clear();
        anyDay = false;
        widest = 0;
    }
};

} // namespace

// What measuring learnt of a font and the list's formats, kept between fills: the same
// letters, figure shapes and dates need not be measured again for every new set of rows.
struct SpecialListbox::MeasureCache
{
    MeasureCache(const QFont& font, QString formats) : key(font.key() + u'|' + formats), bound(font), figures(font) {}

    QString key;
    TextBound bound;
    FigureMeasure figures;
    QHash<qint64, int> shapes;   // a figure's shape or a date, by kind and value
    std::vector<ColumnGathered> gathered;   // by column, the room of the last measuring
};

SpecialListbox::~SpecialListbox() = default;

TextBound& SpecialListbox::MeasuringBound(const QFont& font) const
{
    const QString formats = DateFormat + u'|' + IntegerFormat + u'|' + CurrencyFormat;
    if (!m_measureCache || m_measureCache->key != font.key() + u'|' + formats)
        m_measureCache = std::make_unique<MeasureCache>(font, formats);
    return m_measureCache->bound;
}

QVector<int> SpecialListbox::WidestCellTexts(const QFont& font) const
{
    const QString fontKey = font.key();
    if (m_measuredGeneration == m_model->Generation() && m_measuredFont == fontKey)
        return m_measured;

    const int columns = ColumnCount();
    const int rows = ListCount();
    const QFontMetrics fm(font);
    QVector<int> widest(columns, 0);
    const bool byShape = qint64(rows) * columns > kMeasureEveryCell;
    TextBound& bound = MeasuringBound(font);
    FigureMeasure& figures = m_measureCache->figures;
    QHash<qint64, int>& shapes = m_measureCache->shapes;
    QString escaped;
    auto textWidth = [&](QStringView text) {
        if (text.isEmpty())
            return 0;
        text = AsShown(text, escaped);
        return byShape ? bound.Width(text) : bound.Exact(text.toString());
    };
    // A figure's shape depends on its kind, its sign, on whether it is zero, and on its whole
    // digits; one text of each shape is measured, with one digit to spare for rounding up. A
    // date is measured as it shows. The rows only gather which shapes and dates a column
    // holds; each is measured once, at the end, and kept for the next fill.
    auto shapeWidth = [&](bool amount, bool negative, int digits) {
        const qint64 key = (qint64(amount ? 2 : 1) << 40) | (negative ? qint64(1) << 20 : 0) | digits;
        if (auto it = shapes.constFind(key); it != shapes.constEnd())
            return *it;
        int w = 0;
        if (!amount) {
            const qint64 nines = digits == 0 ? 0 : qint64(std::pow(10.0, std::min(digits, 18)) - 1);
            w = figures.Width(::NumberFormat::Format(negative ? -nines : nines, IntegerFormat));
        } else {
            const qint64 nines = digits == 0 ? 0 : qint64(std::pow(10.0, std::min(digits, 14)) - 1);
            const Currency value = digits == 0 ? Currency() : Currency::FromRaw(nines * Currency::Scale + 9900);
            w = figures.Width(::NumberFormat::Format(negative ? -value : value, CurrencyFormat, ::NumberFormat::Form::UserLocale));
        }
        shapes.insert(key, w);
        return w;
    };
    auto dateWidth = [&](qint64 day) {
        const qint64 key = (qint64(3) << 40) | day;
        if (auto it = shapes.constFind(key); it != shapes.constEnd())
            return *it;
        const int w = figures.Exact(kvExtendsDate::FormattedDate(QDate::fromJulianDay(day), DateFormat));
        shapes.insert(key, w);
        return w;
    };
    // The room of the last measuring serves again: a fill is measured after every refill.
    std::vector<ColumnGathered>& gathered = m_measureCache->gathered;
    gathered.resize(size_t(std::max(columns, 0)));
    for (ColumnGathered& g : gathered)
        g.Clear();
    auto gather = [&](int r, int c, const TypedListGridModel::Cell& cell, ColumnGathered& g) {
        const bool glyph = cell.kind == Kind::Boolean;
        if (glyph || cell.shown || cell.kind == Kind::Text || cell.kind == Kind::Tagged || cell.kind == Kind::Empty) {
            if (cell.kind == Kind::Empty && !cell.shown)
                return;   // never given a value: nothing to measure
            // A text like the row's above is measured already.
            if (g.anyText && cell.text == g.lastText && glyph == g.lastGlyph)
                return;
            g.anyText = true;
            g.lastText = cell.text;
            g.lastGlyph = glyph;
            if (cell.text.size == 0 && !glyph)
                return;
            const int w = g.texts.Of(cell.text.at, cell.text.size, [&] {
                if (glyph)   // its glyph is drawn as a square picture
                    return TypedListGridDelegate::GlyphTextWidth(fm, m_model->Text(cell.text), fm.height());
                return textWidth(m_model->View(cell.text));
            });
            g.widest = std::max(g.widest, w);
        } else if (byShape && (cell.kind == Kind::Integer || cell.kind == Kind::Currency)) {
            const bool negative = cell.raw < 0;
            const quint64 magnitude = negative ? quint64(0) - quint64(cell.raw) : quint64(cell.raw);
            const bool amount = cell.kind == Kind::Currency;
            const int digits = cell.raw == 0 ? 0 : DigitsOf(amount ? magnitude / Currency::Scale + 1 : magnitude);
            g.digits[amount][negative] |= quint32(1) << digits;
        } else if (byShape && cell.kind == Kind::Date) {
            // A year's days each have a place of their own; a day met before is passed over.
            qint64& last = g.lastDays[size_t(quint64(cell.raw) % g.lastDays.size())];
            if (!g.anyDay || last != cell.raw) {
                if (!g.anyDay)
                    g.lastDays.fill(cell.raw);
                g.anyDay = true;
                last = cell.raw;
                g.days.push_back(cell.raw);
            }
        } else {
            g.widest = std::max(g.widest, textWidth(TextOf(r, c)));
        }
    };
    // Column by column through each run of rows that lie together: a column's cells are
    // mostly of one kind, met one after the other.
    for (int first = 0; first < rows;) {
        int run = 0;
        const TypedListGridModel::Cell* cells = m_model->CellsFrom(first, run);
        if (!cells)
            break;
        for (int c = 0; c < columns; ++c) {
            ColumnGathered& g = gathered[size_t(c)];
            const TypedListGridModel::Cell* cell = cells + c;
            for (int k = 0; k < run; ++k, cell += columns)
                gather(first + k, c, *cell, g);
        }
        first += run;
    }
    for (int c = 0; c < columns; ++c) {
        ColumnGathered& g = gathered[size_t(c)];
        int w = g.widest;
        for (int amount = 0; amount < 2; ++amount)
            for (int negative = 0; negative < 2; ++negative)
                for (quint32 digits = g.digits[amount][negative]; digits != 0; digits &= digits - 1)
                    w = std::max(w, shapeWidth(amount, negative, std::countr_zero(digits)));
        std::sort(g.days.begin(), g.days.end());
        g.days.erase(std::unique(g.days.begin(), g.days.end()), g.days.end());
        for (const qint64 day : g.days)
            w = std::max(w, dateWidth(day));
        widest[c] = w;
    }
    m_measured = widest;
    m_measuredFont = fontKey;
    m_measuredGeneration = m_model->Generation();
    return widest;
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
    const int first = std::max(rowAt(0), 0);
    const int inView = viewport()->height() / std::max(verticalHeader()->defaultSectionSize(), 1) + 1;
    sampled.reserve(kSampledRows + inView);
    for (int r = first; r < std::min(rows, first + inView); ++r)
        sampled << r;
    for (int i = 0; i < kSampledRows; ++i)
        sampled << int(qint64(i) * rows / kSampledRows);
    std::sort(sampled.begin(), sampled.end());
    sampled.erase(std::unique(sampled.begin(), sampled.end()), sampled.end());
    return sampled;
}

quint64 SpecialListbox::ContentsGeneration() const
{
    return m_model->Generation();
}

void SpecialListbox::SetCodeColumns(const QVector<int>& columns)
{
    if (m_codeColumns == columns)
        return;
    m_codeColumns = columns;
    viewport()->update();
}

bool SpecialListbox::CodeEndsCut(QStringView text, int chars, qsizetype& head, qsizetype& tail)
{
    if (chars <= 0 || text.size() <= 2 * qsizetype(chars) + 1)
        return false;
    // A character outside the basic plane stays whole at either cut.
    head = chars;
    if (text.at(head - 1).isHighSurrogate())
        ++head;
    tail = chars;
    if (text.at(text.size() - tail).isLowSurrogate())
        ++tail;
    return true;
}

QString SpecialListbox::CodeEnds(const QString& text, int chars)
{
    qsizetype head = 0;
    qsizetype tail = 0;
    if (!CodeEndsCut(text, chars, head, tail))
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
    // A character outside the basic plane stays whole at the cut.
    kept = chars;
    if (tail ? text.at(text.size() - kept).isLowSurrogate() : text.at(kept - 1).isHighSurrogate())
        ++kept;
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
        const int both = MostFitting(metrics, width, int((text.size() - 2) / 2),
                                     [&](int chars) { return CodeEnds(text, chars); });
        // Fewer characters of each end than tell the rows apart could show two codes alike:
        // the one end that tells them apart shows instead.
        if (both > 0 && (both >= code->endChars || code->end == CodeEnd::Both))
            return CodeEnds(text, both);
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

QString SpecialListbox::ShownText(int row, int column) const
{
    const QString text = WholeShown(row, column);
    const QFontMetrics metrics(font());
    if (ColumnType(column) == u"L")
        return metrics.elidedText(text, Qt::ElideRight, std::max(columnWidth(column) - kPopupArrows, 0));
    const CodeTelling telling = CodeTellingOf(column);
    return FittedText(metrics, text, TextRoom(column), IsCodeColumn(column) ? &telling : nullptr);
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
    if (total < width())
        force = true;

    QString text;
    if (force) {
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
        SetScrollBarHorizontal(true);
    }
    viewport()->update();
}

// ---- editing ----

void SpecialListbox::ResetRow(int row)
{
    m_resetRowTimer->RowID = row;
    m_resetRowTimer->start();
}

bool SpecialListbox::IsEditableCell(int column) const
{
    if (m_colEdit.value(column).compare(u"Y", Qt::CaseInsensitive) != 0)
        return false;
    const QString type = m_colType.value(column);
    return type == u"S" || type == u"I" || type == u"N" || type == u"C" || type == u"D";
}

void SpecialListbox::mousePressEvent(QMouseEvent* event)
{
    const QPersistentModelIndex pressed(indexAt(event->position().toPoint()));
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && pressed.isValid())
        CellClick(pressed.row(), pressed.column());
}

QString SpecialListbox::EditText(int row, int column) const
{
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
    // A cell never given a value shows none.
    if (const TypedListGridModel::Cell* cell = m_model->CellAt(row, column); !cell || cell->kind == Kind::Empty)
        return;
    const QString type = m_colType.value(column);
    if (type == u"I")
        SetShownText(row, column, ::NumberFormat::Format(CellValueAsInteger(row, column), IntegerFormat));
    else if (type == u"N")
        SetShownText(row, column,
                     ::NumberFormat::Format(CellValueAsNumber(row, column), NumberFormat, ::NumberFormat::Form::UserLocale));
    else if (type == u"C")
        SetShownText(row, column, ::NumberFormat::Format(CellValueAsCurrency(row, column), CurrencyFormat,
                                                         ::NumberFormat::Form::UserLocale));
    else if (type == u"D") {
        const QDate date = CellValueAsDate(row, column);
        if (date.isValid())
            SetShownText(row, column, kvExtendsDate::FormattedDate(date, DateFormat));
    }
}

bool SpecialListbox::CellClick(int row, int column)
{
    if (m_colEdit.value(column).compare(u"Y", Qt::CaseInsensitive) != 0)
        return false;
    const QString type = m_colType.value(column);
    if (type == u"S" || type == u"I" || type == u"N" || type == u"C" || type == u"D") {
        if (!m_model->MutableCell(row, column))
            return false;
        m_model->ShowPendingRows();
        const QModelIndex index = m_model->index(row, column);
        m_editIndex = QPersistentModelIndex(index);
        m_editCommitted = false;
        edit(index);
    } else if (type == u"B") {
        const bool value = !CellValueAsBoolean(row, column);
        if (TypedListGridModel::Cell* cell = m_model->MutableCell(row, column)) {
            const QString current = Cell(row, column);
            cell->kind = Kind::Boolean;
            cell->raw = value ? 1 : 0;
            m_model->SetCellText(*cell, BooleanText(value, current));
            cell->shown = true;
            m_model->CellChanged(row, column);
        }
        emit CellBooleanChanged(row, column, value);
    } else if (type == u"L") {
        const QString oldText = Cell(row, column);
        PopUpCellChoices(row, column);
        ResizeCols(false);
        emit CellPopUpChanged(row, column, Cell(row, column), oldText);
    }
    return false;
}

QAction* SpecialListbox::ShowPopupMenu(QMenu& menu)
{
    return menu.exec(QCursor::pos());
}

void SpecialListbox::PopUpCellChoices(int row, int column)
{
    const QString entry = DropList(row, column);
    const QStringList choices = entry.isEmpty() ? QStringList() : entry.split(u'|');
    const QString current = Cell(row, column);
    QMenu menu(this);
    for (const QString& choice : choices) {
        if (choice == u"-") {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(choice);
        action->setCheckable(true);
        action->setChecked(choice.compare(current, Qt::CaseInsensitive) == 0);
    }
    QAction* chosen = ShowPopupMenu(menu);
    if (chosen && chosen->isCheckable()) {
        // The list may have been refilled while the menu was up.
        if (row < ListCount() && column < ColumnCount())
            SetText(row, column, chosen->text());
    }
}

void SpecialListbox::commitData(QWidget* editor)
{
    QTableView::commitData(editor);
    m_editCommitted = true;
}

void SpecialListbox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const QPersistentModelIndex edited = m_editIndex;
    const bool committed = m_editCommitted;
    m_editIndex = QPersistentModelIndex();
    m_editCommitted = false;
    QTableView::closeEditor(editor, hint);
    if (edited.isValid())
        CellAction(edited.row(), edited.column(), committed);
}

void SpecialListbox::CellAction(int row, int column, bool committed)
{
    if (m_colEdit.value(column).compare(u"Y", Qt::CaseInsensitive) != 0)
        return;
    const QString type = m_colType.value(column);
    if (type != u"S" && type != u"I" && type != u"N" && type != u"C" && type != u"D")
        return;
    if (!m_model->CellAt(row, column))
        return;
    if (!committed) {
        // An abandoned edit leaves the stored value and shows it again.
        ShowValue(row, column);
        return;
    }
    const QString edited = Cell(row, column);
    const QString text = edited.trimmed();
    if (type == u"S") {
        // Read before DidResize: its handler may refill the list.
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
        SetTyped(row, column, int(Kind::Integer), *value);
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
        SetTyped(row, column, int(Kind::Number), std::bit_cast<qint64>(*value));
        ResizeCols(false);
        emit DidResize();
        emit CellNumberChanged(row, column, *value);
        emit CellNumberTyped(row, column, text);
    } else if (type == u"C") {
        const auto value = AmountText::ReadShown(text, ::NumberFormat::Decimals(CurrencyFormat));
        if (!value) {
            ShowValue(row, column);
            QApplication::beep();
            return;
        }
        SetTyped(row, column, int(Kind::Currency), value->Raw());
        ResizeCols(false);
        emit DidResize();
        emit CellCurrencyChanged(row, column, *value);
    } else {
        const auto value = ReadSqlDate(text);
        if (!value) {
            ShowValue(row, column);
            QApplication::beep();
            return;
        }
        SetTyped(row, column, int(Kind::Date), value->toJulianDay());
        ResizeCols(false);
        emit DidResize();
        emit CellDateChanged(row, column, *value);
    }
}

// ---- painting ----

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

void SpecialListbox::SetColumnTypes(const QString& letters)
{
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

SpecialListbox::Filler::Filler(SpecialListbox& list, const QString& letters)
    : m_list(list), m_model(*list.m_model), m_last(size_t(letters.size()))
{
    list.SetColumnTypes(letters);
    m_trueText = list.BooleanText(true, QString());
    m_falseText = list.BooleanText(false, QString());
    m_textsMoved = m_model.TextsMoved();
    // The tables of texts the list's last fill met, emptied, serve this one.
    for (size_t c = 0; c < m_last.size() && c < list.m_fillTexts.size(); ++c)
        m_last[c].seen = std::move(list.m_fillTexts[c]);
}

SpecialListbox::Filler::~Filler()
{
    m_list.Finish(m_list.ColumnCount() - 1);
    // Kept for the next fill: letting a large table go costs the heap a sweep of all it holds.
    m_list.m_fillTexts.resize(std::max(m_list.m_fillTexts.size(), m_last.size()));
    for (size_t c = 0; c < m_last.size(); ++c) {
        m_last[c].seen.Clear();
        m_list.m_fillTexts[c] = std::move(m_last[c].seen);
    }
}

void SpecialListbox::Filler::Reserve(int rows)
{
    m_model.Reserve(rows);
}

void SpecialListbox::Filler::Remembering()
{
    if (m_textsMoved == m_model.TextsMoved())
        return;
    // The list was emptied (or its texts gathered) since: what lay where is no more.
    m_textsMoved = m_model.TextsMoved();
    for (Last& last : m_last) {
        SharedTexts seen = std::move(last.seen);
        seen.Clear();
        last = Last();
        last.seen = std::move(seen);
    }
    m_trueSpan = Span();
    m_falseSpan = Span();
}

void SpecialListbox::Filler::AddRow()
{
    Remembering();
    m_cells = m_model.AppendRow();
    m_columns = m_model.Columns();
    m_row = m_model.Rows() - 1;
    m_list.m_lastIndex = m_row;
}

TypedListGridModel::Cell* SpecialListbox::Filler::At(int column)
{
    return m_cells && column >= 0 && column < m_columns ? m_cells + column : nullptr;
}

void SpecialListbox::Filler::Text(int column, QByteArrayView utf8)
{
    TypedListGridModel::Cell* cell = At(column);
    if (!cell)
        return;
    cell->kind = Kind::Text;
    cell->shown = false;
    if (size_t(column) >= m_last.size()) {
        cell->text = m_model.KeepUtf8(utf8);
        return;
    }
    Last& last = m_last[size_t(column)];
    if (!last.repeating) {
        // A column whose rows seldom repeat the row above is not compared with it.
        cell->text = SharedSpan(last, utf8);
        return;
    }
    const bool same = last.set && last.fromBytes && last.null == utf8.isNull() && last.utf8.size() == size_t(utf8.size())
                      && (last.utf8.empty() || std::memcmp(last.utf8.data(), utf8.data(), last.utf8.size()) == 0);
    if (same) {
        ++last.repeats;
    } else {
        constexpr int kTrial = 256;
        if (++last.changes == kTrial && last.repeats < kTrial / 8)
            last.repeating = false;
        // The room of the bytes last seen is reused: no allocation for each row.
        last.utf8.assign(utf8.data(), size_t(utf8.size()));
        last.null = utf8.isNull();
        last.span = SharedSpan(last, utf8);
        last.set = true;
        last.fromBytes = true;
    }
    cell->text = last.span;
}

TypedListGridModel::Span SpecialListbox::Filler::SharedSpan(Last& last, QByteArrayView utf8)
{
    // Types, payees and account names repeat down a long list: each distinct text is kept
    // once and shared, rather than again for every row.
    constexpr int kFirstTrial = 128;   // none repeated yet: a column of references
    constexpr int kTrial = 1024;
    constexpr qsizetype kKept = 4096;
    if (!last.sharing || utf8.isEmpty())
        return m_model.KeepUtf8(utf8);
    const size_t hash = SharedTexts::HashOf(utf8);
    ++last.lookups;
    if (const Span* found = last.seen.Find(utf8, hash)) {
        ++last.hits;
        return *found;
    }
    if ((last.lookups >= kTrial && last.hits * 2 < last.lookups) || (last.lookups >= kFirstTrial && last.hits == 0)) {
        // A column of texts that rarely repeat (references, notes) is not worth remembering.
        last.sharing = false;
        last.seen.Clear();
        return m_model.KeepUtf8(utf8);
    }
    if (last.seen.Count() >= kKept)
        last.seen.Clear();
    const Span span = m_model.KeepUtf8(utf8);
    last.seen.Add(utf8, hash, span);
    return span;
}

void SpecialListbox::Filler::Text(int column, const QString& text)
{
    TypedListGridModel::Cell* cell = At(column);
    if (!cell)
        return;
    cell->kind = Kind::Text;
    cell->shown = false;
    if (size_t(column) >= m_last.size()) {
        cell->text = m_model.Keep(text);
        return;
    }
    Last& last = m_last[size_t(column)];
    if (!last.set || last.fromBytes || last.text != text || last.text.isNull() != text.isNull()) {
        last.text = text;
        last.span = m_model.Keep(text);
        last.set = true;
        last.fromBytes = false;
    }
    cell->text = last.span;
}

void SpecialListbox::Filler::Typed(int column, int kind, qint64 raw)
{
    TypedListGridModel::Cell* cell = At(column);
    if (!cell)
        return;
    cell->kind = Kind(kind);
    cell->raw = raw;
    cell->text = Span();
    cell->shown = false;
}

void SpecialListbox::Filler::Date(int column, const QDate& date)
{
    Typed(column, int(Kind::Date), date.toJulianDay());
}

void SpecialListbox::Filler::Amount(int column, Currency value)
{
    Typed(column, int(Kind::Currency), value.Raw());
}

void SpecialListbox::Filler::Boolean(int column, bool value)
{
    Typed(column, int(Kind::Boolean), value ? 1 : 0);
    if (TypedListGridModel::Cell* cell = At(column)) {
        Span& span = value ? m_trueSpan : m_falseSpan;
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
        Remembering();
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
