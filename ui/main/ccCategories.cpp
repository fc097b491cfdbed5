#include "ui/main/ccCategories.h"

#include "db/DBModule.h"

ccCategories::ccCategories(QWidget* parent)
    : ccAccountList(QStringLiteral("lbCats"), QStringLiteral("CategoriesList"), QStringLiteral("C"),
                    QStringLiteral("Profit && Loss:"), parent)
{
    lbCats = Grid();
}

std::optional<Currency> ccCategories::CurrentValue(const QString& accountID, Currency& total) const
{
    const std::optional<Currency> profitLoss = DBModule::ReadCurrentProfLoss(accountID);
    if (!profitLoss)
        return std::nullopt;
    total += *profitLoss;
    if (profitLoss->IsZero())
        return DBModule::ReadCurrentBalance(accountID);
    return profitLoss;
}
