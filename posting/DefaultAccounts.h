#pragma once

#include "core/JSONIn.h"

#include <QString>
#include <QVector>

// One account that the books must always have.
struct struct_def_act
{
    QString acctid;   // at most 100 bytes of UTF-8
    QString type;     // one byte: "A", "L", "B", "E" or "R"
    QString desc;     // at most 255 bytes; the account's name and description
};

// Reads "DefaultAccounts.json" into a list; it never touches the database.
class DefaultAccounts : public JSONIn
{
public:
    QVector<struct_def_act> Account;

protected:
    void Event_Process(const nlohmann::ordered_json* body) override;
};
