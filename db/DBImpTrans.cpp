/*
 * Passes one ImpTrans row to DBRecord for loading, saving and two forms of removal, all under the
 * key held in mmKey.
 */
#include "db/DBImpTrans.h"

namespace {
const QString Table = QStringLiteral("ImpTrans");
}

DBRecord::Columns DBImpTrans::Columns()
{
    return {
        {QStringLiteral("AcctID"), &AcctID},
        {QStringLiteral("BankOrCredit"), &BankOrCredit},
        {QStringLiteral("DtPosted"), &DtPosted},
        {QStringLiteral("FITID"), &FITID},
        {QStringLiteral("Payee"), &Payee},
        {QStringLiteral("RefNum"), &RefNum},
        {QStringLiteral("TrnAmt"), &TrnAmt},
        {QStringLiteral("TrnType"), &TrnType},
        {QStringLiteral("PostTo"), &PostTo},
    };
}

bool DBImpTrans::mKey(qint64 key)
{
    // Binding comes before the load: if Load fails for key 7, mmKey is 7 all the same.
    mmKey = key;
    return DBRecord::Load(Table, key, Columns());
}

bool DBImpTrans::SaveData()
{
    return DBRecord::Save(Table, mmKey, Columns());
}

bool DBImpTrans::Delete()
{
    return DBRecord::Remove(Table, mmKey);
}

// Acts on the same key as Delete, so the object must be bound to its row first.
bool DBImpTrans::DeleteTaken()
{
    return DBRecord::RemoveTaken(Table, mmKey);
}
