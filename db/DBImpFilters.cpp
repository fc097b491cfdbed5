#include "db/DBImpFilters.h"

#include "db/imDB.h"

DBRecord::Named DBImpFilters::Values() const
{
    return {
        {QStringLiteral("mkey"), QVariant::fromValue<qint64>(mmKey)},
        {QStringLiteral("OriginAcct"), OriginAcct},
        {QStringLiteral("FilterText"), FilterText},
        {QStringLiteral("PostTo"), PostTo},
    };
}

bool DBImpFilters::mKey(qint64 key)
{
    mmKey = key;
    RecordSetPtr rs = DBRecord::Select(QStringLiteral("Select * from ImpFilters Where mKey = :mkey"),
                                       {{QStringLiteral("mkey"), QVariant::fromValue<qint64>(key)}});
    if (!rs || rs->AtEnd())
        return false;
    OriginAcct = rs->Field(QStringLiteral("OriginAcct")).StringValue();
    FilterText = rs->Field(QStringLiteral("FilterText")).StringValue();
    PostTo = rs->Field(QStringLiteral("PostTo")).StringValue();
    return true;
}

bool DBImpFilters::SaveData()
{
    const bool insert = mmKey == -1;
    const QString sql = insert
        ? QStringLiteral("insert into ImpFilters(OriginAcct, FilterText, PostTo) values (:OriginAcct, :FilterText, :PostTo);")
        : QStringLiteral("update ImpFilters set OriginAcct = :OriginAcct, FilterText = :FilterText, PostTo = :PostTo where mKey = :mkey;");
    if (!DBRecord::Execute(sql, Values()))
        return false;
    if (insert) {
        mmKey = DBRecord::LastRowID();
        return mmKey != -1;
    }
    return true;
}

bool DBImpFilters::Delete()
{
    if (mmKey == -1)
        return true;
    if (!DBRecord::Execute(QStringLiteral("delete from ImpFilters where mKey = :mKey"),
                           {{QStringLiteral("mKey"), QVariant::fromValue<qint64>(mmKey)}}))
        return false;
    mmKey = -1;
    return true;
}
