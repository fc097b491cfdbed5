#include "ui/main/ccLedgerTab.h"

#include "controls/PagePanelHeader.h"
#include "controls/ReadNote.h"

#include <QStackedWidget>
#include "ui/main/ccLedgerAssets.h"

ccLedgerTab::ccLedgerTab(QWidget* parent)
    : TabPage(parent)
{
    ppLedger = MakePagePanel(QStringLiteral("ppLedger"), 0);
    // The movements take the page's width: their payees read beside eleven-digit balances
    // from half a screen on.
    LedgerAssets = NewPage<ccLedgerAssets>(QStringLiteral("LedgerAssets"), 0);
    LedgerExpense = NewPage<ccLedgerAssets>(QStringLiteral("LedgerExpense"), 0);
    LedgerAssets_Open(LedgerAssets);
    LedgerExpense_Open(LedgerExpense);

    pnlLedgerHead = MakeHeader(QStringLiteral("pnlLedgerHead"),
                               {QStringLiteral("Assets and Liabilities"), QStringLiteral("Expenses and Revenue")});
    connect(pnlLedgerHead, &PagePanelHeader::Clicked, this,
            [this](qint64 index) { pnlLedgerHead_Clicked(pnlLedgerHead, index); });
}

void ccLedgerTab::pnlLedgerHead_Clicked(PagePanelHeader*, qint64 index)
{
    if (index == 0)
        LedgerAssets->Update();
    else if (index == 1)
        LedgerExpense->Update();
}

void ccLedgerTab::LedgerAssets_Open(ccLedgerAssets*)
{
    LedgerAssets->SheetType = "A";   // its movements open with the balance brought forward
}

void ccLedgerTab::LedgerExpense_Open(ccLedgerAssets*)
{
    LedgerExpense->SheetType = "E";
}

void ccLedgerTab::Update()
{
    LedgerAssets->DisplayType = "A";
    LedgerAssets->Update();
    LedgerExpense->DisplayType = "E";
    // Shown, it keeps the account chosen on it; one whose read failed says that coming back
    // reads it again.
    if (ppLedger->currentIndex() == 1 && ReadNote::Stands(LedgerExpense))
        LedgerExpense->Update();
}

void ccLedgerTab::RefreshAll()
{
    Update();
    LedgerExpense->Update();
}
