#include "ui/daybooks/ccExpensesDaybook.h"

ccExpensesDaybook::ccExpensesDaybook(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ccExpensesDaybook"));
}

void ccExpensesDaybook::Update()
{
}
