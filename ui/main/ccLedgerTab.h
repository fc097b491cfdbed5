#pragma once

#include "ui/main/TabPage.h"

class QStackedWidget;
class PagePanelHeader;

// The Ledger work area: "Assets and Liabilities" and "Expenses and Revenue", two pages of
// one ledger-page class told apart by their display and sheet types.
class ccLedgerTab : public TabPage
{
    Q_OBJECT

public:
    explicit ccLedgerTab(QWidget* parent = nullptr);

    QStackedWidget* ppLedger = nullptr;
    PagePanelHeader* pnlLedgerHead = nullptr;
    QWidget* LedgerAssets = nullptr;    // the ledger pages (ccLedgerAssets) plug in here
    QWidget* LedgerExpense = nullptr;

    void pnlLedgerHead_Clicked(PagePanelHeader* header, qint64 index);
    void LedgerAssets_Open(QWidget* page);
    void LedgerExpense_Open(QWidget* page);
    // Refreshes "Assets and Liabilities" only; never the page shown.
    void Update();
    // Refreshes both pages.
    void RefreshAll();
};
