#pragma once

#include "ui/daybooks/wAddDaybookEntry.h"

// The sheet of one simple sales entry: the amount as typed goes to an asset account.
class wAddSalesTransaction : public wAddDaybookEntry
{
    Q_OBJECT

public:
    explicit wAddSalesTransaction(QWidget* parent = nullptr);

    // The open sheet, or a new one when none is open.
    static wAddSalesTransaction* Instance();
};
