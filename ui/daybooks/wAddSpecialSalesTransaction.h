#pragma once

#include "ui/daybooks/wAddSpecialTransaction.h"

// The split-entry wizard of the sales daybook.
class wAddSpecialSalesTransaction : public wAddSpecialTransaction
{
    Q_OBJECT

public:
    explicit wAddSpecialSalesTransaction(QWidget* parent = nullptr);

    // The open wizard, or a new one when none is open.
    static wAddSpecialSalesTransaction* Instance();
};
