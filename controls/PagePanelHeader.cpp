/*
 * Draws a strip of tabs above a stacked widget and switches its pages. Event_Open moves the strip
 * from the stack to the stack's parent, takes its height from the top of the stack and builds the
 * captions; from then on the event filter keeps the strip attached when the stack moves or
 * resizes. Painting records each tab's extent in mColPos, and a mouse release looks the pointer up
 * there, so clicks follow the layout last painted.
 */
#include "controls/PagePanelHeader.h"

#include "controls/ControlDrawing.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>

namespace {
QString DefaultCaption(qint64 tab) { return QStringLiteral("Page ") + QString::number(tab) + QStringLiteral("."); }
}

PagePanelHeader::PagePanelHeader(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void PagePanelHeader::Event_Open()
{
    if (mOpened) return;
    // Set before the work starts: show() below can bring showEvent, and with it this method, in
    // again.
    mOpened = true;
    setEnabled(true);

    auto* pp = qobject_cast<QStackedWidget*>(parentWidget());
    if (!pp) {
        linkedPP = nullptr;
        hide();
        return;
    }
    linkedPP = pp;
    const QRect panel = pp->geometry();
    if (QWidget* container = pp->parentWidget()) {
        setParent(container);   // belongs to no single page any more
        show();
    }

    const QFont font = ControlDrawing::Font(TextFont, TextSize, Bold, Italic, Underline);
    // A font height of 15 gives h = 22: the panel then starts 21 lower and is 21 shorter, its
    // bottom edge unmoved.
    const int h = int(QFontMetrics(font).height() * 1.5);
    setGeometry(panel.x(), panel.y(), panel.width(), h);
    // The header and the page panel share one pixel row.
    pp->setGeometry(panel.x(), panel.y() + (h - 1), panel.width(), panel.height() - (h - 1));
    raise();

    NumberTabs = pp->count();
    Header.clear();
    for (qint64 n = 1; n <= NumberTabs; ++n) Header.append(DefaultCaption(n));
    doHeader();

    pp->installEventFilter(this);   // anchored to the panel's left, top and right
    pp->setCurrentIndex(int(AssignedPanel));
    emit Open();
}

void PagePanelHeader::doHeader()
{
    // The length of Header is the number of tabs wanted, so it must be filled before this runs.
    // Two captions for three pages give the third "Page 3."
    QStringList captions = InitialValue.split(QLatin1Char('\t'));
    while (captions.size() > Header.size()) captions.removeLast();
    while (captions.size() < Header.size()) captions.append(DefaultCaption(captions.size() + 1));
    Header = captions;
}

void PagePanelHeader::FollowPanel()
{
    const QStackedWidget* pp = LinkedPagePanel();
    if (!pp) return;
    const QRect panel = pp->geometry();
    setGeometry(panel.x(), panel.y() - (height() - 1), panel.width(), height());
}

bool PagePanelHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == linkedPP && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        FollowPanel();
    return QWidget::eventFilter(watched, event);
}

void PagePanelHeader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Event_Open();
}

void PagePanelHeader::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    mColPos.clear();
    if (NumberTabs <= 0) return;   // no pages, nothing to divide

    // Width 100 with three tabs gives widths 33, 33 and 34, starting at 0, 32 and 64.
    const qint64 step = width() / NumberTabs;
    qint64 remaining = width();
    qint64 x = 0;
    const QFont font = ControlDrawing::Font(TextFont, TextSize, Bold, Italic, Underline);
    for (qint64 i = 1; i <= NumberTabs; ++i) {
        const qint64 w = (i == NumberTabs) ? remaining : step;
        mColPos.append({x, x + w});
        const bool selected = (i - 1 == AssignedPanel);
        const int tw = int(w), th = height();

        g.save();
        g.setClipRect(int(x), 0, tw, th);
        g.translate(int(x), 0);
        g.fillRect(0, 0, tw, th, selected ? HighlightColor : BackgroundColor);
        g.setPen(OutlineColor);
        ControlDrawing::OutlineRect(g, 0, 0, tw, th);
        if (selected) {
            // Open towards the page below.
            g.setPen(HighlightColor);
            g.drawLine(1, th - 1, tw - 2, th - 1);
        }
        g.setFont(font);
        g.setPen(selected ? HighlightTextColor : TextColor);
        ControlDrawing::WriteString(g, tw, th, Header.value(int(i - 1)), 1, 0);
        g.restore();

        remaining -= w;
        x = x + w - 1;   // neighbouring tabs share their border column
    }
}

void PagePanelHeader::mousePressEvent(QMouseEvent* event)
{
    event->accept();   // so that the release comes here
}

void PagePanelHeader::mouseReleaseEvent(QMouseEvent* event)
{
    const qint64 x = event->position().toPoint().x();
    for (int i = 0; i < mColPos.size(); ++i) {
        // Both ends count, so neighbouring extents overlap and the first match wins. With tabs at
        // 0 to 33 and 32 to 65, a release at 32 or 33 picks the left one.
        if (mColPos.at(i).TabLeft <= x && x <= mColPos.at(i).TabRight) {
            AssignedPanel = i;
            // The page is changed before Clicked goes out, so its receivers find the new page
            // current.
            if (QStackedWidget* pp = LinkedPagePanel()) pp->setCurrentIndex(i);
            update();
            emit Clicked(i);
            return;
        }
    }
}
