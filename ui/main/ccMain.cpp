/*
 * Builds the main area: a side bar of six captions, with the matching work areas in a page stack
 * inside it. A change in the side bar writes the caption to the status bar and refreshes that work
 * area. Captions(), the order in which the areas are added to the stack and the switch in
 * sBar_Change() share one numbering, Sales at 0 to Maintenance at 5, so a work area added or moved
 * has to change in all three.
 */
#include "ui/main/ccMain.h"

#include "controls/InfoBar.h"
#include "ui/main/Main.h"
#include "controls/SideBarControl.h"
#include "ui/main/StackPage.h"
#include "ui/main/ccBankingTab.h"
#include "ui/main/ccExpensesTab.h"
#include "ui/main/ccLedgerTab.h"
#include "ui/main/ccSalesTab.h"
#include "ui/maintenance/ccMaintTab.h"
#include "ui/reports/ccReportsTab.h"

#include <QStackedWidget>
#include <QVBoxLayout>

ccMain::ccMain(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    CreateControls();
}

// The list is built on the first call and lives as long as the program, so the reference returned
// stays valid.
const QStringList& ccMain::Captions()
{
    static const QStringList captions = {
        QStringLiteral("Sales"), QStringLiteral("Expenses"), QStringLiteral("Banking"),
        QStringLiteral("Ledger"), QStringLiteral("Reports"), QStringLiteral("Maintenance"),
    };
    return captions;
}

void ccMain::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);

    sBar = new SideBarControl(this);
    sBar->setObjectName(QStringLiteral("sBar"));
    sBar->TextFont = QStringLiteral("System");
    sBar->TextSize = 0;
    sBar->TextColor = QColor(0, 0, 255);
    sBar->TextHighlightColor = QColor(0, 128, 0);
    sBar->BackgroundColor = Qt::white;
    sBar->OutlineColor = QColor(204, 204, 204);
    layout->addWidget(sBar);

    // The side bar places its page panel inside its own frame whenever it draws.
    ppMain = new QStackedWidget(sBar);
    ppMain->setObjectName(QStringLiteral("ppMain"));

    // Each work area lies a little inside its page: little, so that a ledger's payees and an
    // eleven-digit figure's columns have the room of the least window.
    auto host = [this](QWidget* area) { StackPage::Add(ppMain, area, 4); };
    SalesTab = new ccSalesTab;
    SalesTab->setObjectName(QStringLiteral("SalesTab"));
    ExpensesTab = new ccExpensesTab;
    ExpensesTab->setObjectName(QStringLiteral("ExpensesTab"));
    BankingTab = new ccBankingTab;
    BankingTab->setObjectName(QStringLiteral("BankingTab"));
    LedgerTab = new ccLedgerTab;
    LedgerTab->setObjectName(QStringLiteral("LedgerTab"));
    ReportsTab = new ccReportsTab;
    ReportsTab->setObjectName(QStringLiteral("ReportsTab"));
    MaintTab = new ccMaintTab;
    MaintTab->setObjectName(QStringLiteral("MaintTab"));
    host(SalesTab);
    host(ExpensesTab);
    host(BankingTab);
    host(LedgerTab);
    host(ReportsTab);
    host(MaintTab);

    // Both handlers are connected before Event_Open() so that no signal it sends is lost, and
    // after the work areas exist because sBar_Change() calls into them.
    connect(sBar, &SideBarControl::PopulateItems, this, [this] { sBar_PopulateItems(sBar); });
    connect(sBar, &SideBarControl::Change, this, [this] { sBar_Change(sBar); });
    sBar->Event_Open();
}

void ccMain::sBar_PopulateItems(SideBarControl* bar)
{
    for (const QString& caption : Captions())
        bar->AddItem(caption);
}

void ccMain::sBar_Change(SideBarControl* bar)
{
    const qint64 index = bar->ItemIndex();
    // No selection gives a negative index; the check also keeps the lookup in Captions() within 0
    // to 5.
    if (index < 0 || index >= Captions().size())
        return;
    // The status text is written before the refresh, which may take a while.
    Main::Instance()->iBar->SetPanelText(3, Captions().at(int(index)), 0);
    switch (index) {
    case 0: SalesTab->Update(); break;
    case 1: ExpensesTab->Update(); break;
    case 2: BankingTab->Update(); break;
    case 3: LedgerTab->Update(); break;
    case 4: ReportsTab->Update(); break;
    case 5: MaintTab->Update(); break;
    }
}

// Goes back to the first page, Sales, and refreshes that one alone; the others are read when they
// are chosen or by RefreshAll().
void ccMain::Update()
{
    ppMain->setCurrentIndex(0);
    SalesTab->Update();
}

// For Expenses, Banking and Ledger this also reads pages that their Update() can leave as they
// were. Reports and Maintenance get the same Update() as when they are chosen. The page in view
// stays the same.
void ccMain::RefreshAll()
{
    SalesTab->RefreshAll();
    ExpensesTab->RefreshAll();
    BankingTab->RefreshAll();
    LedgerTab->RefreshAll();
    ReportsTab->Update();
    MaintTab->Update();
}
