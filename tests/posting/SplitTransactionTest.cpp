/*
 * Exercises baseTran, a transaction whose lines can be edited before it is saved. Calculate builds
 * the lines from a daybook definition, SaveData stores them in AcMov under a header in
 * Transactions, TranID(key) loads a stored one, and Delete reverses it. A sale is positive on the
 * bank line and negative on the VAT and sales lines, an expense the other way round, and the lines
 * must sum to zero. Refusals are checked by their exact message and by the row counts, which run
 * on from step to step within a test.
 */
#include "PostingDBFixture.h"

#include "posting/DBModulePosting.h"
#include "db/DBTransactions.h"
#include "posting/baseTran.h"

namespace {

// Differs from the fixture's today, so reversing movements can be told from the original ones by
// date.
const QDate kDay(2024, 3, 10);

// The wizard's filling of a split entry.
void Fill(baseTran& t, const QString& definition, const QString& account, Currency gross, bool expense = false)
{
    t.AcctID(account);
    t.GrossAmount(gross);
    t.JSONRef(definition);
    t.Originator(expense ? "EDB" : "SDB");
    t.Payee = "Acme Ltd";
    t.RefNum = "INV-9";
    t.tranDate(kDay);
    t.TranType = expense ? "EXPENSE" : "SALES";
    t.FITID = "";
    // VATBasis is given the definition's name here; after Calculate it reads back as the rate code
    // found in that definition, such as STANDARD.
    t.VATBasis(definition);
}

QStringList Lines(baseTran& t)
{
    // One text for each line, account then amount, so that comparing two lists checks the order of
    // the lines too.
    QStringList out;
    for (qint64 i = 0; i < t.NumberLines(); ++i)
        out << t.Line(i)->AcctID + " " + t.Line(i)->TrnAmt.ToText();
    return out;
}

// The defaults match what Fill enters for a sale under definition One. The key comes first here
// but last in Row.
Row Mov(qint64 key, const char* account, const char* amount, const char* date = "2024-03-10",
        const char* type = "SALES", const char* origin = "SDB", const char* ref = "One")
{
    return Row{origin, ref, account, date, type, "INV-9", "Acme Ltd", amount, key};
}

} // namespace

TEST_P(PostingDB, SplitSaleBuiltAndSaved)
{
    Definition("One", "STANDARD", {{"SALES1", 100}});
    baseTran t;
    Fill(t, "One", "BANK", Money("120.00"));
    ASSERT_TRUE(t.Calculate());
    // The gross includes VAT: 120.00 x 20 / 120 = 20.00 goes to VAT and the remaining 100.00 to
    // sales.
    EXPECT_EQ(Lines(t), (QStringList{"BANK 120.00", "VAT -20.00", "SALES1 -100.00"}));
    EXPECT_EQ(t.VATBasis(), "STANDARD");
    EXPECT_TRUE(t.Balanced());
    EXPECT_EQ(t.Line(-1), nullptr);
    EXPECT_EQ(t.Line(t.NumberLines()), nullptr);
    // -1 means not yet stored; SaveData replaces it with the header's key.
    EXPECT_EQ(t.TranID(), -1);

    ASSERT_TRUE(t.SaveData());
    const qint64 key = t.TranID();
    EXPECT_EQ(key, LastHeaderKey());
    DBTransactions header;
    ASSERT_TRUE(header.mKey(key));
    EXPECT_EQ(header.TrnAmount.ToText(), "120.00");
    EXPECT_EQ(header.VATBasis, "STANDARD");
    EXPECT_EQ(header.JSONRef, "One");
    EXPECT_EQ(header.Origin, "SDB");
    EXPECT_EQ(Movements(), (std::vector<Row>{Mov(key, "BANK", "120.00"), Mov(key, "VAT", "-20.00"),
                                              Mov(key, "SALES1", "-100.00")}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(PostingDB, SplitExpenseAndRecalculation)
{
    Definition("One", "STANDARD", {{"PURCH", 100}}, true);
    baseTran t;
    Fill(t, "One", "BANK", -Money("120.00"), true);
    t.TranType = "expense";   // any letter case chooses the folder
    ASSERT_TRUE(t.Calculate());
    EXPECT_EQ(Lines(t), (QStringList{"BANK -120.00", "VAT 20.00", "PURCH 100.00"}));

    // Calculate builds the lines afresh, so this hand-made 90.00 is lost and no lines are added
    // twice. The definition's name has to be set again first, because the earlier Calculate left
    // the rate code in VATBasis.
    t.Line(2)->TrnAmt = Money("90.00");
    t.VATBasis("One");
    ASSERT_TRUE(t.Calculate());
    EXPECT_EQ(Lines(t), (QStringList{"BANK -120.00", "VAT 20.00", "PURCH 100.00"}));
}

TEST_P(PostingDB, SplitResidueAndUserCorrections)
{
    Definition("Thirds", "STANDARD", {{"SALES1", 33.34}, {"SALES2", 33.33}, {"SALES3", 33.33}});
    baseTran t;
    Fill(t, "Thirds", "BANK", Money("100.00"));
    ASSERT_TRUE(t.Calculate());
    // VAT is 100.00 x 20 / 120 = 16.67, leaving 83.33. The first two shares round to 27.78 and
    // 27.77, and the last line takes what is left, 27.78 and not its own rounded 27.77, so the sum
    // stays zero.
    EXPECT_EQ(Lines(t), (QStringList{"BANK 100.00", "VAT -16.67", "SALES1 -27.78", "SALES2 -27.77", "SALES3 -27.78"}));
    EXPECT_TRUE(t.Balanced());

    // Shares short of 100 % are refused as the daybook posting refuses them; the
    // primary line stays for the user to complete.
    Definition("Short", "STANDARD", {{"SALES1", 60}, {"SALES2", 39}});
    baseTran s;
    Fill(s, "Short", "BANK", Money("100.00"));
    EXPECT_FALSE(s.Calculate());
    EXPECT_EQ(dialogs.messages,
              QStringList{"The posting shares of daybook definition Short do not add up to 100 %. Nothing was posted."});
    EXPECT_EQ(Lines(s), QStringList{"BANK 100.00"});
    // These lines leave 100.00 - 16.67 - 50.00 - 32.50 = 0.83 over, so the first save is refused.
    // The refusal keeps the four lines, and a fifth of -0.83 then balances them.
    for (const auto& [account, amount] : {std::pair{"VAT", "-16.67"}, {"SALES1", "-50.00"}, {"SALES2", "-32.50"}}) {
        DBAcMov* line = s.NewLine();
        line->AcctID = account;
        line->TrnAmt = Money(amount);
    }
    dialogs.messages.clear();
    EXPECT_FALSE(s.SaveData());
    EXPECT_EQ(dialogs.messages,
              QStringList{"The lines of this transaction do not add up to zero. Nothing was posted."});
    EXPECT_EQ(Count("Transactions"), 0);
    DBAcMov* extra = s.NewLine();
    EXPECT_EQ(s.NumberLines(), 5);
    extra->AcctID = "SALES3";
    extra->TrnAmt = -Money("0.83");
    ASSERT_TRUE(s.SaveData());
    EXPECT_EQ(Count("AcMov"), 5);
}

TEST_P(PostingDB, SplitSaveRefusals)
{
    Definition("One", "STANDARD", {{"SALES1", 100}});
    baseTran t;
    Fill(t, "One", "BANK", Money("120.00"));
    ASSERT_TRUE(t.Calculate());

    // A non-zero line on an account that does not exist.
    t.Line(2)->AcctID = "NOSUCH";
    // The amounts still balance here, so it is the account check alone that refuses.
    EXPECT_FALSE(t.SaveData());
    EXPECT_EQ(dialogs.messages, QStringList{"Account NOSUCH does not exist. Nothing was posted."});
    t.Line(2)->AcctID = "SALES1";

    // An untouched new line is dropped; the header amount is that of line 0.
    t.NewLine();
    t.Line(0)->TrnAmt = Money("130.00");
    DBAcMov* more = t.NewLine();
    more->AcctID = "SALES2";
    more->TrnAmt = -Money("10.00");
    ASSERT_TRUE(t.SaveData());
    EXPECT_EQ(t.NumberLines(), 4);
    EXPECT_EQ(t.GrossAmount().ToText(), "130.00");
    DBTransactions header;
    ASSERT_TRUE(header.mKey(t.TranID()));
    EXPECT_EQ(header.TrnAmount.ToText(), "130.00");
    EXPECT_EQ(Count("AcMov"), 4);

    // Every line removed: balanced, but nothing to save.
    dialogs.messages.clear();
    baseTran empty;
    Fill(empty, "One", "BANK", Money("120.00"));
    ASSERT_TRUE(empty.Calculate());
    while (empty.NumberLines() > 0)
        empty.Remove(0);
    EXPECT_TRUE(empty.Balanced());
    EXPECT_FALSE(empty.SaveData());
    EXPECT_EQ(dialogs.messages, QStringList{"The transaction has no lines. Nothing was posted."});
    // The one header is from the successful save of t above.
    EXPECT_EQ(Count("Transactions"), 1);

    // Definitions that cannot be used.
    Definition("Broken", "BROKEN", {{"SALES1", 100}});
    dialogs.messages.clear();
    baseTran broken;
    Fill(broken, "Broken", "BANK", Money("120.00"));
    EXPECT_FALSE(broken.Calculate());
    EXPECT_EQ(dialogs.messages, QStringList{"The VAT rate BROKEN is -100 % or below and cannot be used."});
    // The primary bank line is entered even though the rate was refused.
    EXPECT_EQ(broken.NumberLines(), 1);
    baseTran escape;
    // A definition named One does exist, but a name that steps out of the folder is refused as a
    // name.
    Fill(escape, "../One", "BANK", Money("120.00"));
    EXPECT_FALSE(escape.Calculate());
    EXPECT_EQ(dialogs.messages.last(), "Invalid daybook definition name: ../One");
}

TEST_P(PostingDB, SplitSaveFailureWritesNothingAndCanBeRetried)
{
    Definition("One", "STANDARD", {{"SALES1", 100}});
    baseTran t;
    Fill(t, "One", "BANK", Money("120.00"));
    ASSERT_TRUE(t.Calculate());
    // The table goes away after Calculate, so the failure comes during the save. No header may
    // remain without its lines, and the keys must all read -1 again so that the same object can be
    // saved afresh.
    BreakMovements();
    EXPECT_FALSE(t.SaveData());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Database Error."));
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_EQ(t.TranID(), -1);
    for (qint64 i = 0; i < t.NumberLines(); ++i)
        EXPECT_EQ(t.Line(i)->mKey(), -1);

    RepairMovements();
    // Saved again without a new Calculate: the failed attempt kept the lines.
    ASSERT_TRUE(t.SaveData());
    EXPECT_EQ(Count("Transactions"), 1);
    EXPECT_EQ(Count("AcMov"), 3);
}

TEST_P(PostingDB, ReversalDatedToday)
{
    Definition("One", "STANDARD", {{"SALES1", 100}});
    // Stored by the daybook posting, not by baseTran, which shows that TranID can load
    // transactions from either route.
    ASSERT_TRUE(DBModule::PostSalesDaybook("One", "BANK", Money("120.00"), kDay, "Acme Ltd", "INV-9"));
    const qint64 key = LastHeaderKey();

    baseTran t;
    ASSERT_TRUE(t.TranID(key));
    EXPECT_EQ(t.TranID(), key);
    EXPECT_EQ(t.NumberLines(), 3);
    EXPECT_EQ(t.GrossAmount().ToText(), "120.00");
    EXPECT_EQ(t.AcctID(), "BANK");
    EXPECT_EQ(t.JSONRef(), "One");
    EXPECT_EQ(t.Payee, "Acme Ltd");
    EXPECT_EQ(t.TranType, "SALES");
    EXPECT_EQ(t.tranDate(), kDay);

    // Delete leaves the stored movements in place and adds their opposites under the same key,
    // dated today. Only the header is removed, so three movements become six.
    ASSERT_TRUE(t.Delete());   // today is 15 June 2024
    EXPECT_EQ(t.TranID(), -1);
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_EQ(Movements(), (std::vector<Row>{Mov(key, "BANK", "120.00"), Mov(key, "VAT", "-20.00"),
                                              Mov(key, "SALES1", "-100.00"),
                                              Mov(key, "BANK", "-120.00", "2024-06-15"),
                                              Mov(key, "VAT", "20.00", "2024-06-15"),
                                              Mov(key, "SALES1", "100.00", "2024-06-15")}));

    // Reversed once only: the header is gone.
    baseTran again;
    EXPECT_FALSE(again.TranID(key));
    EXPECT_FALSE(again.Delete());
    // This single message comes from Delete; the failed load before it reports nothing.
    EXPECT_EQ(dialogs.messages, QStringList{"The transaction could not be found. Nothing was changed."});
    EXPECT_EQ(Count("AcMov"), 6);
}

TEST_P(PostingDB, ReversalOfAnExpenseAndRefusals)
{
    Definition("One", "STANDARD", {{"PURCH", 100}}, true);
    ASSERT_TRUE(DBModule::PostExpensesDaybook("One", "BANK", Money("120.00"), kDay, "Acme Ltd", "INV-9"));
    baseTran expense;
    ASSERT_TRUE(expense.TranID(LastHeaderKey()));
    // The expense was posted as a positive 120.00 but is stored, and loaded, as money leaving the
    // bank.
    EXPECT_EQ(expense.GrossAmount().ToText(), "-120.00");

    // A failure inside the reversal leaves everything as it was.
    BreakMovements();
    // The lines were loaded before the table went away, so this fails while writing the reversal.
    // The key stays set, which allows the second Delete below to succeed on the same object.
    EXPECT_FALSE(expense.Delete());
    RepairMovements();
    EXPECT_EQ(Count("Transactions"), 1);
    EXPECT_EQ(Count("AcMov"), 3);
    EXPECT_NE(expense.TranID(), -1);
    ASSERT_TRUE(expense.Delete());
    EXPECT_EQ(Count("AcMov"), 6);

    // Movements that could not be read: the header is not deleted on its own.
    ASSERT_TRUE(DBModule::PostExpensesDaybook("One", "BANK", Money("30.00"), kDay, "Acme Ltd", "INV-10"));
    const qint64 unread = LastHeaderKey();
    BreakMovements();
    dialogs.messages.clear();
    // The header is in another table and still loads, while its movements cannot be read. Delete
    // must tell this from a header that has none, or three movements would be left without a
    // reversal.
    baseTran blind;
    ASSERT_TRUE(blind.TranID(unread));
    EXPECT_EQ(blind.NumberLines(), 0);
    EXPECT_FALSE(blind.Delete());
    RepairMovements();
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.messages.last(),
              "The movements of this transaction could not be read. Nothing was changed.");
    EXPECT_EQ(Count("Transactions"), 1);
    // Six from the first expense and its reversal, and three from the second, not yet reversed.
    EXPECT_EQ(Count("AcMov"), 9);
    baseTran seen;
    ASSERT_TRUE(seen.TranID(unread));
    ASSERT_TRUE(seen.Delete());
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_EQ(Count("AcMov"), 12);

    // Stored lines that do not sum to zero are not reversed.
    DBTransactions header;
    // Stored record by record, because baseTran would refuse to save a single line of 5.00.
    header.AcctID = "BANK";
    header.Origin = "SDB";
    ASSERT_TRUE(header.SaveData());
    DBAcMov lone;
    lone.TranID = header.mKey();
    lone.AcctID = "BANK";
    lone.TrnAmt = Money("5.00");
    ASSERT_TRUE(lone.SaveData());
    dialogs.messages.clear();
    baseTran odd;
    ASSERT_TRUE(odd.TranID(header.mKey()));
    EXPECT_FALSE(odd.Delete());
    EXPECT_EQ(dialogs.messages,
              QStringList{"The movements of this transaction do not add up to zero. Nothing was changed."});
    EXPECT_EQ(Count("Transactions"), 1);
    EXPECT_EQ(Count("AcMov"), 13);

    // A header without movements: only the header goes.
    DBTransactions bare;
    // Unlike the unread case above, the query here works and finds nothing, so Delete goes ahead.
    // The header left over is the unbalanced one.
    bare.AcctID = "BANK";
    ASSERT_TRUE(bare.SaveData());
    baseTran nothing;
    ASSERT_TRUE(nothing.TranID(bare.mKey()));
    EXPECT_EQ(nothing.NumberLines(), 0);
    ASSERT_TRUE(nothing.Delete());
    EXPECT_EQ(Count("Transactions"), 1);
    EXPECT_EQ(Count("AcMov"), 13);
}
