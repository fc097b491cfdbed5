/*
 * Sets up the shared daybook for sales and ties its two plus buttons to entry sheets: the normal
 * one leads to the simple sheet, the special one to the split wizard, each through AddThrough.
 */
#include "ui/daybooks/ccSalesDaybook.h"

#include "controls/PMButton.h"
#include "ui/daybooks/wAddSalesTransaction.h"
#include "ui/daybooks/wAddSplitSalesTransaction.h"

ccSalesDaybook::ccSalesDaybook(QWidget* parent)
    : ccDaybook({DaybookRows::Kind::Sales, QStringLiteral("Sales"), true, QStringLiteral("ListBoxHeading1"), 542},
                parent)
{
    setObjectName(QStringLiteral("ccSalesDaybook"));
    connect(m_btnPlusNormal, &PMButton::Action, this, [this] { btnPlusNormal_Action(); });
    connect(m_btnPlusSpecial, &PMButton::Action, this, [this] { btnPlusSpecial_Action(); });
}

void ccSalesDaybook::btnPlusNormal_Action()
{
    AddThrough<wAddSalesTransaction>();
}

void ccSalesDaybook::btnPlusSpecial_Action()
{
    AddThrough<wAddSplitSalesTransaction>();
}
