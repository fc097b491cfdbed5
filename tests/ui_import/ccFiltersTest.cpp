// The rule editor on real books, offscreen.
#include "support/ImportBook.h"

#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridResetRow.h"
#include "db/DBImpFilters.h"
#include "db/imDB.h"
#include "ui/import/ccFilters.h"

#include <QTest>

namespace {

class RuleEditor : public ImportBook
{
protected:
    // Takes the three cells from the list as shown, not from the database: originating account,
    // filter text, account posted to.
    QStringList Row(const ccFilters& page, int row)
    {
        return {page.lbF->CellValueAsString(row, 0), page.lbF->CellValueAsString(row, 1),
                page.lbF->CellValueAsString(row, 2)};
    }
    DBImpFilters Stored(qint64 key)
    {
        // Loads the rule afresh by its key, so a check on the result sees what reached the
        // database and not what the page still holds.
        DBImpFilters rule;
        EXPECT_TRUE(rule.mKey(key));
        return rule;
    }
};

TEST_P(RuleEditor, ListsAddsAndRemovesRules)
{
    ccFilters page;
    page.Update();
    EXPECT_EQ(page.lbF->ListCount(), 0);

    page.btnPlus_Action();
    ASSERT_EQ(page.lbF->ListCount(), 1);
    EXPECT_EQ(Row(page, 0), QStringList({"untitled", "new text", "post to account"}));   // stored as written
    EXPECT_EQ(page.lbF->ListIndex(), -1);
    // Both account columns, 0 and 2, offer the same choices.
    EXPECT_EQ(page.lbF->DropList(0, 0), page.lbF->DropList(0, 2));

    // These go straight into the book, so the page shows them only after Update. The list is
    // ordered by originating account, then filter text: ACME comes before TESCO although it was
    // added later, and "untitled" ends up in row 3.
    AddRule("BANK", "TESCO", "RENT");
    AddRule("BANK", "ACME", "SALES");
    AddRule("GONE", "OLD", "ALSO GONE");   // accounts removed from the chart still show
    page.Update();
    ASSERT_EQ(page.lbF->ListCount(), 4);
    EXPECT_EQ(Row(page, 0), QStringList({"BANK", "ACME", "SALES"}));
    EXPECT_EQ(Row(page, 1), QStringList({"BANK", "TESCO", "RENT"}));
    EXPECT_EQ(Row(page, 2), QStringList({"GONE", "OLD", "ALSO GONE"}));

    dialogs->messages.clear();
    page.lbF->SetListIndex(-1);
    page.btnMinus_Action();
    EXPECT_EQ(dialogs->messages, QStringList{ccFilters::kNoFilterSelected});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpFilters"), 4);

    // Row 1 is BANK / TESCO after the sort above. The list drops to three rows without a call to
    // Update here, so the button refills it.
    page.lbF->SetListIndex(1);
    page.btnMinus_Action();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpFilters"), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpFilters WHERE FilterText = 'TESCO'"), 0);
    EXPECT_EQ(page.lbF->ListCount(), 3);
}

TEST_P(RuleEditor, EditsAreStoredAtOnce)
{
    // Added first but listed second, because ACME sorts ahead of it. The row tag carries the
    // rule's key, which confirms that row 1 is the rule edited below.
    const qint64 tesco = AddRule("BANK", "TESCO", "RENT");
    AddRule("BANK", "ACME", "SALES");
    ccFilters page;
    page.Update();
    ASSERT_EQ(page.lbF->RowTag(1).toLongLong(), tesco);

    page.lbF_CellTextChanged(1, 1, "bank fee");
    EXPECT_EQ(Stored(tesco).FilterText, "BANK FEE");
    EXPECT_EQ(page.lbF->CellValueAsString(1, 1), "BANK FEE");

    // The same account on both sides: refused, the stored values shown again.
    dialogs->messages.clear();
    // Lower-case "bank" still counts as the originating account BANK, so the comparison must not
    // depend on case.
    page.lbF_CellPopUpChanged(1, 2, "bank", "RENT");
    EXPECT_EQ(dialogs->messages, QStringList{ccFilters::kSameAccount});
    EXPECT_EQ(Stored(tesco).PostTo, "RENT");
    EXPECT_EQ(page.lbF->CellValueAsString(1, 2), "RENT");

    page.lbF_CellPopUpChanged(1, 2, "CHARGES", "RENT");
    EXPECT_EQ(Stored(tesco).PostTo, "CHARGES");

    // A new originating account sorts the rule elsewhere; it stays selected there.
    page.lbF_CellPopUpChanged(1, 0, "CARD", "BANK");
    EXPECT_EQ(Stored(tesco).OriginAcct, "CARD");
    // The list selects the rule again when its re-selection timer fires.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.lbF->ResetRowTimer()->isActive(); }, 20000));
    // Row 1 again, by the new order: ACME under BANK keeps row 0 and CARD sorts after BANK. The
    // tag shows it is the same rule.
    const int selected = page.lbF->ListIndex();
    ASSERT_GE(selected, 0);
    EXPECT_EQ(page.lbF->RowTag(selected).toLongLong(), tesco);
    EXPECT_EQ(selected, 1);
}

// The rules or the chart unreadable: no rule is listed, with the database's message once, and
// every rule is listed again once the table is back.
TEST_P(RuleEditor, AnUnreadableTableListsNoRuleAndGivesOneMessage)
{
    AddRule("BANK", "TESCO", "RENT");
    ccFilters page;
    for (const char* table : {"Accounts", "ImpFilters"}) {
        page.Update();
        ASSERT_EQ(page.lbF->ListCount(), 1) << table;
        dialogs->messages.clear();
        // Renaming makes reads of the table fail but keeps its rows, so renaming it back restores
        // the rule for the next pass.
        imDB::db->SQLExecute(QStringLiteral("ALTER TABLE %1 RENAME TO %1Away").arg(table));
        ASSERT_FALSE(imDB::db->Error()) << table;
        page.Update();
        EXPECT_EQ(page.lbF->ListCount(), 0) << table;
        ASSERT_EQ(dialogs->messages.size(), 1) << table << ": " << dialogs->messages.join("|").toStdString();
        EXPECT_TRUE(dialogs->messages[0].startsWith("Database Error.\n")) << table;

        imDB::db->SQLExecute(QStringLiteral("ALTER TABLE %1Away RENAME TO %1").arg(table));
        ASSERT_FALSE(imDB::db->Error()) << table;
        page.Update();
        EXPECT_EQ(Row(page, 0), QStringList({"BANK", "TESCO", "RENT"})) << table;
        // Still the one message from the failed refill: the successful one adds none.
        EXPECT_EQ(dialogs->messages.size(), 1) << table;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, RuleEditor, ::testing::Values(1, 2), EngineName);

} // namespace
