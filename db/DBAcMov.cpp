/*
 * Ties the fields of one AcMov row to their column names and hands them, with the row's key, to
 * DBRecord, which loads, saves and removes the row.
 */
#include "db/DBAcMov.h"

namespace {
const QString Table = QStringLiteral("AcMov");
}

DBRecord::Columns DBAcMov::Columns()
{
    return {
        {QStringLiteral("Originator"), &Originator},
        {QStringLiteral("JSONRef"), &JSONRef},
        {QStringLiteral("TranID"), &TranID},
        {QStringLiteral("AcctID"), &AcctID},
        {QStringLiteral("DtPosted"), &DtPosted},
        {QStringLiteral("FITID"), &FITID},
        {QStringLiteral("TrnType"), &TrnType},
        {QStringLiteral("RefNum"), &RefNum},
        {QStringLiteral("Payee"), &Payee},
        {QStringLiteral("TrnAmt"), &TrnAmt},
    };
}

bool DBAcMov::mKey(qint64 key)
{
    // The key is kept even when Load returns false, so a later SaveData or Delete still works with
    // it.
    mmKey = key;
    return DBRecord::Load(Table, key, Columns());
}

bool DBAcMov::SaveData()
{
    return DBRecord::Save(Table, mmKey, Columns());
}

bool DBAcMov::Delete()
{
    return DBRecord::Remove(Table, mmKey);
}
