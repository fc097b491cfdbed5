/*
 * Supplies the special-entry wizard with the sales captions, definitions, account query and codes,
 * and keeps track of the one open wizard.
 */
#include "ui/daybooks/wAddSpecialSalesTransaction.h"

#include "core/Common.h"
#include "ui/daybooks/EntrySheet.h"

#include <QPointer>

namespace {
QPointer<wAddSpecialSalesTransaction> instance;
}

wAddSpecialSalesTransaction::wAddSpecialSalesTransaction(QWidget* parent)
    : wAddSpecialTransaction({QStringLiteral("Add Sales Transaction"), QStringLiteral("New Special Sales Transaction"),
                              [] { return Common::SDBJson; }, &EntrySheet::SalesAccountsSQL, QStringLiteral("SDB"),
                              QStringLiteral("SALES"), false, QStringLiteral("Remove the transaction")},
                             parent)
{
}

wAddSpecialSalesTransaction* wAddSpecialSalesTransaction::Instance()
{
    // The null test must come first, as Finished is called through the pointer; a finished wizard
    // is replaced.
    if (!instance || instance->Finished())
        instance = new wAddSpecialSalesTransaction();
    return instance;
}
