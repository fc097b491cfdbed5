/*
 * Lists the financial years with a running profit or loss and opens the year-end sheet. Update
 * empties the list, has the table of years rebuilt, then reads it through the PLYearList query and
 * adds up the results row by row. The constructor fills nothing, so the list stays empty until
 * Update is called.
 */
#include "ui/reports/ccPandLList.h"

#include "controls/ListBoxHeading.h"
#include "controls/ReadNote.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBModule.h"
#include "ui/main/Main.h"
#include "ui/reports/ReportListLook.h"
#include "ui/reports/wDoPandL.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

ccPandLList::ccPandLList(QWidget* parent)
    : QWidget(parent)
{
    resize(606, 300);

    m_btnProcess = new QPushButton(QStringLiteral("Process Year End"), this);

    m_lbP = new SpecialListbox(this);
    m_lbP->InitialValue = QStringLiteral("Year\tExpenses\tRevenue\tProfit(Loss)\tAccumulated P&L");
    m_lbPH = ReportListLook::Apply(m_lbP, 0, {0});   // years and figures all show whole

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 8);
    top->addStretch(1);
    top->addWidget(m_btnProcess);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(m_lbP, 1);

    connect(m_btnProcess, &QPushButton::clicked, this, [this] { btnProcess_Action(m_btnProcess); });
}

void ccPandLList::Update()
{
    m_lbP->DeleteAllRows();
    ReadNote::Clear(m_lbP);
    // Must come before the query, which would otherwise list the years as they stood before the
    // rebuild.
    DBModule::UpdatePLYears();
    const QString sql = DBModule::GetSQL(QStringLiteral("PLYearList"));
    if (sql.trimmed().isEmpty())
        return;   // a missing query has said so
    const RecordSetPtr rs = DBModule::SQLSelect(sql, {});
    // A null result is a failed read and gets the note; a result without rows passes on and leaves
    // the list empty.
    if (!rs) {
        ReadNote::Failed(m_lbP);
        return;
    }
    Currency accumulated;
    bool added = false;
    for (; !rs->AtEnd(); rs->MoveNext()) {
        m_lbP->AddRow();
        const int r = m_lbP->LastIndex();
        const Currency profitLoss = rs->Field(QStringLiteral("ProfitLoss")).CurrencyValue();
        m_lbP->CellValue(r, 0, rs->Field(QStringLiteral("txt")).StringValue());
        m_lbP->CellValue(r, 1, rs->Field(QStringLiteral("Expenses")).CurrencyValue());
        m_lbP->CellValue(r, 2, rs->Field(QStringLiteral("Revenue")).CurrencyValue());
        m_lbP->CellValue(r, 3, profitLoss);
        // Added before the cell is written, so each row includes its own year: 100, -30 and 50
        // show 100, 70 and 120. The sums follow the order in which the query returns the rows.
        accumulated += profitLoss;
        m_lbP->CellValue(r, 4, accumulated);
        added = true;
    }
    if (added)
        lbPH()->Resize();
}

void ccPandLList::btnProcess_Action(QPushButton*)
{
    // The sheet belongs to the main window; a page shown on its own (tests) lends its own window.
    QWidget* parent = Main::Existing();
    if (!parent)
        parent = window();
    wDoPandL::Instance()->ShowMe(parent);
    // Runs however the sheet was closed, as its outcome is not asked for.
    Update();
}
