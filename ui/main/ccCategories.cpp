/*
 * Values each category by its profit or loss, or by its balance when that is zero.
 */
#include "ui/main/ccCategories.h"

#include "db/KeptBalances.h"

ccCategories::ccCategories(QWidget* parent)
    : ccAccountList(QStringLiteral("lbCats"), QStringLiteral("CategoriesList"), QStringLiteral("C"),
                    QStringLiteral("Profit && Loss:"), parent)
{
    lbCats = Grid();
}

std::optional<Currency> ccCategories::CurrentValue(const KeptBalances& balances, const QString& accountID,
                                                  Currency& total) const
{
    const std::optional<Currency> profitLoss = balances.CurrentProfLoss(accountID);
    if (!profitLoss)
        return std::nullopt;
    // Added before the fallback: a profit or loss of 0 beside a balance of 250 shows 250 but adds
    // 0 to the total.
    total += *profitLoss;
    if (profitLoss->IsZero())
        return balances.CurrentBalance(accountID);
    return profitLoss;
}
