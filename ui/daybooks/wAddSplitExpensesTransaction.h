#pragma once

#include "ui/daybooks/wAddSplitTransaction.h"

// The split-entry wizard of the expenses daybook.
class wAddSplitExpensesTransaction : public wAddSplitTransaction
{
    Q_OBJECT

public:
    explicit wAddSplitExpensesTransaction(QWidget* parent = nullptr);

    // The open wizard, or a new one when none is open.
    static wAddSplitExpensesTransaction* Instance();
};
