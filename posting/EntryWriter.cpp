#include "posting/EntryWriter.h"

#include "app/KVUtils.h"
#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/imDB.h"
#include "posting/PostingMessages.h"

namespace {

// Begins the transaction, or says why it could not.
bool Begun(const DBTransaction& transaction)
{
    if (transaction.IsOpen())
        return true;
    if (!imDB::db)
        KVUtils::MsgBox(PostingMessages::NoDatabase());
    else
        KVUtils::MsgBox(QStringLiteral("Database Error.\n") + imDB::db->ErrorMessage());
    return false;
}

bool Committed(DBTransaction& transaction)
{
    if (transaction.Commit())
        return true;
    KVUtils::MsgBox(QStringLiteral("Database Error.\n") + (imDB::db ? imDB::db->ErrorMessage() : QString()));
    return false;
}

} // namespace

bool EntryWriter::AccountsExist(const std::vector<DBAcMov>& movements)
{
    for (const DBAcMov& movement : movements) {
        if (movement.TrnAmt.IsZero())
            continue;
        if (movement.AcctID.trimmed().isEmpty() || !DBModule::AccountIDExists(movement.AcctID)) {
            KVUtils::MsgBox(PostingMessages::NoAccount(movement.AcctID));
            return false;
        }
    }
    return true;
}

Currency EntryWriter::Sum(const std::vector<DBAcMov>& movements)
{
    Currency sum;
    for (const DBAcMov& movement : movements)
        sum += movement.TrnAmt;
    return sum;
}

bool EntryWriter::SaveEntry(DBTransactions& header, std::vector<DBAcMov>& movements)
{
    DBTransactions newHeader = header;
    std::vector<DBAcMov> newMovements = movements;
    DBTransaction transaction;
    if (!Begun(transaction) || !newHeader.SaveData())
        return false;
    for (DBAcMov& movement : newMovements) {
        movement.TranID = newHeader.mKey();
        if (!movement.SaveData())
            return false;
    }
    if (!Committed(transaction))
        return false;
    header = newHeader;
    movements = std::move(newMovements);
    return true;
}

bool EntryWriter::SaveReversal(DBTransactions& header, std::vector<DBAcMov>& movements)
{
    DBTransactions oldHeader = header;
    std::vector<DBAcMov> newMovements = movements;
    DBTransaction transaction;
    if (!Begun(transaction))
        return false;
    for (DBAcMov& movement : newMovements) {
        if (!movement.SaveData())
            return false;
    }
    if (!oldHeader.Delete() || !Committed(transaction))
        return false;
    header = oldHeader;
    movements = std::move(newMovements);
    return true;
}
