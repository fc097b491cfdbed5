// The chart of accounts edited in place: every edit stored at once, refusals leave the book alone.
#include "MaintBook.h"

#include "support/ListFitCheck.h"

#include "core/Common.h"
#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridResetRow.h"
#include "db/DBAccounts.h"
#include "db/imDB.h"
#include "ui/maintenance/ccAccounts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks the accounts page by calling its handlers directly, as the list and buttons would, on a
// test book filled beforehand. A typical test adds accounts, lets Update() fill the list, makes an
// edit, then compares the stored record, the cell shown and the messages collected in
// dialogs->messages. Rows stand in name order and edits can move them, so an account is followed
// by its key and not by its row number. Messages pile up within a test, so a test that looks at
// one step alone clears them first.
class ChartEditor : public MaintBook
{
protected:
    // Compares the key with the tag each row carries, so the answer stays right after a rename has
    // moved the row. A key that is not listed gives -1.
    int RowOf(const ccAccounts& page, qint64 key)
    {
        for (int row = 0; row < page.lbA->ListCount(); ++row) {
            if (page.lbA->RowTag(row).toLongLong() == key)
                return row;
        }
        return -1;
    }
    // Reads the account afresh by its key, so a check sees what the database holds and not what
    // the page remembers. The failure is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value.
    DBAccounts Stored(qint64 key)
    {
        DBAccounts account;
        EXPECT_TRUE(account.mKey(key));
        return account;
    }
};

// The accounts are added as Sales, Bank, Odd but expected as Bank, Odd, Sales, so rows 0, 1 and 2
// prove the order by name.
TEST_F(ChartEditor, ListsEveryAccountByNameWithTypesAndAmounts)
{
    AddAccount("SALES", "Sales", "R", "1234.5");
    AddAccount("BANK", "Bank", "b", "-20");
    const qint64 odd = AddAccount("ODD", "Odd", "X");
    ccAccounts page;
    page.Update();
    ASSERT_EQ(page.lbA->ListCount(), 3);
    EXPECT_EQ(page.lbA->CellValueAsString(0, 0), "Bank");
    EXPECT_EQ(page.lbA->CellValueAsString(0, 3), "Bank");      // "b" shows as "Bank"
    EXPECT_EQ(page.lbA->CellValueAsString(0, 4), "(20.00)");
    EXPECT_EQ(page.lbA->CellValueAsString(1, 3), "");          // "X" is none of the five
    EXPECT_EQ(page.lbA->RowTag(1).toLongLong(), odd);
    EXPECT_EQ(page.lbA->CellValueAsString(1, 4), " ");          // zero shows blank
    // The trailing blank belongs to the expected text: 1234.5 shows as "1,234.50 " with a blank,
    // while -20 shows as "(20.00)" without one.
    EXPECT_EQ(page.lbA->CellValueAsString(2, 4), "1,234.50 ");
    EXPECT_EQ(page.lbA->CellValueAsString(2, 2), "SALES");
    EXPECT_EQ(page.lbA->ColumnType(3), "L");
    EXPECT_EQ(page.lbA->ColumnType(4), "C");
    // Row 1 holds the unknown type "X", yet its choices equal those of row 0: a stray value in the
    // record does not alter the drop list.
    EXPECT_EQ(page.lbA->DropList(0, 3), page.lbA->DropList(1, 3));
}

// The account starts with type "X", which the list shows as blank. An edit of another column must
// not write that blank back over the type, so "X" is checked again after every text and amount.
TEST_F(ChartEditor, EachEditIsStoredAtOnce)
{
    const qint64 key = AddAccount("OLD", "Odd", "X");
    AddAccount("BANK", "Bank", "B");
    ccAccounts page;
    page.Update();

    // Column 0 is the name, 1 the description and 2 the id. The stored and the shown text are
    // given apart, since both have to follow from the text typed.
    struct Edit { int column; const char* text; const char* stored; const char* shown; };
    // Only the id is normalised: " ab-1 " loses its blanks and is put in capitals, while the name
    // "  Zebra" keeps its leading blanks.
    const Edit texts[] = {
        {2, " ab-1 ", "AB-1", "AB-1"},   // blanks around an id are no part of it
        {0, "  Zebra", "  Zebra", "  Zebra"},
        {1, "What it is", "What it is", "What it is"},
    };
    for (const Edit& e : texts) {
        SCOPED_TRACE(e.text);
        // The row is looked up again for every call, because storing a new name can change the
        // order of the list.
        page.lbA_CellTextChanged(RowOf(page, key), e.column, e.text);
        const DBAccounts a = Stored(key);
        const QString stored = e.column == 0 ? a.acName : e.column == 1 ? a.acDesc : a.acctID;
        EXPECT_EQ(stored, e.stored);
        EXPECT_EQ(page.lbA->CellValueAsString(RowOf(page, key), e.column), e.shown);
        EXPECT_EQ(a.acType, "X");   // kept through edits of the other columns
    }

    // Column 4 is the opening balance and column 5 the credit limit.
    struct Money { int column; const char* amount; const char* shown; };
    const Money amounts[] = {{4, "1234.5", "1,234.50 "}, {4, "-20", "(20.00)"}, {5, "0", " "}, {5, "300", "300.00 "}};
    for (const Money& m : amounts) {
        SCOPED_TRACE(m.amount);
        // The result of FromText is dereferenced at once, so each amount in the table has to be
        // text that it can read.
        page.lbA_CellCurrencyChanged(RowOf(page, key), m.column, *Currency::FromText(QString::fromLatin1(m.amount)));
        const DBAccounts a = Stored(key);
        EXPECT_EQ(m.column == 4 ? a.opBal : a.CreditLimit, *Currency::FromText(QString::fromLatin1(m.amount)));
        EXPECT_EQ(page.lbA->CellValueAsString(RowOf(page, key), m.column), m.shown);
        EXPECT_EQ(a.acType, "X");
    }

    // The last argument is the text the cell showed before, here "" because "X" has no name in the
    // list.
    page.lbA_CellPopUpChanged(RowOf(page, key), 3, "Bank", "");
    EXPECT_EQ(Stored(key).acType, "B");
    EXPECT_EQ(page.lbA->CellValueAsString(RowOf(page, key), 3), "Bank");
    page.lbA_CellPopUpChanged(RowOf(page, key), 3, "Nothing", "Bank");   // none of the five: unchanged
    EXPECT_EQ(Stored(key).acType, "B");
    // The name is matched without regard to case: "revenue" stores "R".
    page.lbA_CellPopUpChanged(RowOf(page, key), 3, "revenue", "Bank");
    EXPECT_EQ(Stored(key).acType, "R");
    // The unknown choice "Nothing" was dropped without a message, so the list of messages is still
    // empty here.
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
}

// New accounts get an empty id, so pressing "+" twice leaves two accounts with the same id "". The
// check for duplicate ids must not stand in the way of that.
TEST_F(ChartEditor, PlusAddsUntitledExpenseAccountsAndSelectsEach)
{
    ccAccounts page;
    page.Update();
    EXPECT_EQ(page.lbA->ListCount(), 0);
    page.btnPlus_Action();
    ASSERT_EQ(page.lbA->ListCount(), 1);
    EXPECT_EQ(page.lbA->ListIndex(), 0);
    page.btnPlus_Action();
    ASSERT_EQ(page.lbA->ListCount(), 2);
    // Both rows are named "Untitled", so the name cannot tell them apart; the selection has to
    // land on the account just added, the second row.
    EXPECT_EQ(page.lbA->ListIndex(), 1);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(page.lbA->CellValueAsString(row, 0), "Untitled");
        EXPECT_EQ(page.lbA->CellValueAsString(row, 1), "Untitled");
        EXPECT_EQ(page.lbA->CellValueAsString(row, 2), "");
        EXPECT_EQ(page.lbA->CellValueAsString(row, 3), "Expense");
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE acctID = '' AND acType = 'E'"), 2);
}

TEST_F(ChartEditor, DeleteAndModifyNeedASelectedRow)
{
    AddAccount("BANK", "Bank", "B");
    ccAccounts page;
    page.Update();
    // A row index of -1 means that nothing is selected.
    page.lbA->SetListIndex(-1);
    page.btnMinus_Action();
    page.btnMod_Action();
    // The two texts differ in one letter, "Selected" for delete and "selected" for modify, and
    // come in the order of the two calls.
    EXPECT_EQ(dialogs->messages, QStringList({"No Account Selected.", "No Account selected."}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 1);
}

// By name the rows are Bank 0, O'Hare 1 and Rent 2. A refused delete leaves the list as it was, so
// these fixed numbers hold until Rent is removed.
TEST_F(ChartEditor, DeleteIsRefusedWhileMovementsNameTheAccount)
{
    AddAccount("BANK", "Bank", "B");
    AddAccount("RENT", "Rent", "E");
    // The quote in the id would end an SQL text early if the look-up pasted it in unescaped, and
    // the movement would then not be found.
    AddAccount("O'HARE", "O'Hare", "E");
    AddMovement("BANK");
    AddMovement("O'HARE");
    ccAccounts page;
    page.Update();

    for (int row : {0, 1}) {   // Bank and O'Hare, a quote in its id
        page.lbA->SetListIndex(row);
        page.btnMinus_Action();
    }
    // This builds a list of two equal messages, one for each refused row.
    EXPECT_EQ(dialogs->messages, QStringList(2, ccAccounts::kMovementsNoDelete));
    EXPECT_EQ(ccAccounts::kMovementsNoDelete,
              "There are movement associated with this Account ID.\n\nThe account will not be deleted.");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 3);
    EXPECT_EQ(page.lbA->ListCount(), 3);

    page.lbA->SetListIndex(2);   // Rent: no movement, gone at once without a question
    page.btnMinus_Action();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE acctID = 'RENT'"), 0);
    EXPECT_EQ(page.lbA->ListCount(), 2);
    // Still the two refusals from before: a successful delete says nothing.
    EXPECT_EQ(dialogs->messages.size(), 2);
}

// An id with movements must keep its spelling, since the movements refer to it by that text. An id
// already used by another account is refused too, whatever its letter case.
TEST_F(ChartEditor, IdChangesThatWouldOrphanOrDuplicateAreRefused)
{
    const qint64 bank = AddAccount("BANK", "Bank", "B");
    const qint64 rent = AddAccount("RENT", "Rent", "E");
    // Stored in small letters on purpose: "Sales" typed for Rent has to clash with it although
    // neither spelling equals the other.
    AddAccount("sales", "Sales", "R");
    AddMovement("BANK");
    ccAccounts page;
    page.Update();

    struct Case { qint64 key; const char* typed; QString message; const char* stored; };
    // The cases run in order on one page. "LEASE" comes last because it really changes the id, and
    // the cases before it expect "RENT".
    const Case cases[] = {
        {bank, "CASH", ccAccounts::kMovementsNoIDChange, "BANK"},
        {rent, "Sales", ccAccounts::kIDExists, "RENT"},
        {rent, "bank", ccAccounts::kIDExists, "RENT"},
        {rent, "rent", QString(), "RENT"},         // its own id again
        {rent, "LEASE", QString(), "LEASE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs->messages.clear();
        page.lbA_CellTextChanged(RowOf(page, c.key), 2, c.typed);
        EXPECT_EQ(dialogs->messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(Stored(c.key).acctID, c.stored);
        EXPECT_EQ(page.lbA->CellValueAsString(RowOf(page, c.key), 2), c.stored);   // the list shows what is stored
    }
    EXPECT_EQ(ccAccounts::kMovementsNoIDChange,
              "There are movement associated with this Account ID.\n\nThe Account ID will not be changed.");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov WHERE AcctID = 'BANK'"), 1);
}

TEST_F(ChartEditor, AFailedMovementLookUpChangesNothing)
{
    // A query folder without "TransFromID".
    QTemporaryDir queries;
    ASSERT_TRUE(queries.isValid());
    const QString source = Common::folderSQL;
    QStringList names = QDir(source).entryList({"*.sql"}, QDir::Files);
    names.removeAll("TransFromID.sql");
    // An empty source folder would make every query fail, and the test would pass for the wrong
    // reason.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names)
        ASSERT_TRUE(QFile::copy(QDir(source).filePath(name), QDir(queries.path()).filePath(name)));
    const qint64 rent = AddAccount("RENT", "Rent", "E");
    ccAccounts page;
    page.Update();
    // Switched only after Update() has filled the list, so the failure is met by the edit and not
    // by loading the page.
    Common::folderSQL = queries.path();

    page.lbA->SetListIndex(RowOf(page, rent));
    page.btnMinus_Action();
    // Only the presence of this message is asked, which leaves room for one from the failing query
    // itself.
    EXPECT_TRUE(dialogs->messages.contains(ccAccounts::kMovementsUnchecked));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 1);

    dialogs->messages.clear();
    page.lbA_CellTextChanged(RowOf(page, rent), 2, "LEASE");
    EXPECT_TRUE(dialogs->messages.contains(ccAccounts::kMovementsUnchecked));
    EXPECT_EQ(Stored(rent).acctID, "RENT");
    EXPECT_EQ(ccAccounts::kMovementsUnchecked,
              "The movements of this Account ID could not be checked.\n\nNothing was changed.");
}

TEST_F(ChartEditor, AnEditOfAnAccountRemovedMeanwhileIsRefused)
{
    const qint64 rent = AddAccount("RENT", "Rent", "E");
    AddAccount("BANK", "Bank", "B");
    ccAccounts page;
    page.Update();
    // Taken while the account still exists; the page is not told of the deletion, so its list goes
    // on showing the row.
    const int row = RowOf(page, rent);
    DBAccounts gone;
    ASSERT_TRUE(gone.mKey(rent));
    ASSERT_TRUE(gone.Delete());

    page.lbA_CellTextChanged(row, 0, "Lease");
    // The same row number serves all three kinds of edit, and each has to answer with its own
    // refusal, even if an earlier one has already rebuilt the list.
    page.lbA_CellCurrencyChanged(row, 4, Currency::FromUnits(5));
    page.lbA_CellPopUpChanged(row, 3, "Asset", "Expense");
    EXPECT_EQ(dialogs->messages, QStringList(3, ccAccounts::kAccountGone));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 1);   // never written back as a new row
    // The refusal also brings the list up to date: the stale row is gone and only Bank remains.
    EXPECT_EQ(page.lbA->ListCount(), 1);
}

// The values are chosen for their width: -99999999.99 shows as "(99,999,999.99)", fifteen
// characters. Columns 2 to 5, the id, type and two amounts, are measured at the page's own size
// and again at a narrow one.
TEST_F(ChartEditor, IdsTypesAndAmountsShowWholeAtThePageSize)
{
    AddAccount("BUSINESSCURRENT", "Business Current Account held at Northern Bank", "B", "-99999999.99");
    AddAccount("WHOLESALEPURCHASES", "Wholesale Purchases of Garden Furniture and Tools", "E", "88888888.88");
    AddAccount("VAT", "VAT", "L", "-1234567.89");
    ccAccounts page;
    page.Update();
    page.show();   // its own size
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ExpectColumnsFit("chart of accounts", page.lbA, {2, 3, 4, 5}, {0});
    SaveListShot(&page, "maintenance-accounts");
    page.resize(360, 300);
    // Lets the pending layout and paint events run, so the widths measured belong to the new size.
    QTest::qWait(20);
    ExpectColumnsFit("chart of accounts, narrow", page.lbA, {2, 3, 4, 5}, {0});
    SaveListShot(&page, "maintenance-accounts-narrow");
}

// The same editor on each engine (1 SQLite, 2 PostgreSQL).
class ChartEditorOnEachEngine : public ChartEditor, public ::testing::WithParamInterface<int>
{
protected:
    // Hands the suite's parameter to the base fixture. Being virtual, it takes effect for calls
    // made after construction, not from a base constructor.
    int Engine() const override { return GetParam(); }
};

// Every id typed in the list is trimmed, and one that differs from another account's id
// only by blanks or letter case is refused, also beside an id stored with blanks.
TEST_P(ChartEditorOnEachEngine, AnIdIsTrimmedAndOneDifferingOnlyByBlanksOrCaseIsRefused)
{
    AddAccount("BANK1", "Bank", "B");
    AddAccount(" CASH ", "Cash", "A");   // stored so by an older version
    const qint64 rent = AddAccount("RENT", "Rent", "E");
    ccAccounts page;
    page.Update();

    struct Case { const char* typed; QString message; const char* stored; };
    // Both sides of the comparison need trimming: "cash" has to match the stored " CASH ". The
    // order matters at the end, where " Lease-1" is the account's own id only because the case
    // before it stored "LEASE-1".
    const Case cases[] = {
        {" bank1", ccAccounts::kIDExists, "RENT"},
        {"BANK1 ", ccAccounts::kIDExists, "RENT"},
        {"\tBank1  ", ccAccounts::kIDExists, "RENT"},
        {"cash", ccAccounts::kIDExists, "RENT"},
        {" rent ", QString(), "RENT"},        // its own id again
        {"  lease-1 ", QString(), "LEASE-1"},
        {" Lease-1", QString(), "LEASE-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs->messages.clear();
        page.lbA_CellTextChanged(RowOf(page, rent), 2, c.typed);
        EXPECT_EQ(dialogs->messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(Stored(rent).acctID, c.stored);
        EXPECT_EQ(page.lbA->CellValueAsString(RowOf(page, rent), 2), c.stored);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE acctID = 'BANK1'"), 1);
}

// "-" pressed while the name editor is open: leaving the editor stores the name and
// rebuilds the list first, and "-" still deletes the account the user sees selected,
// wherever the new name has moved its row; no later re-selection picks another account.
TEST_P(ChartEditorOnEachEngine, MinusRightAfterAnEditDeletesTheRowSeenSelected)
{
    AddAccount("BETA", "Beta", "E");
    const qint64 rent = AddAccount("RENT", "Rent", "E");
    const qint64 zed = AddAccount("ZED", "Zed", "E");
    ccAccounts page;
    page.Update();
    page.lbA->SetListIndex(RowOf(page, rent));
    // Beta, Rent, Zed: Rent starts in the middle, so a selection kept by row number would point at
    // Beta after the rename, and "-" would delete the wrong account.
    ASSERT_EQ(page.lbA->ListIndex(), 1);

    page.lbA_CellTextChanged(RowOf(page, rent), 0, "Aardvark rent");   // now the first row
    EXPECT_EQ(RowOf(page, rent), 0);
    EXPECT_EQ(page.lbA->ListIndex(), 0);
    page.btnMinus_Action();
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts WHERE acctID = 'RENT'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Accounts"), 2);
    EXPECT_EQ(page.lbA->ListIndex(), -1);
    // No re-selection is left pending to pick a row later, and none comes.
    EXPECT_FALSE(page.lbA->ResetRowTimer()->isActive());
    QTest::qWait(150);   // past the list's 50 ms re-selection
    EXPECT_EQ(page.lbA->ListIndex(), -1);

    // An edit of another column keeps the row selected too.
    page.lbA->SetListIndex(RowOf(page, zed));
    page.lbA_CellCurrencyChanged(RowOf(page, zed), 4, Currency::FromUnits(5));
    EXPECT_EQ(page.lbA->ListIndex(), RowOf(page, zed));
    EXPECT_EQ(Stored(zed).acctID, "ZED");
}

// Both tests of the suite run for each of the two values, four runs in all, with names made by
// EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, ChartEditorOnEachEngine, ::testing::Values(1, 2), EngineName);

}   // namespace

// The chart unreadable: the list is empty with the database's message, once, and every
// account is listed again once the table is back.
TEST_F(ChartEditor, AnUnreadableChartGivesOneMessageAndAnEmptyList)
{
    AddAccount("SALES", "Sales", "R", "1234.5");
    AddAccount("BANK", "Bank", "B", "-20");
    ccAccounts page;
    page.Update();
    ASSERT_EQ(page.lbA->ListCount(), 2);
    // With the table renamed, any query that names Accounts fails, while the connection itself
    // stays usable for renaming it back.
    imDB::db->SQLExecute("ALTER TABLE Accounts RENAME TO AccountsAway");
    ASSERT_FALSE(imDB::db->Error());
    page.Update();
    EXPECT_EQ(page.lbA->ListCount(), 0);
    ASSERT_EQ(dialogs->messages.size(), 1) << dialogs->messages.join("|").toStdString();
    EXPECT_TRUE(dialogs->messages[0].startsWith("Database Error.\n")) << dialogs->messages[0].toStdString();

    imDB::db->SQLExecute("ALTER TABLE AccountsAway RENAME TO Accounts");
    ASSERT_FALSE(imDB::db->Error());
    page.Update();
    EXPECT_EQ(page.lbA->ListCount(), 2);
    // Still the one message from the failed reading; the recovery adds none.
    EXPECT_EQ(dialogs->messages.size(), 1);
}
