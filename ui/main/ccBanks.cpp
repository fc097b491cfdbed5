#include "ui/main/ccBanks.h"

ccBanks::ccBanks(QWidget* parent)
    : QWidget(parent)
{
}

void ccBanks::Update()
{
}
