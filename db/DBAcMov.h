#pragma once

#include "core/Currency.h"
#include "db/DBRecord.h"

#include <QDate>
#include <QString>

// One account movement: one leg of an entry (a row of AcMov).
// mKey is -1 while the object has no stored row. SaveData inserts or updates and
// Delete removes the row; both tell whether the database took the statement (a
// failure is also shown as "Database Error." with the engine's message).
class DBAcMov
{
public:
    DBAcMov() = default;

    QString Originator;
    QString JSONRef;
    qint64 TranID = 0;
    QString AcctID;
    QDate DtPosted = DBRecord::ZeroDate();
    QString FITID;
    QString TrnType;
    QString RefNum;
    QString Payee;
    Currency TrnAmt;

    qint64 mKey() const { return mmKey; }
    // Binds the object to the row of that key and loads its columns; false when no row was read.
    bool mKey(qint64 key);
    bool SaveData();
    bool Delete();

private:
    // The stored columns, in the table's order.
    DBRecord::Columns Columns();

    qint64 mmKey = -1;
};
