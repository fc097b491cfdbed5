/*
 * Ties the members of one Transactions record to their column names in a single list, which the
 * shared DBRecord routines use for loading and saving alike; removing needs only the key.
 */
#include "db/DBTransactions.h"

namespace {
const QString Table = QStringLiteral("Transactions");
}

DBRecord::Columns DBTransactions::Columns()
{
    return {
        {QStringLiteral("DtPosted"), &DtPosted},
        {QStringLiteral("JSONRef"), &JSONRef},
        {QStringLiteral("AcctID"), &AcctID},
        {QStringLiteral("TrnAmount"), &TrnAmount},
        {QStringLiteral("Posted"), &Posted},
        {QStringLiteral("VATBasis"), &VATBasis},
        {QStringLiteral("Origin"), &Origin},
    };
}

bool DBTransactions::mKey(qint64 key)
{
    // Set before the load, so the key stays as given even when no row is read.
    mmKey = key;
    return DBRecord::Load(Table, key, Columns());
}

bool DBTransactions::SaveData()
{
    return DBRecord::Save(Table, mmKey, Columns());
}

bool DBTransactions::Delete()
{
    return DBRecord::Remove(Table, mmKey);
}
