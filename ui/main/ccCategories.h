#pragma once

#include "ui/main/ccAccountList.h"

// The expense-side accounts of the Expenses work area, valued for the current financial year.
class ccCategories : public ccAccountList
{
    Q_OBJECT

public:
    explicit ccCategories(QWidget* parent = nullptr);

    SpecialListbox* lbCats = nullptr;

protected:
    // The profit or loss since the year start; an account without one shows its balance,
    // which the total leaves out.
    std::optional<Currency> CurrentValue(const KeptBalances& balances, const QString& accountID,
                                         Currency& total) const override;
};
