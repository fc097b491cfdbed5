/*
 * Breaks the book's schema while a list page is open, refills the page and checks how it reports
 * the loss, then repairs the schema and checks that the same page object recovers. Both tests go
 * through one cycle for each case: clear the recorded messages, break, Update, check, repair,
 * Update, check. The messages are cleared once a cycle, so a count still at one after the repair
 * shows that the second refill added none. Each cycle has to end with its repair, because the next
 * one reads the same book.
 */
#include "UiMainTestEnv.h"

#include "controls/list/TypedListGrid.h"
#include "db/RecordSet.h"
#include "ui/main/ccAcounts.h"
#include "ui/main/ccAllAccountsDisplay.h"
#include "ui/main/ccBanks.h"
#include "ui/main/ccCategories.h"

#include <QLabel>
#include <vector>

namespace {

// ASSERT_FALSE needs a function that returns void, and on failure it leaves this helper alone, not
// the test that called it.
void RunSQL(const QString& sql)
{
    imDB::db->SQLExecute(sql);
    ASSERT_FALSE(imDB::db->Error()) << sql.toStdString() << ": " << imDB::db->ErrorMessage().toStdString();
}

} // namespace

// A table the account lists read is unreadable: each list shows the database's message once,
// no row with a balance it could not read and no total, and lists again once the table is back.
TEST_F(UiMainTest, AnUnreadableTableGivesOneMessageAndNoBalanceThatWasNotRead)
{
    // One account for each list, so a good refill gives one row: 100 - 20 = 80.00, 50 + 20 = 70.00
    // and 0 + 12.50 = 12.50.
    AddAccount("DEBTORS", "Debtors", "A", Money("100"));
    AddAccount("BANK1", "Bank", "B", Money("50"));
    AddAccount("PHONE", "Telephone", "E", Money("0"));
    AddMovement("DEBTORS", QDate(2026, 5, 1), Money("-20"));
    AddMovement("BANK1", QDate(2026, 5, 1), Money("20"));
    AddMovement("PHONE", QDate(2026, 5, 1), Money("12.50"));

    ccAcounts accounts;
    ccBanks banks;
    ccCategories categories;
    struct List
    {
        const char* name;
        ccAccountList* page;
        SpecialListbox* grid;
        QString total;
    };
    const std::vector<List> lists = {{"accounts", &accounts, accounts.lbAccounts, "80.00"},
                                     {"banks", &banks, banks.lbBanks, "70.00"},
                                     {"categories", &categories, categories.lbCats, "12.50"}};
    // Movements come from the first table and opening balances from the second; losing either must
    // empty the list, not leave rows with half a balance.
    const char* tables[] = {"AcMov", "Accounts"};
    for (const List& list : lists) {
        for (const char* table : tables) {
            const std::string label = std::string(list.name) + " / " + table;
            recorder->messages.clear();
            // arg fills both markers, so AcMov becomes AcMovAway; the rows stay in the renamed
            // table, and naming it back restores the same figures.
            RunSQL(QStringLiteral("ALTER TABLE %1 RENAME TO %1Away").arg(table));
            list.page->Update();
            EXPECT_EQ(list.grid->rowCount(), 0) << label;
            EXPECT_EQ(list.page->lblBal->text(), " ") << label;
            // Fatal, because the next check reads messages[0].
            ASSERT_EQ(recorder->messages.size(), 1) << label << ": " << recorder->messages.join("|").toStdString();
            EXPECT_TRUE(recorder->messages[0].startsWith("Database Error.\n")) << label;

            RunSQL(QStringLiteral("ALTER TABLE %1Away RENAME TO %1").arg(table));
            list.page->Update();
            EXPECT_EQ(list.grid->rowCount(), 1) << label;
            EXPECT_EQ(list.page->lblBal->text(), list.total) << label;
            EXPECT_EQ(recorder->messages.size(), 1) << label;
        }
    }
}

TEST_F(UiMainTest, AnUnreadableAccountViewGivesOneMessage)
{
    AddAccount("DEBTORS", "Debtors", "A", Money("100"));
    AddAccount("PHONE", "Telephone", "E", Money("0"));
    struct Case
    {
        const char* type;
        QString view;
    };
    const Case cases[] = {{"A", "AllAssetAccounts"}, {"E", "AllExpenseAccounts"}};
    for (const Case& c : cases) {
        ccAllAccountsDisplay display;
        display.DisplayType = c.type;
        display.Update();
        // Of the two accounts only the one of this type is listed, which proves the view works
        // before it is dropped.
        ASSERT_EQ(display.lbAc()->rowCount(), 1) << c.type;

        // The view's CREATE statement has to be read before the drop, since its row in
        // sqlite_master goes with the view; running that text again brings the view back.
        const RecordSetPtr rs =
            imDB::db->SQLSelect(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?"), {c.view});
        ASSERT_TRUE(rs && !rs->AtEnd()) << c.type;
        const QString definition = rs->Field(QStringLiteral("sql")).StringValue();
        recorder->messages.clear();
        RunSQL("DROP VIEW " + c.view);
        display.Update();
        EXPECT_EQ(display.lbAc()->rowCount(), 0) << c.type;
        ASSERT_EQ(recorder->messages.size(), 1) << c.type << ": " << recorder->messages.join("|").toStdString();
        EXPECT_TRUE(recorder->messages[0].startsWith("Database Error.\n")) << c.type;

        RunSQL(definition);
        display.Update();
        EXPECT_EQ(display.lbAc()->rowCount(), 1) << c.type;
        EXPECT_EQ(recorder->messages.size(), 1) << c.type;
    }
}
