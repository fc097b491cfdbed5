#include "ui/main/StackPage.h"

#include <QFrame>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

void StackPage::Add(QStackedWidget* stack, QWidget* panel, int margin)
{
    auto* page = new QWidget(stack);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(margin, margin, margin, margin);
    // A page smaller than its panel needs scrolls, so that controls never overlap.
    auto* scroller = new QScrollArea(page);
    scroller->setObjectName(QStringLiteral("PageScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setAttribute(Qt::WA_TranslucentBackground);
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setWidget(panel);
    panel->setAutoFillBackground(false);
    layout->addWidget(scroller);
    stack->addWidget(page);
}
