#pragma once

#include "ui/main/AccountLedger.h"

// The Ledger page of the Sales work area: asset and revenue accounts.
class ccSalesLedger : public AccountLedger
{
    Q_OBJECT

public:
    explicit ccSalesLedger(QWidget* parent = nullptr);

    QTableWidget* lbAct() const { return AccountList(); }
    void lbAct_Change() { AccountList_Change(); }
};
