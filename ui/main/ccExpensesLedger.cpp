#include "ui/main/ccExpensesLedger.h"

ccExpensesLedger::ccExpensesLedger(QWidget* parent)
    : AccountLedger({"L", "E"}, QString(), parent)
{
}
