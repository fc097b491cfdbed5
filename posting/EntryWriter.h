#pragma once

#include "core/Currency.h"
#include "db/DBAcMov.h"
#include "db/DBTransactions.h"

#include <QSet>
#include <QString>
#include <vector>

// The one door through which entries are written. It refuses (with a message) a
// movement set that is not in whole cents or does not sum to exactly zero, and one
// that names an account that does not exist; it then writes a header and its
// movements, or movements alone, inside one database transaction: all of them or
// none. Nothing yields to the event loop meanwhile.
class EntryWriter
{
public:
    // True when the database is open and every non-zero movement names an existing
    // account; otherwise a message says which (the database's failure comes first).
    static bool AccountsExist(const std::vector<DBAcMov>& movements);
    // True when every amount is in range and in whole cents and they sum to exactly
    // zero; otherwise a message says which. Nothing is written.
    static bool Balanced(const std::vector<DBAcMov>& movements);
    // Saves the header, gives every movement its key as TranID and saves them; on
    // success the objects carry their new keys. Otherwise everything is rolled back.
    static bool SaveEntry(DBTransactions& header, std::vector<DBAcMov>& movements);
    // The same for a caller that has read the chart once (its account ids through `DBModule::CaselessID`):
    // the accounts are tested against it instead of by one query per movement.
    static bool SaveEntry(DBTransactions& header, std::vector<DBAcMov>& movements, const QSet<QString>& chart);
    // The same for a header and movements made for this entry alone and dropped after it:
    // they are written as they are, with no copies kept to restore them on failure.
    static bool SaveNewEntry(DBTransactions&& header, std::vector<DBAcMov>&& movements, const QSet<QString>& chart);
    // Inserts the movements and then deletes the header (a reversal).
    static bool SaveReversal(DBTransactions& header, std::vector<DBAcMov>& movements);
    // Saves movements that have no header of their own (a transfer), each with the
    // TranID it carries; on success they carry their new keys.
    static bool SaveMovements(std::vector<DBAcMov>& movements);
    // The exact sum; out of range (Currency::InRange false) when it does not fit.
    static Currency Sum(const std::vector<DBAcMov>& movements);

private:
    static bool AccountsIn(const std::vector<DBAcMov>& movements, const QSet<QString>* chart);
    static bool Write(DBTransactions& header, std::vector<DBAcMov>& movements, const QSet<QString>* chart);
    // Writes the objects themselves: on failure they are left with the keys of rows rolled back.
    static bool WriteInPlace(DBTransactions& header, std::vector<DBAcMov>& movements, const QSet<QString>* chart);
};
