#include "ui/main/ccCategories.h"

ccCategories::ccCategories(QWidget* parent)
    : QWidget(parent)
{
}

void ccCategories::Update()
{
}
