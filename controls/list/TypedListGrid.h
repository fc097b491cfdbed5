#pragma once

#include "controls/list/TypedListGridModel.h"
#include "core/Currency.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QMargins>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <QVector>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class CellTextWidths;
class ColumnTexts;
class TypedListGridSource;
class QMenu;
class TextBound;
class SpecialListboxResetRow;

// The typed list grid behind every list. Each column has a type letter:
// "S" text, "I" whole number, "N" number, "C" currency, "D" date, "L" pop-up choice,
// "B" yes/no. A cell shows its value formatted by type and keeps the value in its tag.
// Editable columns raise typed change signals named after the grid's events.
// The rows live in a table model of the list's own (one record per row, values formatted
// when shown), so a fill of any length costs one insert and the view paints what shows.
// The list's parts, a file each: TypedListGrid.cpp its cells, typed values, rows and settings;
// TypedListGridPainting.cpp what a cell shows and how it is painted; TypedListGridEditing.cpp;
// TypedListGridSizing.cpp its column widths (what its texts need: CellTextWidths); a fill of
// many rows, TypedListGridFiller.h (the texts it shares: ColumnTexts).
class SpecialListbox : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(QString InitialValue MEMBER InitialValue)

public:
    // Text is drawn inside a margin on both sides, in the heading and in the cells.
    static constexpr int kColumnPadding = 12;
    // A cell's text stands kTextIndent pixels in when left-aligned, where the heading writes
    // its title, kTextInset when not, and keeps kTextInset clear of the right edge.
    static constexpr int kTextIndent = 6;
    static constexpr int kTextInset = 4;
    // The room a pop-up cell keeps beside its text for the arrows on both sides.
    static constexpr int kPopupArrows = 34;

    explicit SpecialListbox(QWidget* parent = nullptr);
    ~SpecialListbox() override;

    // Layout settings; windows set them before they fill the list.
    QString InitialValue;   // the heading line: titles separated by Tab
    QString DateFormat = QStringLiteral("dd-mmm-yyyy");
    QString NumberFormat = QStringLiteral("#,###,###,##0.00\\ ;(#,###,###,##0.00)\\");
    QString IntegerFormat = QStringLiteral("#,###,###,###\\ ;(#,###,###,###)\\");
    QString CurrencyFormat = QStringLiteral("#,###,###,##0.00\\ ;(#,###,###,##0.00)\\");
    QString EditableColumns;  // e.g. "1,5"
    QColor TextColor = QColor(QRgb(0x000000));
    QColor NegativeNumberColor = QColor(QRgb(0xFF0000));
    QColor NegativeIntegerColor = QColor(QRgb(0xFF0000));
    QColor NegativeCurrencyColor = QColor(QRgb(0xFF0000));
    QColor DateColor = QColor(QRgb(0x008040));
    QColor AlternateColor = QColor(QRgb(0xE6E6E6));
    QColor HighlightColor = QColor(QRgb(0xFFCC66));
    QColor BackgroundColor = QColor(QRgb(0xFFFFFF));
    QColor ListColor = QColor(QRgb(0x000000));
    int StringAlign = 0;      // alignment codes: 0 left, 1 right, 2 centre
    int NumberAlign = 1;
    int CurrencyAlign = 1;
    int IntegerAlign = 2;
    int PopupListAlign = 2;
    int DateAlign = 2;
    QColor NumberColor = QColor(QRgb(0x000000));
    QColor CurrencyColor = QColor(QRgb(0x000000));
    QColor IntegerColor = QColor(QRgb(0x000000));
    QString FalseText = QStringLiteral("No");
    QString TrueText = QStringLiteral("Yes");
    int BooleanAlign = 0;
    bool GradientFill = false;
    QColor GradientBottomColor = QColor(QRgb(0xFFFFFF));
    int GridLinesVertical = 0;
    // Every text and figure is drawn in its colour's hue at a lightness that reads at 4.5:1
    // on every row it can stand on: the list's even and odd rows (or both ends of its gradient)
    // and, in the selected row, the highlight (chosen there for the selection's contrast, so
    // that it reads as painted), where a text first takes whichever of its colour and that
    // colour's opposite reads better. Off: the colours exactly as set, the selected row's
    // texts in their opposite.
    bool ReadableText = true;

    // Typed setters. The row must exist; a column past the last one is added.
    void CellValue(int row, int column, const QString& text);
    void CellValue(int row, int column, const char* text) { CellValue(row, column, QString::fromUtf8(text)); }
    void CellValue(int row, int column, const QDate& date);
    void CellValue(int row, int column, qint64 value);
    void CellValue(int row, int column, int value) { CellValue(row, column, static_cast<qint64>(value)); }
    void CellValue(int row, int column, double value);
    void CellValue(int row, int column, Currency value);
    void CellValue(int row, int column, const QStringList& choices);
    void CellValue(int row, int column, bool value);
    void CellPopupValue(int row, int column, const QString& text);

    // Typed getters; CellValueAsString gives the text as shown.
    qint64 CellValueAsInteger(int row, int column) const;
    QString CellValueAsString(int row, int column) const;
    double CellValueAsNumber(int row, int column) const;
    Currency CellValueAsCurrency(int row, int column) const;
    QDate CellValueAsDate(int row, int column) const;
    bool CellValueAsBoolean(int row, int column) const;

    // Measures titles and cells in bold and writes the column widths: shares of the
    // width when they fit (or when forced), otherwise pixels with a horizontal scroll bar.
    // A list fitted by `ColumnFitting` is fitted again instead.
    void ResizeCols(bool force);
    // The width of the widest shown text of each column in the given font (0 for a column
    // with no text). Lists of many rows measure figures by their shape, in the font's widest
    // digit, so a figure is never given less than it needs.
    QVector<int> WidestCellTexts(const QFont& font) const;
    // The sums of characters' advances a list of many rows is measured by, in the given font,
    // with what they learnt kept until the font or the list's formats change.
    TextBound& MeasuringBound(const QFont& font) const;
    // The rows a width decision reads: every row of a list of up to kSampledRows rows, else
    // the rows in view and kSampledRows rows spread evenly over the list, so that a decision
    // about a list of 100,000 rows costs what one about a few hundred does.
    static constexpr int kSampledRows = 256;
    QVector<int> SampledRows() const;
    // Counts every change of the list's contents: what was read of them stands until it moves.
    quint64 ContentsGeneration() const;

    // Columns of codes (ids, types, references): a code cut short keeps its start and its end,
    // where codes alike differ, around an ellipsis ("INV-…0012").
    void SetCodeColumns(const QVector<int>& columns);
    bool IsCodeColumn(int column) const { return m_codeColumns.contains(column); }
    // The one end of a code column's codes that tells its rows apart, shown when the column is
    // too narrow for both ("…200"); `Both` when neither end alone tells them apart.
    enum class CodeEnd { Tail, Head, Both };
    // How a code column cut short tells its rows apart: both ends while `endChars` characters
    // of each fit (the start `lead` characters more), else its `end`. Set by the column fitting
    // as it reads the rows; until then both ends while a character of each fits.
    struct CodeTelling
    {
        int endChars = 1;
        CodeEnd end = CodeEnd::Tail;
        // The characters the start shows beyond the end's: an account's id reads by its first
        // 8 characters beside its last 4.
        int lead = 0;
        bool operator==(const CodeTelling&) const = default;
    };
    void SetCodeTelling(int column, const CodeTelling& telling);
    CodeTelling CodeTellingOf(int column) const { return m_codeTelling.value(column); }
    // A code's first `chars` + `lead` and last `chars` characters around an ellipsis; the whole
    // code when that would be no shorter.
    static QString CodeEnds(const QString& text, int chars, int lead = 0);
    // The lengths of the start and the end CodeEnds keeps; false when it keeps the whole code.
    static bool CodeEndsCut(QStringView text, int chars, qsizetype& head, qsizetype& tail, int lead = 0);
    // A code's last (or, with `tail` false, first) `chars` characters beside an ellipsis; the
    // whole code when that would be no shorter.
    static QString CodeEnd(const QString& text, int chars, bool tail);
    // The length of the end CodeEnd keeps; false when it keeps the whole code.
    static bool CodeEndCut(QStringView text, int chars, bool tail, qsizetype& kept);
    // The text as a cell `width` pixels wide shows it in `metrics`: whole when it fits, else a
    // code (`code` not null) its ends, as many characters of each as fit while its telling
    // least does, else its telling end; any other text its start, with an ellipsis.
    static QString FittedText(const QFontMetrics& metrics, const QString& text, int width,
                              const CodeTelling* code = nullptr);
    // The text a cell shows at its column's present width, as it is painted.
    QString FittedShown(int row, int column) const;
    // The whole text a cell shows: its text as written, a line end, a tab or any other control
    // or direction character escaped (as messages show them), so that it stays one line and
    // reads in the order it is kept. Drawn and measured alike.
    QString WholeShown(int row, int column) const;
    // A text as a cell shows it: itself when it holds nothing to escape, else its escaped
    // form, made in `scratch`.
    static QStringView AsShown(QStringView text, QString& scratch);
    // The whole text a cell shows (WholeShown), seen where the list keeps it (a formatted
    // value or an escaped text is made in `scratch`); valid until the list's contents change.
    // Rows that share a text are seen at one place.
    QStringView CellView(int row, int column, QString& scratch) const;
    // The margins a cell of the column keeps around its text, as it is painted.
    QMargins TextMargins(int column) const;
    // The room the painting leaves for a cell's text beside its margins.
    int TextRoom(int column) const;
    // Selects the row again 50 ms later, after the handler that rebuilt the list returned.
    void ResetRow(int row);
    // Brings the rows added since the last turn of the event loop into the view and lays it
    // out at once, so that a refill is painted once rather than again a turn later.
    void ShowRowsNow();

    // Writes rows straight into the list's own storage, for lists of many rows read from the
    // books; declared in TypedListGridFiller.h.
    class Filler;

    // Amounts a column keeps room for beside what its rows show, filled or empty (the column
    // rule, ColumnFitting): so that lists whose figures differ show the column alike wide, a list
    // of one account among others alike, where the room holds it beside the list's readable
    // least. None once it is given none; counted from the list's next fitting.
    void SetFiguresRoom(int column, const QList<Currency>& figures);
    // The width of the amounts each column keeps room for, in the given font, each measured by
    // its shape as a long list's figures are (0 for a column of none).
    QVector<int> FiguresRoomWidths(const QFont& font) const;

    // Gives the first columns their types (a letter a column, as the typed setters set them)
    // before any value is written, so that an empty list's columns are fitted and aligned
    // as they will be once it is filled: an empty amount column as wide as its title.
    void SetColumnTypes(const QString& letters);

    // Shows the rows of a source in place of the list's own, reading them as they come into
    // view (TypedListGridSource.h); a null source empties the list. Emptying the list, or
    // adding rows of its own, ends it.
    void ShowSource(std::shared_ptr<TypedListGridSource> source);
    // The rows of a source's list whose cell in the column the list's setters changed since the
    // source was shown (a tick, a pick), in order.
    QVector<int> ChangedRows(int column) const;
    // The rows of those places (in order) are gone from the source: they leave the list, and the
    // rows after them move up with what was changed in them.
    void RemoveSourceRows(const std::vector<int>& rows);
    // A source's list shows the column's cells as the source gives them, the changes forgotten.
    void ForgetChanges(int column);

    // List-box operations the windows use.
    void AddRow(const QStringList& texts = QStringList());
    int LastIndex() const { return m_lastIndex; }
    int ListCount() const;
    int ListIndex() const;          // the selected row, -1 for none
    void SetListIndex(int row);     // selects that row alone; -1 clears
    void RemoveRow(int row);
    void DeleteAllRows();
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);   // untyped text
    QVariant CellTag(int row, int column) const;
    void SetCellTag(int row, int column, const QVariant& tag);
    QVariant RowTag(int row) const;
    void SetRowTag(int row, const QVariant& tag);
    int ColumnCount() const;
    void SetColumnCount(int count);
    // Table-style names for the same counts.
    int rowCount() const { return ListCount(); }
    int columnCount() const { return ColumnCount(); }
    void setColumnCount(int count) { SetColumnCount(count); }
    void setRowCount(int count);   // empties the list, or adds or removes rows at its end
    QString ColumnWidths() const { return m_columnWidths; }
    void SetColumnWidths(const QString& text);
    int ColumnAlignment(int column) const;   // 0 default, 1 left, 2 centre, 3 right, 4 decimal
    void SetColumnAlignment(int column, int code);
    int WidthActual(int column) const;       // 0 for a hidden column
    bool HasHeading() const;
    void SetHasHeading(bool on);
    bool ScrollBarVertical() const;
    void SetScrollBarVertical(bool on);
    bool ScrollBarHorizontal() const;
    void SetScrollBarHorizontal(bool on);
    // A layout's font by name and size in pixels, with a sans-serif stand-in when missing.
    void SetTextFont(const QString& name, int size);
    static QFont LayoutFont(const QString& name, int size);

    // Internal state, read by the painting and by tests.
    const QStringList& ColType() const { return m_colType; }
    const QStringList& ColEdit() const { return m_colEdit; }
    QString ColumnType(int column) const { return m_colType.value(column); }
    QString DropList(int row, int column) const;
    // The text a yes/no cell shows for `value`, glyph and word (empty where BooleanAlign places
    // neither).
    QString BooleanShown(bool value) const { return BooleanText(value, QString()); }
    SpecialListboxResetRow* ResetRowTimer() const { return m_resetRowTimer; }
    QString HeadingText(int column) const;
    static QString SpecialTick();
    static QString SpecialCross();
    static constexpr char16_t kTick = 0x2705;    // the glyphs of SpecialTick and SpecialCross
    static constexpr char16_t kCross = 0x274E;

signals:
    void CellTextChanged(int row, int column, const QString& text);
    void CellIntegerChanged(int row, int column, qint64 value);
    void CellNumberChanged(int row, int column, double value);
    // The text of a number cell's edit as typed, beside its value, for a reader of exact decimals.
    void CellNumberTyped(int row, int column, const QString& text);
    void CellCurrencyChanged(int row, int column, Currency value);
    void CellDateChanged(int row, int column, const QDate& value);
    void CellPopUpChanged(int row, int column, const QString& newText, const QString& oldText);
    void CellBooleanChanged(int row, int column, bool value);
    void DidResize();
    void Change();        // the selection changed
    void DoubleClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void commitData(QWidget* editor) override;
    void showEvent(QShowEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Shows the menu of an "L" cell and returns the chosen action, or none.
    virtual QAction* ShowPopupMenu(QMenu& menu);

private:
    friend class TypedListGridDelegate;
    friend class TypedListGridModel;

    bool IsEditableCell(int column) const;
    // Reads a page of the source's rows into the rows the model is filling.
    void ReadSourceRows(TypedListGridSource& source, int first, int count);
    // Where a row's pop-up choices are kept: by the place its cells are held.
    int ChoicesAt(int row) const;
    void SetTyped(int row, int column, int kind, qint64 raw);
    void SetText(int row, int column, const QString& text);        // a text value, shown as it is
    void SetShownText(int row, int column, const QString& text);
    void Prepare(int column, const QString& letter, int alignCode);
    void Finish(int column);
    void RecalcHeaders();
    bool CellClick(int row, int column);
    void CellAction(int row, int column, bool committed);
    void PopUpCellChoices(int row, int column);
    // Keeps a pop-up cell's choices, shared with the rows before that were given the same list.
    void KeepChoices(int row, int column, const QStringList& choices);
    QString BooleanText(bool value, const QString& current) const;
    QString EditText(int row, int column) const;
    void ShowValue(int row, int column);   // the formatted text of the tag again
    void MeasureRowHeight();
    QColor RowBackground(int row, bool selected, int rowHeight) const;
    // The colour a cell's text is drawn in: `inverts` for texts, dates and pop-ups, which take
    // the opposite colour in the selected row; figures and yes/no words keep theirs.
    QColor ShownColour(const QColor& colour, bool selected, bool inverts) const;
    QString TextOf(int row, int column) const;
    // A date as the books write it with a time of day ("yyyy-MM-dd HH:mm:ss", at midnight), and
    // back; a date alone reads too.
    static QString SqlDateTime(const QDate& date);
    static std::optional<QDate> ReadSqlDate(const QString& text);
    QString CutText(int row, int column) const;   // the whole text of a cell too narrow for it

    TypedListGridModel* m_model = nullptr;
    QStringList m_colType;
    QStringList m_colEdit;
    QVector<QStringList> m_dropList;
    QStringList m_lastChoices;   // the list last given to a pop-up cell, and its joined text
    QString m_lastJoined;
    QVector<int> m_columnAlign;
    QString m_columnWidths;
    SpecialListboxResetRow* m_resetRowTimer = nullptr;
    int m_lastIndex = -1;
    QPersistentModelIndex m_editIndex;
    bool m_editCommitted = false;
    bool m_applyingWidths = false;
    bool m_hasHeading = false;
    // Settings the heading line was last worked out from.
    QString m_headedInitial;
    QString m_headedEditable;
    QStringList m_headedTypes;
    int m_headedColumns = -1;
    // Shown colours worked out, by colour and row kind, for the backgrounds of `m_shownFor`.
    mutable QHash<quint64, QRgb> m_shown;
    mutable std::array<QRgb, 4> m_shownFor{};
    mutable bool m_shownGradient = false;
    QHash<int, QList<Currency>> m_figuresRoom;   // by column
    QVector<int> m_codeColumns;
    QHash<int, CodeTelling> m_codeTelling;   // by column; the tail with the least ends by default
    QStringList m_sharedLine;   // a row's pop-up choices as last built, shared by rows alike
    std::vector<ColumnTexts> m_fillTexts;   // by column, the room of the last fill's texts
    mutable qint64 m_lastDate = 0;   // the date last formatted, and its text
    mutable QString m_lastDateFormat;
    mutable QString m_lastDateText;
    // What measuring learnt of the font and the formats last measured in.
    CellTextWidths& WidthsIn(const QFont& font) const;
    mutable std::unique_ptr<CellTextWidths> m_cellWidths;
};
