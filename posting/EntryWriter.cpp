#include "posting/EntryWriter.h"

#include "app/KVUtils.h"
#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/imDB.h"
#include "posting/PostingMessages.h"

namespace {

// Holds the messages shown while a transaction is open (a failed statement reports
// itself at once) and shows them once the transaction is over, so that no modal
// dialog runs the event loop while the transaction is open.
class HeldMessages final : public KVUtils::DialogHandler
{
public:
    HeldMessages() : m_previous(KVUtils::CurrentDialogHandler()) { KVUtils::SetDialogHandler(this); }
    ~HeldMessages() override
    {
        KVUtils::SetDialogHandler(m_previous);
        for (const auto& [message, explanation] : m_held)
            KVUtils::MsgBox(message, explanation);
    }
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    void Message(const QString& message, const QString& explanation) override
    {
        m_held.append({message, explanation});
    }
    QString YesNo(const QString& message, const QString& explanation) override
    {
        return Previous().YesNo(message, explanation);
    }
    QString SaveFile(const QString& extension, const QString& title, const QString& prompt,
                     const QString& suggestedName, const QString& initialFolder) override
    {
        return Previous().SaveFile(extension, title, prompt, suggestedName, initialFolder);
    }
    QStringList OpenFiles(const QString& extension, const QString& title, const QString& prompt,
                          const QString& initialFolder) override
    {
        return Previous().OpenFiles(extension, title, prompt, initialFolder);
    }

private:
    // Questions are never asked inside a transaction; should one be, it is not held back.
    KVUtils::DialogHandler& Previous() { return *m_previous; }

    KVUtils::DialogHandler* m_previous;
    QList<QPair<QString, QString>> m_held;
};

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
    const HeldMessages messages;   // shown after the transaction has ended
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
    const HeldMessages messages;   // shown after the transaction has ended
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
