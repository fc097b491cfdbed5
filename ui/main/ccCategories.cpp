#include "ui/main/ccCategories.h"

#include "db/DBModule.h"

ccCategories::ccCategories(QWidget* parent)
    : ccAccountList(QStringLiteral("lbCats"), QStringLiteral("CategoriesList"), QStringLiteral("C"),
                    QStringLiteral("Profit && Loss:"), parent)
{
    lbCats = Grid();
}

Currency ccCategories::CurrentValue(const QString& accountID, Currency& total) const
{
    const Currency profitLoss = DBModule::CurrentProfLoss(accountID);
    total += profitLoss;
    if (profitLoss.IsZero())
        return DBModule::CurrentBalance(accountID);
    return profitLoss;
}
