#include "ui/maintenance/ccMaintTab.h"

#include "controls/PagePanelHeader.h"
#include "ui/import/ccFilters.h"
#include "ui/maintenance/ccAccounts.h"
#include "ui/maintenance/ccJSONTab.h"
#include "ui/maintenance/ccOtherJSON.h"

#include <QStackedWidget>

ccMaintTab::ccMaintTab(QWidget* parent)
    : TabPage(parent)
{
    setObjectName(QStringLiteral("ccMaintTab"));
    ppMaint = MakePagePanel(QStringLiteral("ppMaint"), 0);
    Accounts = NewPage<ccAccounts>(QStringLiteral("Accounts"), 0);
    JSONTab = NewPage<ccJSONTab>(QStringLiteral("JSONTab"), 20);
    OtherJSON = NewPage<ccOtherJSON>(QStringLiteral("OtherJSON"), 20);
    Filters = NewPage<ccFilters>(QStringLiteral("Filters"), 20);

    pnlMaintHead = MakeHeader(QStringLiteral("pnlMaintHead"),
                              {QStringLiteral("Accounts"), QStringLiteral("JSON Daybooks"),
                               QStringLiteral("Other JSON"), QStringLiteral("Filters")});
    connect(pnlMaintHead, &PagePanelHeader::Clicked, this,
            [this](qint64 index) { pnlMaintHead_Clicked(pnlMaintHead, index); });
}

void ccMaintTab::pnlMaintHead_Clicked(PagePanelHeader*, qint64 index)
{
    switch (index) {
    case 0: Accounts->Update(); break;
    case 1: JSONTab->Update(); break;
    case 3: Filters->Update(); break;
    default: break;   // "Other JSON" is refreshed only on entering the work area
    }
}

void ccMaintTab::Update()
{
    Accounts->Update();
    JSONTab->Update();
    OtherJSON->Update();
    // The filters shown are read too, as a user coming back expects: a list that could not be
    // read says that coming back reads it again.
    if (ppMaint->currentIndex() == 3)
        Filters->Update();
}
