/*
 * Only configures the account list it inherits.
 */
#include "ui/main/ccAcounts.h"

ccAcounts::ccAcounts(QWidget* parent)
    : ccAccountList(QStringLiteral("lbAccounts"), QStringLiteral("AccountsList"), QStringLiteral("A"), QStringLiteral("Balance:"), parent)
{
    // The base constructor has already created it.
    lbAccounts = Grid();
}
