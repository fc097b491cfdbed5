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

int StackPage::ShownWidth(const QWidget* panel)
{
    // The page's scroller holds the panel, or a widget the panel lies in, as its own.
    for (const QWidget* held = panel; held; held = held->parentWidget()) {
        const QWidget* viewport = held->parentWidget();
        const auto* scroller = viewport ? qobject_cast<const QScrollArea*>(viewport->parentWidget()) : nullptr;
        if (scroller && scroller->widget() == held && scroller->objectName() == QLatin1String("PageScroller"))
            return scroller->viewport()->width() - (held->width() - panel->width());
    }
    return panel->width();
}
