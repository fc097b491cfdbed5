/*
 * Sets up the shared account list for type B accounts.
 */
#include "ui/main/ccBanks.h"

ccBanks::ccBanks(QWidget* parent)
    : ccAccountList(QStringLiteral("lbBanks"), QStringLiteral("BanksList"), QStringLiteral("B"), QStringLiteral("Balance:"), parent)
{
    lbBanks = Grid();
}
