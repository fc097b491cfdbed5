/*
 * Carries an in-place edit from the mouse press to the stored value. A left press reaches
 * CellClick, which opens the line editor, flips a yes/no cell or pops up its choices. The model
 * takes the editor's text as the cell's shown text, commitData marks the edit as committed, and
 * closeEditor hands the cell to CellAction, which stores or refuses the text by the column's type.
 * m_editIndex and m_editCommitted carry the edit between these calls.
 */
#include "controls/list/TypedListGrid.h"

#include "controls/list/TypedListGridModel.h"
#include "controls/list/TypedListGridResetRow.h"
#include "core/AmountText.h"
#include "core/NumberFormat.h"
#include "core/kvExtendsDate.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <bit>

// How the user changes a list's cells in place: a click opens the editor on a plain form of
// the value, pops up a cell's choices or toggles a yes/no cell; the edit read back by type.

using Kind = TypedListGridModel::Kind;

void SpecialListbox::ResetRow(int row)
{
    // There is one RowID, so a second call before the timer fires replaces the row asked for
    // first.
    m_resetRowTimer->RowID = row;
    m_resetRowTimer->start();
}

// Covers just the types edited as text. Types B and L also answer a click when marked Y, but
// through CellClick, so the model must not flag them as editable.
bool SpecialListbox::IsEditableCell(int column) const
{
    if (m_colEdit.value(column).compare(u"Y", Qt::CaseInsensitive) != 0)
        return false;
    const QString type = m_colType.value(column);
    return type == u"S" || type == u"I" || type == u"N" || type == u"C" || type == u"D";
}

void SpecialListbox::mousePressEvent(QMouseEvent* event)
{
    // Taken before the base class handles the press, which may close an open editor and so run
    // handlers that change the rows. The persistent index follows its row, or turns invalid if the
    // row goes.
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
        // A cell without a valid date offers its tag as text instead, so the editor still opens on
        // something.
        return date.isValid() ? SqlDateTime(date) : CellTag(row, column).toString();
    }
    return Cell(row, column);
}

// Rebuilds the shown text from the stored value, which undoes what the editor wrote. Columns of
// other types are left as they are.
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
        // Added rows reach the view through a queued call. Until then the model gives no valid
        // index for them: with 10 rows shown and 3 just added, row 11 could not be edited.
        m_model->ShowPendingRows();
        const QModelIndex index = m_model->index(row, column);
        m_editIndex = QPersistentModelIndex(index);
        // Cleared before the editor opens, so that a commit of an earlier edit is not taken for
        // one of this edit.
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
        // Copied before the menu, as a choice overwrites it. The signal follows a dismissed menu
        // too, normally with the same text twice.
        const QString oldText = Cell(row, column);
        PopUpCellChoices(row, column);
        ResizeCols(false);
        emit CellPopUpChanged(row, column, Cell(row, column), oldText);
    }
    return false;
}

QAction* SpecialListbox::ShowPopupMenu(QMenu& menu)
{
    // Waits until the menu closes; the result is null when nothing was chosen.
    return menu.exec(QCursor::pos());
}

void SpecialListbox::PopUpCellChoices(int row, int column)
{
    const QString entry = DropList(row, column);
    // Splitting an empty string would give one empty choice, hence the test. An entry
    // "Cash|-|Bank" gives two choices with a separator between them.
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
    // The base class has by now passed the editor's text to the model's setData. An edit left with
    // Escape closes without coming here, which is how closeEditor tells the two apart.
    m_editCommitted = true;
}

void SpecialListbox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Both are copied and cleared before the base class runs, so a repeated close finds no edit to
    // act on and a new edit begun by a handler keeps its own state.
    const QPersistentModelIndex edited = m_editIndex;
    const bool committed = m_editCommitted;
    m_editIndex = QPersistentModelIndex();
    m_editCommitted = false;
    QTableView::closeEditor(editor, hint);
    if (edited.isValid())
        CellAction(edited.row(), edited.column(), committed);
}

// Ends an edit. setData has replaced only the shown text of a typed cell, so its raw value is
// still the old one and ShowValue can bring it back when the text is refused.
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
    // A text column reports what was typed with its outer spaces; the other types read the trimmed
    // copy.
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
        // Stored before any signal goes out. The value is a local copy, so it stays right even if
        // a DidResize handler refills the list.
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
        // The number's 64 bits go into raw unchanged; an ordinary conversion to qint64 would turn
        // 1.5 into 1.
        SetTyped(row, column, int(Kind::Number), std::bit_cast<qint64>(*value));
        ResizeCols(false);
        emit DidResize();
        emit CellNumberChanged(row, column, *value);
        emit CellNumberTyped(row, column, text);
    } else if (type == u"C") {
        // Read with the decimals of CurrencyFormat, the same count EditText used to write the
        // amount into the editor.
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
        // A date is stored as its Julian day number: 1 January 2000 is 2451545.
        SetTyped(row, column, int(Kind::Date), value->toJulianDay());
        ResizeCols(false);
        emit DidResize();
        emit CellDateChanged(row, column, *value);
    }
}
