#include "controls/ColumnFitting.h"

#include "controls/ListBoxHeading.h"
#include "controls/list/SharedWidths.h"
#include "controls/list/TextBound.h"
#include "controls/list/TypedListGrid.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <utility>

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <numeric>

namespace {

constexpr int kCodeEnds = 4;   // the characters of each end of a code that always show
constexpr int kAccountChars = 8;   // the first characters of an account's id that always show
constexpr int kReadableChars = 12;   // the first characters of a text a reader tells its rows by
constexpr int kTitleChars = 4;   // the first characters of a title that show before any title shows whole

// The fewest characters, from `least` on, with which the codes show apart, and the room the
// widest of them takes so shown; `key` gives a code's key with so many characters and whether
// it shows whole (all whole, they show apart at the most), `room` the room it then takes.
struct Telling
{
    int chars = 0;
    int need = 0;
};

using ShownKey = std::pair<QStringView, QStringView>;

// The keys of one showing of a column's codes, told apart by their characters: a table of a
// few hundred, emptied for each showing tried by counting the showings (a slot of another
// showing is free).
class ShownKeys
{
public:
    explicit ShownKeys(qsizetype most) : m_slots(size_t(std::bit_ceil(size_t(std::max<qsizetype>(most, 8)) * 2))) {}
    void Clear() { ++m_showing; }
    // False when a key alike was added before.
    bool Add(const ShownKey& key)
    {
        const quint64 hash = Hash(key.first) * 31 + Hash(key.second);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.showing != m_showing) {
                slot = Slot{hash, m_showing, key};
                return true;
            }
            if (slot.hash == hash && slot.key == key)
                return false;
        }
    }

private:
    static quint64 Hash(QStringView text)
    {
        quint64 hash = quint64(text.size()) * 0x9E3779B97F4A7C15ULL;
        for (const QChar c : text)
            hash = (hash ^ c.unicode()) * 0x100000001B3ULL;
        return hash ^ (hash >> 31);
    }
    struct Slot
    {
        quint64 hash = 0;
        quint64 showing = 0;   // the showing the key belongs to
        ShownKey key;
    };
    std::vector<Slot> m_slots;
    quint64 m_showing = 1;
};

// Only fewer characters than `below` are looked for: with no such, the answer is `below`
// characters and no room.
template <typename Key, typename Room>
Telling FewestTelling(const QVector<QStringView>& codes, int least, Key key, Room room,
                      int below = std::numeric_limits<int>::max())
{
    ShownKeys seen(codes.size());
    auto apart = [&](int chars) {
        seen.Clear();
        bool alike = false;
        bool allWhole = true;
        for (const QStringView code : codes) {
            bool whole = false;
            alike = !seen.Add(key(code, chars, whole)) || alike;
            allWhole = allWhole && whole;
        }
        return !alike || allWhole;
    };
    // Codes that show apart with so many characters of their ends show apart with more (each
    // end only grows, and a code shown whole is like no other), and every code shows whole
    // with as many as the longest has: the fewest is found from the least by strides that
    // double, then by halving.
    qsizetype longest = 0;
    for (const QStringView code : codes)
        longest = std::max(longest, code.size());
    const int whole = int(std::max<qsizetype>(least, longest));   // every code shows whole
    const int most = std::min(whole, below - 1);
    if (most < least || (most < whole && !apart(most)))
        return {below, 0};
    int low = least;
    int high = least;
    for (int stride = 1; !apart(high); stride *= 2) {
        low = high + 1;
        high = std::min(most, high + stride);
    }
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (apart(middle))
            high = middle;
        else
            low = middle + 1;
    }
    int widest = 0;
    for (const QStringView code : codes)
        widest = std::max(widest, room(code, high));
    return {high, widest};
}

// How a column of codes tells its rows apart: its fewest characters of each end, no fewer than
// the list's least (the start `lead` characters more), and the one end that tells them apart in
// fewer characters than the other (the tail when both do alike); with the room each form takes.
struct CodeForms
{
    SpecialListbox::CodeTelling telling;
    int ends = 0;   // both ends
    int end = 0;    // the one end, or both where it takes no less
};

// `whole` measures a code shown whole, `cut` one cut to its start and end (either may be empty).
template <typename Whole, typename Cut>
CodeForms TellingEnds(const QVector<QStringView>& codes, int lead, Whole whole, Cut cut)
{
    // A whole code shows as itself, a cut one as its ends, an end alone beside an ellipsis.
    static const QStringView ellipsis = u"\u2026";
    const Telling both = FewestTelling(
        codes, kCodeEnds,
        [lead](QStringView code, int chars, bool& isWhole) {
            qsizetype head = 0;
            qsizetype tail = 0;
            isWhole = !SpecialListbox::CodeEndsCut(code, chars, head, tail, lead);
            return isWhole ? ShownKey(code, QStringView()) : ShownKey(code.first(head), code.last(tail));
        },
        [&](QStringView code, int chars) {
            qsizetype head = 0;
            qsizetype tail = 0;
            return SpecialListbox::CodeEndsCut(code, chars, head, tail, lead) ? cut(code.first(head), code.last(tail))
                                                                             : whole(code);
        });
    auto oneEnd = [&](bool atTail, int below) {
        return FewestTelling(
            codes, 1,
            [atTail](QStringView code, int chars, bool& isWhole) {
                qsizetype kept = 0;
                isWhole = !SpecialListbox::CodeEndCut(code, chars, atTail, kept);
                if (isWhole)
                    return ShownKey(code, QStringView());
                return atTail ? ShownKey(ellipsis, code.last(kept)) : ShownKey(code.first(kept), ellipsis);
            },
            [&](QStringView code, int chars) {
                qsizetype kept = 0;
                if (!SpecialListbox::CodeEndCut(code, chars, atTail, kept))
                    return whole(code);
                return atTail ? cut(QStringView(), code.last(kept)) : cut(code.first(kept), QStringView());
            },
            below);
    };
    // The head is looked at only for fewer characters than the tail takes: it is the tail
    // when both take alike.
    const Telling tail = oneEnd(true, std::numeric_limits<int>::max());
    const Telling head = oneEnd(false, tail.chars);
    const bool atTail = tail.chars <= head.chars;
    const Telling& one = atTail ? tail : head;
    CodeForms forms;
    forms.telling.endChars = both.chars;
    forms.telling.lead = lead;
    // An end that takes no less room than both ends tells nothing more.
    forms.telling.end = one.need >= both.need ? SpecialListbox::CodeEnd::Both
                        : atTail            ? SpecialListbox::CodeEnd::Tail
                                            : SpecialListbox::CodeEnd::Head;
    forms.ends = both.need;
    forms.end = std::min(one.need, both.need);
    return forms;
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

    bool Measured() const { return !m_need.isEmpty(); }

    static int Sum(const QVector<int>& widths) { return std::accumulate(widths.begin(), widths.end(), 0); }

    int TotalNeed() const { return Sum(m_need); }
    // The readable least beside every title whole (a column empty on every row at its least):
    // short of it the other titles give way first.
    int ReadableNeed() const
    {
        int sum = 0;
        for (int c = 0; c < m_need.size(); ++c)
            sum += m_empty[c] ? m_readable[c] : m_titled[c];
        return sum;
    }
    // The codes at the one end that tells their rows apart (an account at its first 8 and last 4),
    // the texts at a letter (a name at its title), the pop-ups whole and the other titles at
    // their least.
    int FloorNeed() const
    {
        int sum = 0;
        for (int c = 0; c < m_need.size(); ++c)
            sum += m_rank[c] == kCode && !m_account[c]       ? m_oneEnd[c]
                   : m_rank[c] == kText || m_rank[c] == kName ? m_textLeast[c]
                                                              : m_readable[c];
        return sum;
    }

    // The names whole beside every title whole, every other column at its readable least.
    int NamesNeed() const
    {
        int sum = 0;
        for (int c = 0; c < m_need.size(); ++c)
            sum += m_empty[c]           ? m_readable[c]
                   : m_rank[c] == kName ? std::max(m_cells[c], m_titled[c])
                                        : m_titled[c];
        return sum;
    }

    // The widths in `available` pixels, by the rule told in the header. Each step moves its
    // columns one way only as `available` grows, and a step starts only when the one before
    // it has done all it can: a wider list never gives a column fewer pixels.
    QVector<int> Share(int available) const
    {
        QVector<int> widths = m_base;
        int left = available - Sum(widths);
        if (left < 0) {
            const auto codes = [this](int c) { return m_rank[c] == kCode; };
            const auto texts = [this](int c) { return m_rank[c] == kText || m_rank[c] == kName; };
            // The codes that tell each row apart first, then those a few values repeat on, whose
            // short values a few pixels less would cut; an account's id after every other code.
            const auto others = [this](int c) { return m_rank[c] == kCode && !m_account[c]; };
            GiveWay(widths, left, [&](int c) { return others(c) && !m_fewValues[c]; }, m_oneEnd);
            GiveWayInTurn(widths, left, [&](int c) { return others(c) && m_fewValues[c]; }, m_oneEnd);
            // Then the titles of the figures and dates, the longest first; the texts, each name
            // to its title; the pop-ups (those of codes first to the end that tells their
            // choices apart); the codes; the accounts; last the names' titles.
            GiveWayInOrder(widths, left, m_wholeTitleGiving, m_readable);
            GiveWay(widths, left, texts, m_textLeast);
            GiveWay(widths, left, [this](int c) { return m_popUp[c]; }, m_popUpLeast);
            GiveWay(widths, left, [this](int c) { return m_popUp[c]; }, m_lowest);
            GiveWay(widths, left, others, m_lowest);
            GiveWayInTurn(widths, left, [this](int c) { return m_account[c]; }, m_oneEnd);
            GiveWay(widths, left, codes, m_lowest);
            GiveWayInOrder(widths, left, m_nameTitleGiving, m_lowest);
            return widths;
        }
        // Every other title its first four characters, the longest last.
        RaiseInOrder(widths, left, m_titleOrder, m_started);
        // The amounts kept room for, the least lacking first, before the other titles whole: a
        // pick moves no figure while the titles show their first characters.
        Raise(widths, left, [this](int c) { return m_held[c] > m_titled[c]; }, m_held);
        RaiseInOrder(widths, left, m_titleOrder, m_titled);
        const auto apart = [this](int rank) {
            return [this, rank](int c) { return m_rank[c] == rank && !m_repeated[c] && !m_empty[c]; };
        };
        Raise(widths, left, apart(kCode), m_cells);
        // A column the same on every row whole and the names' most rows, the least lacking first.
        Raise(widths, left, [this](int c) { return (m_repeated[c] || m_rank[c] == kName) && !m_empty[c]; }, m_most);
        Raise(widths, left, apart(kName), m_cells);
        Raise(widths, left, apart(kText), m_most);
        Raise(widths, left, apart(kText), m_cells);
        // Last, the titles of the columns empty on every row, which show nothing else: their
        // first letter, their first four characters, then whole.
        RaiseInOrder(widths, left, m_emptyOrder, m_cells);
        RaiseInOrder(widths, left, m_emptyOrder, m_started);
        RaiseInOrder(widths, left, m_emptyOrder, m_titled);
        if (left > 0 && m_flex >= 0 && m_flex < widths.size())
            widths[m_flex] += left;
        return widths;
    }

    void Apply()
    {
        if (!m_list || m_need.isEmpty())
            return;
        const int available = m_list->viewport()->width();
        if (available <= 0)
            return;
        const QVector<int> widths = Share(available);
        const bool fits = Sum(widths) <= available;
        QStringList entries;
        // Wider than the list: every column keeps its width and the list scrolls.
        for (int c = 0; c < widths.size(); ++c)
            entries << (fits && c == m_flex ? QStringLiteral("*") : QString::number(widths[c]));
        m_list->SetColumnWidths(entries.join(u','));
        // The view starts at its first column, which names the row: only the user scrolls.
        m_list->horizontalScrollBar()->setValue(0);
    }

protected:
    // Raises the columns `which` picks towards `target` with what `left` holds, those that
    // lack the least first, each all the way before the next gets a pixel: a short column is
    // never kept cut for a long one that stays cut anyway, and more room only ever adds.
    template <typename Which>
    static void Raise(QVector<int>& widths, int& left, Which which, const QVector<int>& target)
    {
        QVector<int> lacking;
        for (int c = 0; c < widths.size(); ++c)
            if (which(c) && target[c] > widths[c])
                lacking << c;
        std::stable_sort(lacking.begin(), lacking.end(),
                         [&](int a, int b) { return target[a] - widths[a] < target[b] - widths[b]; });
        RaiseInOrder(widths, left, lacking, target);
    }

    // Raises the columns of `order` towards `target`, each all the way before the next.
    static void RaiseInOrder(QVector<int>& widths, int& left, const QVector<int>& order, const QVector<int>& target)
    {
        for (const int c : order) {
            const int more = std::max(std::min(target[c] - widths[c], left), 0);
            widths[c] += more;
            left -= more;
        }
    }

    // While `left` is below 0 (the room lacking), lowers the columns `which` picks towards
    // `floor` (the first column's its own, where it names the row), each in proportion to what
    // it can give. The pixels go one at a time, each from the column with the most to give for
    // what it gave already, so that a pixel more of room gives one back and takes none.
    template <typename Which>
    static void GiveWay(QVector<int>& widths, int& left, Which which, const QVector<int>& floor)
    {
        QVector<int> spare(widths.size(), 0);
        for (int c = 0; c < widths.size(); ++c)
            if (which(c))
                spare[c] = std::max(widths[c] - floor[c], 0);
        QVector<int> given(widths.size(), 0);
        while (left < 0) {
            int from = -1;
            for (int c = 0; c < widths.size(); ++c)
                if (given[c] < spare[c]
                    && (from < 0 || qint64(spare[c]) * (given[from] + 1) > qint64(spare[from]) * (given[c] + 1)))
                    from = c;
            if (from < 0)
                return;
            ++given[from];
            --widths[from];
            ++left;
        }
    }

    // While `left` is below 0, lowers the columns `which` picks towards `floor`, the one with the
    // most to give first, each all the way before the next gives a pixel: a short column is
    // never cut for a long one that gives way anyway, and a pixel more of room gives one back.
    template <typename Which>
    static void GiveWayInTurn(QVector<int>& widths, int& left, Which which, const QVector<int>& floor)
    {
        QVector<int> giving;
        for (int c = 0; c < widths.size(); ++c)
            if (which(c) && widths[c] > floor[c])
                giving << c;
        std::stable_sort(giving.begin(), giving.end(),
                         [&](int a, int b) { return widths[a] - floor[a] > widths[b] - floor[b]; });
        GiveWayInOrder(widths, left, giving, floor);
    }

    // While `left` is below 0, lowers the columns of `order` towards `floor`, each all the way
    // before the next.
    static void GiveWayInOrder(QVector<int>& widths, int& left, const QVector<int>& order, const QVector<int>& floor)
    {
        for (const int c : order) {
            const int less = std::min(widths[c] - floor[c], -left);
            if (less <= 0)
                continue;
            widths[c] -= less;
            left += less;
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_list && watched == m_list->viewport())
            Apply();
        return QObject::eventFilter(watched, event);
    }

private:
    // What the rows a width decision reads tell of a text column: the room that shows more
    // than half of them whole, whether they all hold one value (more than one row), the room
    // of the first characters a reader reads them by, and for a column of codes whether a few
    // values repeat on them (an account, a type) and the room of the ends that tell them
    // apart, both or one.
    struct RowsRead
    {
        int most = 0;
        bool oneValue = false;
        bool fewValues = false;   // codes: no more values than half the rows that show one
        int readable = 0;
        int ends = 0;
        int end = 0;
    };
    // Read again only when the list's contents, its font, the kinds of its columns or its names
    // change.
    const QVector<RowsRead>& ReadRows(const QVector<int>& rank, const QFont& font);
    // The width of a text in that font, remembered: the titles and the few texts measured
    // with them are the same at every fitting.
    auto FixedWidths(const QFont& font)
    {
        TextBound& bound = m_fixedWidths.try_emplace(font.key(), font).first->second;
        return [&bound](const QString& text) { return bound.Exact(text); };
    }

    // The kinds of column: shown whole always (figures, dates, pop-ups but those of codes),
    // codes, names and other texts.
    enum Rank { kWhole, kCode, kName, kText };

    QPointer<SpecialListbox> m_list;
    QPointer<ListBoxHeading> m_heading;
    int m_flexWanted;
    QVector<int> m_wholeTexts;
    QVector<int> m_names;
    int m_flex = -1;
    QVector<int> m_rank;
    QVector<bool> m_repeated;  // a text or code column whose rows all hold one value
    QVector<bool> m_fewValues; // a code column whose rows repeat a few values (or one)
    QVector<bool> m_account;   // a code column (or pop-up) the caller names (accounts' ids), not empty
    QVector<bool> m_empty;     // a text or code column that shows nothing on any row of a filled list
    QVector<int> m_need;       // the column whole, its title too
    QVector<int> m_cells;      // its cells whole and its title's first letter
    QVector<int> m_readable;   // steps 1-3 of the rule
    QVector<int> m_base;       // that and the leading titles whole
    QVector<int> m_textLeast;  // what a text keeps as the texts give way: a name its title
    QVector<int> m_started;    // that and the title's first characters
    QVector<int> m_titled;     // that and the title whole
    QVector<int> m_held;       // the title whole and the amounts the list keeps room for
    QVector<int> m_titleOrder; // the columns that show something by their titles' room, the figures' first
    QVector<int> m_wholeTitleGiving;   // the figures' and other columns shown whole whose titles lead, the longest first
    QVector<int> m_nameTitleGiving;    // the names', whose titles lead too, the longest first
    QVector<int> m_emptyOrder; // the columns empty on every row, likewise
    QVector<int> m_most;       // what shows more than half of its rows whole; all, the same on every row
    QVector<int> m_oneEnd;     // what a code keeps when those are too wide: its telling end
    QVector<int> m_lowest;     // what a code keeps when even that is too wide, and a pop-up
    QVector<bool> m_popUp;     // a pop-up column of a filled list
    QVector<int> m_popUpLeast; // what a pop-up keeps as the pop-ups give way: a letter, one of codes its telling end
    bool m_emptiedPending = false;
    QVector<RowsRead> m_read;
    quint64 m_readGeneration = ~quint64(0);
    QString m_readFont;
    QVector<int> m_readRank;
    QVector<int> m_readNames;
    std::map<QString, TextBound> m_fixedWidths;   // by font key
};

const QVector<ColumnFitter::RowsRead>& ColumnFitter::ReadRows(const QVector<int>& rank, const QFont& font)
{
    SpecialListbox* list = m_list;
    if (m_readGeneration == list->ContentsGeneration() && m_readFont == font.key() && m_readRank == rank
        && m_readNames == m_names)
        return m_read;
    m_readGeneration = list->ContentsGeneration();
    m_readFont = font.key();
    m_readRank = rank;
    m_readNames = m_names;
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
    // A cut code is measured apart from its ellipsis, which lies beyond the advances
    // kept at hand.
    const int ellipsis = QFontMetrics(font).horizontalAdvance(QChar(0x2026));
    auto endsNeed = [&](QStringView head, QStringView tail) {
        return bound.Width(head) + ellipsis + bound.Width(tail) + SpecialListbox::kColumnPadding;
    };
    // A text's first characters are measured as the grid shortens it, with its ellipsis, and
    // a pixel either side for the shortening's rounding; texts that begin alike (payees of one
    // firm) are measured once, by their first characters.
    QHash<QStringView, int> beginnings;   // of the column being read
    auto readableNeed = [&](QStringView text) {
        if (text.size() <= kReadableChars)
            return need(text);
        const QStringView beginning = text.left(kReadableChars);
        const auto found = beginnings.constFind(beginning);
        if (found != beginnings.constEnd())
            return *found;
        const int width = bound.Exact(beginning.toString() + QChar(0x2026)) + SpecialListbox::kColumnPadding + 2;
        beginnings.insert(beginning, width);
        return width;
    };
    // A pop-up of codes (accounts' ids) is judged on its choices, every one offered on the rows
    // read, and on a shown text that is none of them: a pick shows as the column was measured,
    // and moves no column. Its cells keep their arrows beside the code.
    auto readChoices = [&](int c) {
        QStringList offered;   // the rows' texts of choices, each once, kept while their codes are read
        QStringList escaped;   // codes shown otherwise than written
        QVector<QString> shownScratch(sampled.size());
        QSet<QStringView> distinct;
        QVector<QStringView> codes;
        auto take = [&](QStringView code) {
            if (code.isEmpty() || distinct.contains(code))
                return;
            distinct.insert(code);
            codes << code;
        };
        for (qsizetype i = 0; i < sampled.size(); ++i) {
            const QStringView shown = list->CellView(sampled[i], c, shownScratch[i]);
            const QString choices = list->DropList(sampled[i], c);
            // The rows of a fill share one text of choices.
            if (!choices.isEmpty() && (offered.isEmpty() || !choices.isSharedWith(offered.last()))
                && !offered.contains(choices))
                offered << choices;
            take(shown);
        }
        for (const QString& choices : std::as_const(offered))
            for (const QStringView choice : QStringView(choices).split(u'|')) {
                if (choice == u"-")   // a separator of the menu
                    continue;
                QString scratchOne;
                const QStringView code = SpecialListbox::AsShown(choice, scratchOne);
                if (code.data() == scratchOne.constData()) {
                    escaped << scratchOne;
                    take(escaped.last());
                } else {
                    take(code);
                }
            }
        const int lead = m_names.contains(c) ? kAccountChars - kCodeEnds : 0;
        const CodeForms forms = TellingEnds(
            codes, lead, [&](QStringView code) { return need(code) + SpecialListbox::kPopupArrows; },
            [&](QStringView head, QStringView tail) { return endsNeed(head, tail) + SpecialListbox::kPopupArrows; });
        m_read[c].ends = forms.ends;
        m_read[c].end = codes.size() > 1 ? forms.end : 0;
        list->SetCodeTelling(c, forms.telling);
    };
    // The rows' texts seen where the list keeps them; a formatted value in a scratch of its row.
    QVector<QString> scratch(sampled.size());
    QVector<QStringView> texts(sampled.size());
    QVector<int> rowNeeds(sampled.size());
    for (int c = 0; c < rank.size(); ++c) {
        if (rank[c] == kWhole)
            continue;
        if (list->ColumnType(c) == u"L") {
            readChoices(c);
            continue;
        }
        bool oneValue = true;
        int readable = 0;
        // Rows that repeat a text share it: measured once.
        SharedWidths shared;
        SharedWidths sharedReadable;
        beginnings.clear();
        // A blank row (an opening balance's account, say) tells nothing apart either.
        qsizetype filled = -1;
        for (qsizetype i = 0; i < sampled.size(); ++i) {
            texts[i] = list->CellView(sampled[i], c, scratch[i]);
            rowNeeds[i] = shared.Of(texts[i], need);
            readable = std::max(readable, sharedReadable.Of(texts[i], readableNeed));
            if (texts[i].isEmpty())
                continue;
            if (filled < 0)
                filled = i;
            oneValue = oneValue && texts[i] == texts[filled];
        }
        auto middle = rowNeeds.begin() + rowNeeds.size() / 2;
        std::nth_element(rowNeeds.begin(), middle, rowNeeds.end());
        m_read[c].most = *middle;
        m_read[c].readable = readable;
        m_read[c].oneValue = sampled.size() > 1 && oneValue && filled >= 0;
        if (rank[c] != kCode || filled < 0)
            continue;
        QSet<QStringView> distinct;
        QVector<QStringView> codes;
        qsizetype shown = 0;
        for (const QStringView text : std::as_const(texts)) {
            if (text.isEmpty())
                continue;
            ++shown;
            if (!distinct.contains(text)) {
                distinct.insert(text);
                codes << text;
            }
        }
        m_read[c].fewValues = m_read[c].oneValue || codes.size() * 2 <= shown;
        // An account's id (a code named among the names) reads by its first characters.
        const int lead = m_names.contains(c) ? kAccountChars - kCodeEnds : 0;
        const CodeForms forms = TellingEnds(codes, lead, need, endsNeed);
        m_read[c].ends = forms.ends;
        m_read[c].end = forms.end;
        // The grid shows a code cut short by the same ends; one the same on every row tells
        // nothing apart by one end, and keeps both.
        list->SetCodeTelling(c, m_read[c].oneValue
                                    ? SpecialListbox::CodeTelling{kCodeEnds, SpecialListbox::CodeEnd::Both, lead}
                                    : forms.telling);
    }
    return m_read;
}

void ColumnFitter::Measure()
{
    SpecialListbox* list = m_list;
    const int columns = list->columnCount();
    const QStringList titles = list->InitialValue.isEmpty() ? QStringList() : list->InitialValue.split(u'\t');
    // Measured in the font the cells are drawn in.
    const QFont cellFont = list->font();
    const QFontMetrics cellMetrics(cellFont);
    // Titles are drawn in the heading's font inside a margin on both sides.
    const ListBoxHeading* heading = m_heading ? m_heading.data() : list->findChild<ListBoxHeading*>();
    const QFont titleFont = heading ? SpecialListbox::LayoutFont(heading->TextFont, heading->TextSize) : cellFont;
    const auto titleWidth = FixedWidths(titleFont);
    const auto cellWidth = FixedWidths(cellFont);
    // A title whole takes the room the heading draws it in: its text and the margins kept by
    // the column's alignment.
    QVector<int> title(columns, 0);
    for (int c = 0; c < columns && c < titles.size(); ++c) {
        const ListBoxHeading::TitlePlace place = ListBoxHeading::PlaceOf(titles[c], list->ColumnAlignment(c));
        title[c] = titleWidth(place.text) + 2 * place.margin + 2;   // 2: rounding
    }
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
    // Amounts the list keeps room for (a page's widest of the accounts alike to the one shown)
    // take their room, filled or not, once the readable least, the leading titles and the other
    // titles' first characters have theirs: a pick among those accounts moves no column where
    // the room holds it, and no code or title is cut for a band the rows leave blank.
    const QVector<int> figuresRoom = list->FiguresRoomWidths(cellFont);
    QVector<int> room(columns, 0);
    for (int c = 0; c < columns; ++c)
        if (figuresRoom.value(c) > 0)
            room[c] = figuresRoom.value(c) + SpecialListbox::kColumnPadding;
    const int letter = cellWidth(QStringLiteral("W\u2026")) + SpecialListbox::kColumnPadding;
    // A title shortened shows its first characters before the ellipsis, within the margins the
    // heading keeps by the column's alignment (none when centred): at the least its first
    // letter, and its first four before any title shows whole.
    QVector<int> titleLeast(columns, 0);
    QVector<int> titleStart(columns, 0);
    for (int c = 0; c < columns && c < titles.size(); ++c) {
        if (titles[c].isEmpty())
            continue;
        const int margins = 2 * ListBoxHeading::PlaceOf(titles[c], list->ColumnAlignment(c)).margin;
        auto shortened = [&](int chars) {
            return std::min(title[c], titleWidth(titles[c].left(chars) + QChar(0x2026)) + margins + 2);   // 2: rounding
        };
        titleLeast[c] = shortened(1);
        titleStart[c] = shortened(kTitleChars);
    }

    QVector<int> rank(columns, kText);
    QVector<bool> figure(columns, false);
    for (int c = 0; c < columns; ++c) {
        const QString type = list->ColumnType(c);
        // A pop-up cell draws its arrows on both sides of the text, and an empty one is still
        // there to be picked from.
        if (type == u"L" && filled)
            cells[c] = std::max(cells[c], SpecialListbox::kColumnPadding) + SpecialListbox::kPopupArrows;
        const int alignment = list->ColumnAlignment(c);
        figure[c] = type == u"C" || type == u"N" || type == u"D" || type == u"I";
        // A pop-up among the codes offers codes (among the names too, accounts' ids): it gives
        // way by their ends, judged on its choices.
        if (type == u"L" && list->IsCodeColumn(c) && !m_wholeTexts.contains(c))
            rank[c] = kCode;
        else if (figure[c] || type == u"L" || type == u"B" || alignment == 2 || alignment == 3 || alignment == 4
            || m_wholeTexts.contains(c))
            rank[c] = kWhole;
        else if (list->IsCodeColumn(c))
            rank[c] = kCode;
        else if (m_names.contains(c))
            rank[c] = kName;
    }
    // A column of texts or codes that shows nothing on any row (its cells blank) gives up its
    // room before any other column's text or title is cut. A figure or date column keeps its
    // title whatever its rows show: the title tells what its figures are (a ledger's debits and
    // credits), whichever of them the rows fill.
    QVector<bool> empty(columns, false);
    for (int c = 0; c < columns; ++c)
        empty[c] = filled && cells[c] == 0 && !figure[c];
    const QVector<RowsRead>& read = ReadRows(rank, cellFont);
    QVector<int> need(columns, 0);
    QVector<int> kept(columns, 0);
    QVector<int> readable(columns, 0);
    QVector<int> started(columns, 0);
    QVector<int> titled(columns, 0);
    QVector<int> held(columns, 0);
    QVector<int> most(columns, 0);
    QVector<int> floor(columns, 0);
    QVector<int> oneEnd(columns, 0);
    QVector<int> lowest(columns, 0);
    QVector<bool> repeated(columns, false);
    QVector<bool> popUp(columns, false);
    QVector<int> popUpLeast(columns, 0);
    for (int c = 0; c < columns; ++c) {
        need[c] = std::max({title[c], cells[c], room[c]});
        // An empty list shows its titles whole; else a title keeps its first letter until
        // every cell has its room.
        kept[c] = filled ? std::max(cells[c], titleLeast[c]) : std::max(title[c], cells[c]);
        // A pop-up keeps its arrows beside its letter.
        const bool choices = list->ColumnType(c) == u"L";
        const int least = std::min(kept[c], std::max(choices ? letter + SpecialListbox::kPopupArrows : letter, titleLeast[c]));
        repeated[c] = filled && rank[c] != kWhole && read[c].oneValue && !empty[c];
        if (empty[c]) {
            // Its cells' margins alone, its title in its tool tip.
            const QMargins margins = list->TextMargins(c);
            readable[c] = std::min(kept[c], margins.left() + margins.right());
        } else if (rank[c] == kWhole || !filled) {
            readable[c] = kept[c];
        } else if (repeated[c] && rank[c] != kCode) {
            readable[c] = least;
        } else if (rank[c] == kCode) {
            readable[c] = std::min(kept[c], std::max({read[c].ends, titleLeast[c], choices ? least : 0}));
        } else {
            readable[c] = std::min(kept[c], std::max(read[c].readable, least));
        }
        started[c] = std::max(readable[c], titleStart[c]);
        titled[c] = std::max(readable[c], title[c]);
        held[c] = std::max(titled[c], room[c]);
        most[c] = repeated[c] ? kept[c] : std::max(readable[c], std::min(kept[c], read[c].most));
        // A text gives way to a letter, a code to the one end that tells its rows apart and then
        // to a letter.
        floor[c] = (rank[c] == kText || rank[c] == kName) && !empty[c] ? least : readable[c];
        // Never narrower than the letter it goes to after. A code the same on every row has
        // no end that tells its rows apart: it goes to the letter with the others' ends.
        if (rank[c] == kCode && filled && !empty[c])
            oneEnd[c] = repeated[c] ? least : std::min(readable[c], std::max(read[c].end, least));
        else
            oneEnd[c] = floor[c];
        lowest[c] = rank[c] == kCode && !empty[c] ? least : floor[c];
        // A pop-up keeps its arrows beside a letter of its choices, unless the caller wants it
        // whole.
        popUp[c] = filled && choices && !m_wholeTexts.contains(c);
        if (popUp[c] && rank[c] == kWhole)
            lowest[c] = std::min(readable[c], least);
        // The first column names the row, unless it is the same on every row.
        if (c == 0 && !repeated[c])
            floor[c] = oneEnd[c] = lowest[c] = readable[c];
        // As the pop-ups give way, one of codes keeps the end that tells its choices apart.
        popUpLeast[c] = rank[c] == kCode ? oneEnd[c] : lowest[c];
    }
    int flex = m_flexWanted;
    if (flex < 0 || flex >= columns) {
        // The widest text takes the room to spare; with no text, the last column does.
        flex = -1;
        for (int c = 0; c < columns; ++c)
            if ((rank[c] == kText || rank[c] == kName) && !empty[c] && (flex < 0 || need[c] > need[flex]))
                flex = c;
        if (flex < 0)
            flex = columns - 1;
    }
    m_rank = rank;
    m_repeated = repeated;
    m_fewValues.fill(false, columns);
    m_account.fill(false, columns);
    for (int c = 0; c < columns; ++c) {
        m_fewValues[c] = filled && rank[c] == kCode && !empty[c] && read[c].fewValues;
        m_account[c] = filled && rank[c] == kCode && !empty[c] && m_names.contains(c);
    }
    m_empty = empty;
    m_need = need;
    m_cells = kept;
    m_readable = readable;
    m_started = started;
    m_titled = titled;
    m_held = held;
    // The figures' titles first, then the others; the longest of each last, to give way first.
    // The columns empty on every row apart, after all else.
    QVector<int> order(columns);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return std::pair(rank[a] != kWhole, title[a]) < std::pair(rank[b] != kWhole, title[b]);
    });
    m_titleOrder.clear();
    m_emptyOrder.clear();
    m_wholeTitleGiving.clear();
    m_nameTitleGiving.clear();
    m_base = readable;
    m_textLeast = lowest;
    for (const int c : std::as_const(order)) {
        (empty[c] ? m_emptyOrder : m_titleOrder) << c;
        // The titles of the figures, dates and the other columns shown whole, and the names',
        // lead: whole with the readable least.
        if (empty[c] || (rank[c] != kWhole && rank[c] != kName))
            continue;
        (rank[c] == kWhole ? m_wholeTitleGiving : m_nameTitleGiving).prepend(c);
        m_base[c] = titled[c];
        if (rank[c] == kName)
            m_textLeast[c] = std::max(lowest[c], std::min(title[c], titled[c]));
    }
    m_most = most;
    m_oneEnd = oneEnd;
    m_lowest = lowest;
    m_popUp = popUp;
    m_popUpLeast = popUpLeast;
    m_flex = flex;
}

ColumnFitter* FitterOf(const SpecialListbox* list)
{
    return list ? list->findChild<ColumnFitter*>(kFitterName, Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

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

namespace {

// A fitted list's width from its columns' `sum`, frame and vertical scroll bar included; 0
// before its first fitting.
template <typename Sum>
int ListWidth(const SpecialListbox* list, Sum sum)
{
    const ColumnFitter* fitter = FitterOf(list);
    if (!fitter || !fitter->Measured() || fitter->TotalNeed() == 0)
        return 0;
    return sum(fitter) + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
}

} // namespace

int ColumnFitting::WholeWidth(const SpecialListbox* list)
{
    return ListWidth(list, [](const ColumnFitter* fitter) { return fitter->TotalNeed(); });
}

int ColumnFitting::NamesWidth(const SpecialListbox* list)
{
    return ListWidth(list, [](const ColumnFitter* fitter) { return fitter->NamesNeed(); });
}

int ColumnFitting::ReadableWidth(const SpecialListbox* list)
{
    return ListWidth(list, [](const ColumnFitter* fitter) { return fitter->ReadableNeed(); });
}

int ColumnFitting::FloorWidth(const SpecialListbox* list)
{
    return ListWidth(list, [](const ColumnFitter* fitter) { return fitter->FloorNeed(); });
}
