#pragma once

#include "ui/daybooks/wAddSplitTransaction.h"

// The split-entry wizard of the sales daybook.
class wAddSplitSalesTransaction : public wAddSplitTransaction
{
    Q_OBJECT

public:
    explicit wAddSplitSalesTransaction(QWidget* parent = nullptr);

    // The open wizard, or a new one when none is open.
    static wAddSplitSalesTransaction* Instance();
};
