/*
 * Sets up the shared month daybook for bank entries, with a single plus button that opens the bank
 * transaction sheet and then refills the list.
 */
#include "ui/daybooks/ccBankDaybook.h"

#include "controls/PMButton.h"
#include "ui/daybooks/wAddBankTransaction.h"

ccBankDaybook::ccBankDaybook(QWidget* parent)
    : ccDaybook({DaybookRows::Kind::Bank, QStringLiteral("Bank"), false, QStringLiteral("ListBoxHeading1"), 524},
                parent)
{
    setObjectName(QStringLiteral("ccBankDaybook"));
    connect(m_btnPlusNormal, &PMButton::Action, this, [this] { btnPlus_Action(); });
}

void ccBankDaybook::btnPlus_Action()
{
    AddThrough<wAddBankTransaction>();
}
