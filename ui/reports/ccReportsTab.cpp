#include "ui/reports/ccReportsTab.h"

#include "controls/PagePanelHeader.h"
#include "controls/ReadNote.h"
#include "ui/reports/ccBalSht.h"
#include "ui/reports/ccPandLList.h"
#include "ui/reports/ccProfLoss.h"

#include <QStackedWidget>

ccReportsTab::ccReportsTab(QWidget* parent)
    : TabPage(parent)
{
    setObjectName(QStringLiteral("ccReportsTab"));
    ppReports = MakePagePanel(QStringLiteral("ppReports"), 0);
    BalSht = NewPage<ccBalSht>(QStringLiteral("BalSht"), 20);
    ProfLoss = NewPage<ccProfLoss>(QStringLiteral("ProfLoss"), 20);
    // The list of years takes the page's width: its years and four figures show side by side
    // in the least window.
    PandLList = NewPage<ccPandLList>(QStringLiteral("PandLList"), 0);

    pnlReportsHead = MakeHeader(QStringLiteral("pnlReportsHead"),
                                {QStringLiteral("Balance Sheet"), QStringLiteral("Profit & Loss"),
                                 QStringLiteral("P&L List")});
    connect(pnlReportsHead, &PagePanelHeader::Clicked, this,
            [this](qint64 tab) { pnlReportsHead_Clicked(pnlReportsHead, tab); });
}

void ccReportsTab::pnlReportsHead_Clicked(PagePanelHeader*, qint64 tab)
{
    switch (tab) {
    case 0: BalSht->Update(); break;
    case 1: ProfLoss->Update(); break;
    case 2: PandLList->Update(); break;
    default: break;
    }
}

void ccReportsTab::Update()
{
    BalSht->Update();
    // The other pages keep the year chosen on them; one whose read failed says that coming back
    // reads it again.
    const int shown = ppReports->currentIndex();
    if (shown > 0 && ReadNote::Stands(ppReports->currentWidget()))
        pnlReportsHead_Clicked(pnlReportsHead, shown);
}
