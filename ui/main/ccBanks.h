#pragma once

#include "ui/main/ccAccountList.h"

// The accounts of the Banking work area, on its "Accounts" page.
class ccBanks : public ccAccountList
{
    Q_OBJECT

public:
    explicit ccBanks(QWidget* parent = nullptr);

    SpecialListbox* lbBanks = nullptr;
};
