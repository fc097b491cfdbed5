#include "controls/ColumnFitting.h"

#include "controls/ListBoxHeading.h"
#include "controls/SharedWidths.h"
#include "controls/TextBound.h"
#include "controls/TypedListGrid.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <utility>

#include <algorithm>
#include <numeric>

namespace {

constexpr int kCodeEnds = 4;   // the characters of each end of a code that always show

// The fewest characters of each end, no fewer than kCodeEnds, that tell the codes apart (all
// different), and the room the widest of them takes so shown: `whole` measures a code shown
// whole, `cut` one cut to its start and end.
template <typename Whole, typename Cut>
int TellingEndsNeed(const QVector<QStringView>& codes, Whole whole, Cut cut)
{
    qsizetype longest = 0;
    for (const QStringView code : codes)
        longest = std::max(longest, code.size());
    // A cut code shows as its start and its end, a whole one as itself (with no end apart:
    // a cut one's end is never empty).
    QSet<std::pair<QStringView, QStringView>> shown;
    for (int chars = kCodeEnds;; ++chars) {
        shown.clear();
        bool alike = false;
        int widest = 0;
        for (const QStringView code : codes) {
            qsizetype head = 0;
            qsizetype tail = 0;
            std::pair<QStringView, QStringView> key;
            if (SpecialListbox::CodeEndsCut(code, chars, head, tail)) {
                key = {code.first(head), code.last(tail)};
                widest = std::max(widest, cut(key.first, key.second));
            } else {
                key = {code, QStringView()};
                widest = std::max(widest, whole(code));
            }
            alike = alike || shown.contains(key);
            shown.insert(key);
        }
        if (!alike || 2 * qsizetype(chars) + 1 >= longest)
            return widest;
    }
}

const QString kFitterName = QStringLiteral("ColumnFitter");

// Keeps a list's columns fitted to the widths its contents need as the list is resized,
// and remembers the choices a refit needs.
class ColumnFitter : public QObject
{
public:
    // The list's code columns are its own (SetCodeColumns), read as it is measured.
    ColumnFitter(SpecialListbox* list, ListBoxHeading* heading, int flexColumn, const QVector<int>& wholeTexts,
                 const QVector<int>& names)
        : QObject(list), m_list(list), m_heading(heading), m_flexWanted(flexColumn), m_wholeTexts(wholeTexts),
          m_names(names)
    {
        setObjectName(kFitterName);
        list->viewport()->installEventFilter(this);
        // An emptied list shows its titles again rather than the widths of rows it no longer
        // holds; once the event that emptied it is over, as a refill that follows at once
        // fits the list itself.
        auto emptied = [this] {
            if (m_emptiedPending || !m_list || m_list->ListCount() > 0)
                return;
            m_emptiedPending = true;
            QMetaObject::invokeMethod(this, [this] {
                m_emptiedPending = false;
                if (m_list && m_list->ListCount() == 0 && !m_need.isEmpty()) {
                    Measure();
                    Apply();
                }
            }, Qt::QueuedConnection);
        };
        connect(list->model(), &QAbstractItemModel::modelReset, this, emptied);
        connect(list->model(), &QAbstractItemModel::rowsRemoved, this, emptied);
    }

    void Choose(ListBoxHeading* heading, int flexColumn, const QVector<int>& wholeTexts, const QVector<int>& names)
    {
        m_heading = heading;
        m_flexWanted = flexColumn;
        m_wholeTexts = wholeTexts;
        m_names = names;
    }

    void Measure();

    int TotalNeed() const { return std::accumulate(m_need.begin(), m_need.end(), 0); }

    // Figures, codes and names whole, other texts a word wide.
    int LeastNeed() const
    {
        int least = 0;
        for (int c = 0; c < m_need.size(); ++c)
            least += m_rank[c] == kText ? m_comfort[c] : m_need[c];
        return least;
    }

    // Figures and names whole, codes at their floor, other texts a letter wide.
    int NamesNeed() const
    {
        int least = 0;
        for (int c = 0; c < m_need.size(); ++c)
            least += m_rank[c] == kText ? m_least[c] : m_rank[c] == kCode ? m_codeFloor[c] : m_need[c];
        return least;
    }

    // What every column keeps before the list scrolls sideways.
    int FloorNeed() const
    {
        int least = 0;
        for (int c = 0; c < m_need.size(); ++c)
            least += FloorOf(c);
        return least;
    }

    // The width a column keeps however short the room, before the list scrolls instead.
    int FloorOf(int c) const
    {
        switch (m_rank[c]) {
        case kWhole: return m_wholeFloor[c];
        case kCode: return m_codeLeast[c];
        // A name keeps a word, or beside codes, which tell lines apart, a letter.
        case kName: return m_hasCodes ? m_least[c] : m_comfort[c];
        default: return m_hasNames ? m_least[c] : m_comfort[c];
        }
    }

    // What a column keeps when the floors are wider than the list: a name or other text gives
    // way to a letter (a name cut in view still tells its rows apart, one scrolled out of view
    // does not) before the list scrolls.
    int LowestOf(int c) const { return m_rank[c] == kName || m_rank[c] == kText ? m_least[c] : FloorOf(c); }

    // Gives `left` pixels to the columns from `first` on, by the rule told in the header, over
    // what each has; true when every one of them has all it needs, and `left` is what is over.
    bool Spread(QVector<int>& widths, int& left, int first) const
    {
        const int columns = widths.size();
        // Raises the columns `which` picks towards `target`: all the way when the room allows,
        // else each by its share of what is left, in proportion to what it still lacks.
        auto raise = [&](auto which, const QVector<int>& target) {
            qint64 lacking = 0;
            for (int c = 0; c < columns; ++c)
                if (which(c))
                    lacking += std::max(target[c] - widths[c], 0);
            if (lacking <= left) {
                for (int c = 0; c < columns; ++c)
                    if (which(c))
                        widths[c] = std::max(widths[c], target[c]);
                left -= int(lacking);
                return true;
            }
            const int room = left;
            for (int c = 0; c < columns; ++c) {
                if (!which(c) || target[c] <= widths[c])
                    continue;
                const int more = int(qint64(room) * (target[c] - widths[c]) / lacking);
                widths[c] += more;
                left -= more;
            }
            return false;
        };
        // Raises each column `which` picks to `target` where the room left allows, those that
        // lack the least first (the most columns reach it); one the room cannot bring there
        // waits for what is over.
        auto raiseWhereItFits = [&](auto which, const QVector<int>& target) {
            QVector<int> lacking;
            for (int c = 0; c < columns; ++c)
                if (which(c) && target[c] > widths[c])
                    lacking << c;
            std::stable_sort(lacking.begin(), lacking.end(),
                             [&](int a, int b) { return target[a] - widths[a] < target[b] - widths[b]; });
            for (const int c : std::as_const(lacking)) {
                if (target[c] - widths[c] <= left) {
                    left -= target[c] - widths[c];
                    widths[c] = target[c];
                }
            }
        };
        // The ranks room goes to when short, in order: codes that differ, names, other texts; a
        // code the same on every row tells nothing apart and comes last.
        const auto every = [first](int c) { return c >= first; };
        const auto ofRank = [&](int rank) {
            return [this, first, rank](int c) { return c >= first && m_rank[c] == rank && !m_repeated[c]; };
        };
        const int ranks[] = {kCode, kName, kText};
        // First most rows whole in every column, rank by rank: a column wide for a few rows
        // gives way to one cut on most of them.
        for (const int rank : ranks)
            raiseWhereItFits(ofRank(rank), m_most);
        // Then rank by rank: the columns that show most of their rows whole show them all where
        // the room allows; a column the room could not bring that far stays cut on most of its
        // rows whatever it is given, and gets the rank's room after them (an other text a word
        // first), then the rank shares what is left. Last a code the same on every row; cells
        // first, titles after: no title takes room while a cell is cut.
        QVector<bool> mostWhole(columns, false);
        for (int c = 0; c < columns; ++c)
            mostWhole[c] = widths[c] >= m_most[c];
        bool over = true;
        for (const int rank : ranks) {
            const auto inRank = ofRank(rank);
            raiseWhereItFits([&](int c) { return inRank(c) && mostWhole[c]; }, m_keep);
            over = (rank == kCode || raise(inRank, m_comfort)) && raise(inRank, m_most) && raise(inRank, m_keep);
            if (!over)
                break;
        }
        return over && raise([&](int c) { return every(c) && m_repeated[c]; }, m_keep) && raise(every, m_need);
    }

    // The widths in `available` pixels, by the rule told in the header.
    QVector<int> Share(int available) const
    {
        const int columns = m_need.size();
        QVector<int> widths(columns, 0);
        for (int c = 0; c < columns; ++c)
            widths[c] = FloorOf(c);
        int left = available - std::accumulate(widths.begin(), widths.end(), 0);
        if (left < 0) {
            QVector<int> lowest(columns, 0);
            for (int c = 0; c < columns; ++c)
                lowest[c] = LowestOf(c);
            const int lowestLeft = available - std::accumulate(lowest.begin(), lowest.end(), 0);
            if (lowestLeft < 0)
                return widths;   // the list scrolls, every column at its floor
            widths = lowest;
            left = lowestLeft;
        }
        if (Spread(widths, left, 0)) {
            const int taker = m_flex >= 0 && m_flex < columns ? m_flex : columns - 1;
            if (taker >= 0)
                widths[taker] += left;
        }
        return widths;
    }

    void Apply()
    {
        if (!m_list || m_need.isEmpty())
            return;
        const int available = m_list->viewport()->width();
        if (available <= 0)
            return;
        QVector<int> widths = Share(available);
        const int sum = std::accumulate(widths.begin(), widths.end(), 0);
        const bool fits = sum <= available;
        QScrollBar* bar = m_list->horizontalScrollBar();
        const int start = fits ? -1 : ViewStart(widths, sum, available, bar->value());
        // The view starts at a column's left edge (or in its margin), never halfway through a
        // date: where the columns end too soon for that, the room the view would show of the
        // column cut off goes to the columns in view whose cells lack it.
        if (start >= 0 && start > sum - available)
            Give(widths, start, start - (sum - available));
        QStringList entries;
        // Wider than the list: every column keeps its width and the list scrolls.
        for (int c = 0; c < widths.size(); ++c)
            entries << (fits && c == m_flex ? QStringLiteral("*") : QString::number(widths[c]));
        m_list->SetColumnWidths(entries.join(u','));
        if (start >= 0) {
            const int total = std::accumulate(widths.begin(), widths.end(), 0);
            // The view lays its columns out later; the range it will set is known now.
            if (bar->maximum() < total - available)
                bar->setRange(0, total - available);
            bar->setValue(start);
        }
    }

protected:
    // Where a list that scrolls sideways starts its view: at a column's edge or in its margin,
    // with its amounts and the pop-ups and boxes the user picks in, and its dates too when they
    // fit; what leaves the view is the texts and codes before them (and the pop-ups and boxes,
    // when they and the amounts cannot all show). A view that already shows them from a
    // column's edge stays where it is; -1 for a list with none, whose view is the user's.
    int ViewStart(const QVector<int>& widths, int sum, int available, int current) const
    {
        bool atEdge = false;
        for (int c = 0, edge = 0; c <= widths.size() && edge <= current; edge += widths.value(c), ++c)
            atEdge = atEdge || (current >= edge && current - edge <= SpecialListbox::kColumnPadding / 2);
        struct Kept { bool dates; bool picks; };
        const Kept kept[] = {{true, true}, {false, true}, {false, false}};
        for (const Kept& keep : kept) {
            int first = -1;
            int last = -1;
            int x = 0;
            for (int c = 0; c < widths.size(); ++c) {
                if (m_amount[c] || (keep.picks && m_picked[c]) || (keep.dates && m_figure[c])) {
                    if (first < 0)
                        first = x;
                    last = x + widths[c];
                }
                x += widths[c];
            }
            if (last < 0 || ((keep.dates || keep.picks) && last - first > available))
                continue;
            // The user's own scroll stays: one within the columns' own range, from an edge.
            if (atEdge && current <= sum - available && first >= current && last - current <= available)
                return current;
            // The column the view would start in goes out of view whole, unless no more than its
            // margin would be hidden.
            const int needed = std::max(last - available, 0);
            int start = 0;
            for (int c = 0, edge = 0; c < widths.size() && edge < needed; edge += widths[c], ++c)
                start = needed - edge <= SpecialListbox::kColumnPadding / 2 ? needed : edge + widths[c];
            return std::min(first, start);
        }
        return -1;
    }

    // Gives `room` to the columns in view from `start` whose cells lack it, by the same rule
    // as the list's width; what is over to the column in view that lacks the most, or the last.
    void Give(QVector<int>& widths, int start, int room) const
    {
        int first = 0;
        for (int x = 0; first < widths.size() && x < start; ++first)
            x += widths[first];
        Spread(widths, room, first);
        if (room <= 0)
            return;
        int gainer = widths.size() - 1;
        int lacking = 0;
        for (int c = 0, x = 0; c < widths.size(); x += widths[c], ++c) {
            if (x >= start && m_keep[c] - widths[c] > lacking) {
                lacking = m_keep[c] - widths[c];
                gainer = c;
            }
        }
        widths[gainer] += room;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_list && watched == m_list->viewport())
            Apply();
        return QObject::eventFilter(watched, event);
    }

private:
    // What the rows a width decision reads tell of a text column: the room that shows more
    // than half of them whole, whether they all hold one value (more than one row), and for a
    // column of codes the room of the ends that tell them apart.
    struct RowsRead
    {
        int most = 0;
        bool oneValue = false;
        int ends = 0;
    };
    // Read again only when the list's contents, its font or the kinds of its columns change.
    const QVector<RowsRead>& ReadRows(const QVector<int>& rank, const QFont& font);

    // The kinds of column: shown whole always (figures, dates, pop-ups), codes, names and
    // other texts, which share what is left as the header tells.
    enum Rank { kWhole, kCode, kName, kText };

    QPointer<SpecialListbox> m_list;
    QPointer<ListBoxHeading> m_heading;
    int m_flexWanted;
    QVector<int> m_wholeTexts;
    QVector<int> m_names;
    int m_flex = -1;
    QVector<int> m_need;
    QVector<int> m_rank;
    QVector<int> m_comfort;   // a word and the title, no more than most rows need
    QVector<int> m_least;     // a letter and an ellipsis, never less than the title's first letter
    QVector<int> m_codeFloor; // a code's telling ends and its whole title
    QVector<int> m_codeLeast; // a code's telling ends and its title's first letter
    QVector<bool> m_repeated; // a code column whose rows all hold one value
    QVector<int> m_keep;      // the room a column's cells need, and its title's first letter
    QVector<int> m_most;      // the room that shows more than half of its rows whole
    QVector<int> m_wholeFloor; // what a column shown whole keeps: its cells, and a figure's title
    QVector<bool> m_amount;   // an amount or other number, last to leave the view
    QVector<bool> m_figure;   // an amount, number or date
    QVector<bool> m_picked;   // a pop-up or yes/no box the user picks in, kept in view with the amounts
    bool m_hasNames = false;
    bool m_hasCodes = false;
    bool m_emptiedPending = false;
    QVector<RowsRead> m_read;
    quint64 m_readGeneration = ~quint64(0);
    QString m_readFont;
    QVector<int> m_readRank;
};

const QVector<ColumnFitter::RowsRead>& ColumnFitter::ReadRows(const QVector<int>& rank, const QFont& font)
{
    SpecialListbox* list = m_list;
    if (m_readGeneration == list->ContentsGeneration() && m_readFont == font.key() && m_readRank == rank)
        return m_read;
    m_readGeneration = list->ContentsGeneration();
    m_readFont = font.key();
    m_readRank = rank;
    m_read = QVector<RowsRead>(rank.size());
    // A long list is read from a sample, each text measured by the sum of its characters'
    // advances (the cells are drawn without kerning), so that a list of many distinct
    // references is not shaped text by text.
    const QVector<int> sampled = list->SampledRows();
    if (sampled.isEmpty())
        return m_read;
    // The advances learnt stay with the list for the next reading in the same font.
    TextBound& bound = list->MeasuringBound(font);
    auto need = [&](QStringView text) {
        return text.isEmpty() ? 0 : bound.Width(text) + SpecialListbox::kColumnPadding;
    };
    // A code's ends are measured apart from their ellipsis, which lies beyond the advances
    // kept at hand.
    const int ellipsis = QFontMetrics(font).horizontalAdvance(QChar(0x2026));
    auto endsNeed = [&](QStringView head, QStringView tail) {
        return bound.Width(head) + ellipsis + bound.Width(tail) + SpecialListbox::kColumnPadding;
    };
    QVector<QString> texts(sampled.size());
    QVector<int> rowNeeds(sampled.size());
    for (int c = 0; c < rank.size(); ++c) {
        if (rank[c] == kWhole)
            continue;
        bool oneValue = true;
        // Rows that repeat a text share it: measured once.
        SharedWidths shared;
        for (qsizetype i = 0; i < sampled.size(); ++i) {
            texts[i] = list->Cell(sampled[i], c);
            rowNeeds[i] = shared.Of(texts[i], need);
            oneValue = oneValue && texts[i] == texts[0];
        }
        auto middle = rowNeeds.begin() + rowNeeds.size() / 2;
        std::nth_element(rowNeeds.begin(), middle, rowNeeds.end());
        m_read[c].most = *middle;
        m_read[c].oneValue = sampled.size() > 1 && oneValue;
        if (rank[c] != kCode || m_read[c].oneValue)
            continue;
        QSet<QStringView> distinct;
        QVector<QStringView> codes;
        for (const QString& text : std::as_const(texts))
            if (!text.isEmpty() && !distinct.contains(text)) {
                distinct.insert(text);
                codes << text;
            }
        m_read[c].ends = TellingEndsNeed(codes, need, endsNeed);
    }
    return m_read;
}

void ColumnFitter::Measure()
{
    SpecialListbox* list = m_list;
    const int columns = list->columnCount();
    const QStringList titles = list->InitialValue.isEmpty() ? QStringList() : list->InitialValue.split(u'\t');
    QVector<int> need(columns, 0);
    // Measured in the font the cells are drawn in.
    const QFont cellFont = list->font();
    const QFontMetrics cellMetrics(cellFont);
    // Titles are drawn in the heading's font inside a margin on both sides.
    const ListBoxHeading* heading = m_heading ? m_heading.data() : list->findChild<ListBoxHeading*>();
    const QFontMetrics titleMetrics(heading ? SpecialListbox::LayoutFont(heading->TextFont, heading->TextSize) : cellFont);
    QVector<int> title(columns, 0);
    for (int c = 0; c < columns && c < titles.size(); ++c)
        title[c] = titleMetrics.horizontalAdvance(titles[c] + u' ') + SpecialListbox::kColumnPadding;
    // What the cells need, apart from the titles; 0 for a column with nothing to show.
    QVector<int> cells(columns, 0);
    const bool filled = list->ListCount() > 0;
    if (filled) {
        const QVector<int> widest = list->WidestCellTexts(cellFont);
        // A zero amount shows a blank: a column of blanks shows nothing.
        const int blank = cellMetrics.horizontalAdvance(u' ');
        for (int c = 0; c < columns; ++c)
            if (widest.value(c) > blank)
                cells[c] = widest.value(c) + SpecialListbox::kColumnPadding;
    }
    const int wordRoom = cellMetrics.horizontalAdvance(QStringLiteral("Wholesale")) + SpecialListbox::kColumnPadding;
    const int leastRoom = cellMetrics.horizontalAdvance(QStringLiteral("W\u2026")) + SpecialListbox::kColumnPadding;
    // A heading shortened shows at least its first letter before the ellipsis, within the
    // margins the heading keeps by the column's alignment (none when centred).
    QVector<int> titleLeast(columns, 0);
    for (int c = 0; c < columns && c < titles.size(); ++c) {
        if (titles[c].isEmpty())
            continue;
        const int alignment = list->ColumnAlignment(c);
        const int margins = alignment == 2 ? 0 : alignment == 3 || alignment == 4 ? 8 : 12;
        titleLeast[c] = std::min(title[c], titleMetrics.horizontalAdvance(titles[c].left(1) + QChar(0x2026)) + margins
                                               + 2);   // 2: rounding
    }

    // Dates, figures, pop-ups and yes/no show whole, as do centred or right-aligned columns
    // and the codes the caller names; texts keep to the left and may be shortened, names last.
    QVector<int> rank(columns, kText);
    QVector<int> comfort(columns, 0);
    QVector<int> least(columns, 0);
    QVector<int> codeFloor(columns, 0);
    QVector<int> codeLeast(columns, 0);
    QVector<bool> repeated(columns, false);
    QVector<int> keep(columns, 0);
    QVector<int> wholeFloor(columns, 0);
    QVector<bool> amount(columns, false);
    QVector<bool> figures(columns, false);
    QVector<bool> picked(columns, false);
    QVector<int> most(columns, 0);
    for (int c = 0; c < columns; ++c) {
        const QString type = list->ColumnType(c);
        // A pop-up cell draws its arrows on both sides of the text, and an empty one is still
        // there to be picked from.
        if (type == u"L" && filled)
            cells[c] = std::max(cells[c], SpecialListbox::kColumnPadding) + SpecialListbox::kPopupArrows;
        need[c] = std::max(title[c], cells[c]);
        const int alignment = list->ColumnAlignment(c);
        const bool figure = type == u"C" || type == u"N" || type == u"D" || type == u"I";
        amount[c] = type == u"C" || type == u"N" || type == u"I";
        figures[c] = figure;
        picked[c] = (type == u"L" || type == u"B") && list->ColEdit().value(c).compare(u"Y", Qt::CaseInsensitive) == 0;
        if (figure || type == u"L" || type == u"B" || alignment == 2 || alignment == 3 || alignment == 4
            || m_wholeTexts.contains(c))
            rank[c] = kWhole;
        else if (list->IsCodeColumn(c))
            rank[c] = kCode;
        else if (m_names.contains(c))
            rank[c] = kName;
        // Room beyond a column's cells and its title's first letter is room it does not need
        // while another column is cut; a filled figure column keeps its whole title.
        keep[c] = std::max(cells[c], std::min(title[c], titleLeast[c]));
        // An empty list shows its titles; an empty column among filled ones gives way to its
        // title's first letter.
        wholeFloor[c] = !filled ? need[c] : cells[c] > 0 && figure ? need[c] : keep[c];
        comfort[c] = std::min(keep[c], std::max(wordRoom, titleLeast[c]));
        least[c] = std::min(keep[c], std::max(leastRoom, titleLeast[c]));
        most[c] = keep[c];
        codeFloor[c] = std::min(need[c], title[c]);
        codeLeast[c] = std::min(keep[c], titleLeast[c]);
    }
    const QVector<RowsRead>& read = ReadRows(rank, cellFont);
    for (int c = 0; c < columns && filled; ++c) {
        if (rank[c] == kWhole)
            continue;
        // The room that shows more than half of the rows whole: a column wide for a few rows
        // gives way to one cut on most of them.
        most[c] = std::min(keep[c], std::max(read[c].most, titleLeast[c]));
        if (rank[c] != kCode) {
            // A word is no floor for a column whose rows mostly need less.
            comfort[c] = std::min(comfort[c], most[c]);
            least[c] = std::min(least[c], most[c]);
        }
        if (rank[c] == kCode) {
            // A code cut to a letter tells one line from another no more: its ends stay, as
            // many characters of each as tell its rows apart, with its title's first letter,
            // and its whole title given room. A code the same on every row tells nothing
            // apart, and gives way to a letter.
            repeated[c] = read[c].oneValue;
            const int ends = repeated[c] ? least[c] : read[c].ends;
            codeFloor[c] = std::min(need[c], std::max(ends, title[c]));
            codeLeast[c] = std::min(keep[c], std::max(ends, titleLeast[c]));
        }
    }
    int flex = m_flexWanted;
    if (flex < 0 || flex >= columns) {
        // The widest text takes the room to spare; with no text, the last column does.
        flex = -1;
        for (int c = 0; c < columns; ++c)
            if ((rank[c] == kText || rank[c] == kName) && (flex < 0 || need[c] > need[flex]))
                flex = c;
        if (flex < 0)
            flex = columns - 1;
    }
    m_need = need;
    m_rank = rank;
    m_comfort = comfort;
    m_least = least;
    m_codeFloor = codeFloor;
    m_codeLeast = codeLeast;
    m_repeated = repeated;
    m_keep = keep;
    m_most = most;
    m_wholeFloor = wholeFloor;
    m_amount = amount;
    m_figure = figures;
    m_picked = picked;
    m_hasNames = std::find(rank.begin(), rank.end(), int(kName)) != rank.end();
    m_hasCodes = std::find(rank.begin(), rank.end(), int(kCode)) != rank.end();
    m_flex = flex;
}

ColumnFitter* FitterOf(const SpecialListbox* list)
{
    return list ? list->findChild<ColumnFitter*>(kFitterName, Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

QVector<int> ColumnFitting::FairWidths(const QVector<int>& need, const QVector<bool>& whole, int available,
                                       int flexColumn, const QVector<int>& minimum)
{
    const int columns = need.size();
    QVector<int> widths(columns, 0);
    // Figures and codes take all they need, whatever the room: a cut figure misleads.
    int left = std::max(available, 0);
    for (int c = 0; c < columns; ++c) {
        if (whole.value(c) && c != flexColumn) {
            widths[c] = need[c];
            left -= need[c];
        }
    }
    left = std::max(left, 0);
    const bool hasFlex = flexColumn >= 0 && flexColumn < columns;
    QVector<int> texts;
    for (int c = 0; c < columns; ++c)
        if (!whole.value(c) || c == flexColumn)
            texts << c;
    if (texts.isEmpty())
        return widths;
    auto floorOf = [&](int c) { return std::min(minimum.value(c), need[c]); };
    qint64 wanted = 0;
    for (int c : texts)
        wanted += need[c];
    if (wanted <= left) {
        // Room for every text: each shows whole, the flexible one takes what is over.
        for (int c : texts)
            widths[c] = need[c];
        const int over = left - int(wanted);
        widths[hasFlex ? flexColumn : texts.constLast()] += over;
        return widths;
    }
    // Too little room: the texts share it in proportion to their widest text, none below its
    // minimum; a text whose share falls below its minimum keeps that and the rest share again.
    QVector<bool> fixed(columns, false);
    int remaining = left;
    for (bool changed = true; changed;) {
        changed = false;
        qint64 poolNeed = 0;
        for (int c : texts)
            if (!fixed[c])
                poolNeed += need[c];
        for (int c : texts) {
            if (fixed[c])
                continue;
            const qint64 share = poolNeed > 0 ? qint64(remaining) * need[c] / poolNeed : 0;
            if (share < floorOf(c)) {
                fixed[c] = true;
                widths[c] = floorOf(c);
                remaining = std::max(remaining - widths[c], 0);
                changed = true;
                break;
            }
        }
    }
    qint64 poolNeed = 0;
    int last = -1;
    for (int c : texts) {
        if (!fixed[c]) {
            poolNeed += need[c];
            last = c;
        }
    }
    if (last < 0)
        return widths;
    const int taker = hasFlex && !fixed[flexColumn] ? flexColumn : last;
    int given = 0;
    for (int c : texts) {
        if (fixed[c] || c == taker)
            continue;
        widths[c] = poolNeed > 0 ? int(qint64(remaining) * need[c] / poolNeed) : 0;
        given += widths[c];
    }
    widths[taker] = std::max(remaining - given, floorOf(taker));
    return widths;
}

void ColumnFitting::Fit(SpecialListbox* list, ListBoxHeading* heading, int flexColumn, const QVector<int>& wholeTexts,
                        const QVector<int>& nameColumns, const QVector<int>& codeColumns)
{
    if (!list)
        return;
    ColumnFitter* fitter = FitterOf(list);
    if (fitter)
        fitter->Choose(heading, flexColumn, wholeTexts, nameColumns);
    else
        fitter = new ColumnFitter(list, heading, flexColumn, wholeTexts, nameColumns);
    // What does not fit scrolls sideways rather than being cut.
    list->SetScrollBarHorizontal(true);
    list->SetCodeColumns(codeColumns);
    fitter->Measure();
    fitter->Apply();
}

bool ColumnFitting::Refit(SpecialListbox* list)
{
    ColumnFitter* fitter = FitterOf(list);
    if (!fitter)
        return false;
    list->SetScrollBarHorizontal(true);
    fitter->Measure();
    fitter->Apply();
    return true;
}

int ColumnFitting::WholeWidth(const SpecialListbox* list)
{
    const ColumnFitter* fitter = FitterOf(list);
    if (!fitter || fitter->TotalNeed() == 0)
        return 0;
    return fitter->TotalNeed() + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
}

int ColumnFitting::NamesWidth(const SpecialListbox* list)
{
    const ColumnFitter* fitter = FitterOf(list);
    if (!fitter || fitter->TotalNeed() == 0)
        return 0;
    return fitter->NamesNeed() + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
}

int ColumnFitting::LeastWidth(const SpecialListbox* list)
{
    const ColumnFitter* fitter = FitterOf(list);
    if (!fitter || fitter->TotalNeed() == 0)
        return 0;
    return fitter->LeastNeed() + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
}

int ColumnFitting::FloorWidth(const SpecialListbox* list)
{
    const ColumnFitter* fitter = FitterOf(list);
    if (!fitter || fitter->TotalNeed() == 0)
        return 0;
    return fitter->FloorNeed() + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
}
