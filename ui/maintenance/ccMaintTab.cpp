#include "ui/maintenance/ccMaintTab.h"

ccMaintTab::ccMaintTab(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ccMaintTab"));
}

void ccMaintTab::Update()
{
}
