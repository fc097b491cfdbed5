#pragma once

#include "core/Currency.h"
#include "db/DBRecord.h"

#include <QDate>
#include <QString>

// One payee filter (a row of ImpFilters).
// mKey is -1 while the object has no stored row. SaveData inserts or updates and
// Delete removes the row; both tell whether the database took the statement (a
// failure is also shown as "Database Error." with the engine's message).
class DBImpFilters
{
public:
    DBImpFilters() = default;

    QString OriginAcct;
    QString FilterText;
    QString PostTo;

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
