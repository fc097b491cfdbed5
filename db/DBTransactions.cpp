#include "db/DBTransactions.h"

#include "db/imDB.h"

DBRecord::Named DBTransactions::Values() const
{
    return {
        {QStringLiteral("mkey"), QVariant::fromValue<qint64>(mmKey)},
        {QStringLiteral("DtPosted"), DtPosted},
        {QStringLiteral("JSONRef"), JSONRef},
        {QStringLiteral("AcctID"), AcctID},
        {QStringLiteral("TrnAmount"), DBRecord::Amount(TrnAmount)},
        {QStringLiteral("Posted"), Posted},
        {QStringLiteral("VATBasis"), VATBasis},
        {QStringLiteral("Origin"), Origin},
    };
}

bool DBTransactions::mKey(qint64 key)
{
    mmKey = key;
    RecordSetPtr rs = DBRecord::Select(QStringLiteral("Select * from Transactions Where mKey = :mkey"),
                                       {{QStringLiteral("mkey"), QVariant::fromValue<qint64>(key)}});
    if (!rs || rs->AtEnd())
        return false;
    DtPosted = rs->Field(QStringLiteral("DtPosted")).DateValue();
    JSONRef = rs->Field(QStringLiteral("JSONRef")).StringValue();
    AcctID = rs->Field(QStringLiteral("AcctID")).StringValue();
    TrnAmount = rs->Field(QStringLiteral("TrnAmount")).CurrencyValue();
    Posted = rs->Field(QStringLiteral("Posted")).StringValue();
    VATBasis = rs->Field(QStringLiteral("VATBasis")).StringValue();
    Origin = rs->Field(QStringLiteral("Origin")).StringValue();
    return true;
}

bool DBTransactions::SaveData()
{
    const bool insert = mmKey == -1;
    const QString sql = insert
        ? QStringLiteral("insert into Transactions(DtPosted, JSONRef, AcctID, TrnAmount, Posted, VATBasis, Origin) values (:DtPosted, :JSONRef, :AcctID, :TrnAmount, :Posted, :VATBasis, :Origin);")
        : QStringLiteral("update Transactions set DtPosted = :DtPosted, JSONRef = :JSONRef, AcctID = :AcctID, TrnAmount = :TrnAmount, Posted = :Posted, VATBasis = :VATBasis, Origin = :Origin where mKey = :mkey;");
    if (!DBRecord::Execute(sql, Values()))
        return false;
    if (insert) {
        mmKey = DBRecord::LastRowID();
        return mmKey != -1;
    }
    return true;
}

bool DBTransactions::Delete()
{
    if (mmKey == -1)
        return true;
    if (!DBRecord::Execute(QStringLiteral("delete from Transactions where mKey = :mKey"),
                           {{QStringLiteral("mKey"), QVariant::fromValue<qint64>(mmKey)}}))
        return false;
    mmKey = -1;
    return true;
}
