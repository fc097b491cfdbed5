/*
 * Supplies the special-entry wizard with the expenses captions, definitions, account query and
 * codes, and keeps track of the one open wizard.
 */
#include "ui/daybooks/wAddSpecialExpensesTransaction.h"

#include "core/Common.h"
#include "db/DBModule.h"

#include <QPointer>

namespace {
QPointer<wAddSpecialExpensesTransaction> instance;
}

wAddSpecialExpensesTransaction::wAddSpecialExpensesTransaction(QWidget* parent)
    : wAddSpecialTransaction({QStringLiteral("Add Expenses Transaction"),
                              QStringLiteral("New Special Expenses Transaction"), [] { return Common::EDBJson; },
                              [] { return DBModule::GetSQL(QStringLiteral("AddSpecial")); }, QStringLiteral("EDB"),
                              QStringLiteral("EXPENSE"), true, QString()},
                             parent)
{
}

wAddSpecialExpensesTransaction* wAddSpecialExpensesTransaction::Instance()
{
    // Finished is asked only when the pointer is set; a closed wizard awaiting deletion is
    // replaced, not reused.
    if (!instance || instance->Finished())
        instance = new wAddSpecialExpensesTransaction();
    return instance;
}
