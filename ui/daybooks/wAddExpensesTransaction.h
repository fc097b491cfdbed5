#pragma once

#include "ui/daybooks/wAddDaybookEntry.h"

// The sheet of one simple expenses entry: the posting credits the chosen account.
class wAddExpensesTransaction : public wAddDaybookEntry
{
    Q_OBJECT

public:
    explicit wAddExpensesTransaction(QWidget* parent = nullptr);

    // The open sheet, or a new one when none is open.
    static wAddExpensesTransaction* Instance();
};
