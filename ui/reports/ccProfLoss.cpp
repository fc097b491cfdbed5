#include "ui/reports/ccProfLoss.h"

#include "controls/ListBoxHeading.h"
#include "controls/ReadNote.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBModule.h"
#include "export/ExcelOutput.h"
#include "print/PrintOutput.h"

ccProfLoss::ccProfLoss(QWidget* parent)
    : ReportYearPage(QStringLiteral("Account Name\tAccount ID\tAccount Type\tExpense\tRevenue"), parent)
{
}

void ccProfLoss::ShowAmount(int row, SignedAmount amount)
{
    if (amount.BelowZero())
        lbA()->CellValue(row, 3, amount.Below());
    else
        lbA()->CellValue(row, 4, amount.ZeroOrAbove());
}

void ccProfLoss::FillList(const QDate& from, const QDate& to)
{
    SpecialListbox* list = lbA();
    // A missing query has said so and leaves the total row alone. A read the database refused
    // shows its message and no total: a total of accounts that were not read is not the books'.
    const QString sql = DBModule::GetSQL(QStringLiteral("UpdateProfLoss"));
    const RecordSetPtr rs =
        sql.isEmpty() ? nullptr : DBModule::SQLSelect(sql, {{QStringLiteral("[d2]"), to}, {QStringLiteral("[d1]"), from}});
    if (!rs && !sql.isEmpty()) {
        ReadNote::Failed(list);
        return;
    }
    SignedAmount total;
    bool added = false;
    for (; rs && !rs->AtEnd(); rs->MoveNext()) {
        list->AddRow();
        const int r = list->LastIndex();
        const SignedAmount amount = rs->Field(QStringLiteral("Amt")).SignedAmountValue();
        list->CellValue(r, 0, rs->Field(QStringLiteral("acName")).StringValue());
        list->CellValue(r, 1, rs->Field(QStringLiteral("acctID")).StringValue());
        list->CellValue(r, 2, rs->Field(QStringLiteral("AType")).StringValue());
        ShowAmount(r, amount);
        total += amount;
        added = true;
    }
    list->AddRow();
    const int r = list->LastIndex();
    list->CellValue(r, 1, QStringLiteral("Profit/Loss"));
    ShowAmount(r, total);
    // After an empty result the widths stay as they were.
    if (added)
        lbBH()->Resize();
}

void ccProfLoss::Print(const QDate& from, const QDate& to)
{
    PrintOutput::PrintPandL(from, to);
}

void ccProfLoss::Export(const QDate& from, const QDate& to)
{
    ExcelOutput::ExcelPandL(from, to);
}
