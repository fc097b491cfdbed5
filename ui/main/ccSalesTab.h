#pragma once

#include "ui/main/TabPage.h"

class QStackedWidget;
class PagePanelHeader;
class ccSalesLedger;
class ccAcounts;
class ccSalesDaybook;

// The Sales work area: "Accounts", "Ledger" and "Daybook" pages under a tab strip.
class ccSalesTab : public TabPage
{
    Q_OBJECT

public:
    explicit ccSalesTab(QWidget* parent = nullptr);

    QStackedWidget* pnlSales = nullptr;
    PagePanelHeader* pnlSalesHead = nullptr;
    ccAcounts* Accounts = nullptr;
    ccSalesLedger* SalesLedger = nullptr;
    ccSalesDaybook* SalesDaybook = nullptr;

    // Refreshes the page whose tab was clicked: the account list and the ledger read only what
    // changed in the book, the daybook its month.
    void pnlSalesHead_Clicked(PagePanelHeader* header, qint64 index);
    // Refreshes the account list and the ledger, and the daybook where it is the page shown;
    // never changes the page shown.
    void Update();
    // Refreshes every page, the daybook included.
    void RefreshAll();
};
