/*
 * Puts three pages on one stacked panel under a header and decides when each is read again. A
 * header click refreshes the one page it names, Update() leaves the daybook alone unless it is on
 * show with a failed read, and RefreshAll() updates all three.
 */
#include "ui/main/ccSalesTab.h"

#include "controls/PagePanelHeader.h"
#include "controls/ReadNote.h"

#include <QStackedWidget>
#include "ui/main/ccSalesLedger.h"
#include "ui/daybooks/ccSalesDaybook.h"
#include "ui/main/ccAcounts.h"

ccSalesTab::ccSalesTab(QWidget* parent)
    : TabPage(parent)
{
    pnlSales = MakePagePanel(QStringLiteral("pnlSales"), 0);
    Accounts = NewPage<ccAcounts>(QStringLiteral("Accounts"), 0);
    SalesLedger = NewPage<ccSalesLedger>(QStringLiteral("SalesLedger"), 20);
    SalesDaybook = NewPage<ccSalesDaybook>(QStringLiteral("SalesDaybook"), 0);

    // The captions follow the order in which the pages were made, so that index 2 means the
    // daybook here, in the click handler and in Update().
    pnlSalesHead = MakeHeader(QStringLiteral("pnlSalesHead"),
                              {QStringLiteral("Accounts"), QStringLiteral("Ledger"), QStringLiteral("Daybook")});
    connect(pnlSalesHead, &PagePanelHeader::Clicked, this,
            [this](qint64 index) { pnlSalesHead_Clicked(pnlSalesHead, index); });
}

void ccSalesTab::pnlSalesHead_Clicked(PagePanelHeader*, qint64 index)
{
    switch (index) {
    case 0: Accounts->Update(); break;
    case 1: SalesLedger->Refresh(); break;
    case 2: SalesDaybook->Update(); break;
    // An index outside 0 to 2 refreshes nothing.
    default: break;
    }
}

void ccSalesTab::Update()
{
    Accounts->Update();
    SalesLedger->Update();
    // The daybook shown stays as it was last filled, unless its read failed: its note says that
    // coming back reads it again.
    if (pnlSales->currentIndex() == 2 && ReadNote::Stands(SalesDaybook))
        SalesDaybook->Update();
}

void ccSalesTab::RefreshAll()
{
    Accounts->Update();
    SalesLedger->Update();
    SalesDaybook->Update();
}
