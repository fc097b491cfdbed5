#include "ui/main/ccAcounts.h"

ccAcounts::ccAcounts(QWidget* parent)
    : QWidget(parent)
{
}

void ccAcounts::Update()
{
}
