#pragma once

#include "core/Currency.h"
#include "db/DBRecord.h"

#include <QDate>
#include <QString>

// One imported statement line waiting to be posted (a row of ImpTrans).
// mKey is -1 while the object has no stored row. SaveData inserts or updates and
// Delete removes the row; both tell whether the database took the statement (a
// failure is also shown as "Database Error." with the engine's message).
class DBImpTrans
{
public:
    DBImpTrans() = default;

    QString AcctID;
    QString BankOrCredit;
    QDate DtPosted = DBRecord::ZeroDate();
    QString FITID;
    QString Payee;
    QString RefNum;
    Currency TrnAmt;
    QString TrnType;
    QString PostTo;

    qint64 mKey() const { return mmKey; }
    // Binds the object to the row of that key and loads its columns; false when no row was read.
    bool mKey(qint64 key);
    bool SaveData();
    bool Delete();
    // Removes the row that the open transaction took (TakenRows): true only when it was there and
    // is removed now; false, nothing shown, when another user removed it first (DBRecord::RemoveTaken).
    bool DeleteTaken();

private:
    // The stored columns, in the table's order.
    DBRecord::Columns Columns();

    qint64 mmKey = -1;
};
