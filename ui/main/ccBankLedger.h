#pragma once

#include "ui/main/AccountLedger.h"

// The Ledger page of the Banking work area: the bank accounts.
class ccBankLedger : public AccountLedger
{
    Q_OBJECT

public:
    explicit ccBankLedger(QWidget* parent = nullptr);

    QTableWidget* lbBank() const { return AccountList(); }
    void lbBank_Change() { AccountList_Change(); }
};
