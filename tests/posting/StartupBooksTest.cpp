/*
 * Checks what a start of the program does to the books: the year table, the default accounts, the
 * changes read from a control file, and a whole first start. The PostingDB tests call one step at
 * a time on the fixture's database, mostly twice, because a step runs again at the next start and
 * must then add nothing. FreshStart instead runs Common::AppSetup from end to end, closes the
 * database and starts once more. The database, the Common values and today's date are globals, so
 * each test sets what it relies on before it calls a step.
 */
#include "PostingDBFixture.h"

#include "app/CommonStartup.h"
#include "db/DBModule.h"
#include "posting/CommonLoaders.h"
#include "posting/CommonVAT.h"
#include "posting/DBModulePosting.h"
#include "support/AppTestEnv.h"

#include <QFile>

namespace {

using json = nlohmann::ordered_json;

// Each row becomes one text, "fdate tdate txt", ordered by start date so that whole lists can be
// compared. A null record set gives an empty list, so a failed query shows up as a mismatch and
// not as a crash.
QStringList PLYears()
{
    QStringList rows;
    RecordSetPtr rs = imDB::db->SQLSelect(QStringLiteral("SELECT fdate, tdate, txt FROM PLYears ORDER BY fdate"));
    while (rs && !rs->AtEnd()) {
        rows << rs->Field("fdate").StringValue() + " " + rs->Field("tdate").StringValue() + " "
                    + rs->Field("txt").StringValue();
        rs->MoveNext();
    }
    return rows;
}

// Saves one movement directly, with no posting around it. The ASSERT leaves only this helper when
// saving fails: the test is marked as failed but goes on.
void Move(const QString& account, const QDate& date, const char* amount)
{
    DBAcMov m;
    m.AcctID = account;
    m.DtPosted = date;
    m.TrnAmt = Money(amount);
    ASSERT_TRUE(m.SaveData());
}

// Amounts are held as text, so a comparison also covers the number of decimals.
struct AccountRow { QString type, name, desc, opBal, creditLimit, notes; };

// Finds the key for the ID first, then loads the record by that key. An unknown account gives
// nullopt, so test the result before using it unless the account is sure to exist.
std::optional<AccountRow> Account(const QString& id)
{
    const qint64 key = DBModule::AccountKeyFromID(id);
    DBAccounts a;
    if (key <= 0 || !a.mKey(key))
        return std::nullopt;
    return AccountRow{a.acType, a.acName, a.acDesc, a.opBal.ToText(), a.CreditLimit.ToText(), a.Notes};
}

} // namespace

TEST_P(PostingDB, PLYearsFromTheFirstMovement)
{
    // YearStart must be set before the update, which takes the day and month of every year from
    // it. Until the movements below are saved, the table holds just the year beginning on that
    // date.
    Common::YearStart = QDate(2024, 4, 6);
    DBModule::UpdatePLYears();
    EXPECT_EQ(PLYears(), QStringList{"2024-04-06 2025-04-05 2024 - 2025"});

    // 1 May 2022 comes after 6 April, so the first year starts on 2022-04-06. The years from there
    // up to YearStart's are filled in without a gap.
    Move("BANK", QDate(2022, 5, 1), "10.00");
    Move("SALES1", QDate(2024, 1, 1), "-10.00");
    DBModule::UpdatePLYears();
    // The repeated call must leave three rows, not add them again.
    DBModule::UpdatePLYears();
    EXPECT_EQ(PLYears(), (QStringList{"2022-04-06 2023-04-05 2022 - 2023", "2023-04-06 2024-04-05 2023 - 2024",
                                      "2024-04-06 2025-04-05 2024 - 2025"}));
}

TEST_P(PostingDB, DefaultAccountsCreatedOnce)
{
    // The second 1200 and the entry for BANK both meet an account that is already there, and
    // neither may change it.
    WriteControlFile(QDir(Common::folderJSON).filePath("DefaultAccounts.json"),
                     {{"Account", json::array({{{"AcctID", "1200"}, {"Type", "Bank"}, {"Desc", "Cash at bank"}},
                                               {{"AcctID", "1200"}, {"Type", "A"}, {"Desc", "Second"}},
                                               {{"AcctID", "BANK"}, {"Type", "A"}, {"Desc", "Changed"}}})}});
    Common::loadDefaultAccounts();
    Common::loadDefaultAccounts();
    const auto created = Account("1200");
    ASSERT_TRUE(created);
    // The type "Bank" is stored as "B", and Desc fills both the name and the description. With no
    // opening balance in the file, it is 0.00.
    EXPECT_EQ(created->type, "B");
    EXPECT_EQ(created->name, "Cash at bank");
    EXPECT_EQ(created->desc, "Cash at bank");
    EXPECT_EQ(created->opBal, "0.00");
    EXPECT_EQ(Account("BANK")->name, "Current account");
    // The count would be higher if the duplicate, BANK or the second load had added a row.
    EXPECT_EQ(Count("Accounts"), 7);
}

TEST_P(PostingDB, AccountChangesNeverDeleteAnAccountWithMovements)
{
    auto add = [](const QString& id, const QString& type, const char* opening) {
        DBAccounts a;
        a.acctID = id;
        a.acType = type;
        a.acName = id;
        a.opBal = Money(opening);
        ASSERT_TRUE(a.SaveData());
    };
    add("1300", "B", "0.00");    // +50 and -50: balance 0, but movements
    add("1400", "A", "12.50");   // a balance
    add("4100", "E", "0.00");    // an expense with movements
    add("4200", "E", "0.00");    // nothing at all: deleted
    add("4300", "R", "0.00");    // nothing at all: deleted
    Move("1300", QDate(2024, 5, 1), "50.00");
    Move("1300", QDate(2024, 5, 2), "-50.00");
    Move("4100", QDate(2024, 5, 3), "8.00");

    // The blanks around " 4000 ", " 1300 " and "4200 " show that IDs are trimmed before use. BANK
    // exists already, so its entry under Add is passed over, and deleting the unknown NONE is no
    // error.
    WriteControlFile(QDir(Common::folderJSON).filePath("AccountChanges.json"),
                     {{"Add", json::array({{{"AcctID", " 4000 "}, {"AccountType", "E"}, {"AcName", "Travel"},
                                            {"AcDesc", "Travel costs"}, {"OpBal", 100.5}, {"CreditLimit", 20},
                                            {"Notes", "line one\nline two"}},
                                           {{"AcctID", "BANK"}, {"AccountType", "A"}, {"AcName", "Changed"}}})},
                      {"Delete", json::array({{{"AcctID", " 1300 "}}, {{"AcctID", "1400"}}, {{"AcctID", "4100"}},
                                              {{"AcctID", "4200 "}}, {{"AcctID", "4300"}}, {{"AcctID", "NONE"}}})}});
    Common::doChangedAccounts();
    // The refusals come in the order of the file and read the same whether movements or an opening
    // balance hold the account.
    EXPECT_EQ(dialogs.messages, (QStringList{"Could not delete 1300\n\nThere is a balance associated.",
                                             "Could not delete 1400\n\nThere is a balance associated.",
                                             "Could not delete 4100\n\nThere is a balance associated."}));
    EXPECT_TRUE(Account("1300"));
    EXPECT_TRUE(Account("1400"));
    EXPECT_TRUE(Account("4100"));
    EXPECT_FALSE(Account("4200"));
    EXPECT_FALSE(Account("4300"));
    const auto travel = Account("4000");
    ASSERT_TRUE(travel);
    EXPECT_EQ(travel->type, "E");
    EXPECT_EQ(travel->name, "Travel");
    EXPECT_EQ(travel->desc, "Travel costs");
    EXPECT_EQ(travel->opBal, "100.50");
    EXPECT_EQ(travel->creditLimit, "20.00");
    // A line break in the notes is stored as the character ±.
    EXPECT_EQ(travel->notes, QString::fromUtf8("line one±line two"));
    EXPECT_EQ(Account("BANK")->name, "Current account");

    // The file stays; a second start adds nothing more.
    const qint64 accounts = Count("Accounts");
    dialogs.messages.clear();
    Common::doChangedAccounts();
    EXPECT_EQ(Count("Accounts"), accounts);
    // The three refused deletions are reported again, while 4200 and 4300 are now as unknown as
    // NONE and give no message.
    EXPECT_EQ(dialogs.messages.size(), 3);

    // No file: nothing, and no message.
    QFile::remove(QDir(Common::folderJSON).filePath("AccountChanges.json"));
    dialogs.messages.clear();
    Common::doChangedAccounts();
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A first start on an empty data folder: seeds, loaders, database, accounts and years.
class FreshStart : public AppTestEnv
{
protected:
    // The database and the fixed day are globals that would carry over into the next test. The
    // pointer is tested because a start may fail before it opens a database.
    void TearDown() override
    {
        if (imDB::db)
            imDB::db->Close();
        imDB::db.reset();
        kvExtendsDate::SetToday(QDate());
        AppTestEnv::TearDown();
    }
    DialogRecorder dialogs;
};

TEST_F(FreshStart, EndsWithTheDefaultAccountsAndTheYears)
{
    // Today is fixed before the start because YearStart and the listed year follow from it: 15
    // June 2024 gives 1 April 2024. Otherwise the expected dates would depend on the day of the
    // run.
    kvExtendsDate::SetToday(QDate(2024, 6, 15));
    Common::AppSetup();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    ASSERT_TRUE(imDB::IsOpen());
    EXPECT_EQ(Common::YearStart, QDate(2024, 4, 1));
    EXPECT_EQ(Common::VATAccount, "VAT");
    EXPECT_DOUBLE_EQ(Common::VATPercent("standard"), 0.2);
    EXPECT_EQ(Common::SDBJson, QStringList{});
    EXPECT_EQ(DBModule::AllAccounts(), (QStringList{"ACCRUEDPL", "BANK", "BANKCHARGES", "BANKINTEREST", "DEBTORS",
                                                    "PANDL", "PURCHASES", "SALES", "VAT"}));
    EXPECT_EQ(PLYears(), QStringList{"2024-04-01 2025-03-31 2024 - 2025"});

    // A sale through the seeded template, then the next start lists its year too.
    QFile::copy(QDir(Common::folderSalesDayBook).filePath("skel.json"),
                QDir(Common::folderSalesDayBook).filePath("Shop.json"));
    // 1 December 2023 lies before 1 April 2024, so the next start has to add the year from
    // 2023-04-01.
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "BANK", Money("120.00"), QDate(2023, 12, 1), "A", "1"));
    // Closed and released, so that the second AppSetup opens the database again as a new start
    // would.
    imDB::db->Close();
    imDB::db.reset();
    Common::AppSetup();
    EXPECT_EQ(Common::SDBJson, QStringList{"Shop"});
    EXPECT_EQ(PLYears(), (QStringList{"2023-04-01 2024-03-31 2023 - 2024", "2024-04-01 2025-03-31 2024 - 2025"}));
    // Still nine accounts: the second start has not added the defaults again.
    EXPECT_EQ(DBModule::AllAccounts().size(), 9);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}
