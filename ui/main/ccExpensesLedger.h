#pragma once

#include "ui/main/AccountLedger.h"

// The Ledger page of the Expenses work area: liability and expense accounts, in a fixed layout.
class ccExpensesLedger : public AccountLedger
{
    Q_OBJECT

public:
    explicit ccExpensesLedger(QWidget* parent = nullptr);

    QTableWidget* lbAct() const { return AccountList(); }
    void lbAct_Change() { AccountList_Change(); }
};
