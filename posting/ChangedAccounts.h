#pragma once

#include "core/Currency.h"
#include "core/JSONIn.h"

#include <QString>
#include <QVector>

// One account to add to the chart of accounts.
struct struct_add
{
    QString AcctID;      // at most 60 bytes of UTF-8
    QString AcctType;    // one byte
    QString AcName;      // at most 255 bytes
    QString AcDesc;      // at most 255 bytes
    Currency OpBal;
    Currency CreditLimit;
    QString Notes;       // at most 255 bytes, line ends held as "±"
};

// One account to remove from the chart of accounts.
struct struct_del
{
    QString AcctID;      // at most 60 bytes of UTF-8
};

// Reads "AccountChanges.json" into its two lists; it never touches the database,
// and the program never writes the file.
class ChangedAccounts : public JSONIn
{
public:
    QVector<struct_del> DeleteList;
    QVector<struct_add> AddList;

protected:
    void Event_Process(const nlohmann::ordered_json* body) override;
};
