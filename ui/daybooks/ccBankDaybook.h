#pragma once

#include "ui/daybooks/ccDaybook.h"

// The bank daybook of one month, hosted on the Banking work area's "Daybook" tab.
class ccBankDaybook : public ccDaybook
{
    Q_OBJECT

public:
    explicit ccBankDaybook(QWidget* parent = nullptr);

    PMButton* btnPlus() const { return m_btnPlusNormal; }

    void btnPlus_Action();
};
