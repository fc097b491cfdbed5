#pragma once

#include "ui/main/TabPage.h"

class QStackedWidget;
class PagePanelHeader;
class ccAccounts;
class ccJSONTab;
class ccOtherJSON;
class ccFilters;

// The Maintenance work area: "Accounts", "JSON Daybooks", "Other JSON" and "Filters"
// pages under a tab strip. It keeps no data; it decides which page is refreshed, and when.
class ccMaintTab : public TabPage
{
    Q_OBJECT

public:
    explicit ccMaintTab(QWidget* parent = nullptr);

    QStackedWidget* ppMaint = nullptr;
    PagePanelHeader* pnlMaintHead = nullptr;
    ccAccounts* Accounts = nullptr;
    ccJSONTab* JSONTab = nullptr;
    ccOtherJSON* OtherJSON = nullptr;
    ccFilters* Filters = nullptr;

    // Refreshes the clicked page ("Other JSON" only on entering the work area).
    void pnlMaintHead_Clicked(PagePanelHeader* header, qint64 index);
    // On entering the work area: accounts, daybook definitions, then the other files, and the
    // filters where they are the page shown.
    void Update();
};
