/*
 * Checks how the ledger panels behave when a table they read goes missing and comes back. Both
 * tests follow the same cycle for each panel: refresh and note the row count, rename the table
 * away, refresh and expect an empty list with one message, rename it back, refresh and expect the
 * first count again. Each cycle must restore the table before the next begins, since all panels
 * read the same book.
 */
#include "LedgerFixture.h"

#include "controls/list/TypedListGrid.h"
#include "db/imDB.h"
#include "ui/main/ccActData.h"
#include "ui/main/ccBankLedger.h"
#include "ui/main/ccExpensesLedger.h"
#include "ui/main/ccMovements.h"
#include "ui/main/ccSalesLedger.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include <functional>
#include <vector>

namespace {

void Rename(const QString& from, const QString& to)
{
    imDB::db->SQLExecute("ALTER TABLE " + from + " RENAME TO " + to);
}

} // namespace

using LedgerReadErrors = LedgerFixture;

// A table the ledgers read is unreadable: the panel shows the database's message once and
// no balance it could not read, then lists the account again once the table is back.
TEST_F(LedgerReadErrors, AnUnreadableTableGivesOneMessageAndNoMadeUpBalance)
{
    AddMovement("CASH", QDate(2024, 1, 20), "10.00", "January");
    AddMovement("CASH", QDate(2024, 2, 10), "20.00", "February");

    ccActData month;
    month.puMonth()->setCurrentIndex(1);
    month.txtYear()->setText("2024");
    ccMovements movements;
    movements.SheetType = "A";

    // Pairs a way to refresh a panel with the list it fills, so one loop can drive panels with
    // different calls. The functions hold references to month and movements, which must therefore
    // outlive the vector.
    struct Panel
    {
        const char* name;
        std::function<void()> refresh;
        SpecialListbox* list;
    };
    const std::vector<Panel> panels = {
        {"month", [&] { month.Update("CASH"); }, month.lbDat()},
        {"movements", [&] { movements.SetAccountID("CASH"); }, movements.lbM()},
    };
    const char* tables[] = {"AcMov", "Accounts"};

    for (const Panel& panel : panels) {
        panel.refresh();
        // The count to return to after each failure. It has to be above 0, or the empty list
        // expected below would prove nothing.
        const int listed = panel.list->ListCount();
        ASSERT_GT(listed, 0) << panel.name;
        for (const char* table : tables) {
            const std::string label = std::string(panel.name) + " / " + table;
            // Cleared for each table, so the count of 1 below belongs to this failure alone.
            dialogs->messages.clear();
            Rename(table, QString(table) + "Away");
            ASSERT_FALSE(imDB::db->Error()) << label;
            panel.refresh();
            EXPECT_EQ(panel.list->ListCount(), 0) << label;
            ASSERT_EQ(dialogs->messages.size(), 1) << label << ": " << dialogs->messages.join("|").toStdString();
            EXPECT_TRUE(dialogs->messages[0].startsWith("Database Error.\n")) << label;
            // Longer than the heading by itself, so some detail from the database follows it.
            EXPECT_GT(dialogs->messages[0].size(), QString("Database Error.\n").size()) << label;

            Rename(QString(table) + "Away", table);
            ASSERT_FALSE(imDB::db->Error()) << label;
            panel.refresh();
            EXPECT_EQ(panel.list->ListCount(), listed) << label;
            // Still 1 after the good refresh, so recovery adds no message of its own.
            EXPECT_EQ(dialogs->messages.size(), 1) << label;
        }
    }
}

// The chart unreadable: each ledger's account list is empty with the database's message, once.
TEST_F(LedgerReadErrors, AnUnreadableChartEmptiesTheLedgerAccountListsWithOneMessage)
{
    // All three ledgers exist throughout, but only the one being refreshed in the loop should
    // report the missing chart.
    ccSalesLedger sales;
    ccExpensesLedger expenses;
    ccBankLedger banking;
    struct Ledger
    {
        const char* name;
        std::function<void()> refresh;
        QTableWidget* list;
    };
    const std::vector<Ledger> ledgers = {{"sales", [&] { sales.Update(); }, sales.lbAct()},
                                         {"expenses", [&] { expenses.Update(); }, expenses.lbAct()},
                                         {"bank", [&] { banking.Update(); }, banking.lbBank()}};
    for (const Ledger& ledger : ledgers) {
        ledger.refresh();
        const int listed = ledger.list->rowCount();
        ASSERT_GT(listed, 0) << ledger.name;
        dialogs->messages.clear();
        Rename("Accounts", "AccountsAway");
        ASSERT_FALSE(imDB::db->Error()) << ledger.name;
        ledger.refresh();
        EXPECT_EQ(ledger.list->rowCount(), 0) << ledger.name;
        ASSERT_EQ(dialogs->messages.size(), 1) << ledger.name << ": " << dialogs->messages.join("|").toStdString();
        EXPECT_TRUE(dialogs->messages[0].startsWith("Database Error.\n")) << ledger.name;

        Rename("AccountsAway", "Accounts");
        ASSERT_FALSE(imDB::db->Error()) << ledger.name;
        ledger.refresh();
        EXPECT_EQ(ledger.list->rowCount(), listed) << ledger.name;
        EXPECT_EQ(dialogs->messages.size(), 1) << ledger.name;
    }
}
