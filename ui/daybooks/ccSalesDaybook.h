#pragma once

#include "ui/daybooks/ccDaybook.h"

// The sales daybook of one month, hosted on the Sales work area's "Daybook" tab.
class ccSalesDaybook : public ccDaybook
{
    Q_OBJECT

public:
    explicit ccSalesDaybook(QWidget* parent = nullptr);

    PMButton* btnPlusNormal() const { return m_btnPlusNormal; }
    PMButton* btnPlusSpecial() const { return m_btnPlusSpecial; }

    void btnPlusNormal_Action();
    void btnPlusSpecial_Action();
};
