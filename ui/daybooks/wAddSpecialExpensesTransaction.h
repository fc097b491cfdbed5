#pragma once

#include "ui/daybooks/wAddSpecialTransaction.h"

// The split-entry wizard of the expenses daybook.
class wAddSpecialExpensesTransaction : public wAddSpecialTransaction
{
    Q_OBJECT

public:
    explicit wAddSpecialExpensesTransaction(QWidget* parent = nullptr);

    // The open wizard, or a new one when none is open.
    static wAddSpecialExpensesTransaction* Instance();
};
