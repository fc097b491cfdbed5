/*
 * Builds a stack of pages with a tab strip and fits the stack into the tab page. MakePagePanel
 * comes first, since AddPage and MakeHeader hand its stack on. PlacePagePanel works out the
 * geometry afresh from the stored margin when the stack or strip is made and on each resize.
 */
#include "ui/main/TabPage.h"

#include "controls/PagePanelHeader.h"
#include "ui/main/StackPage.h"

#include <QStackedWidget>

TabPage::TabPage(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QStackedWidget* TabPage::MakePagePanel(const QString& name, int margin)
{
    panelMargin = margin;
    pagePanel = new QStackedWidget(this);
    pagePanel->setObjectName(name);
    PlacePagePanel();
    return pagePanel;
}

void TabPage::AddPage(QWidget* panel, int margin)
{
    StackPage::Add(pagePanel, panel, margin);
}

PagePanelHeader* TabPage::MakeHeader(const QString& name, const QStringList& captions)
{
    header = new PagePanelHeader(pagePanel);
    header->setObjectName(name);
    header->InitialValue = captions.join(QLatin1Char('\t'));
    header->TextFont = QStringLiteral("Gill Sans");
    header->TextSize = 14;
    header->TextColor = QColor(0, 0, 255);
    header->HighlightTextColor = QColor(0, 128, 64);
    header->HighlightColor = QColor(255, 255, 102);
    header->BackgroundColor = QColor(255, 255, 197);
    header->OutlineColor = QColor(230, 230, 230);
    header->AssignedPanel = 0;
    // Opened at once, so the strip and the shortened page panel exist before the first layout.
    header->Event_Open();
    // Placed again because only now is there a strip whose height can lower the panel's top.
    PlacePagePanel();
    return header;
}

void TabPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlacePagePanel();
}

void TabPage::PlacePagePanel()
{
    // A resize can arrive before MakePagePanel has run.
    if (!pagePanel)
        return;
    // With a margin of 10 and a linked strip 30 high, the top becomes 10 + 30 - 1 = 39 while the
    // bottom stays.
    QRect area = rect().adjusted(panelMargin, panelMargin, -panelMargin, -panelMargin);
    // The strip and the page panel share one pixel row; the strip follows the panel.
    if (header && header->LinkedPagePanel() == pagePanel)
        area.setTop(area.top() + header->height() - 1);
    pagePanel->setGeometry(area);
}
