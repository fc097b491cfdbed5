// The database layer on each real engine: every case gets a fresh database of its own.
#include "support/TestMoney.h"
#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"

#include "core/Common.h"
#include "db/DBAccounts.h"
#include "db/DBAcMov.h"
#include "db/DBImpFilters.h"
#include "db/DBImpTrans.h"
#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/DBTransactions.h"
#include "db/imDB.h"
#include "db/imDB_CubeSQL.h"
#include "db/imDB_PostgreSQLDatabase.h"
#include "db/imDB_SQLITE.h"
#include "support/FakeCubeSQLServer.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A sales account with a name, notes and a credit limit to read back, not yet stored.
DBAccounts SalesAccount(const char* name, const char* notes, const char* creditLimit)
{
    DBAccounts a;
    a.acctID = "SALES";
    a.acType = "R";
    a.acName = name;
    a.Notes = notes;
    a.CreditLimit = Money(creditLimit);
    return a;
}

class BooksEngineTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.IsValid());
        if (GetParam() == 2) {
            KELVORA_PG_SETTINGS_OR_SKIP(pg);
            scratch = std::make_unique<PgScratchDatabase>(pg);
            ASSERT_TRUE(scratch->IsValid()) << scratch->Error().toStdString();
            name = scratch->Name();
        } else {
            name = QStringLiteral("Books");
        }
        if (GetParam() == 3) {
            // A server of its own on 127.0.0.1, with its databases beside the test's other files.
            cube = FakeCubeSQLServer::StartedIn(QDir(folders.Path()).filePath(QStringLiteral("cube%1").arg(++cubeServers)));
            ASSERT_TRUE(cube);
            pg = PgSettings{QStringLiteral("127.0.0.1"), cube->Port(), QStringLiteral("admin"), QStringLiteral("admin")};
        }
        Common::YearStart = QDate(2024, 4, 1);
    }

    void TearDown() override
    {
        if (imDB::db)
            imDB::db->Close();
        imDB::db.reset();
        scratch.reset();
        cube.reset();
    }

    bool Open()
    {
        return imDB::OpenDatabase(GetParam(), name, pg.host, pg.port, pg.user, pg.password);
    }

    // Script names of this engine's upgrade levels.
    QString UpdateScript(int level) const
    {
        return (GetParam() == 2 ? QStringLiteral("UpdatePG") : QStringLiteral("Update")) + QString::number(level);
    }

    // The upgrades above the level do nothing until they are given back: a book made meanwhile
    // holds what the scripts up to the level make, and nothing of a later one.
    void SkipUpgradesAbove(int level)
    {
        for (int later = level + 1; later <= imDB::kSchemaLevel; ++later)
            folders.WriteScript(UpdateScript(later), "SELECT 1;\n");
    }
    void GiveBackUpgradesAbove(int level)
    {
        for (int later = level + 1; later <= imDB::kSchemaLevel; ++later)
            folders.RestoreScript(UpdateScript(later));
    }

    // Books that went through the creation script and the upgrades up to the level only.
    void MakeBookAtLevel(int level)
    {
        SkipUpgradesAbove(level);
        ASSERT_TRUE(Open());
        imDB::db->SQLExecute("UPDATE DBInfo SET GNumber = ? WHERE mKey = 1", {level});
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        GiveBackUpgradesAbove(level);
        imDB::db->Close();
    }

    qint64 Count(const QString& sql, const QVariantList& values = {})
    {
        RecordSetPtr rs = imDB::db->SQLSelect(sql, values);
        return rs && !rs->AtEnd() ? rs->IdxField(1).IntegerValue() : -1;
    }

    qint64 AddAccount(const QString& id, const QString& type, const Currency& opening, const QString& name = {})
    {
        DBAccounts a;
        a.acctID = id;
        a.acType = type;
        a.opBal = opening;
        a.acName = name.isEmpty() ? id : name;
        EXPECT_TRUE(a.SaveData());
        return a.mKey();
    }

    qint64 AddMovement(const QString& account, const QDate& date, const Currency& amount, const QString& fitid = {})
    {
        DBAcMov m;
        m.AcctID = account;
        m.DtPosted = date;
        m.TrnAmt = amount;
        m.FITID = fitid;
        m.Originator = QStringLiteral("BNK");
        EXPECT_TRUE(m.SaveData());
        return m.mKey();
    }

    void CountsFromAnUpgradeOn(int level);

    TestFolders folders;
    DialogRecorder dialogs;
    PgSettings pg;
    std::unique_ptr<PgScratchDatabase> scratch;
    std::unique_ptr<FakeCubeSQLServer> cube;
    int cubeServers = 0;
    QString name;
};

TEST_P(BooksEngineTest, FirstOpenCreatesTheWholeSchemaAtTheCurrentLevel)
{
    ASSERT_TRUE(Open());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(imDB::SchemaLevel(), imDB::kSchemaLevel);
    EXPECT_EQ(imDB::db->GetTypeName(), QString("SPC").mid(GetParam() - 1, 1));
    EXPECT_EQ(imDB::DBName, name + ".db");
    for (const char* table : {"Accounts", "Transactions", "AcMov", "ImpTrans", "ImpFilters", "PLYears", "DBInfo",
                              "AllMovements", "AllAssetAccounts", "AllExpenseAccounts"}) {
        EXPECT_NE(imDB::db->SQLSelect(QStringLiteral("SELECT * FROM %1").arg(table)), nullptr) << table;
    }
    if (GetParam() == 1) {
        EXPECT_TRUE(QFileInfo::exists(QDir(folders.DataFolder()).filePath("Books.db")));
    }
    // A second opening finds the current level and runs nothing.
    folders.RemoveScript(UpdateScript(imDB::kSchemaLevel));
    ASSERT_TRUE(Open());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(BooksEngineTest, UpgradesFromEachEarlierLevelAndStopsAtAMissingScript)
{
    for (int level : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(level);
        TearDown();
        SetUp();
        if (GetParam() == 1)
            name = QStringLiteral("Books%1").arg(level);
        MakeBookAtLevel(level);
        dialogs.messages.clear();
        const QString missing = UpdateScript(level + 1);
        folders.RemoveScript(missing);
        EXPECT_FALSE(Open());
        ASSERT_EQ(dialogs.messages, QStringList{missing + " Script missing."});
        EXPECT_FALSE(imDB::IsOpen());
        EXPECT_EQ(imDB::SchemaLevel(), level);
        // What the later levels add is not there yet.
        if (level < 2) {
            EXPECT_EQ(imDB::db->SQLSelect("SELECT * FROM PLYears"), nullptr);
        }
        if (level < 3) {
            EXPECT_EQ(imDB::db->SQLSelect("SELECT * FROM AllMovements"), nullptr);
        }

        folders.RestoreScript(missing);
        dialogs.messages.clear();
        ASSERT_TRUE(Open());
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
        EXPECT_EQ(imDB::SchemaLevel(), imDB::kSchemaLevel);
        EXPECT_NE(imDB::db->SQLSelect("SELECT * FROM AllMovements"), nullptr);
    }
}

// The indexes that the upgrade from level 5 drops, as each engine's catalogue names them.
qint64 DroppedIndexes(imDBInterface& db, int engine)
{
    const QString sql = engine == 2 ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE lower(indexname) IN "
                                                     "('acmovbyaccountdate', 'acmovbyorigindate', 'transactionsbydate')")
                                    : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                                                     "('AcMovByAccountDate', 'AcMovByOriginDate', 'TransactionsByDate')");
    RecordSetPtr rs = db.SQLSelect(sql);
    return rs && !rs->AtEnd() ? rs->IdxField(1).IntegerValue() : -1;
}

TEST_P(BooksEngineTest, ALevelFiveBookLosesOnlyItsUnusedIndexesAndReadsTheSame)
{
    // Books kept at level 5, with entries in them.
    SkipUpgradesAbove(5);
    ASSERT_TRUE(Open());
    AddAccount("BANK1", "B", Money("100.00"), "Current");
    AddAccount("FOOD", "E", Money("0"), "Food");
    const QDate days[] = {QDate(2024, 3, 31), QDate(2024, 4, 1), QDate(2024, 4, 30), QDate(2024, 5, 1)};
    const char* spent[] = {"10.25", "20.50", "30.75", "41.00"};
    for (int i = 0; i < 4; ++i) {
        AddMovement("BANK1", days[i], -Money(spent[i]), QStringLiteral("F%1").arg(i));
        AddMovement("FOOD", days[i], Money(spent[i]));
        DBTransactions header;
        header.DtPosted = days[i];
        header.AcctID = "BANK1";
        header.Origin = "BNK";
        header.TrnAmount = -Money(spent[i]);
        ASSERT_TRUE(header.SaveData());
    }
    imDB::db->SQLExecute("UPDATE DBInfo SET GNumber = 5 WHERE mKey = 1");
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(DroppedIndexes(*imDB::db, GetParam()), 3);

    const auto readings = [this] {
        QStringList seen;
        seen << DBModule::CurrentBalance("BANK1").ToText(2) << DBModule::CurrentProfLoss("FOOD").ToText(2)
             << DBModule::BalanceAsAt("BANK1", QDate(2024, 4, 30)).ToText(2);
        for (const QString& sql : {QStringLiteral("SELECT AcctID, DtPosted, TrnAmt FROM AcMov WHERE AcctID = ? "
                                                  "AND DtPosted >= ? AND DtPosted < ? ORDER BY DtPosted, mKey"),
                                   QStringLiteral("SELECT AcctID, DtPosted, TrnAmount FROM Transactions WHERE Origin = ? "
                                                  "AND DtPosted >= ? AND DtPosted < ? ORDER BY DtPosted, mKey")}) {
            const QString account = sql.contains("AcMov") ? QStringLiteral("BANK1") : QStringLiteral("BNK");
            RecordSetPtr rs = imDB::db->SQLSelect(sql, {account, QStringLiteral("2024-04-01"), QStringLiteral("2024-05-01")});
            EXPECT_NE(rs, nullptr);
            for (; rs && !rs->AtEnd(); rs->MoveNext())
                seen << rs->IdxField(1).StringValue() + " " + rs->IdxField(2).DateValue().toString(Qt::ISODate) + " "
                            + rs->IdxField(3).CurrencyValue().ToText(2);
        }
        seen << (DBModule::TransactionExists("BANK1", "F2") ? "known" : "unknown");
        return seen;
    };
    const QStringList before = readings();
    ASSERT_EQ(before.size(), 3 + 2 + 2 + 1) << before.join(" | ").toStdString();
    // Opening 100.00 less 10.25 x (1 + 2 + 3 + 4); the year's food from 1 April; the balance before 30 April.
    EXPECT_EQ(before.mid(0, 3), (QStringList{"-2.50", "92.25", "69.25"}));
    EXPECT_EQ(before.last(), "known");
    imDB::db->Close();

    // The next opening upgrades it: the three indexes go, in the same step as the level.
    GiveBackUpgradesAbove(5);
    dialogs.messages.clear();
    ASSERT_TRUE(Open());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(imDB::SchemaLevel(), imDB::kSchemaLevel);
    EXPECT_EQ(DroppedIndexes(*imDB::db, GetParam()), 0);
    EXPECT_EQ(readings(), before);

    // A new book is made at the current level directly, without them.
    TearDown();
    SetUp();
    if (GetParam() == 1)
        name = QStringLiteral("Fresh");
    ASSERT_TRUE(Open());
    EXPECT_EQ(imDB::SchemaLevel(), imDB::kSchemaLevel);
    EXPECT_EQ(DroppedIndexes(*imDB::db, GetParam()), 0);
}

// Books kept at `level` (6, 7 or 8), with movements in them, upgraded at the next opening: the
// movements are counted as they stand, what a book of level 7 or 8 counted already is kept,
// and from then on they are counted as they come and go, whoever writes them; a change in place
// of what a ledger shows counts as a change, one of anything else does not, and neither does
// an insert whose key was taken.
void BooksEngineTest::CountsFromAnUpgradeOn(int level)
{
    SkipUpgradesAbove(level);
    ASSERT_TRUE(Open());
    for (int day = 1; day <= 4; ++day)
        AddMovement("BANK1", QDate(2024, 4, day), Money("10.00"), QStringLiteral("F%1").arg(day));
    // Counted from level 7 on: on a server of level 8, each in a record of its own.
    for (const char* sql : {"UPDATE AcMov SET TrnAmt = 20 WHERE FITID = 'F4'", "DELETE FROM AcMov WHERE FITID = 'F4'"}) {
        imDB::db->SQLExecute(QString::fromLatin1(sql));
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    }
    const qint64 changedBefore = level >= 7 ? 2 : 0;
    imDB::db->SQLExecute("UPDATE DBInfo SET GNumber = ? WHERE mKey = 1", {level});
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    imDB::db->Close();

    GiveBackUpgradesAbove(level);
    dialogs.messages.clear();
    ASSERT_TRUE(Open());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(imDB::SchemaLevel(), imDB::kSchemaLevel);
    // As a reader reads them.
    const auto counted = [this] {
        return std::pair{Count("SELECT CAST(Movements AS bigint) FROM AcMovCounts"),
                         Count("SELECT CAST(Changed AS bigint) FROM AcMovCounts")};
    };
    EXPECT_EQ(counted(), std::pair(qint64(3), changedBefore));
    // An insert of a movement as it stands, on its own key.
    const QString again = QStringLiteral("INSERT INTO AcMov (mKey, AcctID, DtPosted, TrnAmt) SELECT mKey, AcctID, DtPosted, "
                                         "TrnAmt FROM AcMov WHERE FITID = ? ON CONFLICT (mKey) ");
    const struct
    {
        const char* step;
        QString sql;
        QVariantList values;
        std::pair<qint64, qint64> after;
    } steps[] = {
        {"one added", "INSERT INTO AcMov (AcctID, DtPosted, TrnAmt) VALUES (?, ?, ?)",
         {"BANK1", QDate(2024, 4, 9), QVariant::fromValue(Money("1.00"))}, {4, 0}},
        {"four added by one statement", "INSERT INTO AcMov (AcctID, DtPosted, TrnAmt) SELECT AcctID, DtPosted, TrnAmt FROM AcMov",
         {}, {8, 0}},
        {"one inserted on its own key, doing nothing", again + "DO NOTHING", {"F1"}, {8, 0}},
        {"one inserted on its own key, updating it to what it holds",
         again + "DO UPDATE SET AcctID = excluded.AcctID, DtPosted = excluded.DtPosted, TrnAmt = excluded.TrnAmt", {"F1"},
         {8, 0}},
        {"an amount set to what it holds", "UPDATE AcMov SET TrnAmt = TrnAmt, Payee = Payee WHERE FITID = ?", {"F1"}, {8, 0}},
        {"two amounts changed", "UPDATE AcMov SET TrnAmt = ? WHERE DtPosted = ?", {QVariant::fromValue(Money("2.00")), QDate(2024, 4, 9)},
         {8, 2}},
        {"a payee changed", "UPDATE AcMov SET Payee = ? WHERE FITID = ?", {"Someone Else", "F1"}, {8, 3}},
        {"a payee's letter case changed", "UPDATE AcMov SET Payee = ? WHERE FITID = ?", {"SOMEONE ELSE", "F1"}, {8, 4}},
        {"a FITID changed", "UPDATE AcMov SET FITID = ? WHERE FITID = ?", {"F9", "F2"}, {8, 4}},
        {"an account changed", "UPDATE AcMov SET AcctID = ? WHERE FITID = ?", {"BANK2", "F3"}, {8, 5}},
        {"a key changed", "UPDATE AcMov SET mKey = mKey + 1000 WHERE FITID = ?", {"F3"}, {8, 6}},
        {"two removed", "DELETE FROM AcMov WHERE DtPosted = ?", {QDate(2024, 4, 9)}, {6, 8}},
        {"none removed", "DELETE FROM AcMov WHERE DtPosted = ?", {QDate(2024, 4, 9)}, {6, 8}},
    };
    for (const auto& [step, sql, values, after] : steps) {
        SCOPED_TRACE(step);
        imDB::db->SQLExecute(sql, values);
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        EXPECT_EQ(counted(), std::pair(after.first, after.second + changedBefore));
        EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov"), after.first);
    }
    if (GetParam() == 2) {
        // Folded on a server: the sums stay, and no record is left.
        ASSERT_GT(Count("SELECT COUNT(*) FROM AcMovChanges"), 0);
        EXPECT_EQ(FoldUntilNoRecordIsLeft(), 0);
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        EXPECT_EQ(counted(), std::pair(qint64(6), qint64(8) + changedBefore));
        // Emptied at once: every movement it held removed, folded or not.
        imDB::db->SQLExecute(QStringLiteral("INSERT INTO AcMov (AcctID, DtPosted, TrnAmt) VALUES ('BANK1', '2024-04-10', 1)"));
        imDB::db->SQLExecute(QStringLiteral("TRUNCATE AcMov"));
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        EXPECT_EQ(counted(), std::pair(qint64(0), qint64(9) + changedBefore));
    }
}

TEST_P(BooksEngineTest, ALevelSixBookCountsItsMovementsFromItsUpgradeOn)
{
    CountsFromAnUpgradeOn(6);
}

TEST_P(BooksEngineTest, ALevelSevenBookKeepsCountingItsMovementsThroughItsUpgrade)
{
    CountsFromAnUpgradeOn(7);
}

TEST_P(BooksEngineTest, ALevelEightBookKeepsCountingItsMovementsThroughItsUpgrade)
{
    CountsFromAnUpgradeOn(8);
}

TEST_P(BooksEngineTest, TheParkedLinesTellWhetherAnotherConnectionWroteThem)
{
    // A book made at the level before: its upgrade gives it what tells.
    MakeBookAtLevel(10);
    ASSERT_TRUE(Open());
    ASSERT_EQ(imDB::SchemaLevel(), imDB::kSchemaLevel);
    QByteArray mark;
    EXPECT_TRUE(imDB::db->ParkedLinesWrittenElsewhere(mark)) << "no mark taken";
    if (GetParam() == 3) {
        // The server's protocol cannot tell: always read again.
        EXPECT_TRUE(imDB::db->ParkedLinesWrittenElsewhere(mark));
        return;
    }
    EXPECT_FALSE(mark.isEmpty());
    std::unique_ptr<imDBInterface> other;
    if (GetParam() == 2)
        other = std::make_unique<imDB_PostgreSQLDatabase>();
    else
        other = std::make_unique<imDB_SQLITE>();
    ASSERT_TRUE(other->Connect()) << other->ErrorMessage().toStdString();
    const QString line = QStringLiteral("INSERT INTO ImpTrans (AcctID, DtPosted, FITID, Payee, TrnAmt, PostTo) "
                                        "VALUES ('BANK', '2024-03-01', ?, 'SHOP', -1, '')");
    const struct
    {
        const char* step;
        imDBInterface* by;   // none: nothing written
        QStringList statements;
        QVariantList values;
        bool told;
    } steps[] = {
        {"nothing written", nullptr, {}, {}, false},
        {"its own line added", imDB::db.get(), {line}, {"OWN1"}, false},
        {"its own posting account stored, in a transaction", imDB::db.get(),
         {"BEGIN TRANSACTION", "UPDATE ImpTrans SET PostTo = 'RENT' WHERE FITID = 'OWN1'", "COMMIT"}, {}, false},
        {"its own line removed", imDB::db.get(), {"DELETE FROM ImpTrans WHERE FITID = 'OWN1'"}, {}, false},
        {"another's line added", other.get(), {line}, {"OTHER1"}, true},
        {"nothing since it was told", nullptr, {}, {}, false},
        {"another's posting account stored", other.get(), {"UPDATE ImpTrans SET PostTo = 'RENT' WHERE FITID = 'OTHER1'"},
         {}, true},
        {"another's line added and rolled back", other.get(),
         {"BEGIN TRANSACTION", "DELETE FROM ImpTrans", "ROLLBACK"}, {}, false},
        {"another's line removed", other.get(), {"DELETE FROM ImpTrans WHERE FITID = 'OTHER1'"}, {}, true},
        // In a file any commit of another connection is told; on a server only the parked lines'.
        {"another's account added", other.get(),
         {"INSERT INTO Accounts (acctID, acName, acType, opBal) VALUES ('OTHER', 'OTHER', 'B', 0)"}, {}, GetParam() == 1},
    };
    for (const auto& [step, by, statements, values, told] : steps) {
        SCOPED_TRACE(step);
        for (const QString& sql : statements) {
            by->SQLExecute(sql, sql.contains(u'?') ? values : QVariantList());
            ASSERT_FALSE(by->Error()) << sql.toStdString() << ": " << by->ErrorMessage().toStdString();
        }
        EXPECT_EQ(imDB::db->ParkedLinesWrittenElsewhere(mark), told);
    }

    // A transaction still open is not in the book: told once it is committed, however late.
    other->SQLExecute("BEGIN TRANSACTION");
    other->SQLExecute(line, {"OTHER2"});
    EXPECT_FALSE(imDB::db->ParkedLinesWrittenElsewhere(mark));
    other->SQLExecute("COMMIT");
    ASSERT_FALSE(other->Error()) << other->ErrorMessage().toStdString();
    EXPECT_TRUE(imDB::db->ParkedLinesWrittenElsewhere(mark));

    if (GetParam() == 2) {
        // Writers never wait for each other: one holds its writing open while the other writes
        // and commits; a long transaction notes its writer once, not once a statement.
        other->SQLExecute("BEGIN TRANSACTION");
        other->SQLExecute(line, {"OTHER3"});
        imDB::db->SQLExecute("SET lock_timeout = '2s'");
        imDB::db->SQLExecute("BEGIN TRANSACTION");
        // The writer's row is written by the first statement alone: what the server counts of
        // its writes stays as it was after it, for a transaction's other 9,999.
        const QString written =
            QStringLiteral("SELECT n_tup_upd + n_tup_ins FROM pg_stat_xact_user_tables WHERE relname = 'imptranswriters'");
        imDB::db->SQLExecute(line, {QStringLiteral("MANY")});
        const qint64 first = Count(written);
        EXPECT_GT(first, 0);
        for (int i = 1; i < 10000; ++i)
            imDB::db->SQLExecute(line, {QStringLiteral("MANY%1").arg(i)});
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        EXPECT_EQ(Count(written), first);
        imDB::db->SQLExecute("COMMIT");
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        imDB::db->SQLExecute("RESET lock_timeout");
        EXPECT_FALSE(imDB::db->ParkedLinesWrittenElsewhere(mark));
        other->SQLExecute("COMMIT");
        ASSERT_FALSE(other->Error()) << other->ErrorMessage().toStdString();
        EXPECT_TRUE(imDB::db->ParkedLinesWrittenElsewhere(mark));
        // Emptied at once by another.
        other->SQLExecute("TRUNCATE ImpTrans");
        ASSERT_FALSE(other->Error()) << other->ErrorMessage().toStdString();
        EXPECT_TRUE(imDB::db->ParkedLinesWrittenElsewhere(mark));
    }
    // A connection made anew may have missed anything.
    EXPECT_FALSE(imDB::db->ParkedLinesWrittenElsewhere(mark));
    imDB::db->Close();
    ASSERT_TRUE(imDB::db->Connect()) << imDB::db->ErrorMessage().toStdString();
    EXPECT_TRUE(imDB::db->ParkedLinesWrittenElsewhere(mark));
    EXPECT_FALSE(imDB::db->ParkedLinesWrittenElsewhere(mark));
    // A mark of another connection, however like this one, is none of its own.
    QByteArray theirs = mark;
    EXPECT_TRUE(other->ParkedLinesWrittenElsewhere(theirs));
    // A look that fails tells "may have", and takes no mark.
    if (GetParam() == 2)
        imDB::db->SQLExecute("ALTER TABLE ImpTransWriters RENAME TO Elsewhere");
    else
        imDB::db->Close();
    EXPECT_TRUE(imDB::db->ParkedLinesWrittenElsewhere(mark));
    EXPECT_TRUE(mark.isEmpty());
    other->Close();
}

TEST_P(BooksEngineTest, ANewBookIsCreatedWholeOrNotAtAll)
{
    // A missing upgrade script: the creation changes nothing, and says which script.
    folders.RemoveScript(UpdateScript(3));
    EXPECT_FALSE(Open());
    EXPECT_EQ(dialogs.messages, QStringList{UpdateScript(3) + " Script missing."});
    EXPECT_FALSE(imDB::IsOpen());
    if (GetParam() == 1) {
        EXPECT_FALSE(QFileInfo::exists(QDir(folders.DataFolder()).filePath("Books.db")));
    } else {
        EXPECT_EQ(imDB::db->SQLSelect("SELECT * FROM Accounts"), nullptr);
    }

    // A failing one: rolled back with the rest, and the engine's reason shown.
    folders.RestoreScript(UpdateScript(3));
    folders.WriteScript(UpdateScript(4), "CREATE TABLE HalfDone (a INTEGER);\nSELECT * FROM NoSuchTable;\n");
    dialogs.messages.clear();
    EXPECT_FALSE(Open());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().contains("NoSuchTable", Qt::CaseInsensitive)) << dialogs.messages.first().toStdString();
    EXPECT_FALSE(imDB::IsOpen());
    if (GetParam() != 1) {
        EXPECT_EQ(imDB::db->SQLSelect("SELECT * FROM Accounts"), nullptr);
        EXPECT_EQ(imDB::db->SQLSelect("SELECT * FROM HalfDone"), nullptr);
    }

    folders.RestoreScript(UpdateScript(4));
    dialogs.messages.clear();
    ASSERT_TRUE(Open());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(imDB::SchemaLevel(), imDB::kSchemaLevel);
}

TEST_P(BooksEngineTest, AFailingUpgradeScriptIsRolledBackAndLeavesItsLevelUnwritten)
{
    MakeBookAtLevel(3);
    folders.WriteScript(UpdateScript(4), "CREATE TABLE HalfDone (a INTEGER);\nSELECT * FROM NoSuchTable;\n");
    dialogs.messages.clear();
    EXPECT_FALSE(Open());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().contains("NoSuchTable", Qt::CaseInsensitive)) << dialogs.messages.first().toStdString();
    EXPECT_EQ(imDB::SchemaLevel(), 3);
    EXPECT_FALSE(imDB::IsOpen());
    EXPECT_EQ(imDB::db->SQLSelect("SELECT * FROM HalfDone"), nullptr);

    folders.RestoreScript(UpdateScript(4));
    ASSERT_TRUE(Open());
    EXPECT_EQ(imDB::SchemaLevel(), imDB::kSchemaLevel);
}

TEST_P(BooksEngineTest, HostileTextIsStoredAndFoundVerbatim)
{
    ASSERT_TRUE(Open());
    const QString payee = "O'Brien :TrnAmt";
    const QString fitid = "x' OR '1'='1";
    DBAcMov m;
    m.AcctID = "BANK1";
    m.Payee = payee;
    m.FITID = fitid;
    m.RefNum = ":RefNum";
    m.TrnType = "DEBIT";
    m.DtPosted = QDate(2024, 5, 2);
    m.TrnAmt = Money("-42.10");
    ASSERT_TRUE(m.SaveData());
    ASSERT_GT(m.mKey(), 0);
    AddMovement("BANK1", QDate(2024, 5, 3), Money("1.00"), "other");

    DBAcMov loaded;
    ASSERT_TRUE(loaded.mKey(m.mKey()));
    EXPECT_EQ(loaded.Payee, payee);
    EXPECT_EQ(loaded.FITID, fitid);
    EXPECT_EQ(loaded.RefNum, ":RefNum");
    EXPECT_EQ(loaded.TrnType, "DEBIT");
    EXPECT_EQ(loaded.TrnAmt, Money("-42.10"));
    EXPECT_EQ(loaded.DtPosted, QDate(2024, 5, 2));

    DBImpTrans line;
    line.AcctID = "CARD9";
    line.Payee = payee;
    line.FITID = fitid;
    line.RefNum = ":TrnType";
    line.TrnAmt = Money("7.25");
    line.DtPosted = QDate(2024, 5, 4);
    ASSERT_TRUE(line.SaveData());
    DBImpTrans back;
    ASSERT_TRUE(back.mKey(line.mKey()));
    EXPECT_EQ(back.Payee, payee);
    EXPECT_EQ(back.RefNum, ":TrnType");
    EXPECT_EQ(back.TrnAmt, Money("7.25"));

    EXPECT_TRUE(DBModule::TransactionExists("BANK1", fitid));
    EXPECT_TRUE(DBModule::TransactionExists("CARD9", fitid));
    EXPECT_FALSE(DBModule::TransactionExists("BANK1", "x"));
    EXPECT_FALSE(DBModule::TransactionExists("BANK1", "' OR '1'='1"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov"), 2);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(BooksEngineTest, TextHoldingANulIsRefusedAlikeOnEveryEngine)
{
    ASSERT_TRUE(Open());
    AddAccount("a", "A", Money("1"));
    const QString withNul = QString::fromUtf8("a\0b", 3);
    const QString refused = "Text holding a NUL character cannot be stored (value 1).";

    imDB::db->SQLExecute("INSERT INTO Accounts (acctID) VALUES (?)", {withNul});
    EXPECT_TRUE(imDB::db->Error());
    EXPECT_EQ(imDB::db->ErrorMessage(), refused);
    // A look-up never finds the text cut at the NUL.
    EXPECT_EQ(imDB::db->SQLSelect("SELECT acctID FROM Accounts WHERE acctID = ?", {withNul}), nullptr);
    EXPECT_EQ(imDB::db->ErrorMessage(), refused);
    imDB::db->SQLExecute(QStringLiteral("SELECT 1 WHERE 'a") + QChar(0) + "b' = 'a'");
    EXPECT_TRUE(imDB::db->Error());

    // Through a record class: reported, never taken for saved.
    DBAccounts a;
    a.acctID = withNul;
    a.acType = "A";
    EXPECT_FALSE(a.SaveData());
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 1);
    // Blobs are bytes and keep their NULs.
    EXPECT_EQ(Count("SELECT length(?)", {QByteArray("a\0b", 3)}), 3);

    // A statement run before, refused for a later value, runs afterwards with good ones.
    const QString named = QStringLiteral("INSERT INTO Accounts (acctID, acName) VALUES (?, ?)");
    imDB::db->SQLExecute(named, {QStringLiteral("b"), QStringLiteral("B")});
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    imDB::db->SQLExecute(named, {QStringLiteral("c"), withNul});
    EXPECT_TRUE(imDB::db->Error());
    EXPECT_EQ(imDB::db->ErrorMessage(), "Text holding a NUL character cannot be stored (value 2).");
    imDB::db->SQLExecute(named, {QStringLiteral("d"), QStringLiteral("D")});
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE acctID IN ('b', 'd') AND acName = upper(acctID)"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE acctID = 'c'"), 0);

    // The known-line check, asked before with good values, refuses a FITID holding NUL and
    // then answers as before.
    EXPECT_FALSE(DBModule::TransactionExists("b", "F1"));
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    EXPECT_FALSE(DBModule::TransactionExists("b", withNul));
    EXPECT_TRUE(imDB::db->Error());
    EXPECT_EQ(imDB::db->ErrorMessage(), "Text holding a NUL character cannot be stored (value 2).");
    EXPECT_FALSE(DBModule::TransactionExists("b", "F1"));
    EXPECT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
}

TEST_P(BooksEngineTest, AmountsAreStoredToTwoDecimalsAndDatesAsSQLDates)
{
    ASSERT_TRUE(Open());
    struct Case { const char* amount; const char* stored; };
    const Case cases[] = {{"12.3456", "12.35"}, {"-12.5", "-12.50"}, {"0", "0.00"}, {"-0.004", "0.00"}};
    for (const Case& c : cases) {
        const qint64 key = AddMovement("ACC", QDate(2024, 3, 5), Money(c.amount));
        RecordSetPtr rs = imDB::db->SQLSelect("SELECT TrnAmt, DtPosted FROM AcMov WHERE mKey = ?", {key});
        ASSERT_TRUE(rs && !rs->AtEnd());
        EXPECT_EQ(rs->Field("TrnAmt").CurrencyValue().ToText(2), c.stored) << c.amount;
        EXPECT_EQ(rs->Field("DtPosted").StringValue(), "2024-03-05");
        DBAcMov m;
        ASSERT_TRUE(m.mKey(key));
        EXPECT_EQ(m.TrnAmt.ToText(4), QString(c.stored) + "00");
    }
    // A record saved without a date keeps the zero date.
    DBTransactions header;
    ASSERT_TRUE(header.SaveData());
    RecordSetPtr rs = imDB::db->SQLSelect("SELECT DtPosted FROM Transactions WHERE mKey = ?", {header.mKey()});
    ASSERT_TRUE(rs && !rs->AtEnd());
    EXPECT_EQ(rs->Field("DtPosted").StringValue(), "1970-01-01");
    // A bound date and time keeps its time of day only when it has one.
    imDB::db->SQLExecute("UPDATE Transactions SET DtPosted = ? WHERE mKey = ?",
                         {QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1)), header.mKey()});
    EXPECT_EQ(imDB::db->SQLSelect("SELECT DtPosted FROM Transactions")->Field("DtPosted").StringValue(),
              "2024-03-05 00:00:01");
    imDB::db->SQLExecute("UPDATE Transactions SET DtPosted = ? WHERE mKey = ?",
                         {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), header.mKey()});
    EXPECT_EQ(imDB::db->SQLSelect("SELECT DtPosted FROM Transactions")->Field("DtPosted").StringValue(), "2024-03-05");
}

TEST_P(BooksEngineTest, RecordsInsertUpdateLoadAndDelete)
{
    ASSERT_TRUE(Open());
    DBAccounts a = SalesAccount("Sales", "line one±line two", "1500");
    EXPECT_TRUE(a.Delete());   // nothing stored yet: nothing run, nothing shown
    ASSERT_TRUE(a.SaveData());
    const qint64 key = a.mKey();
    ASSERT_GT(key, 0);
    EXPECT_EQ(Count("select last_insert_rowid() id"), key);
    a.acName = "Sales of goods";
    ASSERT_TRUE(a.SaveData());
    EXPECT_EQ(a.mKey(), key);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 1);

    DBAccounts b;
    ASSERT_TRUE(b.mKey(key));
    EXPECT_EQ(b.acName, "Sales of goods");
    EXPECT_EQ(b.Notes, "line one±line two");
    EXPECT_EQ(b.CreditLimit, Money("1500"));
    EXPECT_EQ(b.acDesc, "");
    RecordSetPtr rs = imDB::db->SQLSelect("SELECT acDesc FROM Accounts");
    EXPECT_FALSE(rs->Field("acDesc").IsNull());

    ASSERT_TRUE(b.Delete());
    EXPECT_EQ(b.mKey(), -1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 0);
    ASSERT_TRUE(b.SaveData());
    EXPECT_GT(b.mKey(), key);

    // Saving a record whose row has gone changes nothing and reports nothing.
    DBAccounts gone;
    ASSERT_TRUE(gone.mKey(b.mKey()));
    ASSERT_TRUE(b.Delete());
    EXPECT_TRUE(gone.SaveData());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 0);
    EXPECT_FALSE(DBAccounts().mKey(424242));

    DBImpFilters f;
    f.OriginAcct = "BANK1";
    f.FilterText = "Tesco";
    f.PostTo = "FOOD";
    ASSERT_TRUE(f.SaveData());
    DBImpFilters g;
    ASSERT_TRUE(g.mKey(f.mKey()));
    EXPECT_EQ(g.FilterText, "Tesco");
    EXPECT_EQ(g.PostTo, "FOOD");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(BooksEngineTest, RowsReadInPlaceReadAsARecordSetReadsThem)
{
    ASSERT_TRUE(Open());
    // Values of every stored kind, and texts that only look like numbers or dates.
    const QString sql = QStringLiteral(
        "SELECT 12 AS i, 2.7 AS f, -2.5 AS g, '9007199254740993' AS big, ' 12' AS padded, '1234.5' AS amount, "
        "'2024-02-29' AS d, '2024-02-30' AS bad, '2024-03-01 10:30:00' AS stamp, 'x±y' AS t, NULL AS n, "
        "'first' AS Twin, 'second' AS TWIN");
    RecordSetPtr rs = imDB::db->SQLSelect(sql);
    ASSERT_TRUE(rs && !rs->AtEnd()) << imDB::db->ErrorMessage().toStdString();
    ASSERT_EQ(rs->FieldCount(), 13);
    // A name is found in any letter case, and of two that differ only in case the first
    // is found, even when the later one is written as asked.
    EXPECT_EQ(rs->ColumnIndex("TWIN"), 11);
    int rows = 0;
    ASSERT_TRUE(imDB::db->SQLEach(sql, {}, [&](const RowValues& row) {
        EXPECT_EQ(row.ColumnIndex(QLatin1StringView("STAMP")), 8);
        EXPECT_EQ(row.ColumnIndex(QLatin1StringView("TWIN")), 11);
        EXPECT_EQ(row.ColumnIndex(QLatin1StringView("twin")), 11);
        EXPECT_EQ(row.ColumnIndex(QLatin1StringView("none")), -1);
        ExpectRowReadsAsRecordSet(row, *rs);
        EXPECT_EQ(row.Integer(0), 12);
        EXPECT_EQ(row.Integer(3), Q_INT64_C(9007199254740993));
        EXPECT_EQ(row.Amount(5), Money("1234.50"));
        EXPECT_EQ(row.Date(6), QDate(2024, 2, 29));
        EXPECT_EQ(row.Date(8), QDate(2024, 3, 1));
        EXPECT_EQ(row.Text(9), QStringLiteral("x±y"));
        EXPECT_TRUE(row.IsNull(10));
        ++rows;
        return true;
    }));
    EXPECT_EQ(rows, 1);

    // A record is loaded by the names of its columns: a book whose table has lost one of
    // them loads the others whole and that one empty, on a statement kept from before too.
    DBAccounts a = SalesAccount("Sales of Garden Goods to Trade", "kept until the column goes", "-1500.25");
    ASSERT_TRUE(a.SaveData());
    for (int time = 0; time < 2; ++time) {
        DBAccounts b;
        ASSERT_TRUE(b.mKey(a.mKey()));
        EXPECT_EQ(b.Notes, "kept until the column goes");
    }
    imDB::db->SQLExecute("ALTER TABLE Accounts DROP COLUMN Notes");
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    DBAccounts b;
    b.Notes = "left from before";
    ASSERT_TRUE(b.mKey(a.mKey())) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(b.Notes, "");
    EXPECT_EQ(b.acctID, "SALES");
    EXPECT_EQ(b.acName, "Sales of Garden Goods to Trade");
    EXPECT_EQ(b.CreditLimit, Money("-1500.25"));
    EXPECT_EQ(b.mKey(), a.mKey());
    EXPECT_FALSE(DBAccounts().mKey(a.mKey() + 1000));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

TEST_P(BooksEngineTest, AFailedWriteIsReportedAndNeverTakenForDone)
{
    ASSERT_TRUE(Open());
    DBTransactions kept;
    kept.AcctID = "BANK1";
    ASSERT_TRUE(kept.SaveData());
    imDB::db->SQLExecute("ALTER TABLE Transactions RENAME TO Elsewhere");
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();

    DBTransactions t;
    t.AcctID = "BANK1";
    EXPECT_FALSE(t.SaveData());
    EXPECT_EQ(t.mKey(), -1);
    const qint64 key = kept.mKey();
    EXPECT_FALSE(kept.Delete());
    EXPECT_EQ(kept.mKey(), key);
    ASSERT_EQ(dialogs.messages.size(), 2);
    for (const QString& m : dialogs.messages)
        EXPECT_TRUE(m.startsWith("Database Error.\n")) << m.toStdString();
}

TEST(RecordKeys, AnInsertWhoseKeyCannotBeReadIsAFailureWithAMessage)
{
    TestFolders folders;
    DialogRecorder dialogs;
    ASSERT_TRUE(imDB::OpenDatabase(1, "Keys", "", 0, "", ""));
    // An insert through a view's trigger leaves the connection's last row id at 0.
    imDB::db->SQLExecute("ALTER TABLE Accounts RENAME TO AccountRows;"
                         "CREATE VIEW Accounts AS SELECT * FROM AccountRows;"
                         "CREATE TRIGGER AccountsInsert INSTEAD OF INSERT ON Accounts BEGIN "
                         "INSERT INTO AccountRows (acName, acDesc, acctID, acType, opBal, CreditLimit, Notes) "
                         "VALUES (NEW.acName, NEW.acDesc, NEW.acctID, NEW.acType, NEW.opBal, NEW.CreditLimit, NEW.Notes); END;");
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    imDB::db->Close();
    ASSERT_TRUE(imDB::OpenDatabase(1, "Keys", "", 0, "", ""));
    DBAccounts a;
    a.acctID = "BANK1";
    EXPECT_FALSE(a.SaveData());
    EXPECT_EQ(a.mKey(), -1);
    EXPECT_EQ(dialogs.messages, QStringList{"Database Error.\nThe key of the new row could not be read."});
    imDB::db->Close();
    imDB::db.reset();
}

TEST_P(BooksEngineTest, TransactionExistsLooksInMovementsThenWaitingLines)
{
    ASSERT_TRUE(Open());
    AddMovement("BANK1", QDate(2024, 1, 2), Money("5"), "F-100");
    DBImpTrans line;
    line.AcctID = "BANK1";
    line.FITID = "F-200";
    ASSERT_TRUE(line.SaveData());

    EXPECT_TRUE(DBModule::TransactionExists("BANK1", "F-100"));
    EXPECT_TRUE(DBModule::TransactionExists("BANK1", "F-200"));
    EXPECT_TRUE(DBModule::TransactionExists("bank1", "F-100"));    // the account id ignores case
    EXPECT_FALSE(DBModule::TransactionExists("BANK1", "f-100"));   // the FITID is the bank's, exactly
    EXPECT_FALSE(DBModule::TransactionExists("BANK1", "F-300"));
    EXPECT_FALSE(DBModule::TransactionExists("BANK2", "F-100"));
}

TEST_P(BooksEngineTest, IdsAreKnownWithOnlyAToZFoldedAndFITIDsExactlyOnEveryEngine)
{
    // Letters outside A-Z are compared as they stand, and a FITID as the bank wrote it, on
    // every engine alike: the answer of each look-up is the same whichever engine keeps the books.
    ASSERT_TRUE(Open());
    for (const char* id : {"ÑANDÚ'S", "Straße", "İSTANBUL", "kırmızı", "Bank1", "café"})
        AddAccount(QString::fromUtf8(id), "B", Money("0"));
    struct Lookup { const char* id; bool known; };
    const Lookup accounts[] = {
        {"ÑANDÚ'S", true},   {"ÑANDÚ's", true},   {"ñandú's", false},  {"Ñandú's", false},
        {"straße", true},    {"STRAßE", true},    {"STRASSE", false},  {"Straẞe", false},
        {"İstanbul", true},  {"istanbul", false}, {"ISTANBUL", false}, {"i̇stanbul", false},
        {"KıRMıZı", true},   {"KIRMIZI", false},  {"kirmizi", false},
        {"bank1", true},     {"BANK1", true},     {"bank 1", false},
        {"CAFé", true},      {"CAFÉ", false},     {"cafe", false},
    };
    for (const Lookup& c : accounts) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(DBModule::AccountIDExists(QString::fromUtf8(c.id)), c.known);
        EXPECT_EQ(DBModule::AccountKeyFromID(QString::fromUtf8(c.id)) > 0, c.known);
    }

    // A new account may not take an id that differs from one in the chart only by letter case,
    // whatever the letters: no engine is left with two accounts it cannot tell apart.
    const Lookup taken[] = {
        {"ñandú's", true},  {"Ñandú's", true},   {" ÑANDÚ'S ", true}, {"ÑANDU'S", false},
        {"STRAẞE", true},   {"STRASSE", false},  {"CAFÉ", true},      {"cafe", false},
        {"KIRMIZI", false}, {"KıRMıZı", true},   {"bank1", true},     {"bank 1", false},
    };
    for (const Lookup& c : taken) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(DBModule::AccountIDTaken(QString::fromUtf8(c.id)), c.known);
    }

    AddMovement("Bank1", QDate(2024, 1, 2), Money("5"), QString::fromUtf8("ÄBC-1"));
    AddMovement("Bank1", QDate(2024, 1, 3), Money("6"), QString::fromUtf8("id-ı"));
    AddMovement(QString::fromUtf8("ÑANDÚ'S"), QDate(2024, 1, 4), Money("7"), "F1");
    DBImpTrans waiting;
    waiting.AcctID = "Bank1";
    waiting.FITID = QString::fromUtf8("ÉTÉ-7");
    ASSERT_TRUE(waiting.SaveData());
    struct Line { const char* account; const char* fitid; bool known; };
    const Line lines[] = {
        {"bank1", "ÄBC-1", true},    {"BANK1", "Äbc-1", false},     {"Bank1", "äbc-1", false},
        {"BANK1", "id-ı", true},     {"Bank1", "ID-ı", false},      {"Bank1", "ID-I", false},   {"Bank1", "id-i", false},
        {"ÑANDÚ's", "F1", true},     {"ÑANDÚ's", "f1", false},      {"ñandú's", "F1", false},
        {"bank1", "ÉTÉ-7", true},    {"BANK1", "ÉtÉ-7", false},     {"bank1", "été-7", false},  {"Bank1", "ÉTÉ-8", false},
    };
    for (const Line& c : lines) {
        SCOPED_TRACE(std::string(c.account) + " " + c.fitid);
        EXPECT_EQ(DBModule::TransactionExists(QString::fromUtf8(c.account), QString::fromUtf8(c.fitid)), c.known);
    }
}

TEST_P(BooksEngineTest, AnEmptyFITIDNeverMakesALineKnown)
{
    ASSERT_TRUE(Open());
    AddMovement("BANK1", QDate(2024, 1, 2), Money("5"), "");   // a manual movement
    DBImpTrans line;
    line.AcctID = "BANK1";
    ASSERT_TRUE(line.SaveData());
    ASSERT_EQ(Count("SELECT COUNT(*) FROM AcMov WHERE AcctID = 'BANK1' AND FITID = ''"), 1);
    ASSERT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE AcctID = 'BANK1' AND FITID = ''"), 1);
    EXPECT_FALSE(DBModule::TransactionExists("BANK1", ""));
}

TEST_P(BooksEngineTest, BalancesOnASmallBook)
{
    ASSERT_TRUE(Open());
    AddAccount("ASSET1", "A", Money("100"));
    AddAccount("BANK1", "B", Money("50"));
    AddAccount("EXP1", "E", Money("10"));
    AddAccount("LOOSE", " b ", Money("3"));
    AddMovement("BANK1", QDate(2024, 3, 10), Money("20"));
    AddMovement("BANK1", QDate(2024, 3, 15), Money("-70"));
    AddMovement("EXP1", QDate(2024, 3, 31), Money("5"));   // the day before the year start
    AddMovement("EXP1", QDate(2024, 4, 1), Money("7"));    // on the year start
    AddMovement("EXP1", QDate(2025, 1, 1), Money("3.33"));

    EXPECT_EQ(DBModule::CurrentBalance("ASSET1"), Money("100"));
    EXPECT_EQ(DBModule::CurrentBalance("BANK1"), Money("0"));
    EXPECT_EQ(DBModule::CurrentBalance("bank1"), Money("0"));
    EXPECT_EQ(DBModule::CurrentBalance("EXP1"), Money("0"));
    EXPECT_EQ(DBModule::CurrentBalance("LOOSE"), Money("3"));
    EXPECT_EQ(DBModule::CurrentBalance("NOSUCH"), Money("0"));

    EXPECT_EQ(DBModule::CurrentProfLoss("EXP1"), Money("20.33"));
    EXPECT_EQ(DBModule::CurrentProfLoss("ASSET1"), Money("0"));
    Common::YearStart = QDate(2024, 3, 31);
    EXPECT_EQ(DBModule::CurrentProfLoss("EXP1"), Money("25.33"));

    EXPECT_EQ(DBModule::BalanceAsAt("BANK1", QDate(2024, 3, 10)), Money("50"));
    EXPECT_EQ(DBModule::BalanceAsAt("BANK1", QDate(2024, 3, 11)), Money("70"));
    EXPECT_EQ(DBModule::BalanceAsAt("BANK1", QDate(2024, 3, 16)), Money("0"));
    EXPECT_EQ(DBModule::BalanceAsAt("EXP1", QDate(2024, 4, 1)), Money("15"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

// Balances take an account's movements by its id as the look-ups match ids, A-Z folded
// only: the same figures whichever engine keeps the books, other letters as they stand.
TEST_P(BooksEngineTest, BalancesMatchIdsWithOnlyAToZFoldedOnEveryEngine)
{
    ASSERT_TRUE(Open());
    AddAccount(QString::fromUtf8("ÑANDÚ"), "B", Money("1.00"));
    AddAccount(QString::fromUtf8("CAFÉ"), "E", Money("0"));
    AddMovement(QString::fromUtf8("ÑANDÚ"), QDate(2024, 5, 1), Money("10.00"));
    AddMovement(QString::fromUtf8("ÑaNDÚ"), QDate(2024, 5, 2), Money("2.00"));     // the same id, A-Z folded
    AddMovement(QString::fromUtf8("ñandú"), QDate(2024, 5, 3), Money("12.51"));    // another id
    AddMovement(QString::fromUtf8("ÑANDú"), QDate(2024, 5, 4), Money("100.00"));   // another id
    AddMovement(QString::fromUtf8("CAFÉ"), QDate(2024, 5, 5), Money("3.00"));
    AddMovement(QString::fromUtf8("cafÉ"), QDate(2024, 5, 6), Money("4.00"));      // the same id
    AddMovement(QString::fromUtf8("café"), QDate(2024, 5, 7), Money("7.00"));      // another id

    EXPECT_EQ(DBModule::CurrentBalance(QString::fromUtf8("ÑANDÚ")), Money("13.00"));
    EXPECT_EQ(DBModule::CurrentBalance(QString::fromUtf8("ÑandÚ")), Money("13.00"));
    EXPECT_EQ(DBModule::CurrentBalance(QString::fromUtf8("ñandú")), Money("0"));   // no such account
    EXPECT_EQ(DBModule::CurrentProfLoss(QString::fromUtf8("CAFÉ")), Money("7.00"));
    EXPECT_EQ(DBModule::CurrentProfLoss(QString::fromUtf8("café")), Money("0"));
    EXPECT_EQ(DBModule::BalanceAsAt(QString::fromUtf8("ÑANDÚ"), QDate(2024, 6, 1)), Money("13.00"));
    EXPECT_EQ(DBModule::BalanceAsAt(QString::fromUtf8("ñandú"), QDate(2024, 6, 1)), Money("12.51"));
    EXPECT_EQ(DBModule::ReadBalanceAsAt(QString::fromUtf8("ÑANDÚ"), QDate(2024, 5, 3)), Money("13.00"));
    EXPECT_EQ(DBModule::TransactionsForAccountID(QString::fromUtf8("ÑANDÚ")).size(), 2);
    EXPECT_EQ(DBModule::TransactionsForAccountID(QString::fromUtf8("café")).size(), 1);

    // The balance sheet and the profit and loss take the same movements.
    RecordSetPtr rs = DBModule::SQLSelect(DBModule::GetSQL("UpdateBalSheet"), {{"[d]", QString("2024-12-31")}});
    ASSERT_TRUE(rs && !rs->AtEnd());
    EXPECT_EQ(rs->Field("acctID").StringValue(), QString::fromUtf8("ÑANDÚ"));
    EXPECT_EQ(rs->Field("Bal").CurrencyValue(), Money("13.00"));
    rs = DBModule::SQLSelect(DBModule::GetSQL("UpdateProfLoss"),
                             {{"[d1]", QString("2024-04-01")}, {"[d2]", QString("2025-03-31")}});
    ASSERT_TRUE(rs && !rs->AtEnd());
    EXPECT_EQ(rs->Field("Amt").CurrencyValue(), Money("-7.00"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

// An id matched twice, for the index and folded A-Z only, gives the same rows on every
// engine whatever the two values are, also inside a negation and an outer join.
TEST_P(BooksEngineTest, AnIdMatchedTwiceGivesTheSameRowsWhateverTheValues)
{
    ASSERT_TRUE(Open());
    AddAccount(QString::fromUtf8("ÑANDÚ"), "B", Money("0"));
    AddAccount("Bank1", "B", Money("0"));
    AddAccount("Other", "A", Money("0"));
    AddMovement("BANK1", QDate(2024, 1, 2), Money("5"));
    AddMovement(QString::fromUtf8("ñandú"), QDate(2024, 1, 3), Money("6"));
    const QString matched = R"(Accounts.acctID = ? AND lower(Accounts.acctID COLLATE "BINARY") = lower(? COLLATE "BINARY"))";
    struct Case { const char* id; const char* folded; qint64 rows; };
    const Case cases[] = {
        {"bank1", "bank1", 1}, {"bank1", "BANK1", 1}, {"BANK1", "Other", 0}, {"Other", "other", 1},
        {"ÑANDÚ", "ñandú", 0}, {"ñandú", "ñandú", 0}, {"ÑandÚ", "ÑANDÚ", 1}, {"Bank", "Bank", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " / " + c.folded);
        const QVariantList values{QString::fromUtf8(c.id), QString::fromUtf8(c.folded)};
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE " + matched, values), c.rows);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE NOT (" + matched + ")", values), 3 - c.rows);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE Accounts.acctID = ? AND lower(? COLLATE \"BINARY\") = "
                        "lower(Accounts.acctID COLLATE \"BINARY\")", values), c.rows);
    }
    // Two columns: each movement finds its account only under the same id, A-Z folded.
    const QString joined = R"(SELECT COUNT(Accounts.mKey) FROM AcMov LEFT JOIN Accounts ON (Accounts.acctID = AcMov.AcctID
                              AND lower(AcMov.AcctID COLLATE "BINARY") = lower(Accounts.acctID COLLATE "BINARY")))";
    EXPECT_EQ(Count(joined), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

TEST_P(BooksEngineTest, NamedLookups)
{
    ASSERT_TRUE(Open());
    EXPECT_TRUE(DBModule::AllAccounts().isEmpty());
    const qint64 bank = AddAccount("BANK1", "B", Money("0"), "Current account");
    AddAccount("ASSET1", "A", Money("0"), "Van");
    AddAccount("LIAB1", "L", Money("0"), "Loan");
    AddAccount("SALES", "R", Money("0"), "Sales");
    AddAccount("FOOD", "E", Money("0"), "Food");
    const qint64 m1 = AddMovement("BANK1", QDate(2024, 1, 1), Money("1"));
    const qint64 m2 = AddMovement("BANK1", QDate(2024, 1, 2), Money("2"));

    EXPECT_EQ(DBModule::AllAccounts(), (QStringList{"ASSET1", "BANK1", "FOOD", "LIAB1", "SALES"}));
    EXPECT_TRUE(DBModule::AccountIDExists("BANK1"));
    EXPECT_TRUE(DBModule::AccountIDExists("Bank1"));
    EXPECT_FALSE(DBModule::AccountIDExists("BANK"));
    EXPECT_EQ(DBModule::AccountKeyFromID("bank1"), bank);
    EXPECT_EQ(DBModule::AccountKeyFromID("NOSUCH"), -1);
    EXPECT_EQ(DBModule::TransactionsForAccountID("BANK1"), (QList<qint64>{m1, m2}));
    EXPECT_EQ(DBModule::AllERAccounts(), (QStringList{"FOOD", "SALES"}));
    EXPECT_EQ(DBModule::AllALAccounts(), (QStringList{"LIAB1", "ASSET1"}));
    RecordSetPtr rs = imDB::db->SQLSelect("Select * FROM AllAssetAccounts");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    folders.RemoveScript("AcFromID");
    EXPECT_EQ(DBModule::AccountKeyFromID("BANK1"), -1);
    EXPECT_EQ(dialogs.messages, QStringList{"AcFromID.sql does not exist."});
}

TEST_P(BooksEngineTest, PlaceholdersBecomeBoundValuesInsideAndOutsideLiterals)
{
    ASSERT_TRUE(Open());
    DBAcMov m;
    m.AcctID = "BANK1";
    m.Payee = "O'Brien :TrnAmt";
    m.DtPosted = QDate(2024, 2, 1);
    ASSERT_TRUE(m.SaveData());
    RecordSetPtr rs = DBModule::SQLSelect("SELECT Payee FROM AcMov WHERE Payee LIKE '%[t]%' AND AcctID = '[a]'",
                                          {{"[t]", "brien :trn"}, {"[a]", "bank1"}});
    ASSERT_TRUE(rs) << imDB::db->ErrorMessage().toStdString();
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Field("Payee").StringValue(), "O'Brien :TrnAmt");
    rs = DBModule::SQLSelect("SELECT COUNT(*) n FROM AcMov WHERE DtPosted BETWEEN '[d1]' AND '[d2]'",
                             {{"[d1]", QDate(2024, 2, 1)}, {"[d2]", QDate(2024, 2, 29)}});
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->Field("n").IntegerValue(), 1);
}

TEST_P(BooksEngineTest, SQLiteFunctionsAnswerOnEveryEngine)
{
    ASSERT_TRUE(Open());
    RecordSetPtr rs = imDB::db->SQLSelect("SELECT Total(AcMov.TrnAmt) t FROM AcMov WHERE AcMov.AcctID = ?", {"NONE"});
    ASSERT_TRUE(rs && !rs->AtEnd()) << imDB::db->ErrorMessage().toStdString();
    EXPECT_FALSE(rs->Field("t").IsNull());
    EXPECT_EQ(rs->Field("t").CurrencyValue(), Money("0"));
    const qint64 key = AddMovement("A", QDate(2024, 1, 1), Money("1"));
    EXPECT_EQ(Count("select last_insert_rowid() id"), key);
    EXPECT_EQ(imDB::db->LastInsertID("AcMov"), key);
}

TEST_P(BooksEngineTest, ASelectRunsExactlyOneStatement)
{
    ASSERT_TRUE(Open());
    AddAccount("BANK1", "B", Money("1"));
    EXPECT_EQ(imDB::db->SQLSelect("SELECT 1 AS a; DELETE FROM Accounts"), nullptr);
    EXPECT_TRUE(imDB::db->Error());
    imDB::db->SQLExecute("UPDATE Accounts SET acName = ?; DELETE FROM Accounts", {"x"});
    EXPECT_TRUE(imDB::db->Error());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE acName = 'BANK1'"), 1);
    // A plain script still runs every statement it holds.
    imDB::db->SQLExecute("DELETE FROM Accounts; DELETE FROM AcMov;");
    EXPECT_FALSE(imDB::db->Error());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 0);
    EXPECT_EQ(imDB::db->GetLastErrorMsg(), "");
}

TEST_P(BooksEngineTest, AStatementRunAgainAnswersAsTheFirstTime)
{
    // Engines may keep a statement prepared between runs: a later run with other values,
    // wrong values, a changed table or many other statements between answers the same.
    ASSERT_TRUE(Open());
    AddAccount("BANK1", "B", Money("1"));
    AddAccount("CASH", "B", Money("2"));
    const QString byId = QStringLiteral("SELECT * FROM Accounts WHERE acctID = ?");
    for (const char* id : {"BANK1", "CASH", "BANK1"}) {
        SCOPED_TRACE(id);
        RecordSetPtr rs = imDB::db->SQLSelect(byId, {QString::fromLatin1(id)});
        ASSERT_TRUE(rs && !rs->AtEnd()) << imDB::db->ErrorMessage().toStdString();
        EXPECT_EQ(rs->Field("acName").StringValue(), QString::fromLatin1(id));
    }
    // Wrong values are refused each time, and the right ones still serve afterwards.
    EXPECT_EQ(imDB::db->SQLSelect(byId, {"BANK1", "CASH"}), nullptr);
    EXPECT_EQ(imDB::db->ErrorMessage(), "The statement has 1 markers but 2 values were given.");
    EXPECT_EQ(imDB::db->SQLSelect(byId, {QString::fromUtf8("B\0", 2)}), nullptr);
    EXPECT_EQ(imDB::db->ErrorMessage(), "Text holding a NUL character cannot be stored (value 1).");
    EXPECT_EQ(Count("SELECT mKey FROM Accounts WHERE acctID = ?", {"CASH"}), Count(byId, {"CASH"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE acctID = ?", {"BANK1"}), 1);

    // Forty other texts in between.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(Count(QStringLiteral("SELECT %1 + ?").arg(i), {1}), i + 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE acctID = ?", {"CASH"}), 1);

    // A column added to the table shows in the next read of every column.
    imDB::db->SQLExecute("ALTER TABLE Accounts ADD COLUMN Extra TEXT");
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    RecordSetPtr rs = imDB::db->SQLSelect(byId, {"CASH"});
    ASSERT_TRUE(rs && !rs->AtEnd()) << imDB::db->ErrorMessage().toStdString();
    EXPECT_GE(rs->ColumnIndex("Extra"), 0);
    EXPECT_EQ(rs->Field("acName").StringValue(), "CASH");

    // A record read and saved after the change still reads and writes its own columns.
    DBAccounts cash;
    ASSERT_TRUE(cash.mKey(rs->Field("mKey").IntegerValue()));
    EXPECT_EQ(cash.opBal, Money("2"));
    cash.acName = "Petty cash";
    ASSERT_TRUE(cash.SaveData());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE acName = ?", {"Petty cash"}), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(BooksEngineTest, ATransactionIsWrittenWholeOrNotAtAll)
{
    ASSERT_TRUE(Open());
    {
        DBTransaction tx;
        ASSERT_TRUE(tx.IsOpen());
        AddAccount("GONE", "A", Money("1"));
        AddMovement("GONE", QDate(2024, 1, 1), Money("1"));
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov"), 0);
    {
        DBTransaction tx;
        AddAccount("KEPT", "A", Money("1"));
        EXPECT_TRUE(tx.Commit());
        EXPECT_FALSE(tx.IsOpen());
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 1);
}

TEST_P(BooksEngineTest, TheSchemaFormsThatTheStatementsRelyOn)
{
    ASSERT_TRUE(Open());
    // No movement: the first movement date has no row.
    RecordSetPtr rs = imDB::db->SQLSelect("Select AcMov.DtPosted FROM AcMov ORDER BY AcMov.DtPosted LIMIT 1");
    ASSERT_TRUE(rs);
    EXPECT_TRUE(rs->AtEnd());

    AddMovement("BANK1", QDate(2024, 3, 1), Money("1"));
    AddMovement("BANK1", QDate(2024, 3, 31), Money("2"));
    DBAcMov late;
    late.AcctID = "BANK1";
    late.TrnAmt = Money("4");
    ASSERT_TRUE(late.SaveData());
    // A movement with a time of day on the last day sorts after that day's plain date.
    imDB::db->SQLExecute("UPDATE AcMov SET DtPosted = ? WHERE mKey = ?",
                         {QDateTime(QDate(2024, 3, 31), QTime(10, 30, 0)), late.mKey()});
    ASSERT_FALSE(imDB::db->Error());
    rs = DBModule::SQLSelect("Select * FROM AllMovements WHERE AllMovements.AcctID = '[a]' AND "
                             "AllMovements.DtPosted BETWEEN '[d1]' AND '[d2]'",
                             {{"[a]", "bank1"}, {"[d1]", QDate(2024, 3, 1)}, {"[d2]", QDate(2024, 3, 31)}});
    ASSERT_TRUE(rs) << imDB::db->ErrorMessage().toStdString();
    Currency sum;
    for (; !rs->AtEnd(); rs->MoveNext())
        sum += rs->Field("TrnAmt").CurrencyValue();
    EXPECT_EQ(sum, Money("3"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov WHERE AcMov.DtPosted >= '2024-03-31'"), 2);
    rs = imDB::db->SQLSelect("Select AcMov.DtPosted FROM AcMov ORDER BY AcMov.DtPosted LIMIT 1");
    ASSERT_TRUE(rs && !rs->AtEnd());
    EXPECT_EQ(rs->Field("DtPosted").DateValue(), QDate(2024, 3, 1));

    // The insert and the delete of the years reach the same table, whatever the letter case.
    imDB::db->SQLExecute("insert into plyears(fdate, tdate, txt) values (?, ?, ?);",
                         {QDate(2024, 4, 1), QDate(2025, 3, 31), "2024 - 2025"});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PLYears WHERE fdate = '2024-04-01' AND txt = '2024 - 2025'"), 1);
    imDB::db->SQLExecute("DELETE FROM PLYears;");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM plyears"), 0);

    // Keys are positive and the key query answers the key of the row just inserted, in every table.
    DBImpFilters filter;
    ASSERT_TRUE(filter.SaveData());
    EXPECT_GT(filter.mKey(), 0);
    EXPECT_EQ(Count("select last_insert_rowid() id"), filter.mKey());
    EXPECT_EQ(Count("SELECT GNumber FROM DBInfo WHERE mKey = 1"), imDB::kSchemaLevel);
}

TEST_P(BooksEngineTest, ACommitAnswersWhatWasStoredAfterAFailedStatement)
{
    ASSERT_TRUE(Open());
    // SQLite (and the cubeSQL server, SQLite underneath) keeps a transaction going past
    // a failed statement and commits the rest; PostgreSQL aborts it and answers the
    // COMMIT with a rollback, which must read as a failure.
    struct EngineAnswer { bool commitsTheRest; qint64 accountsKept; };
    const EngineAnswer answer = GetParam() == 2 ? EngineAnswer{false, 0} : EngineAnswer{true, 1};
    const bool commitsTheRest = answer.commitsTheRest;
    bool committed = false;
    {
        DBTransaction tx;
        ASSERT_TRUE(tx.IsOpen());
        AddAccount("HALF", "A", Money("1"));
        imDB::db->SQLExecute("INSERT INTO NoSuchTable (a) VALUES (?)", {1});
        ASSERT_TRUE(imDB::db->Error());
        committed = tx.Commit();
        EXPECT_EQ(committed, commitsTheRest);
        // A failed commit leaves its reason readable until the transaction ends.
        EXPECT_EQ(imDB::db->Error(), !commitsTheRest);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), answer.accountsKept);

    // The same through the statements themselves.
    imDB::db->SQLExecute("BEGIN TRANSACTION");
    AddAccount("HALF2", "A", Money("1"));
    imDB::db->SQLExecute("SELECT * FROM NoSuchTable");
    ASSERT_TRUE(imDB::db->Error());
    imDB::db->SQLExecute("COMMIT");
    EXPECT_EQ(imDB::db->Error(), !commitsTheRest);
    if (GetParam() == 2) {
        EXPECT_EQ(imDB::db->ErrorMessage(), "The transaction was rolled back because a statement in it failed.");
    }
    imDB::db->SQLExecute("ROLLBACK");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE acctID = ?", {"HALF2"}), answer.accountsKept);
    // A plain rollback is no failure.
    imDB::db->SQLExecute("BEGIN TRANSACTION");
    imDB::db->SQLExecute("ROLLBACK");
    EXPECT_FALSE(imDB::db->Error());
}

INSTANTIATE_TEST_SUITE_P(Engines, BooksEngineTest, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "SQLite" : info.param == 2 ? "PostgreSQL" : "CubeSQL");
                         });

} // namespace
