#pragma once

#include "ui/main/TabPage.h"

class QStackedWidget;
class PagePanelHeader;
class ccBankLedger;
class ccBanks;
class ccBankDaybook;
class ccImportOFX;

// The Banking work area: "Accounts", "Ledger", "Daybook" and "Import Data" pages.
class ccBankingTab : public TabPage
{
    Q_OBJECT

public:
    explicit ccBankingTab(QWidget* parent = nullptr);

    QStackedWidget* pnlBank = nullptr;
    PagePanelHeader* pnlBankHead = nullptr;
    ccBanks* Banks = nullptr;
    ccBankLedger* BankLedger = nullptr;
    ccBankDaybook* BankDaybook = nullptr;
    ccImportOFX* ImportOFX = nullptr;

    // Refreshes the page whose tab was clicked: the account list and the ledger read only what
    // changed in the book, the daybook its month and the import page its lines (and its payee
    // rules, where their tab is in view).
    void pnlBankHead_Clicked(PagePanelHeader* header, qint64 index);
    // Refreshes the bank list and the ledger, and the daybook or the import page where it is the
    // page shown (parked lines only where they may have moved); never changes the page shown.
    void Update();
    // Refreshes every page, the daybook and the import page included.
    void RefreshAll();
};
