/*
 * Builds the three pages of the Expenses work area and decides which of them to read again. A
 * click on the header refreshes the page clicked, Update() serves a return to the work area, and
 * RefreshAll() reads everything. The pages, the header's titles and the indexes tested below share
 * one order, with the daybook at 2, so moving a page means changing all of them.
 */
#include "ui/main/ccExpensesTab.h"

#include "controls/PagePanelHeader.h"
#include "controls/ReadNote.h"

#include <QStackedWidget>
#include "ui/main/ccExpensesLedger.h"
#include "ui/daybooks/ccExpensesDaybook.h"
#include "ui/main/ccCategories.h"

ccExpensesTab::ccExpensesTab(QWidget* parent)
    : TabPage(parent)
{
    pnlExpenses = MakePagePanel(QStringLiteral("pnlExpenses"), 0);
    Categories = NewPage<ccCategories>(QStringLiteral("Categories"), 0);
    ExpensesLedger = NewPage<ccExpensesLedger>(QStringLiteral("ExpensesLedger"), 0);
    ExpensesDaybook = NewPage<ccExpensesDaybook>(QStringLiteral("ExpensesDaybook"), 0);

    pnlExpensesHead = MakeHeader(QStringLiteral("pnlExpensesHead"),
                                 {QStringLiteral("Accounts"), QStringLiteral("Ledger"), QStringLiteral("Daybook")});
    connect(pnlExpensesHead, &PagePanelHeader::Clicked, this,
            [this](qint64 index) { pnlExpensesHead_Clicked(pnlExpensesHead, index); });
}

void ccExpensesTab::pnlExpensesHead_Clicked(PagePanelHeader*, qint64 index)
{
    switch (index) {
    case 0: Categories->Update(); break;
    case 1: ExpensesLedger->Refresh(); break;
    case 2: ExpensesDaybook->Update(); break;
    default: break;
    }
}

void ccExpensesTab::Update()
{
    Categories->Update();
    ExpensesLedger->Update();
    // The daybook shown stays as it was last filled, unless its read failed: its note says that
    // coming back reads it again.
    if (pnlExpenses->currentIndex() == 2 && ReadNote::Stands(ExpensesDaybook))
        ExpensesDaybook->Update();
}

// Unlike Update(), reads the daybook whether or not it is in view or carries a failure note.
void ccExpensesTab::RefreshAll()
{
    Categories->Update();
    ExpensesLedger->Update();
    ExpensesDaybook->Update();
}
