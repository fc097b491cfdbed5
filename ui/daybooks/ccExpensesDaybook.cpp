/*
 * Sets up the shared daybook for expenses and ties its two plus buttons to entry sheets: the
 * normal one opens the simple sheet, the special one the split wizard, both through the base
 * class's AddThrough.
 */
#include "ui/daybooks/ccExpensesDaybook.h"

#include "controls/PMButton.h"
#include "ui/daybooks/wAddExpensesTransaction.h"
#include "ui/daybooks/wAddSplitExpensesTransaction.h"

ccExpensesDaybook::ccExpensesDaybook(QWidget* parent)
    : ccDaybook({DaybookRows::Kind::Expenses, QStringLiteral("Expenses"), true, QStringLiteral("lbTH"), 606},
                parent)
{
    setObjectName(QStringLiteral("ccExpensesDaybook"));
    connect(m_btnPlusNormal, &PMButton::Action, this, [this] { btnPlusNormal_Action(); });
    connect(m_btnPlusSpecial, &PMButton::Action, this, [this] { btnPlusSpecial_Action(); });
}

void ccExpensesDaybook::btnPlusNormal_Action()
{
    AddThrough<wAddExpensesTransaction>();
}

void ccExpensesDaybook::btnPlusSpecial_Action()
{
    AddThrough<wAddSplitExpensesTransaction>();
}
