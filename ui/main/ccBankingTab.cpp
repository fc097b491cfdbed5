#include "ui/main/ccBankingTab.h"

#include "controls/PagePanelHeader.h"
#include "controls/ReadNote.h"

#include <QStackedWidget>
#include "ui/main/ccBankLedger.h"
#include "ui/import/ccImportOFX.h"
#include "ui/daybooks/ccBankDaybook.h"
#include "ui/main/ccBanks.h"

ccBankingTab::ccBankingTab(QWidget* parent)
    : TabPage(parent)
{
    pnlBank = MakePagePanel(QStringLiteral("pnlBank"), 0);
    Banks = NewPage<ccBanks>(QStringLiteral("Banks"), 0);
    BankLedger = NewPage<ccBankLedger>(QStringLiteral("BankLedger"), 20);
    BankDaybook = NewPage<ccBankDaybook>(QStringLiteral("BankDaybook"), 20);
    ImportOFX = NewPage<ccImportOFX>(QStringLiteral("ImportOFX"), 0);

    pnlBankHead = MakeHeader(QStringLiteral("pnlBankHead"),
                             {QStringLiteral("Accounts"), QStringLiteral("Ledger"), QStringLiteral("Daybook"),
                              QStringLiteral("Import Data")});
    connect(pnlBankHead, &PagePanelHeader::Clicked, this,
            [this](qint64 index) { pnlBankHead_Clicked(pnlBankHead, index); });
}

void ccBankingTab::pnlBankHead_Clicked(PagePanelHeader*, qint64 index)
{
    switch (index) {
    case 0: Banks->Update(); break;
    case 1: BankLedger->Refresh(); break;
    case 2: BankDaybook->Update(); break;
    case 3: ImportOFX->BroughtIntoView(true); break;
    default: break;
    }
}

void ccBankingTab::Update()
{
    Banks->Update();
    BankLedger->Update();
    // The daybook shown stays as it was last filled, unless its read failed: its note says that
    // coming back reads it again. The import page's lists are read again where the book may have
    // moved under them (their rows are read as they come into view).
    switch (pnlBank->currentIndex()) {
    case 2:
        if (ReadNote::Stands(BankDaybook))
            BankDaybook->Update();
        break;
    case 3: ImportOFX->BroughtIntoView(false); break;
    default: break;
    }
}

void ccBankingTab::RefreshAll()
{
    Banks->Update();
    BankLedger->Update();
    BankDaybook->Update();
    ImportOFX->Update();
}
