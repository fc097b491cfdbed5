#pragma once

#include "ui/main/TabPage.h"

class QStackedWidget;
class PagePanelHeader;
class ccBalSht;
class ccProfLoss;
class ccPandLList;

// The Reports work area: "Balance Sheet", "Profit & Loss" and "P&L List" pages under
// a tab strip. It reads nothing itself; it decides which page is refreshed, and when.
class ccReportsTab : public TabPage
{
    Q_OBJECT

public:
    explicit ccReportsTab(QWidget* parent = nullptr);

    QStackedWidget* ppReports = nullptr;
    PagePanelHeader* pnlReportsHead = nullptr;
    ccBalSht* BalSht = nullptr;
    ccProfLoss* ProfLoss = nullptr;
    ccPandLList* PandLList = nullptr;

    // Refreshes the page of the clicked tab, also when it was already on show.
    void pnlReportsHead_Clicked(PagePanelHeader* header, qint64 tab);
    // Refreshes the balance sheet, and the page on show where a read of it failed; never changes
    // the page on show.
    void Update();
};
