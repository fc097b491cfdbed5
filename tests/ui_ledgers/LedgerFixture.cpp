#include "LedgerFixture.h"

#include "app/AldricPrefs.h"
#include "app/Common.h"
#include "app/kvExtendsDate.h"
#include "db/DBAccounts.h"
#include "db/DBAcMov.h"
#include "db/imDB.h"

void LedgerFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    dialogs = std::make_unique<DialogRecorder>();
    kvExtendsDate::SetToday(QDate(2024, 2, 15));
    Common::Prefs = new AldricPrefs;

    imDB::SetResourcesFolder(KELVORA_SOURCE_RESOURCES);
    ASSERT_TRUE(imDB::OpenDatabase(1, dir.filePath("Ledgers"), QString(), 0, QString(), QString()));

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
    delete Common::Prefs;
    Common::Prefs = nullptr;
    dialogs.reset();
    kvExtendsDate::SetToday(QDate());
}

Currency LedgerFixture::Amount(const char* text)
{
    return *Currency::FromText(QString::fromLatin1(text));
}

void LedgerFixture::AddAccount(const QString& id, const QString& name, const QString& type, const char* opBal)
{
    DBAccounts account;
    account.acName = name;
    account.acDesc = name;
    account.acctID = id;
    account.acType = type;
    account.opBal = Amount(opBal);
    account.SaveData();
    ASSERT_GT(account.mKey(), 0) << id.toStdString();
}

qint64 LedgerFixture::AddMovement(const QString& acctID, const QDateTime& posted, const char* amount,
                                  const QString& payee)
{
    DBAcMov movement;
    movement.Originator = "BNK";
    movement.AcctID = acctID;
    movement.DtPosted = posted;
    movement.TrnType = "BANK";
    movement.Payee = payee;
    movement.TrnAmt = Amount(amount);
    movement.SaveData();
    EXPECT_GT(movement.mKey(), 0);
    return movement.mKey();
}

qint64 LedgerFixture::AddMovement(const QString& acctID, const QDate& posted, const char* amount,
                                  const QString& payee)
{
    return AddMovement(acctID, QDateTime(posted, QTime(0, 0)), amount, payee);
}

int LedgerFixture::CountRows(const QString& table)
{
    // The table name comes from the tests themselves.
    const RecordSetPtr rs = imDB::db->SQLSelect("Select count(*) n FROM " + table);
    return rs && !rs->AtEnd() ? static_cast<int>(rs->Field("n").IntegerValue()) : -1;
}
