/*
 * Loads, saves and deletes one ImpFilters row by passing its key and bound fields to DBRecord.
 */
#include "db/DBImpFilters.h"

namespace {
const QString Table = QStringLiteral("ImpFilters");
}

DBRecord::Columns DBImpFilters::Columns()
{
    // A field left out here would be neither loaded nor saved.
    return {
        {QStringLiteral("OriginAcct"), &OriginAcct},
        {QStringLiteral("FilterText"), &FilterText},
        {QStringLiteral("PostTo"), &PostTo},
    };
}

bool DBImpFilters::mKey(qint64 key)
{
    mmKey = key;
    return DBRecord::Load(Table, key, Columns());
}

bool DBImpFilters::SaveData()
{
    return DBRecord::Save(Table, mmKey, Columns());
}

bool DBImpFilters::Delete()
{
    return DBRecord::Remove(Table, mmKey);
}
