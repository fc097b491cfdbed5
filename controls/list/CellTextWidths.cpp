/*
 * Works out the widest text of each column of a list and keeps the answer until the model's
 * generation changes. Widest clears one Column per list column and lets GatherRun measure texts at
 * once while only noting the shapes of figures and the days of dates; WidestGathered then measures
 * what was noted, and columns of type L go through WidestChoice instead. A small list skips the
 * shapes and measures its values as shown. Shape and day widths outlive a refill, since they rest
 * on the font and formats given at construction.
 */
#include "controls/list/CellTextWidths.h"

#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridDelegate.h"
#include "core/NumberFormat.h"
#include "core/kvExtendsDate.h"

#include <QDate>
#include <QSet>
#include <algorithm>
#include <bit>
#include <cmath>

namespace {

using Kind = TypedListGridModel::Kind;
using Span = TypedListGridModel::Span;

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
    // 1233/4096 is close to log10(2), so the guess is the digit count or one short. Both 999 and
    // 1000 have 10 bits and guess 3; 1000 reaches kPowers[3] and gets 4, 999 stays at 3. A full 64
    // bits guess 19, the last index.
    return guess + (value >= kPowers[guess] ? 1 : 0);
}

} // namespace

CellTextWidths::CellTextWidths(const QFont& font, const QString& dateFormat, const QString& integerFormat,
                               const QString& currencyFormat)
    : m_font(font.key())
    , m_dateFormat(dateFormat)
    , m_integerFormat(integerFormat)
    , m_currencyFormat(currencyFormat)
    , m_metrics(font)
    , m_bound(font)
{
    int widest = -1;
    for (char d = '0'; d <= '9'; ++d) {
        const int w = m_metrics.horizontalAdvance(QChar(d));
        if (w > widest) {
            widest = w;
            m_widestDigit = QChar(d);
        }
    }
    std::fill(&m_shapeWidths[0][0][0], &m_shapeWidths[0][0][0] + 2 * 2 * kDigitCounts, -1);
}

bool CellTextWidths::Measures(const QFont& font, const QString& dateFormat, const QString& integerFormat,
                              const QString& currencyFormat) const
{
    // Font and formats are fixed at construction. When this is false the kept widths do not apply,
    // and Widest would not notice by itself.
    return m_font == font.key() && m_dateFormat == dateFormat && m_integerFormat == integerFormat
           && m_currencyFormat == currencyFormat;
}

QVector<int> CellTextWidths::Widest(const SpecialListbox& list, const TypedListGridModel& model)
{
    // Only the generation is compared, so an object has to be asked about one and the same model,
    // and a change that affects widths has to bring a new generation.
    if (m_widestGeneration == model.Generation())
        return m_widest;
    const int columns = model.Columns();
    // The room of the last measuring serves again: a list is measured after every refill.
    m_columns.resize(size_t(std::max(columns, 0)));
    for (Column& gathered : m_columns)
        gathered.Clear();
    // Widened to 64 bits before multiplying, so rows times columns cannot overflow an int. 500
    // rows of 4 columns make 2000 cells and are measured exactly; 501 rows go by shape.
    const bool byShape = qint64(model.Rows()) * columns > kCellsMeasuredExactly;
    if (model.Source()) {
        // A source's rows are read as they are asked for: those a width decision reads.
        for (const int row : list.SampledRows()) {
            // CellsFrom fills in a run here too, but 1 is passed on, so just the sampled row is
            // read.
            int run = 0;
            if (const TypedListGridModel::Cell* cells = model.CellsFrom(row, run))
                for (int c = 0; c < columns; ++c)
                    GatherRun(list, model, row, 1, c, cells + c, m_columns[size_t(c)], byShape);
        }
    } else {
        Gather(list, model, byShape);
    }
    QVector<int> widest(columns, 0);
    for (int c = 0; c < columns; ++c) {
        Column& gathered = m_columns[size_t(c)];
        const QString type = list.ColumnType(c);
        if (type == u"L") {
            widest[c] = WidestChoice(list, model, c, gathered, byShape);
            continue;
        }
        widest[c] = WidestGathered(gathered);
        // A column showing one of the two words still gets room for the wider; a B column where no
        // Boolean cell was met keeps its gathered width.
        if (type == u"B" && gathered.glyphs)
            for (const bool value : {false, true})
                widest[c] = std::max(widest[c], GlyphWidth(list.BooleanShown(value)));
    }
    m_widest = widest;
    m_widestGeneration = model.Generation();
    return widest;
}

void CellTextWidths::Column::Clear()
{
    aboveText = {};
    aboveGlyph = false;
    texts.Clear();
    glyphTexts.Clear();
    widest = 0;
    glyphs = false;
    for (auto& bySign : digits)
        for (auto& counts : bySign)
            counts.reset();
    days.clear();
    // Each place starts with a day of another place, which no day met here can equal.
    for (size_t at = 0; at < lastDayAt.size(); ++at)
        lastDayAt[at] = qint64(at) + 1;
}

void CellTextWidths::Gather(const SpecialListbox& list, const TypedListGridModel& model, bool byShape)
{
    const int rows = model.Rows();
    const int columns = model.Columns();
    for (int first = 0; first < rows;) {
        int run = 0;
        const TypedListGridModel::Cell* cells = model.CellsFrom(first, run);
        // A missing block ends the walk with what was gathered so far. Each block given must hold
        // at least one row, or `first` would not advance.
        if (!cells)
            break;
        for (int c = 0; c < columns; ++c)
            if (list.ColumnType(c) != u"L")
                GatherRun(list, model, first, run, c, cells + c, m_columns[size_t(c)], byShape);
        first += run;
    }
}

void CellTextWidths::GatherRun(const SpecialListbox& list, const TypedListGridModel& model, int first, int run,
                               int column, const TypedListGridModel::Cell* cell, Column& gathered, bool byShape)
{
    // Cells of a row lie side by side, so the next one of the same column is a full row further:
    // with 5 columns, 5 cells on.
    const int columns = model.Columns();
    for (int row = first; row < first + run; ++row, cell += columns) {
        const bool glyph = cell->kind == Kind::Boolean;
        if (glyph || cell->shown || cell->kind == Kind::Text || cell->kind == Kind::Tagged || cell->kind == Kind::Empty) {
            if (cell->kind == Kind::Empty && !cell->shown)
                continue;   // never given a value: nothing to measure
            // The glyph flag counts as well, because the same word takes another width when drawn
            // with its picture. Figures and dates leave aboveText alone, so it is the last text
            // met, not strictly the row above.
            if (cell->text == gathered.aboveText && glyph == gathered.aboveGlyph)
                continue;
            gathered.aboveText = cell->text;
            gathered.aboveGlyph = glyph;
            if (cell->text.size == 0 && !glyph)
                continue;
            int width = 0;
            gathered.glyphs = gathered.glyphs || glyph;
            if (glyph)
                width = gathered.glyphTexts.Of(cell->text, [&](Span text) { return GlyphWidth(model.Text(text)); });
            else
                width = gathered.texts.Of(cell->text, [&](Span text) { return TextWidth(model.View(text), byShape); });
            gathered.widest = std::max(gathered.widest, width);
        } else if (byShape && (cell->kind == Kind::Integer
                               || (cell->kind == Kind::Currency && Currency::FromRaw(cell->raw).InRange()))) {
            const bool negative = cell->raw < 0;
            // Negated as unsigned, since the lowest 64-bit number has no positive counterpart in
            // qint64: -9223372036854775808 gives 9223372036854775808, 19 digits.
            const quint64 magnitude = negative ? quint64(0) - quint64(cell->raw) : quint64(cell->raw);
            const bool amount = cell->kind == Kind::Currency;
            gathered.digits[amount][negative][size_t(ShapeDigits(amount, magnitude))] = true;
        } else if (byShape && cell->kind == Kind::Date) {
            // The unsigned cast keeps the index within 0 to 511 for negative days too. Day 2460000
            // falls at place 352, and so does 2460512, which pushes it out; a day can thus be
            // noted twice, and WidestGathered drops the repeats.
            qint64& last = gathered.lastDayAt[size_t(quint64(cell->raw) % gathered.lastDayAt.size())];
            if (last != cell->raw) {
                last = cell->raw;
                gathered.days.push_back(cell->raw);
            }
        } else {
            // Any other as it shows: an amount beyond the range too, whose words have no digits.
            QString scratch;
            gathered.widest = std::max(gathered.widest, TextWidth(list.CellView(row, column, scratch), byShape));
        }
    }
}

int CellTextWidths::ShapeDigits(bool amount, quint64 magnitude)
{
    // One is added to an amount's whole part before counting: 999 counts as 1000 and gets 4
    // digits, 998 gets 3. An amount below one counts 1 digit, so 0 stays for exact zero.
    return magnitude == 0 ? 0 : DigitsOf(amount ? magnitude / Currency::Scale + 1 : magnitude);
}

int CellTextWidths::AmountsWidth(const QList<Currency>& amounts)
{
    int widest = 0;
    for (const Currency amount : amounts) {
        if (!amount.InRange()) {
            widest = std::max(widest, TextWidth(NumberFormat::Format(amount, m_currencyFormat,
                                                                     NumberFormat::Form::UserLocale),
                                                false));
            continue;
        }
        const bool negative = amount.IsNegative();
        const quint64 magnitude = negative ? quint64(0) - quint64(amount.Raw()) : quint64(amount.Raw());
        widest = std::max(widest, ShapeWidth(true, negative, ShapeDigits(true, magnitude)));
    }
    return widest;
}

int CellTextWidths::WidestGathered(Column& gathered)
{
    int widest = gathered.widest;
    for (int amount = 0; amount < 2; ++amount)
        for (int negative = 0; negative < 2; ++negative)
            for (int digits = 0; digits < kDigitCounts; ++digits)
                if (gathered.digits[amount][negative].test(size_t(digits)))
                    widest = std::max(widest, ShapeWidth(amount, negative, digits));
    // Sorting brings equal days together, which std::unique needs to remove all repeats.
    std::sort(gathered.days.begin(), gathered.days.end());
    gathered.days.erase(std::unique(gathered.days.begin(), gathered.days.end()), gathered.days.end());
    for (const qint64 day : gathered.days)
        widest = std::max(widest, DayWidth(day));
    return widest;
}

int CellTextWidths::WidestChoice(const SpecialListbox& list, const TypedListGridModel& model, int column,
                                 Column& gathered, bool byShape)
{
    int widest = 0;
    auto measure = [&](const TypedListGridModel::Cell& cell) {
        widest = std::max(widest, gathered.texts.Of(cell.text, [&](Span text) { return TextWidth(model.View(text), byShape); }));
    };
    // The rows of a fill share one text of choices: it is measured once, and kept at hand to
    // tell a shown text that is none of its choices (a stored value no longer offered), which
    // shows whole as well.
    QString measured;
    // The set holds views into `measured`, so it must be cleared whenever that string is replaced,
    // before it is searched again.
    QSet<QStringView> offered;
    auto read = [&](int row) {
        const TypedListGridModel::Cell* cell = model.CellAt(row, column);
        const QString choices = list.DropList(row, column);
        if (choices.isEmpty()) {
            if (cell && cell->text.size > 0)
                measure(*cell);
            return;
        }
        // Equal data pointers show two choice texts to be the same without reading them; contents
        // are compared only when the pointers differ. Rows alternating between two lists measure
        // them again at each change, with the same result.
        if (choices.constData() != measured.constData() && choices != measured) {
            measured = choices;
            offered.clear();
            // Of "Red|-|Blue", Red and Blue are measured and offered.
            for (const QStringView choice : QStringView(measured).split(u'|')) {
                if (choice == u"-")   // a separator of the menu
                    continue;
                offered.insert(choice);
                widest = std::max(widest, TextWidth(choice, byShape));
            }
        }
        if (cell && cell->text.size > 0 && !offered.contains(model.View(cell->text)))
            measure(*cell);
    };
    // A source's rows are read as they are asked for: those a width decision reads.
    if (model.Source()) {
        for (const int row : list.SampledRows())
            read(row);
    } else {
        for (int row = 0; row < model.Rows(); ++row)
            read(row);
    }
    return widest;
}

int CellTextWidths::TextWidth(QStringView text, bool byShape)
{
    if (text.isEmpty())
        return 0;
    // The view given back may lie in m_escaped, which the next call may overwrite, so it is
    // measured at once.
    text = SpecialListbox::AsShown(text, m_escaped);
    return byShape ? m_bound.Width(text) : m_bound.Exact(text.toString());
}

int CellTextWidths::GlyphWidth(const QString& text) const
{
    // Each yes/no glyph is drawn as a square picture the height of the text.
    return TypedListGridDelegate::GlyphTextWidth(m_metrics, text, m_metrics.height());
}

int CellTextWidths::ShapeWidth(bool amount, bool negative, int digits)
{
    // A reference, so the width worked out below lands in the table and the next call with this
    // shape returns at once.
    int& width = m_shapeWidths[amount][negative][digits];
    if (width >= 0)
        return width;
    // The widest figure of the shape, all nines: an amount's with its cents, within the range
    // (the digit kept for rounding up would take the largest beyond it).
    QString text;
    if (!amount) {
        // Three digits give 10^3 - 1 = 999. The count is held at 18, because nineteen nines do not
        // fit qint64.
        const qint64 nines = digits == 0 ? 0 : qint64(std::pow(10.0, std::min(digits, 18)) - 1);
        text = NumberFormat::Format(negative ? -nines : nines, m_integerFormat);
    } else {
        const qint64 nines = digits == 0 ? 0 : qint64(std::pow(10.0, std::min(digits, 14)) - 1);
        // Held to LargestRaw so that the value still formats as a figure, not as the words of one
        // out of range.
        const Currency value = digits == 0 ? Currency()
                                           : Currency::FromRaw(std::min(nines * Currency::Scale + 9900, Currency::LargestRaw));
        text = NumberFormat::Format(negative ? -value : value, m_currencyFormat, NumberFormat::Form::UserLocale);
    }
    // Sign and separators stay: if 8 is the widest digit, -999 is measured as -888.
    for (QChar& c : text)
        if (c.isDigit())
            c = m_widestDigit;
    width = m_metrics.horizontalAdvance(text);
    return width;
}

int CellTextWidths::DayWidth(qint64 day)
{
    // A day is formatted and measured once in the object's life; entries are not dropped, so the
    // table grows with the distinct days met.
    const auto known = m_dayWidths.constFind(day);
    if (known != m_dayWidths.constEnd())
        return *known;
    const int width = m_metrics.horizontalAdvance(kvExtendsDate::FormattedDate(QDate::fromJulianDay(day), m_dateFormat));
    m_dayWidths.insert(day, width);
    return width;
}
