/*
 * Supplies the simple entry sheet with the expenses captions, definitions, account query and
 * posting function.
 */
#include "ui/daybooks/wAddExpensesTransaction.h"

#include "core/Common.h"
#include "db/DBModule.h"
#include "posting/DBModulePosting.h"

#include <QPointer>

namespace {
QPointer<wAddExpensesTransaction> instance;
}

wAddExpensesTransaction::wAddExpensesTransaction(QWidget* parent)
    : wAddDaybookEntry({QStringLiteral("Add Expenses Transaction"), QStringLiteral("New Expenses Transaction"),
                        [] { return Common::EDBJson; }, [] { return DBModule::GetSQL(QStringLiteral("AddExpense")); },
                        &DBModule::PostExpensesDaybook},
                       parent)
{
}

wAddExpensesTransaction* wAddExpensesTransaction::Instance()
{
    // A sheet that has closed but is not yet deleted still counts as non-null, so Finished must be
    // asked as well.
    if (!instance || instance->Finished())
        instance = new wAddExpensesTransaction();
    return instance;
}
