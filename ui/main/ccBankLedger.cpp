/*
 * Sets up the shared account ledger for type B accounts.
 */
#include "ui/main/ccBankLedger.h"

ccBankLedger::ccBankLedger(QWidget* parent)
    : AccountLedger({"B"}, "Banking", parent)
{
}
