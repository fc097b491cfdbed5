#include "db/DBAcMov.h"

#include "db/imDB.h"

DBRecord::Named DBAcMov::Values() const
{
    return {
        {QStringLiteral("mkey"), QVariant::fromValue<qint64>(mmKey)},
        {QStringLiteral("Originator"), Originator},
        {QStringLiteral("JSONRef"), JSONRef},
        {QStringLiteral("TranID"), QVariant::fromValue<qint64>(TranID)},
        {QStringLiteral("AcctID"), AcctID},
        {QStringLiteral("DtPosted"), DtPosted},
        {QStringLiteral("FITID"), FITID},
        {QStringLiteral("TrnType"), TrnType},
        {QStringLiteral("RefNum"), RefNum},
        {QStringLiteral("Payee"), Payee},
        {QStringLiteral("TrnAmt"), DBRecord::Amount(TrnAmt)},
    };
}

bool DBAcMov::mKey(qint64 key)
{
    mmKey = key;
    RecordSetPtr rs = DBRecord::Select(QStringLiteral("Select * from AcMov Where mKey = :mkey"),
                                       {{QStringLiteral("mkey"), QVariant::fromValue<qint64>(key)}});
    if (!rs || rs->AtEnd())
        return false;
    Originator = rs->Field(QStringLiteral("Originator")).StringValue();
    JSONRef = rs->Field(QStringLiteral("JSONRef")).StringValue();
    TranID = rs->Field(QStringLiteral("TranID")).IntegerValue();
    AcctID = rs->Field(QStringLiteral("AcctID")).StringValue();
    DtPosted = rs->Field(QStringLiteral("DtPosted")).DateValue();
    FITID = rs->Field(QStringLiteral("FITID")).StringValue();
    TrnType = rs->Field(QStringLiteral("TrnType")).StringValue();
    RefNum = rs->Field(QStringLiteral("RefNum")).StringValue();
    Payee = rs->Field(QStringLiteral("Payee")).StringValue();
    TrnAmt = rs->Field(QStringLiteral("TrnAmt")).CurrencyValue();
    return true;
}

bool DBAcMov::SaveData()
{
    const bool insert = mmKey == -1;
    const QString sql = insert
        ? QStringLiteral("insert into AcMov(Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, RefNum, Payee, TrnAmt) values (:Originator, :JSONRef, :TranID, :AcctID, :DtPosted, :FITID, :TrnType, :RefNum, :Payee, :TrnAmt);")
        : QStringLiteral("update AcMov set Originator = :Originator, JSONRef = :JSONRef, TranID = :TranID, AcctID = :AcctID, DtPosted = :DtPosted, FITID = :FITID, TrnType = :TrnType, RefNum = :RefNum, Payee = :Payee, TrnAmt = :TrnAmt where mKey = :mkey;");
    if (!DBRecord::Execute(sql, Values()))
        return false;
    if (insert) {
        mmKey = DBRecord::LastRowID();
        return mmKey != -1;
    }
    return true;
}

bool DBAcMov::Delete()
{
    if (mmKey == -1)
        return true;
    if (!DBRecord::Execute(QStringLiteral("delete from AcMov where mKey = :mKey"),
                           {{QStringLiteral("mKey"), QVariant::fromValue<qint64>(mmKey)}}))
        return false;
    mmKey = -1;
    return true;
}
