#include "ui/main/ListLook.h"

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

// Keeps a list's columns fitted to the widths its contents need as the list is resized.
class ColumnFitter : public QObject
{
public:
    ColumnFitter(SpecialListbox* list, int flexColumn)
        : QObject(list), m_list(list), m_flex(flexColumn)
    {
        setObjectName(QStringLiteral("ColumnFitter"));
        list->viewport()->installEventFilter(this);
    }

    void SetNeed(const QVector<int>& need, const QVector<bool>& whole, const QVector<int>& minimum, int flexColumn)
    {
        m_need = need;
        m_whole = whole;
        m_minimum = minimum;
        m_flex = flexColumn;
        Apply();
    }

    int TotalNeed() const { return std::accumulate(m_need.begin(), m_need.end(), 0); }

    void Apply()
    {
        if (!m_list || m_need.isEmpty())
            return;
        const int available = m_list->viewport()->width();
        if (available <= 0)
            return;
        const QVector<int> widths = ListLook::FairWidths(m_need, m_whole, available, m_flex, m_minimum);
        const int total = std::accumulate(widths.begin(), widths.end(), 0);
        QStringList entries;
        // Wider than the list: every column keeps its width and the list scrolls.
        for (int c = 0; c < widths.size(); ++c)
            entries << (c == m_flex && total <= available ? QStringLiteral("*") : QString::number(widths[c]));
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
    int m_flex;
    QVector<int> m_need;
    QVector<bool> m_whole;
    QVector<int> m_minimum;
};

} // namespace

ListBoxHeading* ListLook::NewHeading(QWidget* list, int textSize, const QColor& text, const QColor& top,
                                     const QColor& bottom, const QColor& outline)
{
    auto* heading = new ListBoxHeading(list);
    heading->SetTextFont(QStringLiteral("Gill Sans"), textSize);
    heading->TextColor = text;
    heading->BackColorTop = top;
    heading->BackColorBottom = bottom;
    heading->GradientFillOrientation = 0;
    heading->OutlineColor = outline;
    return heading;
}

void ListLook::LedgerColumns(SpecialListbox* list)
{
    list->SetHasHeading(false);
    list->DateFormat = "dd-mmm-yyyy";
    list->CurrencyFormat = "#,###,###,##0.00\\ ;(#,###,###,##0.00);\\ ";
    list->StringAlign = 0;
    list->BooleanAlign = 0;
    list->NumberAlign = 1;
    list->CurrencyAlign = 1;
    list->DateAlign = 2;
    list->IntegerAlign = 2;
    list->PopupListAlign = 2;
    list->TextColor = QColor(0, 0, 255);
    list->DateColor = QColor(0, 128, 64);
    list->IntegerColor = QColor(0, 0, 0);
    list->NegativeCurrencyColor = QColor(255, 0, 0);
    list->NegativeNumberColor = QColor(255, 0, 0);
    list->NegativeIntegerColor = QColor(255, 0, 0);
    list->BackgroundColor = QColor(255, 255, 255);
    list->GradientFill = false;
    list->TrueText = "Yes";
    list->FalseText = "No";
    list->EditableColumns = QString();
    list->ReadableSelectedText = true;
}

QVector<int> ListLook::FairWidths(const QVector<int>& need, const QVector<bool>& whole, int available,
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
    // The other texts, narrowest first, take what they need up to an even share of what is
    // left (the flexible column counting as one), never less than their minimum.
    QVector<int> texts;
    for (int c = 0; c < columns; ++c)
        if (!whole.value(c) && c != flexColumn)
            texts << c;
    std::stable_sort(texts.begin(), texts.end(), [&](int a, int b) { return need[a] < need[b]; });
    const bool hasFlex = flexColumn >= 0 && flexColumn < columns;
    for (int i = 0; i < texts.size(); ++i) {
        const int c = texts[i];
        const int share = left / std::max(int(texts.size()) - i + (hasFlex ? 1 : 0), 1);
        widths[c] = std::max(std::min(need[c], share), std::min(minimum.value(c), need[c]));
        left = std::max(left - widths[c], 0);
    }
    if (hasFlex)
        widths[flexColumn] = std::max(left, std::min(minimum.value(flexColumn), need[flexColumn]));
    return widths;
}

void ListLook::FitColumns(SpecialListbox* list, ListBoxHeading* heading, int flexColumn,
                          const QVector<int>& wholeTexts)
{
    const int columns = list->columnCount();
    const QStringList titles = list->InitialValue.isEmpty() ? QStringList() : list->InitialValue.split(u'\t');
    QVector<int> need(columns, 0);
    QVector<int> minimum(columns, 0);
    // Titles are drawn in the heading's font inside a margin on both sides.
    const QFontMetrics titleMetrics(SpecialListbox::LayoutFont(heading->TextFont, heading->TextSize));
    for (int c = 0; c < columns && c < titles.size(); ++c)
        need[c] = titleMetrics.horizontalAdvance(titles[c] + u' ') + SpecialListbox::kColumnPadding;
    QFont cellFont = list->font();
    cellFont.setBold(true);
    const QFontMetrics cellMetrics(cellFont);
    if (list->ListCount() > 0) {
        const QVector<int> widest = list->WidestCellTexts(cellFont);
        for (int c = 0; c < columns; ++c)
            need[c] = std::max(need[c], widest.value(c) + SpecialListbox::kColumnPadding);
    }
    // An amount column has room for tens of millions, so that widths do not jump between
    // accounts and a large figure is never cut.
    const int amountRoom = cellMetrics.horizontalAdvance(QStringLiteral("(99,999,999.99)")) + SpecialListbox::kColumnPadding;
    // A text column keeps room for a word and its title.
    const int wordRoom = cellMetrics.horizontalAdvance(QStringLiteral("Wholesale")) + SpecialListbox::kColumnPadding;

    // Dates are centred and amounts right-aligned; texts keep to the left.
    QVector<bool> whole(columns, false);
    for (int c = 0; c < columns; ++c) {
        const QString type = list->ColumnType(c);
        if (type == u"C" || type == u"N")
            need[c] = std::max(need[c], amountRoom);
        const int alignment = list->ColumnAlignment(c);
        whole[c] = (alignment == 2 || alignment == 3 || alignment == 4 || wholeTexts.contains(c)) && c != flexColumn;
        // A pop-up cell draws its arrows on both sides of the text.
        if (type == QLatin1String("L"))
            need[c] += kPopupArrows;
        const int title = c < titles.size() ? titleMetrics.horizontalAdvance(titles[c] + u' ') + SpecialListbox::kColumnPadding : 0;
        minimum[c] = std::min(need[c], std::max(wordRoom, title));
    }

    // What does not fit scrolls sideways rather than being cut.
    list->SetScrollBarHorizontal(true);
    auto* fitter = list->findChild<ColumnFitter*>(QStringLiteral("ColumnFitter"), Qt::FindDirectChildrenOnly);
    if (!fitter)
        fitter = new ColumnFitter(list, flexColumn);
    fitter->SetNeed(need, whole, minimum, flexColumn);
    list->ShowRowsNow();   // the refill is laid out and painted once
}

int ListLook::WholeWidth(const SpecialListbox* list)
{
    const auto* fitter = list->findChild<const ColumnFitter*>(QStringLiteral("ColumnFitter"), Qt::FindDirectChildrenOnly);
    if (!fitter || fitter->TotalNeed() == 0)
        return 0;
    return fitter->TotalNeed() + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
}
