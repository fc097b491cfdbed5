#include "ui/daybooks/ccSalesDaybook.h"

ccSalesDaybook::ccSalesDaybook(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ccSalesDaybook"));
}

void ccSalesDaybook::Update()
{
}
