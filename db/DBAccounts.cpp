#include "db/DBAccounts.h"

#include "db/imDB.h"

DBRecord::Named DBAccounts::Values() const
{
    return {
        {QStringLiteral("mkey"), QVariant::fromValue<qint64>(mmKey)},
        {QStringLiteral("acName"), acName},
        {QStringLiteral("acDesc"), acDesc},
        {QStringLiteral("acctID"), acctID},
        {QStringLiteral("acType"), acType},
        {QStringLiteral("opBal"), DBRecord::Amount(opBal)},
        {QStringLiteral("CreditLimit"), DBRecord::Amount(CreditLimit)},
        {QStringLiteral("Notes"), Notes},
    };
}

bool DBAccounts::mKey(qint64 key)
{
    mmKey = key;
    RecordSetPtr rs = DBRecord::Select(QStringLiteral("Select * from Accounts Where mKey = :mkey"),
                                       {{QStringLiteral("mkey"), QVariant::fromValue<qint64>(key)}});
    if (!rs || rs->AtEnd())
        return false;
    acName = rs->Field(QStringLiteral("acName")).StringValue();
    acDesc = rs->Field(QStringLiteral("acDesc")).StringValue();
    acctID = rs->Field(QStringLiteral("acctID")).StringValue();
    acType = rs->Field(QStringLiteral("acType")).StringValue();
    opBal = rs->Field(QStringLiteral("opBal")).CurrencyValue();
    CreditLimit = rs->Field(QStringLiteral("CreditLimit")).CurrencyValue();
    Notes = rs->Field(QStringLiteral("Notes")).StringValue();
    return true;
}

bool DBAccounts::SaveData()
{
    const bool insert = mmKey == -1;
    const QString sql = insert
        ? QStringLiteral("insert into Accounts(acName, acDesc, acctID, acType, opBal, CreditLimit, Notes) values (:acName, :acDesc, :acctID, :acType, :opBal, :CreditLimit, :Notes);")
        : QStringLiteral("update Accounts set acName = :acName, acDesc = :acDesc, acctID = :acctID, acType = :acType, opBal = :opBal, CreditLimit = :CreditLimit, Notes = :Notes where mKey = :mkey;");
    if (!DBRecord::Execute(sql, Values()))
        return false;
    if (insert) {
        mmKey = DBRecord::LastRowID();
        return mmKey != -1;
    }
    return true;
}

bool DBAccounts::Delete()
{
    if (mmKey == -1)
        return true;
    if (!DBRecord::Execute(QStringLiteral("delete from Accounts where mKey = :mKey"),
                           {{QStringLiteral("mKey"), QVariant::fromValue<qint64>(mmKey)}}))
        return false;
    mmKey = -1;
    return true;
}
