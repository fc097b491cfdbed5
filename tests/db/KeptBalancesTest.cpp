// The balances the account lists keep between their reads, on each engine: after the first read,
// a posting, a movement removed, an opening balance edited and the year start moved, every figure
// is the one the book gives when asked account by account (DBModule), and an unchanged book keeps
// the version a page showed.
#include "support/AppTestEnv.h"
#include "support/DialogRecorder.h"
#include "support/EngineBook.h"
#include "support/TestAccounts.h"

#include "core/Common.h"
#include "db/DBAcMov.h"
#include "db/DBModule.h"
#include "db/KeptBook.h"
#include "db/imDB.h"

#include <QDir>

#include <functional>

namespace {

class KeptBalancesTest : public AppTestEnv, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        AppTestEnv::SetUp();
        Common::folderSQL = QDir(BuiltResources()).filePath("SQL");
        Common::YearStart = QDate(2024, 4, 1);
        book.Open(GetParam(), QStringLiteral("Balances"), &dialogs);
    }

    void TearDown() override
    {
        book.Close();
        Common::folderSQL.clear();
        Common::YearStart = QDate();
        AppTestEnv::TearDown();
    }

    static void Move(const char* account, const QString& posted, const char* amount)
    {
        imDB::db->SQLExecute("INSERT INTO AcMov (Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, RefNum, "
                             "Payee, TrnAmt) VALUES ('BNK', '', 0, ?, ?, '', 'BANK', '', 'Payee', ?)",
                             {QString::fromLatin1(account), posted, QVariant::fromValue(Money(amount))});
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    }

    // Fails where a kept figure differs from the book's, after bringing it up to the book.
    static void ExpectTheBook(KeptBook& book)
    {
        book.Update(KeptBook::ForBalances);
        const KeptBalances& kept = book.Balances();
        EXPECT_TRUE(kept.Whole());
        for (const char* id : {"CASH", "cash", "RENT", "SALES", "LOAN", "BANK", "NOSUCH"}) {
            const QString account = QString::fromLatin1(id);
            EXPECT_EQ(kept.CurrentBalance(account).value_or(Currency::OutOfRange()).ToText().toStdString(),
                      DBModule::ReadCurrentBalance(account).value_or(Currency()).ToText().toStdString())
                << id;
            EXPECT_EQ(kept.CurrentProfLoss(account).value_or(Currency::OutOfRange()).ToText().toStdString(),
                      DBModule::ReadCurrentProfLoss(account).value_or(Currency()).ToText().toStdString())
                << id;
        }
    }

    DialogRecorder dialogs;
    EngineBook book;
};

} // namespace

TEST_P(KeptBalancesTest, EveryFigureIsTheBooksAfterEachChange)
{
    AddTestAccount("CASH", "Cash", "A", "100.00");
    AddTestAccount("RENT", "Rent", "E", "0");
    AddTestAccount("SALES", "Sales", "R", "5.00");
    AddTestAccount("LOAN", "Loan", "L", "-500.00");
    AddTestAccount("BANK", "Bank", "B", "0");
    // Last year's and this year's, an id written in small letters, one stored with a time of day
    // on the first day of the year.
    Move("CASH", "2024-03-31", "10.00");
    Move("cash", "2024-05-01", "-4.25");
    Move("RENT", "2024-03-31", "70.00");
    Move("RENT", "2024-04-01 10:00:00", "30.00");
    Move("SALES", "2024-06-01", "-100.00");
    Move("LOAN", "2024-06-01", "100.00");

    KeptBook& book = imDB::db->Kept();
    ASSERT_NO_FATAL_FAILURE(ExpectTheBook(book));
    const quint64 first = book.Version();
    book.Update(KeptBook::ForBalances);
    EXPECT_EQ(book.Version(), first) << "nothing changed";

    struct Step
    {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a posting", [] { Move("BANK", "2024-07-01", "1185.00"); Move("CASH", "2024-07-01", "-1185.00"); }},
        {"a movement of last year added", [] { Move("RENT", "2024-03-01", "12.50"); }},
        {"a movement removed", [] { imDB::db->SQLExecute("DELETE FROM AcMov WHERE AcctID = 'SALES'"); }},
        {"an opening balance edited",
         [] { imDB::db->SQLExecute("UPDATE Accounts SET opBal = ? WHERE acctID = 'BANK'", {QVariant::fromValue(Money("-84.60"))}); }},
        {"the year start moved", [] { Common::YearStart = QDate(2024, 3, 1); }},
    };
    quint64 version = first;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        ASSERT_NO_FATAL_FAILURE(ExpectTheBook(book));
        EXPECT_NE(book.Version(), version);
        version = book.Version();
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, KeptBalancesTest, ::testing::Values(1, 2), EngineName);
