#pragma once

#include "ui/main/ccAccountList.h"

// The accounts of the Sales work area, on its "Accounts" page.
class ccAcounts : public ccAccountList
{
    Q_OBJECT

public:
    explicit ccAcounts(QWidget* parent = nullptr);

    SpecialListbox* lbAccounts = nullptr;
};
