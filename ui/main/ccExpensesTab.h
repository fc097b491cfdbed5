#pragma once

#include "ui/main/TabPage.h"

class QStackedWidget;
class PagePanelHeader;
class ccExpensesLedger;
class ccCategories;
class ccExpensesDaybook;

// The Expenses work area: "Accounts" (the categories), "Ledger" and "Daybook" pages.
class ccExpensesTab : public TabPage
{
    Q_OBJECT

public:
    explicit ccExpensesTab(QWidget* parent = nullptr);

    QStackedWidget* pnlExpenses = nullptr;
    PagePanelHeader* pnlExpensesHead = nullptr;
    ccCategories* Categories = nullptr;
    ccExpensesLedger* ExpensesLedger = nullptr;
    ccExpensesDaybook* ExpensesDaybook = nullptr;

    // Refreshes the page whose tab was clicked: the account list and the ledger read only what
    // changed in the book, the daybook its month.
    void pnlExpensesHead_Clicked(PagePanelHeader* header, qint64 index);
    // Refreshes the category list and the ledger, and the daybook where it is the page shown;
    // never changes the page shown.
    void Update();
    // Refreshes every page, the daybook included.
    void RefreshAll();
};
