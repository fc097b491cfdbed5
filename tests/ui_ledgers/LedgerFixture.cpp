/*
 * Builds a small book with one account of each type for every ledger test and takes it down again.
 * SetUp puts the message recorder, the fixed date and the preferences in place before it opens the
 * database, and adds the accounts last because they need the open book. The helpers work on the
 * shared imDB::db, so they can be used only between SetUp and TearDown.
 */
#include "LedgerFixture.h"

#include "support/TestAccounts.h"
#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/kvExtendsDate.h"
#include "db/DBAccounts.h"
#include "db/DBAcMov.h"
#include "db/imDB.h"

#include <QDir>

void LedgerFixture::SetUp()
{
    AppTestEnv::SetUp();
    dialogs = std::make_unique<DialogRecorder>();
    kvExtendsDate::SetToday(QDate(2024, 2, 15));
    Common::Prefs = new AldricPrefs;

    Common::folderSQL = QDir(BuiltResources()).filePath("SQL");
    // A failure here leaves SetUp before any account is added. The test body is then skipped but
    // TearDown still runs, which is why it checks imDB::db first.
    ASSERT_TRUE(imDB::OpenDatabase(1, "Ledgers", QString(), 0, QString(), QString()))
        << dialogs->messages.join("\n").toStdString();

    AddAccount("CASH", "Cash in hand", "A", "100.00");
    AddAccount("BANK", "Current account", "B");
    AddAccount("SALES", "Sales", "R");
    AddAccount("LOAN", "Loan", "L");
    AddAccount("RENT", "Rent", "E");
}

void LedgerFixture::TearDown()
{
    if (imDB::db) {
        imDB::db->Close();
        imDB::db.reset();
    }
    Common::folderSQL.clear();
    delete Common::Prefs;
    Common::Prefs = nullptr;
    dialogs.reset();
    kvExtendsDate::SetToday(QDate());
    AppTestEnv::TearDown();
}

void LedgerFixture::AddAccount(const QString& id, const QString& name, const QString& type, const char* opBal)
{
    AddTestAccount(id, name, type, opBal);
}

// Inserts the row directly instead of through DBAcMov, so that the time of day reaches the table
// as text, such as 2024-02-10 09:30:00. The ten values must stay in the order of the column list.
qint64 LedgerFixture::AddMovement(const QString& acctID, const QDateTime& posted, const char* amount,
                                  const QString& payee)
{
    // A stored date with a time of day, as older books and other writers may hold.
    imDB::db->SQLExecute("insert into AcMov(Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, "
                         "RefNum, Payee, TrnAmt) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         {QString("BNK"), QString(), qint64(0), acctID,
                          posted.toString("yyyy-MM-dd HH:mm:ss"), QString(), QString("BANK"), QString(), payee,
                          QVariant::fromValue(Money(amount))});
    EXPECT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    return imDB::db->LastInsertID("AcMov");
}

qint64 LedgerFixture::AddMovement(const QString& acctID, const QDate& posted, const char* amount,
                                  const QString& payee)
{
    DBAcMov movement;
    movement.Originator = "BNK";
    movement.AcctID = acctID;
    movement.DtPosted = posted;
    movement.TrnType = "BANK";
    movement.Payee = payee;
    movement.TrnAmt = Money(amount);
    EXPECT_TRUE(movement.SaveData());
    EXPECT_GT(movement.mKey(), 0);
    return movement.mKey();
}

// Gives -1 when the count cannot be read, so a failed query is not mistaken for an empty table,
// which gives 0.
int LedgerFixture::CountRows(const QString& table)
{
    // The table name comes from the tests themselves.
    const RecordSetPtr rs = imDB::db->SQLSelect("Select count(*) n FROM " + table);
    return rs && !rs->AtEnd() ? static_cast<int>(rs->Field("n").IntegerValue()) : -1;
}
