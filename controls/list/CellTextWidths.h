#pragma once

#include "controls/list/SharedWidths.h"
#include "controls/list/TextBound.h"
#include "controls/list/TypedListGridModel.h"
#include "core/Currency.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>
#include <array>
#include <bitset>
#include <vector>

class SpecialListbox;

// The widest text each column of a list shows, in one font and the list's formats: where the
// column rule and the list's own sizing start. One measuring reads the list in two steps:
//  1. Gather: every cell once, column by column through each block of rows that lie together
//     (a column's cells are mostly of one kind). A text is measured where it is met, unless the
//     row above showed it or the column met it before; a figure only notes its shape (its kind,
//     sign and count of whole digits), a date its day. An amount beyond the range shows as
//     words, and is measured as a text.
//  2. Measure each shape and each day gathered, once: a figure's shape with every digit the
//     font's widest, so that no figure is given less than it needs; a date as it shows.
// A pop-up column is judged on what its cells offer, the widest of their choices, not on the
// choice shown (a cell offered nothing, and a shown text that is none of its choices, such as a
// stored value no longer offered, on its text); a yes/no column on both its words, whichever it
// shows: a pick or a tick moves no column.
// A list of up to kCellsMeasuredExactly cells shows few enough texts to shape each whole, and
// measures every figure and date as it shows. What was learnt of the font and the formats
// (letters' advances, shapes, days) serves later measurings until either changes; the widths
// themselves until the list's contents do.
class CellTextWidths
{
public:
    CellTextWidths(const QFont& font, const QString& dateFormat, const QString& integerFormat,
                   const QString& currencyFormat);
    // Whether it measures in this font and these formats.
    bool Measures(const QFont& font, const QString& dateFormat, const QString& integerFormat,
                  const QString& currencyFormat) const;
    // The sums of characters' advances a list of many rows is measured by.
    TextBound& Bound() { return m_bound; }
    // Each column's widest text, 0 for a column with none: the cells read from `model`, the
    // texts of formatted values through `list`.
    QVector<int> Widest(const SpecialListbox& list, const TypedListGridModel& model);
    // The room some amounts take, each by its shape as a long list's are measured (so that no
    // amount of as many digits is measured by more), one beyond the range by its words; 0 for none.
    int AmountsWidth(const QList<Currency>& amounts);

private:
    static constexpr qint64 kCellsMeasuredExactly = 2000;
    // A 64-bit figure has at most 20 whole digits; 0 counts for the figure zero.
    static constexpr int kDigitCounts = 21;

    // What one column's cells hold to be measured.
    struct Column
    {
        // The text of the row above, measured already: a run of rows is measured once. Before
        // the first row, no text, which is never measured.
        TypedListGridModel::Span aboveText;
        bool aboveGlyph = false;
        // The column's texts, each measured once; its yes/no texts, drawn with pictures, apart.
        SharedWidths<TypedListGridModel::Span> texts;
        SharedWidths<TypedListGridModel::Span> glyphTexts;
        int widest = 0;            // of the texts measured
        bool glyphs = false;       // a yes/no text met
        // The whole-digit counts met, by [amount][negative]: a whole number's, an amount's.
        std::bitset<kDigitCounts> digits[2][2];
        // The days met. Each place holds the last day met there (a year's days have a place
        // each), so that a day met again is mostly passed over.
        std::vector<qint64> days;
        std::array<qint64, 512> lastDayAt{};

        void Clear();
    };

    // Step 1.
    void Gather(const SpecialListbox& list, const TypedListGridModel& model, bool byShape);
    // One column's cells in a run of `run` rows from `first`, `cell` the first of them.
    void GatherRun(const SpecialListbox& list, const TypedListGridModel& model, int first, int run, int column,
                   const TypedListGridModel::Cell* cell, Column& gathered, bool byShape);
    // The whole digits a figure's shape counts: a whole number's (not `amount`), or an amount's
    // with one to spare, for its rounding up.
    static int ShapeDigits(bool amount, quint64 magnitude);
    // Step 2.
    int WidestGathered(Column& gathered);
    // A pop-up column's widest choice, in place of steps 1 and 2.
    int WidestChoice(const SpecialListbox& list, const TypedListGridModel& model, int column, Column& gathered,
                     bool byShape);

    int TextWidth(QStringView text, bool byShape);
    int GlyphWidth(const QString& text) const;
    int ShapeWidth(bool amount, bool negative, int digits);
    int DayWidth(qint64 day);

    QString m_font;   // its key
    QString m_dateFormat;
    QString m_integerFormat;
    QString m_currencyFormat;
    QFontMetrics m_metrics;
    TextBound m_bound;
    QChar m_widestDigit = u'0';
    int m_shapeWidths[2][2][kDigitCounts];   // by [amount][negative][digits]; -1 not measured yet
    QHash<qint64, int> m_dayWidths;          // by julian day
    QString m_escaped;                       // a text escaped as it shows, for the moment
    std::vector<Column> m_columns;           // their room kept from one measuring to the next
    quint64 m_widestGeneration = ~quint64(0);   // the contents m_widest was measured from
    QVector<int> m_widest;
};
