#include "ui/main/StackPage.h"

#include <QStackedWidget>
#include <QVBoxLayout>

void StackPage::Add(QStackedWidget* stack, QWidget* panel, int margin)
{
    auto* page = new QWidget(stack);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(margin, margin, margin, margin);
    panel->setParent(page);
    layout->addWidget(panel);
    stack->addWidget(page);
}
