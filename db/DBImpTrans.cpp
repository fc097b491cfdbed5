#include "db/DBImpTrans.h"

#include "db/imDB.h"

DBRecord::Named DBImpTrans::Values() const
{
    return {
        {QStringLiteral("mkey"), QVariant::fromValue<qint64>(mmKey)},
        {QStringLiteral("AcctID"), AcctID},
        {QStringLiteral("BankOrCredit"), BankOrCredit},
        {QStringLiteral("DtPosted"), DtPosted},
        {QStringLiteral("FITID"), FITID},
        {QStringLiteral("Payee"), Payee},
        {QStringLiteral("RefNum"), RefNum},
        {QStringLiteral("TrnAmt"), DBRecord::Amount(TrnAmt)},
        {QStringLiteral("TrnType"), TrnType},
        {QStringLiteral("PostTo"), PostTo},
    };
}

bool DBImpTrans::mKey(qint64 key)
{
    mmKey = key;
    RecordSetPtr rs = DBRecord::Select(QStringLiteral("Select * from ImpTrans Where mKey = :mkey"),
                                       {{QStringLiteral("mkey"), QVariant::fromValue<qint64>(key)}});
    if (!rs || rs->AtEnd())
        return false;
    AcctID = rs->Field(QStringLiteral("AcctID")).StringValue();
    BankOrCredit = rs->Field(QStringLiteral("BankOrCredit")).StringValue();
    DtPosted = rs->Field(QStringLiteral("DtPosted")).DateValue();
    FITID = rs->Field(QStringLiteral("FITID")).StringValue();
    Payee = rs->Field(QStringLiteral("Payee")).StringValue();
    RefNum = rs->Field(QStringLiteral("RefNum")).StringValue();
    TrnAmt = rs->Field(QStringLiteral("TrnAmt")).CurrencyValue();
    TrnType = rs->Field(QStringLiteral("TrnType")).StringValue();
    PostTo = rs->Field(QStringLiteral("PostTo")).StringValue();
    return true;
}

bool DBImpTrans::SaveData()
{
    const bool insert = mmKey == -1;
    const QString sql = insert
        ? QStringLiteral("insert into ImpTrans(AcctID, BankOrCredit, DtPosted, FITID, Payee, RefNum, TrnAmt, TrnType, PostTo) values (:AcctID, :BankOrCredit, :DtPosted, :FITID, :Payee, :RefNum, :TrnAmt, :TrnType, :PostTo);")
        : QStringLiteral("update ImpTrans set AcctID = :AcctID, BankOrCredit = :BankOrCredit, DtPosted = :DtPosted, FITID = :FITID, Payee = :Payee, RefNum = :RefNum, TrnAmt = :TrnAmt, TrnType = :TrnType, PostTo = :PostTo where mKey = :mkey;");
    if (!DBRecord::Execute(sql, Values()))
        return false;
    if (insert) {
        mmKey = DBRecord::LastRowID();
        return mmKey != -1;
    }
    return true;
}

bool DBImpTrans::Delete()
{
    if (mmKey == -1)
        return true;
    if (!DBRecord::Execute(QStringLiteral("delete from ImpTrans where mKey = :mKey"),
                           {{QStringLiteral("mKey"), QVariant::fromValue<qint64>(mmKey)}}))
        return false;
    mmKey = -1;
    return true;
}
