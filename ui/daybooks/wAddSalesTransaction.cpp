/*
 * Supplies the simple entry sheet with the sales captions, definitions, account query and posting
 * function.
 */
#include "ui/daybooks/wAddSalesTransaction.h"

#include "core/Common.h"
#include "posting/DBModulePosting.h"
#include "ui/daybooks/EntrySheet.h"

#include <QPointer>

namespace {
QPointer<wAddSalesTransaction> instance;
}

wAddSalesTransaction::wAddSalesTransaction(QWidget* parent)
    : wAddDaybookEntry({QStringLiteral("Add Sales Transaction"), QStringLiteral("New Sales Transaction"),
                        [] { return Common::SDBJson; }, &EntrySheet::SalesAccountsSQL, &DBModule::PostSalesDaybook},
                       parent)
{
}

wAddSalesTransaction* wAddSalesTransaction::Instance()
{
    // The pointer clears itself on deletion; until then Finished marks a closed sheet as used up.
    if (!instance || instance->Finished())
        instance = new wAddSalesTransaction();
    return instance;
}
