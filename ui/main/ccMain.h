#pragma once

#include <QWidget>

class QStackedWidget;
class SideBarControl;
class ccSalesTab;
class ccExpensesTab;
class ccBankingTab;
class ccLedgerTab;
class ccReportsTab;
class ccMaintTab;

// The work page: the side bar with the six work areas over its page panel.
class ccMain : public QWidget
{
    Q_OBJECT

public:
    explicit ccMain(QWidget* parent = nullptr);

    SideBarControl* sBar = nullptr;
    QStackedWidget* ppMain = nullptr;
    ccSalesTab* SalesTab = nullptr;
    ccExpensesTab* ExpensesTab = nullptr;
    ccBankingTab* BankingTab = nullptr;
    ccMaintTab* MaintTab = nullptr;
    ccLedgerTab* LedgerTab = nullptr;
    ccReportsTab* ReportsTab = nullptr;

    void sBar_PopulateItems(SideBarControl* bar);
    void sBar_Change(SideBarControl* bar);

    // Shows the Sales work area and refreshes it.
    void Update();
    // Refreshes every work area and every page they host, after another database was opened.
    void RefreshAll();

    // The work-area captions in side-bar order; also the texts of status panel 3.
    static const QStringList& Captions();

private:
    void CreateControls();
};
