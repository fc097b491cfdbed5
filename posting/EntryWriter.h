#pragma once

#include "app/Currency.h"
#include "db/DBAcMov.h"
#include "db/DBTransactions.h"

#include <QString>
#include <vector>

// Writes a header and its movements, or movements alone, inside one database
// transaction: all of them or none. Nothing yields to the event loop meanwhile.
class EntryWriter
{
public:
    // True when every non-zero movement names an existing account (a message names the first that does not).
    static bool AccountsExist(const std::vector<DBAcMov>& movements);
    // Saves the header, gives every movement its key as TranID and saves them; on
    // success the objects carry their new keys. Otherwise everything is rolled back.
    static bool SaveEntry(DBTransactions& header, std::vector<DBAcMov>& movements);
    // Inserts the movements and then deletes the header (a reversal).
    static bool SaveReversal(DBTransactions& header, std::vector<DBAcMov>& movements);
    static Currency Sum(const std::vector<DBAcMov>& movements);
};
