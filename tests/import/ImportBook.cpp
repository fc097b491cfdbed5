/*
 * Gives each import test a newly opened book on the engine its parameter picks, holding five
 * accounts to import against, and takes it all down afterwards.
 */
#include "ImportBook.h"

#include "app/Common.h"
#include "db/DBAccounts.h"
#include "db/imDB.h"

#include <QDir>

// Becomes the last part of the test's name: parameter 1 gives "/SQLite".
std::string EngineName(const ::testing::TestParamInfo<int>& info)
{
    return info.param == 2 ? "PostgreSQL" : "SQLite";
}

void ImportBook::SetUp()
{
    AppTestEnv::SetUp();
    dialogs = std::make_unique<DialogRecorder>();
    Common::folderSQL = QDir(BuiltResources()).filePath("SQL");
    QString name = QStringLiteral("Import");
    // Stays at its defaults for SQLite, yet is still passed to OpenDatabase.
    PgSettings pg;
    if (GetParam() == 2) {
        KELVORA_PG_SETTINGS_OR_SKIP(pg);
        scratch = std::make_unique<PgScratchDatabase>(pg);
        ASSERT_TRUE(scratch->IsValid()) << scratch->Error().toStdString();
        name = scratch->Name();
    }
    ASSERT_TRUE(imDB::OpenDatabase(GetParam(), name, pg.host, pg.port, pg.user, pg.password))
        << dialogs->messages.join("\n").toStdString();
    AddAccount("BANK", "B");
    AddAccount("CARD", "L");
    AddAccount("CHARGES", "E");
    AddAccount("SALES", "R");
    AddAccount("RENT", "E");
}

void ImportBook::TearDown()
{
    // TearDown runs even when SetUp skipped or failed, so there may be no book.
    if (imDB::db) {
        imDB::db->Close();
        imDB::db.reset();
    }
    // Released only after the book closes, since PostgreSQL won't drop a database still in use.
    scratch.reset();
    Common::folderSQL.clear();
    dialogs.reset();
    AppTestEnv::TearDown();
}

void ImportBook::AddAccount(const QString& id, const QString& type)
{
    DBAccounts account;
    account.acName = id;
    account.acDesc = id;
    account.acctID = id;
    account.acType = type;
    ASSERT_TRUE(account.SaveData()) << id.toStdString();
}

qint64 ImportBook::Count(const QString& sql)
{
    RecordSetPtr rs = imDB::db->SQLSelect(sql);
    // -1 marks a failed or empty query, distinct from a count of 0.
    return rs && !rs->AtEnd() ? rs->IdxField(1).IntegerValue() : -1;
}
