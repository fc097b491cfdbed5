/*
 * Maps an Accounts row to the object's fields through one column list that serves both loading and
 * saving.
 */
#include "db/DBAccounts.h"

namespace {
const QString Table = QStringLiteral("Accounts");
}

DBRecord::Columns DBAccounts::Columns()
{
    // The entries are addresses of this object's own fields, so the list must not be used after
    // the object is gone.
    return {
        {QStringLiteral("acName"), &acName},
        {QStringLiteral("acDesc"), &acDesc},
        {QStringLiteral("acctID"), &acctID},
        {QStringLiteral("acType"), &acType},
        {QStringLiteral("opBal"), &opBal},
        {QStringLiteral("CreditLimit"), &CreditLimit},
        {QStringLiteral("Notes"), &Notes},
    };
}

bool DBAccounts::mKey(qint64 key)
{
    mmKey = key;
    return DBRecord::Load(Table, key, Columns());
}

bool DBAccounts::SaveData()
{
    return DBRecord::Save(Table, mmKey, Columns());
}

bool DBAccounts::Delete()
{
    return DBRecord::Remove(Table, mmKey);
}
