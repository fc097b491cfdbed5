#include "ui/reports/ccReportsTab.h"

ccReportsTab::ccReportsTab(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ccReportsTab"));
}

void ccReportsTab::Update()
{
}
