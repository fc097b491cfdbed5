#include "controls/ColumnFitting.h"

#include "controls/ListBoxHeading.h"
#include "controls/TypedListGrid.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <numeric>

namespace {

constexpr int kPopupArrows = 34;   // the room the grid's pop-up cells keep for their arrows

const QString kFitterName = QStringLiteral("ColumnFitter");

// Keeps a list's columns fitted to the widths its contents need as the list is resized,
// and remembers the choices a refit needs.
class ColumnFitter : public QObject
{
public:
    ColumnFitter(SpecialListbox* list, ListBoxHeading* heading, int flexColumn, const QVector<int>& wholeTexts,
                 int firstColumn)
        : QObject(list), m_list(list), m_heading(heading), m_flexWanted(flexColumn), m_wholeTexts(wholeTexts),
          m_first(firstColumn)
    {
        setObjectName(kFitterName);
        list->viewport()->installEventFilter(this);
    }

    void Choose(ListBoxHeading* heading, int flexColumn, const QVector<int>& wholeTexts, int firstColumn)
    {
        m_heading = heading;
        m_flexWanted = flexColumn;
        m_wholeTexts = wholeTexts;
        m_first = firstColumn;
    }

    void Measure();

    int TotalNeed() const { return std::accumulate(m_need.begin(), m_need.end(), 0); }

    int LeastNeed() const
    {
        int least = 0;
        for (int c = 0; c < m_need.size(); ++c)
            least += m_whole.value(c) ? m_need[c] : std::min(m_minimum.value(c), m_need[c]);
        return least;
    }

    void Apply()
    {
        if (!m_list || m_need.isEmpty())
            return;
        const int available = m_list->viewport()->width();
        if (available <= 0)
            return;
        QVector<int> widths = ColumnFitting::FairWidths(m_need, m_whole, available, m_flex, m_minimum);
        bool spread = true;
        if (m_first >= 0 && m_first < m_need.size() && widths[m_first] < m_need[m_first]) {
            // The first column (a name) shows whole before the other texts share what is
            // left (their tool tips show them whole), as long as each keeps room for a word;
            // else all share as usual.
            QVector<bool> whole = m_whole;
            whole[m_first] = true;
            const QVector<int> first = ColumnFitting::FairWidths(m_need, whole, available, -1, m_wordRoom);
            if (std::accumulate(first.begin(), first.end(), 0) <= available) {
                widths = first;
                spread = false;
            }
        }
        const int total = std::accumulate(widths.begin(), widths.end(), 0);
        QStringList entries;
        // Wider than the list: every column keeps its width and the list scrolls.
        for (int c = 0; c < widths.size(); ++c)
            entries << (spread && c == m_flex && total <= available ? QStringLiteral("*") : QString::number(widths[c]));
        m_list->SetColumnWidths(entries.join(u','));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_list && watched == m_list->viewport())
            Apply();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<SpecialListbox> m_list;
    QPointer<ListBoxHeading> m_heading;
    int m_flexWanted;
    QVector<int> m_wholeTexts;
    int m_first;
    int m_flex = -1;
    QVector<int> m_need;
    QVector<bool> m_whole;
    QVector<int> m_minimum;
    QVector<int> m_wordRoom;
};

void ColumnFitter::Measure()
{
    SpecialListbox* list = m_list;
    const int columns = list->columnCount();
    const QStringList titles = list->InitialValue.isEmpty() ? QStringList() : list->InitialValue.split(u'\t');
    QVector<int> need(columns, 0);
    QVector<int> minimum(columns, 0);
    QVector<int> wordRooms(columns, 0);
    QFont cellFont = list->font();
    cellFont.setBold(true);
    const QFontMetrics cellMetrics(cellFont);
    // Titles are drawn in the heading's font inside a margin on both sides.
    const ListBoxHeading* heading = m_heading ? m_heading.data() : list->findChild<ListBoxHeading*>();
    const QFontMetrics titleMetrics(heading ? SpecialListbox::LayoutFont(heading->TextFont, heading->TextSize) : cellFont);
    QVector<int> title(columns, 0);
    for (int c = 0; c < columns && c < titles.size(); ++c)
        title[c] = titleMetrics.horizontalAdvance(titles[c] + u' ') + SpecialListbox::kColumnPadding;
    need = title;
    if (list->ListCount() > 0) {
        const QVector<int> widest = list->WidestCellTexts(cellFont);
        for (int c = 0; c < columns; ++c)
            need[c] = std::max(need[c], widest.value(c) + SpecialListbox::kColumnPadding);
    }
    // A text column keeps room for a word and its title.
    const int wordRoom = cellMetrics.horizontalAdvance(QStringLiteral("Wholesale")) + SpecialListbox::kColumnPadding;

    // Dates, figures, pop-ups and yes/no show whole, as do centred or right-aligned columns
    // and the codes the caller names; texts keep to the left and may be shortened.
    QVector<bool> whole(columns, false);
    for (int c = 0; c < columns; ++c) {
        const QString type = list->ColumnType(c);
        // A pop-up cell draws its arrows on both sides of the text.
        if (type == u"L")
            need[c] += kPopupArrows;
        const int alignment = list->ColumnAlignment(c);
        const bool typed = type == u"C" || type == u"N" || type == u"D" || type == u"I" || type == u"L" || type == u"B";
        whole[c] = typed || alignment == 2 || alignment == 3 || alignment == 4 || m_wholeTexts.contains(c);
        minimum[c] = std::min(need[c], std::max(wordRoom, title[c]));
        wordRooms[c] = std::min(need[c], wordRoom);
    }
    int flex = m_flexWanted;
    if (flex < 0 || flex >= columns) {
        // The widest text takes the room to spare; with no text, the last column does.
        flex = -1;
        for (int c = 0; c < columns; ++c)
            if (!whole[c] && (flex < 0 || need[c] > need[flex]))
                flex = c;
        if (flex < 0)
            flex = columns - 1;
    }
    if (flex >= 0 && whole[flex])
        minimum[flex] = need[flex];   // a figure that takes the spare room is still never cut
    if (flex >= 0)
        whole[flex] = false;
    m_need = need;
    m_whole = whole;
    m_minimum = minimum;
    m_wordRoom = wordRooms;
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
                        int firstColumn)
{
    if (!list)
        return;
    ColumnFitter* fitter = FitterOf(list);
    if (fitter)
        fitter->Choose(heading, flexColumn, wholeTexts, firstColumn);
    else
        fitter = new ColumnFitter(list, heading, flexColumn, wholeTexts, firstColumn);
    // What does not fit scrolls sideways rather than being cut.
    list->SetScrollBarHorizontal(true);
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

int ColumnFitting::LeastWidth(const SpecialListbox* list)
{
    const ColumnFitter* fitter = FitterOf(list);
    if (!fitter || fitter->TotalNeed() == 0)
        return 0;
    return fitter->LeastNeed() + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
}
