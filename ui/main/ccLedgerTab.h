#pragma once

#include "ui/main/TabPage.h"

class QStackedWidget;
class PagePanelHeader;
class ccLedgerAssets;

// The Ledger work area: "Assets and Liabilities" and "Expenses and Revenue", two pages of
// one ledger-page class told apart by their display and sheet types.
class ccLedgerTab : public TabPage
{
    Q_OBJECT

public:
    explicit ccLedgerTab(QWidget* parent = nullptr);

    QStackedWidget* ppLedger = nullptr;
    PagePanelHeader* pnlLedgerHead = nullptr;
    ccLedgerAssets* LedgerAssets = nullptr;
    ccLedgerAssets* LedgerExpense = nullptr;

    void pnlLedgerHead_Clicked(PagePanelHeader* header, qint64 index);
    void LedgerAssets_Open(ccLedgerAssets* page);
    void LedgerExpense_Open(ccLedgerAssets* page);
    // Refreshes "Assets and Liabilities", and "Expenses and Revenue" where it is shown and a read
    // of it failed; never changes the page shown.
    void Update();
    // Refreshes both pages.
    void RefreshAll();
};
