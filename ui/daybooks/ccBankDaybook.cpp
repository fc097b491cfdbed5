#include "ui/daybooks/ccBankDaybook.h"

ccBankDaybook::ccBankDaybook(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ccBankDaybook"));
}

void ccBankDaybook::Update()
{
}
