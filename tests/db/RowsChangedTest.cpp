// What a statement changed, as each real engine counts it, and the proof a write that takes a row
// gives with it: a parked line whose removal removed nothing is not posted.
#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"
#include "support/EveryEngineTest.h"

#include "db/DBAccounts.h"
#include "db/DBImpTrans.h"
#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/TakenRows.h"
#include "db/imDB.h"
#include "import/ImportRun.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class RowsChanged : public EveryEngineTest
{
protected:
    void SetUp() override
    {
        EveryEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* id : {"BANK", "SALES"}) {
            DBAccounts account;
            account.acctID = account.acName = account.acDesc = QString::fromLatin1(id);
            account.acType = QStringLiteral("B");
            ASSERT_TRUE(account.SaveData()) << id;
        }
    }

    // Parks a line of that FITID, posted to SALES when pressed; its key.
    static qint64 Park(const QString& fitid)
    {
        DBImpTrans line;
        line.AcctID = QStringLiteral("BANK");
        line.FITID = fitid;
        line.Payee = QStringLiteral("PAYEE ") + fitid;
        line.TrnAmt = Currency::FromUnits(-125000);
        line.PostTo = QStringLiteral("SALES");
        EXPECT_TRUE(line.SaveData());
        return line.mKey();
    }

    static qint64 Count(const QString& sql)
    {
        RecordSetPtr rs = imDB::db->SQLSelect(sql);
        return rs && !rs->AtEnd() ? rs->IdxField(1).IntegerValue() : -1;
    }

};

} // namespace

// Each kind of statement, with values or as plain text, and the count the engine gives after it.
TEST_P(RowsChanged, TheEngineCountsTheRowsTheLastWriteChanged)
{
    for (const char* fitid : {"A", "B", "C"})
        Park(QString::fromLatin1(fitid));
    struct Case
    {
        const char* sql;
        QVariantList values;
        qint64 changed;
    };
    const Case cases[] = {
        {"INSERT INTO ImpTrans (AcctID, FITID, PostTo) VALUES ('BANK', ?, '')", {QStringLiteral("D")}, 1},
        {"UPDATE ImpTrans SET Payee = 'X' WHERE FITID IN ('A', 'B', 'C')", {}, 3},
        {"UPDATE ImpTrans SET Payee = 'Y' WHERE FITID = ?", {QStringLiteral("NONE")}, 0},
        {"DELETE FROM ImpTrans WHERE FITID IN (?, ?)", {QStringLiteral("A"), QStringLiteral("B")}, 2},
        {"DELETE FROM ImpTrans WHERE FITID = 'A'", {}, 0},
        {"UPDATE NoSuchTable SET x = 1", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        imDB::db->SQLExecute(QString::fromLatin1(c.sql), c.values);
        EXPECT_EQ(imDB::db->Error(), c.changed < 0) << imDB::db->ErrorMessage().toStdString();
        EXPECT_EQ(imDB::db->RowsChanged(), c.changed);
    }
    // A plain text, and a read after the write, which leaves its count as it was.
    imDB::db->SQLExecute(QStringLiteral("UPDATE ImpTrans SET Payee = 'Z'"));
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 2);
    EXPECT_EQ(imDB::db->RowsChanged(), 2);
    // Inside a transaction too.
    DBTransaction transaction;
    ASSERT_TRUE(transaction.IsOpen()) << imDB::db->ErrorMessage().toStdString();
    imDB::db->SQLExecute(QStringLiteral("DELETE FROM ImpTrans WHERE FITID = ?"), {QStringLiteral("C")});
    EXPECT_EQ(imDB::db->RowsChanged(), 1);
    EXPECT_TRUE(transaction.Commit()) << transaction.Failure().toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

// A line taken and read, then gone before its removal (removed meanwhile where the engine could
// not stop it): the removal removes nothing, and the posting made for it is undone with it. A
// line still there is posted and removed; a line gone before it was read posts nothing either.
TEST_P(RowsChanged, ARemovalThatRemovedNothingPostsNothing)
{
    const qint64 kept = Park("KEPT");
    const qint64 vanishing = Park("VANISHING");
    const qint64 gone = Park("GONE");
    imDB::db->SQLExecute("DELETE FROM ImpTrans WHERE mKey = ?", {gone});
    const QSet<QString> chart = DBModule::CaselessIDs(DBModule::AllAccounts());
    DBTransaction press;
    ASSERT_TRUE(press.IsOpen()) << imDB::db->ErrorMessage().toStdString();
    const TakenRows taken(QStringLiteral("ImpTrans"), {vanishing, kept, gone});
    EXPECT_FALSE(taken.Failed());
    EXPECT_EQ(taken.Of(kept), TakenRows::Row::Taken);
    EXPECT_EQ(taken.Of(gone), GetParam() == 2 ? TakenRows::Row::Gone : TakenRows::Row::Taken);
    const auto postable = [](const DBImpTrans&) { return true; };
    // Read, then removed before the posting's own removal.
    const auto vanishes = [](const DBImpTrans& line) {
        imDB::db->SQLExecute("DELETE FROM ImpTrans WHERE mKey = ?", {line.mKey()});
        return !imDB::db->Error();
    };
    EXPECT_EQ(ImportRun::PostParked(vanishing, "BNK", chart, vanishes), ImportRun::Parked::Gone);
    EXPECT_EQ(ImportRun::PostParked(gone, "BNK", chart, postable), ImportRun::Parked::Gone);
    EXPECT_EQ(ImportRun::PostParked(kept, "BNK", chart, postable), ImportRun::Parked::Posted);
    ASSERT_TRUE(press.Commit()) << press.Failure().toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov WHERE FITID = 'VANISHING'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov WHERE FITID = 'GONE'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov WHERE FITID = 'KEPT'"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Transactions"), 1);
    // The removal made inside the line's savepoint went with it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE FITID = 'VANISHING'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, RowsChanged, ::testing::Values(1, 2, 3), EveryEngineName);
