/*
 * Supplies the split wizard with the sales captions, definitions, account query and codes; the
 * false flag keeps the gross amount's sign.
 */
#include "ui/daybooks/wAddSplitSalesTransaction.h"

#include "core/Common.h"
#include "ui/daybooks/EntrySheet.h"

#include <QPointer>

namespace {
QPointer<wAddSplitSalesTransaction> instance;
}

wAddSplitSalesTransaction::wAddSplitSalesTransaction(QWidget* parent)
    : wAddSplitTransaction({QStringLiteral("Add Sales Transaction"), QStringLiteral("New Special Sales Transaction"),
                              [] { return Common::SDBJson; }, &EntrySheet::SalesAccountsSQL, QStringLiteral("SDB"),
                              QStringLiteral("SALES"), false, QStringLiteral("Remove the transaction")},
                             parent)
{
}

wAddSplitSalesTransaction* wAddSplitSalesTransaction::Instance()
{
    // An open wizard is handed back with its entries; one that has finished gives way to a new
    // one.
    if (!instance || instance->Finished())
        instance = new wAddSplitSalesTransaction();
    return instance;
}
