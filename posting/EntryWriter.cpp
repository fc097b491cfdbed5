/*
 * Writes bookkeeping entries to the database, all or nothing. Each save passes its movements
 * through Balanced before it opens a DBTransaction, then saves the rows and commits as the last
 * step, so a return on the way leaves nothing committed. Except in SaveNewEntry, the rows are
 * saved from copies that replace the caller's objects only after the commit, so a failed save
 * leaves those as they were.
 */
#include "posting/EntryWriter.h"

#include "core/KVUtils.h"
#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/HeldMessages.h"
#include "db/imDB.h"
#include "posting/PostingMessages.h"

namespace {

QString DatabaseError(const QString& reason)
{
    return QStringLiteral("Database Error.\n") + reason;
}

// The engine's reason, or why there is none.
QString EngineReason()
{
    return imDB::db ? imDB::db->ErrorMessage() : PostingMessages::NoDatabase();
}

// Begins the transaction, or says why it could not.
bool Begun(const DBTransaction& transaction)
{
    if (transaction.IsOpen())
        return true;
    KVUtils::MsgBox(DatabaseError(EngineReason()));
    return false;
}

bool Committed(DBTransaction& transaction)
{
    if (transaction.Commit())
        return true;
    // A COMMIT the engine ended itself may have written the entry: the user looks before entering it again.
    const bool inDoubt = transaction.Ended() == DBTransaction::Outcome::InDoubt;
    KVUtils::MsgBox(DatabaseError(transaction.Failure())
                    + (inDoubt ? QStringLiteral("\nWhether the entry was written cannot be told: look at the "
                                                "account's ledger before you enter it again.")
                               : QString()));
    return false;
}

// Every movement is stored as its cents: a set that sums to zero here sums to zero stored.
bool StoredAsTested(const std::vector<DBAcMov>& movements)
{
    for (const DBAcMov& movement : movements) {
        if (!movement.TrnAmt.InRange() || movement.TrnAmt != movement.TrnAmt.RoundedToCents())
            return false;
    }
    return EntryWriter::Sum(movements).IsZero();
}

} // namespace

bool EntryWriter::AccountsExist(const std::vector<DBAcMov>& movements)
{
    return AccountsIn(movements, nullptr);
}

// With a chart the ids are looked up in that set, which must hold them as DBModule::CaselessID
// gives them; with nullptr each movement costs a query.
bool EntryWriter::AccountsIn(const std::vector<DBAcMov>& movements, const QSet<QString>* chart)
{
    // Without a database every account would seem missing; its failure is the reason.
    if (!imDB::IsOpen()) {
        KVUtils::MsgBox(DatabaseError(PostingMessages::NoDatabase()));
        return false;
    }
    for (const DBAcMov& movement : movements) {
        // A zero amount moves nothing, so its account may be blank or unknown.
        if (movement.TrnAmt.IsZero())
            continue;
        if (movement.AcctID.trimmed().isEmpty()
            || !(chart ? chart->contains(DBModule::CaselessID(movement.AcctID)) : DBModule::AccountIDExists(movement.AcctID))) {
            // A query that failed also finds no account, so the engine's error is looked at before
            // the account is called missing. With a chart no query was made here, and an error
            // would belong to something else.
            if (!chart && imDB::db->Error()) {
                KVUtils::MsgBox(DatabaseError(imDB::db->ErrorMessage()));
                return false;
            }
            KVUtils::MsgBox(PostingMessages::NoAccount(movement.AcctID));
            return false;
        }
    }
    return true;
}

bool EntryWriter::Balanced(const std::vector<DBAcMov>& movements)
{
    for (const DBAcMov& movement : movements) {
        if (!movement.TrnAmt.InRange()) {
            KVUtils::MsgBox(PostingMessages::AmountOutOfRange());
            return false;
        }
        // Tested for each amount, since the sum cannot show it: 10.005 and -10.005 add up to zero,
        // yet neither is in whole cents.
        if (movement.TrnAmt != movement.TrnAmt.RoundedToCents()) {
            KVUtils::MsgBox(PostingMessages::NotWholeCents());
            return false;
        }
    }
    if (!Sum(movements).IsZero()) {
        KVUtils::MsgBox(PostingMessages::Unbalanced());
        return false;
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
    return Write(header, movements, nullptr);
}

bool EntryWriter::SaveEntry(DBTransactions& header, std::vector<DBAcMov>& movements, const QSet<QString>& chart)
{
    return Write(header, movements, &chart);
}

bool EntryWriter::SaveNewEntry(DBTransactions&& header, std::vector<DBAcMov>&& movements, const QSet<QString>& chart)
{
    // The named references are plain lvalues here, so nothing is moved: the caller's own objects
    // are written and receive the keys.
    return Balanced(movements) && WriteInPlace(header, movements, &chart);
}

bool EntryWriter::Write(DBTransactions& header, std::vector<DBAcMov>& movements, const QSet<QString>* chart)
{
    if (!Balanced(movements))
        return false;
    // Copied only once the set has passed Balanced. Saving changes the keys and TranID, and a
    // caller who tries again after a failure needs the old ones.
    DBTransactions newHeader = header;
    std::vector<DBAcMov> newMovements = movements;
    if (!WriteInPlace(newHeader, newMovements, chart))
        return false;
    header = newHeader;
    movements = std::move(newMovements);
    return true;
}

bool EntryWriter::WriteInPlace(DBTransactions& header, std::vector<DBAcMov>& movements, const QSet<QString>* chart)
{
    // Declared before the transaction, hence destroyed after it; swapping the two lines would let
    // the messages out while the transaction is still open.
    const HeldMessages messages;   // shown after the transaction has ended
    DBTransaction transaction;
    // The order matters: the accounts are tested inside the transaction and before the first row
    // is written, and the header is saved before its key is needed below.
    if (!Begun(transaction) || !AccountsIn(movements, chart) || !header.SaveData())
        return false;
    for (DBAcMov& movement : movements) {
        movement.TranID = header.mKey();
        if (!movement.SaveData())
            return false;
    }
    // Q_ASSERT vanishes from a build without assertions, so this only checks the work during
    // development; Balanced is what refuses a set.
    Q_ASSERT(StoredAsTested(movements));
    return Committed(transaction);
}

bool EntryWriter::SaveReversal(DBTransactions& header, std::vector<DBAcMov>& movements)
{
    if (!Balanced(movements))
        return false;
    DBTransactions oldHeader = header;
    std::vector<DBAcMov> newMovements = movements;
    const HeldMessages messages;   // shown after the transaction has ended
    DBTransaction transaction;
    if (!Begun(transaction))
        return false;
    // Unlike WriteInPlace, this leaves each TranID as the caller set it, and no account is looked
    // up.
    for (DBAcMov& movement : newMovements) {
        if (!movement.SaveData())
            return false;
    }
    Q_ASSERT(StoredAsTested(newMovements));
    // The header goes only after every reversing movement is saved, and a failed delete returns
    // before the commit, so neither half stands alone.
    if (!oldHeader.Delete() || !Committed(transaction))
        return false;
    header = oldHeader;
    movements = std::move(newMovements);
    return true;
}

bool EntryWriter::SaveMovements(std::vector<DBAcMov>& movements)
{
    // An empty set sums to zero and would pass Balanced, so it is refused here.
    if (movements.empty()) {
        KVUtils::MsgBox(PostingMessages::NoLines());
        return false;
    }
    if (!Balanced(movements))
        return false;
    std::vector<DBAcMov> newMovements = movements;
    const HeldMessages messages;   // shown after the transaction has ended
    DBTransaction transaction;
    if (!Begun(transaction) || !AccountsExist(newMovements))
        return false;
    for (DBAcMov& movement : newMovements) {
        // A key of -1 after a save counts as a failure too, so no movement is handed back without
        // a key.
        if (!movement.SaveData() || movement.mKey() == -1)
            return false;
    }
    Q_ASSERT(StoredAsTested(newMovements));
    if (!Committed(transaction))
        return false;
    movements = std::move(newMovements);
    return true;
}
