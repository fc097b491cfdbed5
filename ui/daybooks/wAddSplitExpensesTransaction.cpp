/*
 * Supplies the split wizard with the expenses captions, definitions, account query and codes; the
 * true flag makes it negate the gross amount.
 */
#include "ui/daybooks/wAddSplitExpensesTransaction.h"

#include "core/Common.h"
#include "db/DBModule.h"

#include <QPointer>

namespace {
QPointer<wAddSplitExpensesTransaction> instance;
}

wAddSplitExpensesTransaction::wAddSplitExpensesTransaction(QWidget* parent)
    : wAddSplitTransaction({QStringLiteral("Add Expenses Transaction"),
                              QStringLiteral("New Special Expenses Transaction"), [] { return Common::EDBJson; },
                              [] { return DBModule::GetSQL(QStringLiteral("AddSplit")); }, QStringLiteral("EDB"),
                              QStringLiteral("EXPENSE"), true, QString()},
                             parent)
{
}

wAddSplitExpensesTransaction* wAddSplitExpensesTransaction::Instance()
{
    // A wizard that is still open is returned as it stands, while a closed one waiting for its
    // deletion is replaced.
    if (!instance || instance->Finished())
        instance = new wAddSplitExpensesTransaction();
    return instance;
}
