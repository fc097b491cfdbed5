/*
 * Draws a column of captions with a framed page area to its right, and switches pages by clicks.
 * The first show runs Event_Open, which finds the stacked widget, lets the handlers of
 * PopulateItems add captions and selects the first one. A mouse release over a caption only sets
 * the index and asks for a repaint; the repaint lays out the boxes, places the panel and brings
 * its page to the front. Clicks are therefore tested against the boxes of the last paint, and the
 * panel must already be a child when the side bar opens.
 */
#include "controls/SideBarControl.h"

#include "core/KVUtils.h"
#include "controls/ControlDrawing.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>

const QString SideBarControl::kNoPagePanelMessage =
    QStringLiteral("No Associated PagePanel in SideBarControl:SideBarControl.Open");

namespace {
// Made on first use and shared by every side bar, so a handler can be set before any of them
// exists.
SideBarControl::QuitHandler& Quit()
{
    static SideBarControl::QuitHandler handler;
    return handler;
}
}

void SideBarControl::SetQuitHandler(QuitHandler handler)
{
    Quit() = std::move(handler);
}

SideBarControl::SideBarControl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void SideBarControl::AddItem(const QString& caption)
{
    mItems.append(caption);
}

void SideBarControl::SetItemIndex(qint64 value)
{
    // The index is stored unchecked, as painting copes with one outside the items. The page
    // follows at the next paint, so a handler called directly by Change still finds the earlier
    // page in the panel.
    mItemIndex = value;
    update();
    emit Change();
}

void SideBarControl::SetItem(qint64 index)
{
    SetItemIndex(index);
}

void SideBarControl::Event_Open()
{
    if (mOpened) return;
    // Set before any signal goes out, so a handler that calls back in here returns at once.
    mOpened = true;
    // Direct children only, so a stacked widget inside one of the pages is not taken for the
    // panel.
    mPagePanel = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Captions added before the opening are dropped here; those from PopulateItems stay.
    mItems.clear();
    boxes.clear();
    mItemIndex = -1;
    if (!mPagePanel) {
        ControlDrawing::DebugLog(kNoPagePanelMessage);
        KVUtils::MsgBox(kNoPagePanelMessage);
        if (Quit()) Quit()(0);
        else QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        return;   // nothing more to open without a page panel
    }
    emit PopulateItems();
    emit Open();
    if (!mItems.isEmpty()) {
        // The first item is chosen without raising Change, whatever index a handler set meanwhile.
        mItemIndex = 0;
        mPagePanel->setCurrentIndex(0);
    }
}

void SideBarControl::showEvent(QShowEvent* event)
{
    Event_Open();
    QWidget::showEvent(event);
}

QVector<struct_boxes> SideBarControl::BoxesFor(const QVector<double>& textWidths, qint64 lineHeight,
                                               qint64* columnWidth)
{
    // Stacks the boxes from the top without gaps. Text widths 40 and 55.5 at line height 16 give
    // tops 0 and 26, heights 26 and a column of 65 + 12 = 77 for both. With no captions the column
    // is 12.
    QVector<struct_boxes> result;
    qint64 y = 0, widest = 0;
    for (double textWidth : textWidths) {
        struct_boxes box;
        box.Left = 0;
        box.Top = y;
        box.Width = qint64(textWidth + 10);
        box.Height = lineHeight + 10;
        y += lineHeight + 10;
        widest = qMax(widest, box.Width);
        result.append(box);
    }
    const qint64 column = widest + 12;
    for (auto& box : result) box.Width = column;
    if (columnWidth) *columnWidth = column;
    return result;
}

void SideBarControl::WString(QPainter& g, int w, int h, const QString& caption)
{
    const QFontMetrics fm = g.fontMetrics();
    // Centres the line in the box: height 26, font height 16 and ascent 13 put the baseline at 13
    // + 5 = 18.
    const int baseline = int(fm.ascent() + (h - fm.height()) / 2.0);
    ControlDrawing::DrawCondensed(g, 6, baseline, caption, w - 12);
}

void SideBarControl::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    const QFont bold = ControlDrawing::Font(TextFont, TextSize, true);
    const QFont plain = ControlDrawing::Font(TextFont, TextSize, false);
    g.setPen(TextColor);
    g.setFont(bold);

    // Measured in bold although only the selected caption is drawn so, which keeps the column from
    // changing width as the selection moves.
    QVector<double> widths;
    const QFontMetricsF fm(bold);
    for (const QString& caption : mItems) widths.append(fm.horizontalAdvance(caption));
    qint64 column = 0;
    boxes = BoxesFor(widths, QFontMetrics(bold).height(), &column);

    for (int i = 0; i < boxes.size(); ++i) {
        const struct_boxes& box = boxes.at(i);
        g.save();
        g.setClipRect(int(box.Left), int(box.Top), int(box.Width), int(box.Height));
        g.translate(int(box.Left), int(box.Top));
        g.setPen(TextColor);
        g.setFont(plain);
        WString(g, int(box.Width), int(box.Height), mItems.at(i));
        g.restore();
    }
    if (boxes.isEmpty()) return;

    // An index outside the items draws the frame without a tab and leaves the page as it is.
    const bool hasSelection = mItemIndex >= 0 && mItemIndex < boxes.size();
    const struct_boxes s = hasSelection ? boxes.at(int(mItemIndex)) : struct_boxes{};
    if (hasSelection) {
        g.save();
        g.setClipRect(int(s.Left), int(s.Top), int(s.Width), int(s.Height));
        g.translate(int(s.Left), int(s.Top));
        g.fillRect(0, 0, int(s.Width), int(s.Height), BackgroundColor);
        g.setPen(TextHighlightColor);
        g.setFont(bold);
        WString(g, int(s.Width), int(s.Height), mItems.at(int(mItemIndex)));
        g.setPen(OutlineColor);
        // One wider than the clip: the right edge is cut off, so the tab opens to the right.
        ControlDrawing::OutlineRect(g, 0, 0, int(s.Width) + 1, int(s.Height));
        g.restore();
    }

    const int frameWidth = width() - int(column);
    g.save();
    g.setClipRect(int(column), 0, frameWidth, height());
    g.translate(int(column), 0);
    g.fillRect(0, 0, frameWidth, height(), BackgroundColor);
    g.setPen(OutlineColor);
    ControlDrawing::OutlineRect(g, 0, 0, frameWidth, height());
    if (hasSelection) {
        // Paints over the frame's left edge beside the tab, short of the tab's own top and bottom
        // lines, so tab and page join.
        g.setPen(BackgroundColor);
        g.drawLine(int(s.Left), int(s.Top + 1), int(s.Left), int(s.Top + s.Height - 2));
    }
    g.restore();

    if (mPagePanel) {
        const QRect place(int(column) + 1, 1, width() - int(column) - 2, height() - 2);
        // Both changes are made only on a difference, so an unchanged paint does not set off
        // another layout.
        if (mPagePanel->geometry() != place) mPagePanel->setGeometry(place);
        if (hasSelection && mPagePanel->currentIndex() != mItemIndex) mPagePanel->setCurrentIndex(int(mItemIndex));
    }
}

void SideBarControl::mousePressEvent(QMouseEvent* event)
{
    event->accept();   // so that the release comes here
}

void SideBarControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (boxes.isEmpty()) return;
    const QPoint pos = event->position().toPoint();
    // One width serves for all, since BoxesFor gives every box the column's width.
    if (pos.x() > boxes.first().Width) return;
    qint64 matched = -1;
    for (int i = 0; i < boxes.size(); ++i) {
        const struct_boxes& box = boxes.at(i);
        // The later box wins on a shared edge.
        if (box.Top <= pos.y() && pos.y() <= box.Top + box.Height) matched = i;
    }
    if (matched < 0) return;
    SetItemIndex(matched);
}
