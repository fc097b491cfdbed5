/*
 * Drives the sales, expenses, bank and split sales entry sheets as a user would: load the sheet,
 * fill its widgets, press OK or Cancel through the button's handler, then check the messages, the
 * focus, the dialog result and the rows written. The sheet has to be loaded before anything is
 * chosen, because loading fills the account and definition lists. Messages pile up in the
 * fixture's dialogs object during a test, so a check that needs an exact list clears it first.
 * Where no date is set, the movements are expected on 15 February 2024, the date the sales sheet
 * opens with.
 */
#include "DaybookFixture.h"

#include "core/Common.h"
#include "controls/kvStepBar.h"
#include "db/imDB.h"
#include "ui/daybooks/EntrySheet.h"
#include "ui/daybooks/wAddBankTransaction.h"
#include "ui/daybooks/wAddExpensesTransaction.h"
#include "ui/daybooks/wAddSalesTransaction.h"
#include "ui/daybooks/wAddSplitSalesTransaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRegularExpression>

#include <functional>
#include <vector>

namespace {

// Selects by the item's data (the id) and not by its visible text. An id that is not in the list
// gives index -1, which clears the selection, so the sheet then refuses the entry instead of
// posting to a wrong account.
void Choose(QComboBox* list, const QString& data)
{
    list->setCurrentIndex(list->findData(data));
}

// The header columns as text, so that amounts compare with their sign and two decimals.
struct Header
{
    QString account;
    QString amount;
    QString origin;
};

// The newest header is the one with the highest mKey. With no rows, or a failed query, the result
// is an empty Header, which fails the caller's comparison instead of reading past the end.
Header LastHeader()
{
    const RecordSetPtr rs = imDB::db->SQLSelect(
        "SELECT AcctID, TrnAmount, Origin FROM Transactions ORDER BY mKey DESC");
    if (!rs || rs->AtEnd())
        return {};
    return {rs->Field("AcctID").StringValue(), rs->Field("TrnAmount").CurrencyValue().ToText(),
            rs->Field("Origin").StringValue()};
}

} // namespace

using EntrySheets = DaybookBooks;

// Walks one sheet through its checks in order: posting basis, account, payee, amount. A press of
// OK must give one message and move the focus to the field that needs attention.
TEST_P(EntrySheets, SalesChecksInOrderEachWithItsMessageAndFocus)
{
    wAddSalesTransaction sheet;
    sheet.Update();
    sheet.show();
    EXPECT_EQ(sheet.trDate()->date(), QDate(2024, 2, 15));
    EXPECT_EQ(sheet.puJSON()->count(), 1);
    // Nothing is preselected even when the list has a single entry, so the user has to make the
    // choice.
    EXPECT_EQ(sheet.puJSON()->currentIndex(), -1);
    EXPECT_EQ(sheet.puAccount()->count(), 1);   // the asset accounts
    EXPECT_EQ(sheet.puAccount()->currentIndex(), -1);

    struct Step
    {
        std::function<void()> before;
        QString message;
        QWidget* focus;
    };
    // The steps build on each other: an action repairs what the step before complained about, so
    // the next check in line is reached. The first one does nothing, to test the untouched sheet.
    // Spaces alone count as empty for both payee and amount.
    const std::vector<Step> steps = {
        {[] {}, "No Posting Basis selected.", sheet.puJSON()},
        {[&] { sheet.puJSON()->setCurrentIndex(0); }, "No Account selected.", sheet.puAccount()},
        {[&] { Choose(sheet.puAccount(), "CUST"); }, "No Payee entered.", sheet.txtPayee()},
        {[&] { sheet.txtPayee()->setText("   "); }, "No Payee entered.", sheet.txtPayee()},
        {[&] { sheet.txtPayee()->setText(" Acme "); }, "No Amount entered.", sheet.txtAmt()},
        {[&] { sheet.txtAmt()->setText("   "); }, "No Amount entered.", sheet.txtAmt()},
    };
    for (const Step& step : steps) {
        step.before();
        // Cleared before OK so that the equality below proves this press gave exactly one message.
        dialogs->messages.clear();
        sheet.btnOKCancel_OKClick();
        EXPECT_EQ(dialogs->messages, QStringList{step.message});
        EXPECT_EQ(sheet.focusWidget(), step.focus) << step.message.toStdString();
    }
    // Text that is present but unusable gets a different message from a blank field. "12,50" is
    // refused although a comma grouping thousands is accepted, as in "£1,234.50", and "0.00" is
    // refused although it is a readable number.
    for (const char* refused : {"12,50", "1e3", "1.2.3", "12-5", "abc", "0.00", "."}) {
        sheet.txtAmt()->setText(refused);
        dialogs->messages.clear();
        sheet.btnOKCancel_OKClick();
        EXPECT_EQ(dialogs->messages, QStringList{"No Amount entered or unreadable."}) << refused;
        EXPECT_EQ(sheet.focusWidget(), sheet.txtAmt());
    }
    // After thirteen refused presses neither a header nor a movement may have been written.
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_EQ(Count("AcMov"), 0);
    EXPECT_NE(sheet.result(), QDialog::Accepted);
}

TEST_P(EntrySheets, AmountsAreReadAsTypedAndPostedWithTheirSign)
{
    struct Case
    {
        const char* typed;
        const char* posted;
    };
    // The pound sign and the thousands comma are dropped, and brackets mean a negative amount just
    // as a leading minus does.
    for (const Case& c : std::vector<Case>{{"£1,234.50", "1234.50"}, {"(25.00)", "-25.00"}, {"-25", "-25.00"}}) {
        wAddSalesTransaction sheet;
        sheet.Update();
        sheet.puJSON()->setCurrentIndex(0);
        Choose(sheet.puAccount(), "CUST");
        sheet.txtPayee()->setText(" Acme ");
        sheet.txtAmt()->setText(c.typed);
        sheet.trDate()->setDate(QDate(2024, 2, 3));
        sheet.btnOKCancel_OKClick();
        EXPECT_EQ(sheet.result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(LastHeader().amount, c.posted) << c.typed;
        // The first movement belongs to the chosen account and carries the header's amount and the
        // date set on the sheet. If there were no movements, value(0) would give an empty string
        // and the comparison would fail.
        EXPECT_EQ(MovementsOf(LastHeaderKey()).value(0), QString("CUST %1 2024-02-03").arg(c.posted));
    }
    // The lowest mKey is the first movement of the first posting. The blank check ignores spaces,
    // but the payee is stored with them, and an untouched reference is stored as empty text.
    const RecordSetPtr rs = imDB::db->SQLSelect("SELECT Payee, RefNum FROM AcMov ORDER BY mKey");
    ASSERT_TRUE(rs && !rs->AtEnd());
    EXPECT_EQ(rs->Field("Payee").StringValue(), " Acme ");   // as typed
    EXPECT_EQ(rs->Field("RefNum").StringValue(), "");
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
}

TEST_P(EntrySheets, AnExpenseCreditsItsAccount)
{
    wAddExpensesTransaction sheet;
    sheet.Update();
    EXPECT_EQ(sheet.windowTitle(), "Add Expenses Transaction");
    EXPECT_EQ(sheet.puAccount()->count(), 4);   // assets, banks and liabilities
    sheet.puJSON()->setCurrentIndex(0);
    Choose(sheet.puAccount(), "BANK");
    sheet.txtPayee()->setText("Stationer");
    sheet.txtRef()->setText("INV 7");
    sheet.txtAmt()->setText("100");
    sheet.btnOKCancel_OKClick();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(LastHeader().amount, "-100.00");
    EXPECT_EQ(LastHeader().origin, "EDB");
    EXPECT_EQ(MovementsOf(LastHeaderKey()),
              (QStringList{"BANK -100.00 2024-02-15", "VAT 16.67 2024-02-15", "PURCH 83.33 2024-02-15"}));
}

// First the refusals, on one sheet that stays open, then the signs, with a new sheet for each
// posting.
TEST_P(EntrySheets, BankSheetSignsByDebitAndRefusesOneAccountTwice)
{
    // Update runs first because it fills the two lists that Choose searches. Debit is set
    // explicitly, since a newly loaded sheet has it ticked.
    auto fill = [](wAddBankTransaction& sheet, const char* amount, bool debit) {
        sheet.Update();
        Choose(sheet.puBank(), "BANK");
        Choose(sheet.puPost(), "SAVE");
        sheet.txtPayee()->setText("Move");
        sheet.txtAmt()->setText(amount);
        sheet.cbDebit()->setChecked(debit);
    };
    {
        wAddBankTransaction sheet;
        sheet.Update();
        sheet.show();
        EXPECT_TRUE(sheet.cbDebit()->isChecked());
        sheet.btnOKCancel_OKClick();
        EXPECT_EQ(dialogs->messages.last(), "No Bank Account selected.");
        EXPECT_EQ(sheet.focusWidget(), sheet.puBank());
        Choose(sheet.puBank(), "BANK");
        sheet.btnOKCancel_OKClick();
        EXPECT_EQ(dialogs->messages.last(), "No Posting Account selected.");
        EXPECT_EQ(sheet.focusWidget(), sheet.puPost());
        // The same account whatever the letter case of its id, before payee and amount.
        sheet.puPost()->addItem("Same again", "bank");
        // The item just added is the last one, so this selects the lower-case "bank".
        sheet.puPost()->setCurrentIndex(sheet.puPost()->count() - 1);
        sheet.btnOKCancel_OKClick();
        EXPECT_EQ(dialogs->messages.last(), "Bank Account and Posting Account are the same.");
        EXPECT_EQ(sheet.focusWidget(), sheet.puBank());
        EXPECT_EQ(Count("AcMov"), 0);
    }
    struct Case
    {
        const char* amount;
        bool debit;
        QStringList movements;
    };
    // Debit ticked takes the amount out of the bank: 100 gives BANK -100.00 and SAVE 100.00.
    // Unticking it swaps the signs, and so does a negative amount, so -50 with Debit ticked puts
    // 50.00 into the bank.
    const std::vector<Case> cases = {{"100", true, {"BANK -100.00 2024-02-15", "SAVE 100.00 2024-02-15"}},
                                     {"100", false, {"BANK 100.00 2024-02-15", "SAVE -100.00 2024-02-15"}},
                                     {"-50", true, {"BANK 50.00 2024-02-15", "SAVE -50.00 2024-02-15"}}};
    for (const Case& c : cases) {
        wAddBankTransaction sheet;
        fill(sheet, c.amount, c.debit);
        sheet.btnOKCancel_OKClick();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
        EXPECT_EQ(MovementsOf(LastHeaderKey()), c.movements) << c.amount;
        // The middle word of "BANK -100.00 2024-02-15" is the amount, so the header must carry the
        // same signed figure as the bank's own movement.
        EXPECT_EQ(LastHeader().amount, c.movements.first().section(' ', 1, 1));
        EXPECT_EQ(LastHeader().account, "BANK");
    }
    const RecordSetPtr rs = imDB::db->SQLSelect("SELECT DISTINCT TrnType, Originator FROM AcMov");
    ASSERT_TRUE(rs && !rs->AtEnd());
    EXPECT_EQ(rs->Field("TrnType").StringValue(), "BANK");
    EXPECT_EQ(rs->Field("Originator").StringValue(), "BNK");
}

// The sheet is reached through Instance(), so what was typed before a Cancel could still be there
// at the next opening. The first showing changes five widgets and cancels; the second reads four
// of them back, and they must be at their starting values.
TEST_P(EntrySheets, ReopeningAfterCancelIsFresh)
{
    // WhenShown is set up before ShowWindow because its callback fills in and closes the sheet
    // while it is showing.
    WhenShown([] { return wAddBankTransaction::Instance(); },
              [](QDialog* shown) {
                  auto* sheet = static_cast<wAddBankTransaction*>(shown);
                  sheet->txtPayee()->setText("Typed");
                  sheet->txtAmt()->setText("12");
                  sheet->cbDebit()->setChecked(false);
                  sheet->puBank()->setCurrentIndex(0);
                  sheet->btnOKCancel_CancelClick();
              });
    wAddBankTransaction::Instance()->ShowWindow(nullptr);

    // The starting values differ from the expected ones, so the test fails if the second callback
    // never runs.
    QString payee = "unset", amount = "unset";
    bool debit = false;
    int bank = 0;
    WhenShown([] { return wAddBankTransaction::Instance(); },
              [&](QDialog* shown) {
                  auto* sheet = static_cast<wAddBankTransaction*>(shown);
                  payee = sheet->txtPayee()->text();
                  amount = sheet->txtAmt()->text();
                  debit = sheet->cbDebit()->isChecked();
                  bank = sheet->puBank()->currentIndex();
                  sheet->btnOKCancel_CancelClick();
              });
    wAddBankTransaction::Instance()->ShowWindow(nullptr);
    EXPECT_EQ(payee, "");
    EXPECT_EQ(amount, "");
    EXPECT_TRUE(debit);
    EXPECT_EQ(bank, -1);
    EXPECT_EQ(Count("Transactions"), 0);
}

// A posting that fails partway must leave nothing behind, neither the header nor the movements
// written before the failure, and the sheet must keep what was typed so that the user can try
// again.
TEST_P(EntrySheets, APostingTheDatabaseRefusesKeepsTheSheetOpenWithOneMessage)
{
    // The trigger refuses movements on SALES1, the account the Shop definition posts to.
    // RAISE(ABORT) undoes just the failing statement, so the empty tables checked at the end
    // depend on the posting undoing its other inserts.
    imDB::db->SQLExecute("CREATE TRIGGER NoPurch BEFORE INSERT ON AcMov WHEN NEW.AcctID = 'SALES1' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    wAddSalesTransaction sheet;
    sheet.Update();
    sheet.puJSON()->setCurrentIndex(0);
    Choose(sheet.puAccount(), "CUST");
    sheet.txtPayee()->setText("Acme");
    sheet.txtAmt()->setText("120");
    sheet.btnOKCancel_OKClick();
    EXPECT_EQ(dialogs->messages.size(), 1) << dialogs->messages.join("|").toStdString();
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(sheet.txtAmt()->text(), "120");
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_EQ(Count("AcMov"), 0);
}

// The chart unreadable: each sheet offers no account, with the database's message once.
TEST_P(EntrySheets, AnUnreadableChartOffersNoAccountWithOneMessage)
{
    wAddSalesTransaction sales;
    wAddExpensesTransaction expenses;
    wAddSplitSalesTransaction split;
    wAddBankTransaction bank;
    // Pairs a sheet's load call with the account lists it must fill, so that one loop can serve
    // four unrelated classes. The bank sheet has two such lists.
    struct Sheet
    {
        const char* name;
        std::function<void()> update;
        std::vector<QComboBox*> lists;
    };
    const std::vector<Sheet> sheets = {{"sales", [&] { sales.Update(); }, {sales.puAccount()}},
                                       {"expenses", [&] { expenses.Update(); }, {expenses.puAccount()}},
                                       {"split", [&] { split.Update(); }, {split.puAccount()}},
                                       {"bank", [&] { bank.Update(); }, {bank.puBank(), bank.puPost()}}};
    for (const Sheet& sheet : sheets) {
        sheet.update();
        // The lists must hold something first, or finding them empty later would not prove that a
        // failed load clears the old entries.
        for (QComboBox* list : sheet.lists)
            ASSERT_GT(list->count(), 0) << sheet.name;
        dialogs->messages.clear();
        // With the table renamed away the account queries fail while the connection itself still
        // works.
        imDB::db->SQLExecute("ALTER TABLE Accounts RENAME TO AccountsAway");
        ASSERT_FALSE(imDB::db->Error()) << sheet.name;
        sheet.update();
        for (QComboBox* list : sheet.lists)
            EXPECT_EQ(list->count(), 0) << sheet.name;
        // One message is expected from the bank sheet too, although it has two lists to load.
        ASSERT_EQ(dialogs->messages.size(), 1) << sheet.name << ": " << dialogs->messages.join("|").toStdString();
        EXPECT_TRUE(dialogs->messages[0].startsWith("Database Error.\n")) << sheet.name;

        imDB::db->SQLExecute("ALTER TABLE AccountsAway RENAME TO Accounts");
        ASSERT_FALSE(imDB::db->Error()) << sheet.name;
        // Loading again once the table is back must refill the lists. The messages are not cleared
        // in between, so a count still at one shows that this load raised none.
        sheet.update();
        for (QComboBox* list : sheet.lists)
            EXPECT_GT(list->count(), 0) << sheet.name;
        EXPECT_EQ(dialogs->messages.size(), 1) << sheet.name;
    }
}

// Names from the book and a definition's name from its file show in every sheet's pop-ups as the
// lists show them, on one line with a line end and a direction override escaped; what is posted
// is the account's id and the definition as written.
TEST_P(EntrySheets, NamesInThePopUpsShowEscapedAndPostToWhatTheyName)
{
    // The raw name holds a real line end and the U+202E character. The shown form has a backslash
    // and an n in place of the first, and a backslash with u202e in lower case in place of the
    // second.
    const QString name = QStringLiteral("First line\nsecond\u202E");
    const QString shown = QStringLiteral("First line\\nsecond\\u202e");
    // The id holds the special character as well, so the postings below show that the raw id is
    // what gets stored, not its escaped form.
    const QString asset = QStringLiteral("ODD\u202E");
    Account(asset, name, "A");
    Account("ODDBANK", name, "B");
    const QString definition = QStringLiteral("Shop\u202Ewindow");
    Definition(definition, "STANDARD", {{"SALES2", 100}});
    // Both definitions are offered, so the tests below have to pick the right one by its data.
    Common::SDBJson = {"Shop", definition};

    wAddSalesTransaction sales;
    wAddExpensesTransaction expenses;
    wAddSplitSalesTransaction split;
    wAddBankTransaction bank;
    sales.Update();
    expenses.Update();
    split.Update();
    bank.Update();
    struct Case
    {
        const char* where;
        QComboBox* list;
        QString value;
        QString shown;
    };
    // The value is the raw id or definition name kept as the item's data, and shown is the text
    // the user sees. Seven lists on four sheets are covered.
    const Case cases[] = {
        {"sales account", sales.puAccount(), asset, shown},
        {"sales definition", sales.puJSON(), definition, QStringLiteral("Shop\\u202ewindow")},
        {"expenses account", expenses.puAccount(), asset, shown},
        {"split account", split.puAccount(), asset, shown},
        {"split definition", split.puJSON(), definition, QStringLiteral("Shop\\u202ewindow")},
        {"bank account", bank.puBank(), "ODDBANK", shown},
        {"bank posting account", bank.puPost(), asset, shown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const int i = c.list->findData(c.value);
        // Stops here if the raw value is not in the list, since comparing the text of item -1
        // would say nothing useful.
        ASSERT_GE(i, 0);
        EXPECT_EQ(c.list->itemText(i), c.shown);
    }

    Choose(sales.puJSON(), definition);
    Choose(sales.puAccount(), asset);
    sales.txtPayee()->setText("Acme");
    sales.txtAmt()->setText("120");
    sales.btnOKCancel_OKClick();
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
    EXPECT_EQ(sales.result(), QDialog::Accepted);
    EXPECT_EQ(LastHeader().account, asset);
    const QStringList movements = MovementsOf(LastHeaderKey());
    EXPECT_EQ(movements.value(0), asset + " 120.00 2024-02-15");
    // SALES2 appears in the oddly named definition, while Shop posts to SALES1, so this one
    // movement proves which definition was used.
    EXPECT_EQ(movements.filter(QRegularExpression("^SALES2 ")).size(), 1) << movements.join("|").toStdString();

    // The split wizard builds its lines from the definition as written.
    Choose(split.puJSON(), definition);
    Choose(split.puAccount(), asset);
    split.txtPayee()->setText("Acme");
    split.txtAmt()->setText("60");
    // The step is set and its handler called directly, after the definition, account and amount
    // are in place and before OK.
    split.StepBar()->SetCurrentStep(1);
    split.StepBar_Action(1);
    split.btnOKCancel_OKClick();
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
    EXPECT_EQ(split.result(), QDialog::Accepted);
    // The gross 60.00 splits into 10.00 VAT and 50.00 for SALES2, the definition's one account at
    // 100 percent.
    EXPECT_EQ(MovementsOf(LastHeaderKey()),
              (QStringList{asset + " 60.00 2024-02-15", "VAT -10.00 2024-02-15", "SALES2 -50.00 2024-02-15"}));
}

// Runs on SQLite alone; the trigger in the refused posting test is written in that engine's
// syntax.
INSTANTIATE_TEST_SUITE_P(SQLite, EntrySheets, ::testing::Values(1));

// An amount checked as it will be posted, in whole cents, by every sheet and the wizard,
// on each engine: one that rounds to 0.00 is refused and writes nothing; the smallest
// that rounds to a cent posts that cent.
using ZeroCentAmounts = DaybookBooks;

// The refused amounts are readable and not zero as typed, but they become 0.00 in whole cents. A
// check on the typed figure alone would let them through and post empty movements.
TEST_P(ZeroCentAmounts, AnAmountRoundingToNoCentIsRefusedOnEverySheet)
{
    // The enter function builds its own sheet, fills in everything but the amount with valid
    // values and presses OK, so the amount is the one possible reason for a refusal. The outcome
    // comes back through accepted.
    struct Sheet
    {
        const char* name;
        std::function<void(const char* amount, bool& accepted)> enter;
    };
    const std::vector<Sheet> sheets = {
        {"sales",
         [](const char* amount, bool& accepted) {
             wAddSalesTransaction sheet;
             sheet.Update();
             sheet.puJSON()->setCurrentIndex(0);
             Choose(sheet.puAccount(), "CUST");
             sheet.txtPayee()->setText("Acme");
             sheet.txtAmt()->setText(amount);
             sheet.btnOKCancel_OKClick();
             accepted = sheet.result() == QDialog::Accepted;
         }},
        {"expenses",
         [](const char* amount, bool& accepted) {
             wAddExpensesTransaction sheet;
             sheet.Update();
             sheet.puJSON()->setCurrentIndex(0);
             Choose(sheet.puAccount(), "BANK");
             sheet.txtPayee()->setText("Stationer");
             sheet.txtAmt()->setText(amount);
             sheet.btnOKCancel_OKClick();
             accepted = sheet.result() == QDialog::Accepted;
         }},
        {"bank",
         [](const char* amount, bool& accepted) {
             wAddBankTransaction sheet;
             sheet.Update();
             Choose(sheet.puBank(), "BANK");
             Choose(sheet.puPost(), "SAVE");
             sheet.txtPayee()->setText("Move");
             sheet.txtAmt()->setText(amount);
             sheet.btnOKCancel_OKClick();
             accepted = sheet.result() == QDialog::Accepted;
         }},
        {"split sales",
         [](const char* amount, bool& accepted) {
             // The wizard is loaded with Prepare rather than Update, and OK is pressed without
             // moving through its steps, so the amount check must also hold there.
             wAddSplitSalesTransaction wizard;
             wizard.Prepare();
             wizard.txtPayee()->setText("Acme");
             wizard.txtAmt()->setText(amount);
             wizard.puJSON()->setCurrentIndex(0);
             Choose(wizard.puAccount(), "CUST");
             wizard.btnOKCancel_OKClick();
             accepted = wizard.result() == QDialog::Accepted;
         }},
    };
    for (const Sheet& sheet : sheets) {
        // 0.0049 is just below the half cent that would round up. The negative amount and the one
        // with a pound sign show that neither the sign nor the symbol gets round the check.
        for (const char* refused : {"0.004", "-0.004", "0.0049", "£0.001"}) {
            SCOPED_TRACE(std::string(sheet.name) + " " + refused);
            dialogs->messages.clear();
            // Starts as true so that an entry function which never sets it fails the test; the
            // accepted case below starts as false for the same reason.
            bool accepted = true;
            sheet.enter(refused, accepted);
            EXPECT_FALSE(accepted);
            EXPECT_EQ(dialogs->messages, QStringList{"No Amount entered or unreadable."});
            EXPECT_EQ(Count("Transactions"), 0);
            EXPECT_EQ(Count("AcMov"), 0);
        }
    }

    // 0.005 is a cent as it is posted: the bank sheet (Debit ticked) posts 0.01 whole.
    dialogs->messages.clear();
    bool accepted = false;
    // Index 2 is the bank sheet by its place in the list above, so inserting a sheet before it
    // would change what is tested here.
    sheets.at(2).enter("0.005", accepted);
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
    // 0.005 rounds up to 0.01, and the ticked Debit makes it negative on the bank side, with the
    // matching cent on SAVE.
    EXPECT_EQ(LastHeader().amount, "-0.01");
    EXPECT_EQ(MovementsOf(LastHeaderKey()), (QStringList{"BANK -0.01 2024-02-15", "SAVE 0.01 2024-02-15"}));
}

// Both engines are used, so the rounding is also checked against what each of them stores and
// returns.
INSTANTIATE_TEST_SUITE_P(Engines, ZeroCentAmounts, ::testing::Values(1, 2), EngineName);
