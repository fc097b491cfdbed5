/*
 * Passes the type letters A and R to the shared AccountLedger base.
 */
#include "ui/main/ccSalesLedger.h"

ccSalesLedger::ccSalesLedger(QWidget* parent)
    : AccountLedger({"A", "R"}, "Sales", parent)
{
}
