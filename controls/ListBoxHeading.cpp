#include "controls/ListBoxHeading.h"

#include "core/kvExtendsGraphics.h"

#include "controls/ColumnFitting.h"
#include "controls/ColumnWidthsText.h"
#include "controls/list/TypedListGrid.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolTip>
#include <stdexcept>

namespace {

// Takes the place of the list's own heading row so that the rows start below the
// drawn heading; it draws nothing itself.
class HeadingSpace : public QHeaderView
{
public:
    HeadingSpace(QWidget* parent, int height)
        : QHeaderView(Qt::Horizontal, parent), m_height(height)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setMinimumSectionSize(0);
        setStretchLastSection(false);
        setSectionsClickable(false);
    }
    void SetHeight(int height) { m_height = height; updateGeometry(); }
    QSize sizeHint() const override { return QSize(QHeaderView::sizeHint().width(), m_height); }
    QSize minimumSizeHint() const override { return QSize(0, m_height); }

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    int m_height;
};

bool OwnHeadingRow(QTableView* list)
{
    if (auto* grid = qobject_cast<SpecialListbox*>(list))
        return grid->HasHeading();
    return list->property("HasHeading").toBool();
}

int ActualWidth(QTableView* list, int column)
{
    return list->isColumnHidden(column) ? 0 : list->columnWidth(column);
}

} // namespace

ListBoxHeading::ListBoxHeading(QWidget* list)
    : QWidget(list)
{
    m_list = qobject_cast<QTableView*>(list);
    if (!m_list)
        throw std::logic_error("ListBoxHeading.Open: Not a listbox.");
    setFocusPolicy(Qt::NoFocus);
    MatchOpacity();
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_heading = Titles();
    SetTextFont(TextFont, TextSize);
    m_list->installEventFilter(this);
    m_list->verticalScrollBar()->installEventFilter(this);
    // Titles follow their columns when a list wider than its view is scrolled sideways.
    connect(m_list->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    ConnectHeader();
}

void ListBoxHeading::MatchOpacity()
{
    // A gradient covers every pixel: what lies beneath need not be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent, GradientFillOrientation == 0 || GradientFillOrientation == 1);
}

void ListBoxHeading::ConnectHeader()
{
    // Titles are placed over their columns: they follow every change of a column's width,
    // whoever makes it.
    QHeaderView* header = m_list->horizontalHeader();
    if (header == m_watchedHeader)
        return;
    m_watchedHeader = header;
    connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionCountChanged, this, qOverload<>(&QWidget::update));
}

QStringList ListBoxHeading::Titles() const
{
    const QString line = m_list->property("InitialValue").toString();
    return line.isEmpty() ? QStringList() : line.split(u'\t');
}

void ListBoxHeading::SetTextFont(const QString& name, int size)
{
    TextFont = name;
    TextSize = size;
    const QFontMetrics fm(SpecialListbox::LayoutFont(TextFont, TextSize));
    m_height = fm.height() * 2;
    SetMeUp();
}

void ListBoxHeading::SetMeUp()
{
    if (!m_list || OwnHeadingRow(m_list)) {
        hide();
        return;
    }
    auto* space = dynamic_cast<HeadingSpace*>(m_list->horizontalHeader());
    if (!space) {
        // Keep the widths and hidden columns the list already has.
        const QHeaderView* old = m_list->horizontalHeader();
        QVector<int> sizes;
        QVector<bool> hidden;
        QVector<QHeaderView::ResizeMode> modes;
        const bool stretchLast = old->stretchLastSection();
        for (int c = 0; c < (m_list->model() ? m_list->model()->columnCount() : 0); ++c) {
            sizes << old->sectionSize(c);
            hidden << old->isSectionHidden(c);
            modes << old->sectionResizeMode(c);
        }
        space = new HeadingSpace(m_list, m_height);
        m_list->setHorizontalHeader(space);
        space->setStretchLastSection(stretchLast);
        for (int c = 0; c < sizes.size(); ++c) {
            // A list that stretches its columns to its width keeps doing so.
            if (modes[c] == QHeaderView::Stretch)
                space->setSectionResizeMode(c, QHeaderView::Stretch);
            else
                space->resizeSection(c, sizes[c]);
            space->setSectionHidden(c, hidden[c]);
        }
    }
    space->SetHeight(m_height);
    ConnectHeader();
    space->show();
    Place();
    show();
    raise();
    update();
}

void ListBoxHeading::Place()
{
    // Across the list, up to its vertical scroll bar when that shows.
    int width = m_list->width();
    const QScrollBar* bar = m_list->verticalScrollBar();
    if (bar->isVisible() && bar->parentWidget())
        width = bar->parentWidget()->geometry().left();
    setGeometry(0, 0, std::max(width, 0), m_height);
}

QString ListBoxHeading::TitleTip(const QPoint& pos) const
{
    if (!m_list || !m_list->model())
        return QString();
    const auto* grid = qobject_cast<const SpecialListbox*>(m_list);
    const QFontMetrics fm(SpecialListbox::LayoutFont(TextFont, TextSize));
    const int columns = m_list->model()->columnCount();
    int x = m_list->viewport()->x() - m_list->horizontalHeader()->offset();
    for (int i = 0; i < columns && i < m_heading.size(); ++i) {
        const int cw = ActualWidth(m_list, i);
        if (pos.x() >= x && pos.x() < x + cw) {
            // Measured as the painter writes it: by the column's alignment and margin.
            const TitlePlace place = PlaceOf(m_heading[i], grid ? grid->ColumnAlignment(i) : 0);
            const bool cut = fm.horizontalAdvance(place.text) > cw - 2 * place.margin;
            return cut ? m_heading[i] : QString();
        }
        x += cw;
    }
    return QString();
}

bool ListBoxHeading::event(QEvent* event)
{
    // A title cut short to leave its column's figures room shows whole in its tool tip.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = TitleTip(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}

bool ListBoxHeading::eventFilter(QObject* watched, QEvent* event)
{
    // A list being destroyed hides itself and its scroll bars on the way out. By then it is
    // a list no more (its own destructor has run), and there is nothing left to place.
    if (!qobject_cast<QTableView*>(parentWidget()))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // The scroll bar is laid out after the list's own handling of the event.
        Place();
        QMetaObject::invokeMethod(this, &ListBoxHeading::Place, Qt::QueuedConnection);
        if (watched == m_list && event->type() == QEvent::Resize && !qobject_cast<SpecialListbox*>(m_list)) {
            const QString widths = m_list->property("ColumnWidths").toString();
            if (!widths.isEmpty())
                ColumnWidthsText::Apply(m_list, widths);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ListBoxHeading::RefreshHeader()
{
    if (!m_list)
        return;
    const QStringList titles = Titles();
    const bool changed = titles != m_heading;
    m_heading = titles;
    if (auto* grid = qobject_cast<SpecialListbox*>(m_list))
        grid->SetColumnCount(int(m_heading.size()));
    else if (auto* table = qobject_cast<QTableWidget*>(m_list))
        table->setColumnCount(int(m_heading.size()));
    // Column widths repaint the titles as they change (below); a list refilled under the
    // same titles and widths leaves its heading as it is.
    if (changed)
        update();
}

void ListBoxHeading::Resize()
{
    if (!m_list)
        return;
    RefreshHeader();
    // A typed grid gets the column rule (its figures whole, texts sharing the rest) rather
    // than shares of its width, which cut figures when the list is narrow.
    if (auto* grid = qobject_cast<SpecialListbox*>(m_list)) {
        if (!ColumnFitting::Refit(grid))
            ColumnFitting::Fit(grid, this, -1);
    } else {
        ResizeAlways(m_list);
    }
    update();
}

void ListBoxHeading::paintEvent(QPaintEvent*)
{
    if (!isVisible() || !m_list)
        return;
    MatchOpacity();
    QPainter g(this);
    const int w = width();
    const int h = height();
    GradientFill(g, size(), GradientFillOrientation, BackColorTop, BackColorBottom);
    g.setPen(OutlineColor);
    g.setBrush(Qt::NoBrush);
    g.drawRect(0, 0, w - 1, h - 1);

    auto* grid = qobject_cast<SpecialListbox*>(m_list);
    const int gridLines = grid ? grid->GridLinesVertical : m_list->property("GridLinesVertical").toInt();
    const int columns = m_list->model() ? m_list->model()->columnCount() : 0;
    // Columns start where the list's rows start: inside its frame, less any sideways scroll.
    const int scrolled = m_list->horizontalHeader()->offset() - m_list->viewport()->x();
    if (gridLines > 1) {
        int x = -scrolled;
        for (int i = 0; i + 1 < columns; ++i) {
            x += ActualWidth(m_list, i);
            g.drawLine(x, 0, x, h);
        }
    }
    if (m_heading.isEmpty())
        return;
    g.setFont(SpecialListbox::LayoutFont(TextFont, TextSize));
    // The titles keep their hue but are darkened or lightened until they read on the gradient.
    const bool gradient = GradientFillOrientation == 0 || GradientFillOrientation == 1;
    g.setPen(gradient ? kvExtendsGraphics::Readable(TextColor, {BackColorTop, BackColorBottom}) : TextColor);
    int x = -scrolled;
    // Columns without a title stay untitled.
    for (int i = 0; i < columns && i < m_heading.size(); ++i) {
        const int cw = ActualWidth(m_list, i);
        const QRect area(x, 0, cw, h);
        const TitlePlace place = PlaceOf(m_heading[i], grid ? grid->ColumnAlignment(i) : 0);
        g.save();
        g.setClipRect(area);
        WriteString(g, area, place.text, place.alignment, place.margin);
        g.restore();
        x += cw;
    }
}

ListBoxHeading::TitlePlace ListBoxHeading::PlaceOf(const QString& title, int columnAlignment)
{
    if (columnAlignment == 2)
        return {title, 1, 0};
    if (columnAlignment == 3 || columnAlignment == 4)
        return {title + u' ', 2, 4};
    return {title, 0, 6};
}

void ListBoxHeading::WriteString(QPainter& g, const QRect& area, const QString& text, int alignment, int margin)
{
    const QFontMetrics fm(g.font());
    const int y = fm.ascent() + (area.height() - fm.height()) / 2;
    const int limit = area.width() - 2 * margin;
    const int textWidth = fm.horizontalAdvance(text);
    int x = 0;
    if (alignment == 0)
        x = margin;
    else if (alignment == 1)
        x = std::max((area.width() - textWidth) / 2, margin);
    else if (alignment == 2)
        x = std::max((area.width() - margin) - textWidth, margin);
    if (limit <= 0)
        return;
    g.drawText(area.left() + x, area.top() + y, fm.elidedText(text, Qt::ElideRight, limit));
}

void ListBoxHeading::GradientFill(QPainter& g, const QSize& size, int orientation, const QColor& first,
                                  const QColor& second)
{
    const int w = size.width();
    const int h = size.height();
    auto blend = [&](double t) {
        return QColor(int(first.red() * (1 - t) + second.red() * t), int(first.green() * (1 - t) + second.green() * t),
                      int(first.blue() * (1 - t) + second.blue() * t));
    };
    if (orientation == 0) {
        for (int y = 0; y <= h; ++y) {
            g.setPen(blend(h > 0 ? double(y) / h : 0.0));
            g.drawLine(-1, y, w + 1, y);
        }
    } else if (orientation == 1) {
        for (int x = 0; x <= w; ++x) {
            g.setPen(blend(w > 0 ? double(x) / w : 0.0));
            g.drawLine(x, 0, x, h);
        }
    }
}

QVector<qint64> ListBoxHeading::CalcStep(qint64 start, qint64 end, qint64 steps)
{
    QVector<qint64> values;
    if (steps <= 0)
        return {end};
    double v = double(start);
    const double step = double(start - end) / double(steps);
    for (qint64 i = 0; i < steps; ++i) {
        values << static_cast<qint64>(v);
        v -= step;
    }
    values << end;
    return values;
}

void ListBoxHeading::ResizeAlways(QTableView* list)
{
    const QAbstractItemModel* model = list->model();
    if (!model)
        return;
    const int columns = model->columnCount();
    QVector<int> need(columns, 0);
    QStringList marks = list->property("ColumnWidths").toString().split(u',');
    while (marks.size() < columns)
        marks << QString();
    for (QString& mark : marks)
        mark = mark.trimmed() == u"0" ? QStringLiteral("0") : QString();

    QFont measuring = list->font();
    const QString line = list->property("InitialValue").toString();
    const QStringList titles = line.isEmpty() ? QStringList() : line.split(u'\t');
    measuring.setBold(true);
    {
        const QFontMetrics bold(measuring);
        for (int i = 0; i < titles.size() && i < columns; ++i)
            need[i] = std::max(need[i], bold.horizontalAdvance(titles[i]));
    }
    const QFontMetrics plain(list->font());
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < columns; ++c)
            need[c] = std::max(need[c], plain.horizontalAdvance(model->index(r, c).data().toString()));
    for (int c = 0; c < columns; ++c)
        if (marks[c] == u"0")
            need[c] = 0;
    qint64 total = 0;
    for (int n : need)
        total += n;
    QString text;
    for (int c = 0; c + 1 < columns; ++c) {
        if (need[c] == 0)
            text += QStringLiteral("0,");
        else
            text += QString::number(double(need[c]) / double(total) * 100.0) + QStringLiteral("%,");
    }
    text += u'*';
    list->setProperty("ColumnWidths", text);
    ColumnWidthsText::Apply(list, text);
    list->viewport()->update();
}
