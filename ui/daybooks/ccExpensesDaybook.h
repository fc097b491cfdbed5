#pragma once

#include "ui/daybooks/ccDaybook.h"

// The expenses daybook of one month, hosted on the Expenses work area's "Daybook" tab.
class ccExpensesDaybook : public ccDaybook
{
    Q_OBJECT

public:
    explicit ccExpensesDaybook(QWidget* parent = nullptr);

    PMButton* btnPlusNormal() const { return m_btnPlusNormal; }
    PMButton* btnPlusSpecial() const { return m_btnPlusSpecial; }
    ListBoxHeading* lbTH() const { return ListBoxHeading1(); }

    void btnPlusNormal_Action();
    void btnPlusSpecial_Action();
};
