#pragma once

#include "core/JSONIn.h"

#include <QList>
#include <QString>

// The transaction-type map "TransTypes.json": which account, if any, a statement
// line of a given transaction type is posted to at once.
//
// Usage: OFXFilters map; map.InFile(path); map.GetPostAccount(type).
class OFXFilters : public JSONIn
{
public:
    struct struct_TranFilt
    {
        QString TranType;    // as written, at most 100 bytes
        QString ToAccount;   // upper case, at most 255 bytes
    };

    QList<struct_TranFilt> Transfers;

    // The ToAccount of the first entry whose type equals the given one without regard
    // to letter case (nothing else is ignored); empty text when none does.
    QString GetPostAccount(const QString& type) const;

protected:
    void Event_Process(const nlohmann::ordered_json* body) override;
};
