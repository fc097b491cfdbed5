#include "ui/reports/ccBalSht.h"

#include "controls/ListBoxHeading.h"
#include "controls/ReadNote.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBModule.h"
#include "export/ExcelOutput.h"
#include "print/PrintOutput.h"

ccBalSht::ccBalSht(QWidget* parent)
    : ReportYearPage(QStringLiteral("Account Name\tAccount ID\tAccount Type\tBalance"), parent)
{
}

void ccBalSht::FillList(const QDate&, const QDate& to)
{
    SpecialListbox* list = lbB();
    // A missing query has said so and leaves the total row alone. A read the database refused
    // shows its message and no total: a total of accounts that were not read is not the books'.
    const QString sql = DBModule::GetSQL(QStringLiteral("UpdateBalSheet"));
    const RecordSetPtr rs = sql.isEmpty() ? nullptr : DBModule::SQLSelect(sql, {{QStringLiteral("[d]"), to}});
    if (!rs && !sql.isEmpty()) {
        ReadNote::Failed(list);
        return;
    }
    Currency total;
    bool added = false;
    for (; rs && !rs->AtEnd(); rs->MoveNext()) {
        list->AddRow();
        const int r = list->LastIndex();
        const Currency balance = rs->Field(QStringLiteral("Bal")).CurrencyValue();
        list->CellValue(r, 0, rs->Field(QStringLiteral("acName")).StringValue());
        list->CellValue(r, 1, rs->Field(QStringLiteral("acctID")).StringValue());
        list->CellValue(r, 2, rs->Field(QStringLiteral("AType")).StringValue());
        list->CellValue(r, 3, balance);
        total += balance;
        added = true;
    }
    list->AddRow();
    const int r = list->LastIndex();
    list->CellValue(r, 1, QStringLiteral("Balance Sheet"));
    list->CellValue(r, 3, total);
    // After an empty result the widths stay as they were.
    if (added)
        lbBH()->Resize();
}

void ccBalSht::Print(const QDate&, const QDate& to)
{
    PrintOutput::PrintBalSheet(to);
}

void ccBalSht::Export(const QDate&, const QDate& to)
{
    ExcelOutput::ExcelBalSheet(to);
}
