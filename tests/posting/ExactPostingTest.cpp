/*
 * Checks that entries balance to the exact cent whichever way they are posted: through the daybook
 * functions, through a baseTran that is calculated and saved, or straight through EntryWriter.
 * Stored amounts are read back as Currency and summed exactly, with a second check in SQL. The
 * other tests cover refusals: unbalanced or oversized lines, unknown or damaged rates and shares,
 * a database that is closed or absent, and a COMMIT that fails. In each of these the user must get
 * the right message and the tables must stay as they were.
 */
#include "PostingDBFixture.h"

#include "db/DBTransactions.h"
#include "posting/CommonVAT.h"
#include "posting/DBModulePosting.h"
#include "posting/EntryWriter.h"
#include "posting/baseTran.h"
#include "support/FailingCommit.h"

#include <functional>

namespace {

const QDate kDay(2024, 5, 20);

// The amounts of one stored entry, in the order written, read back exactly.
std::vector<Currency> StoredLines(qint64 key)
{
    std::vector<Currency> lines;
    // Keys rise as rows are written, so sorting by mKey gives the order of writing and puts the
    // leg of the entry's own account first. If the query gives no record set the list is empty,
    // which the posting check treats as a failure.
    RecordSetPtr rs = imDB::db->SQLSelect(QStringLiteral("SELECT TrnAmt FROM AcMov WHERE TranID = ? ORDER BY mKey"),
                                          {QVariant::fromValue<qint64>(key)});
    for (; rs && !rs->AtEnd(); rs->MoveNext())
        lines.push_back(rs->Field("TrnAmt").CurrencyValue());
    return lines;
}

Currency Total(const std::vector<Currency>& lines)
{
    Currency sum;
    for (const Currency& line : lines)
        sum += line;
    return sum;
}

// Entries whose movements do not net to zero in SQL, where sums of REAL carry binary error.
qint64 UnbalancedInSQL()
{
    // Rounding to cents keeps a tiny binary remainder from counting as an imbalance: in doubles
    // 0.1 + 0.2 - 0.3 is not quite zero.
    RecordSetPtr rs = imDB::db->SQLSelect(QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT TranID FROM AcMov GROUP BY TranID HAVING ROUND(SUM(TrnAmt), 2) <> 0) t"));
    // A query that fails gives -1, so it cannot pass for the expected count of 0.
    return rs && !rs->AtEnd() ? rs->IdxField(1).IntegerValue() : -1;
}

struct Shares
{
    const char* name;
    // Account and percentage, in the order the lines are to be written.
    std::vector<std::pair<std::string, double>> percent;
    bool beyondWhole;   // one share takes more than the net amount
};

struct Rate
{
    const char* basis;
    double percent;
};

} // namespace

// Every amount over every split through every way an entry is posted: each is saved
// balanced to the cent or refused with a message, and each saved one can be reversed.
TEST_P(PostingDB, EveryPathPostsExactlyToTheCent)
{
    const std::vector<Rate> rates{{"STANDARD", 20}, {"R175", 17.5}, {"R5", 5}, {"ZERO", 0}, {"R12345", 12.345}};
    for (const Rate& rate : rates) {
        // A rate is added only if its code is not yet known, so those the fixture has set up keep
        // their own entry.
        if (!Common::VATRateKnown(rate.basis))
            Common::VATRates.push_back({rate.basis, rate.basis, rate.percent});
    }
    // Each split adds up to 100 %, so a refusal cannot come from the shares. Beyond reaches 100 by
    // way of 150 and -50, and Tiny gives its first account a share that comes to no cents at all
    // on small amounts.
    const std::vector<Shares> splits{
        {"Thirds", {{"SALES1", 33.34}, {"SALES2", 33.33}, {"SALES3", 33.33}}, false},
        {"Odd", {{"SALES1", 16.1}, {"SALES2", 48.2}, {"SALES3", 35.7}}, false},
        {"Beyond", {{"SALES1", 150}, {"SALES2", -50}}, true},
        {"Tiny", {{"SALES1", 0.01}, {"SALES2", 99.99}}, false},
    };
    const QString largest = Currency::Largest().ToText();
    // Amounts below a cent are here because postings round to whole cents first. 0.0049 comes to
    // 0.00 and is still expected to be saved. The largest Currency is tried with both signs.
    const std::vector<QString> amounts{"0.01", "0.005", "-0.015", "0.0049", "10.005", "1234.5678",
                                       "99999999.99", "-99999999.99", largest, "-" + largest};
    for (const Rate& rate : rates) {
        for (const Shares& split : splits) {
            // The name joins split and rate, as in ThirdsR175, and the same definition goes into
            // the sales folder and then the expenses folder.
            Definition(QString(split.name) + rate.basis, rate.basis, split.percent);
            Definition(QString(split.name) + rate.basis, rate.basis, split.percent, true);
        }
    }

    std::vector<qint64> saved;
    int refused = 0;
    // Runs one posting; returns whether it was saved, after checking that it was
    // either saved whole with no message or refused with one and nothing written.
    auto post = [&](const std::string& what, bool expectRefusal, const std::function<bool()>& posting) {
        SCOPED_TRACE(what);
        dialogs.messages.clear();
        const qint64 headersBefore = Count("Transactions");
        const qint64 movementsBefore = Count("AcMov");
        const bool ok = posting();
        EXPECT_EQ(ok, !expectRefusal);
        if (!ok) {
            // Exactly one message: a refusal reported both by an inner check and by its caller
            // would fail here.
            EXPECT_EQ(dialogs.messages.size(), 1);
            EXPECT_EQ(Count("Transactions"), headersBefore);
            EXPECT_EQ(Count("AcMov"), movementsBefore);
            ++refused;
            return;
        }
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
        const qint64 key = LastHeaderKey();
        EXPECT_EQ(Count("Transactions"), headersBefore + 1);
        const std::vector<Currency> lines = StoredLines(key);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(Total(lines).IsZero()) << Total(lines).ToText(4).toStdString();
        // A sum of zero is not enough, as 10.0049 and -10.0049 also cancel out; each line must be
        // whole cents by itself.
        for (const Currency& line : lines)
            EXPECT_EQ(line, line.RoundedToCents()) << line.ToText(4).toStdString();
        DBTransactions header;
        ASSERT_TRUE(header.mKey(key));
        // The header repeats the first line with its sign, so for an expense it is negative.
        EXPECT_EQ(header.TrnAmount, lines.front());
        saved.push_back(key);
    };

    for (const QString& text : amounts) {
        const Currency amount = Money(text.toLatin1().constData());
        const bool atLargest = amount.Abs() == Currency::Largest();
        for (const Rate& rate : rates) {
            for (const Shares& split : splits) {
                const QString definition = QString(split.name) + rate.basis;
                const std::string what = text.toStdString() + " " + definition.toStdString();
                // Only a share above the whole can overflow. Even at 20 %, the highest rate here,
                // the net is 1 / 1.2 of the gross, and 150 % of that is 1.25 times the largest
                // amount. The other splits stay within the range.
                const bool tooLarge = atLargest && split.beyondWhole;
                post("sales " + what, tooLarge, [&] {
                    return DBModule::PostSalesDaybook(definition, "BANK", amount, kDay, "Acme Ltd", "INV-1");
                });
                post("expenses " + what, tooLarge, [&] {
                    return DBModule::PostExpensesDaybook(definition, "PURCH", amount, kDay, "Acme Ltd", "INV-2");
                });
                post("split " + what, tooLarge, [&] {
                    baseTran t;
                    t.AcctID("BANK");
                    t.GrossAmount(amount);
                    t.JSONRef(definition);
                    t.Originator("SDB");
                    t.Payee = "Acme Ltd";
                    t.RefNum = "INV-3";
                    t.tranDate(kDay);
                    t.TranType = "SALES";
                    // VATBasis is given the name of the definition here, not the code of a rate.
                    t.VATBasis(definition);
                    // SaveData must not run after a refused Calculate, or a second message could
                    // follow the first.
                    return t.Calculate() && t.SaveData();
                });
            }
        }
        // No split and no VAT, just two opposite legs, so even the largest amount has to go
        // through.
        post("bank " + text.toStdString(), false,
             [&] { return DBModule::PostBankDaybook("BANK", "PURCH", amount, kDay, "Acme Ltd", "INV-4"); });
    }
    // Three paths, two signs and five rates: 30 refusals.
    EXPECT_EQ(refused, 3 * 2 * static_cast<int>(rates.size()));   // the largest amounts on the 150 % share
    EXPECT_EQ(UnbalancedInSQL(), 0);

    // Every third entry reversed: each can be, and each stays balanced with its reversal.
    for (std::size_t i = 0; i < saved.size(); i += 3) {
        SCOPED_TRACE(saved[i]);
        dialogs.messages.clear();
        baseTran t;
        // Loads the stored entry by its key; Balanced and Delete then work on what the database
        // holds, not on what was posted from memory.
        ASSERT_TRUE(t.TranID(saved[i]));
        EXPECT_TRUE(t.Balanced());
        EXPECT_TRUE(t.Delete());
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
        const std::vector<Currency> lines = StoredLines(saved[i]);
        EXPECT_TRUE(Total(lines).IsZero());
    }
    EXPECT_EQ(UnbalancedInSQL(), 0);
}

// A split line of 10.005 is stored as 10.01: the lines tested are the lines stored.
TEST_P(PostingDB, SplitLinesAreTestedAsTheyAreStored)
{
    Definition("Thirds", "STANDARD", {{"SALES1", 33.34}, {"SALES2", 33.33}, {"SALES3", 33.33}});
    baseTran t;
    t.AcctID("BANK");
    t.GrossAmount(Money("10.005"));
    t.JSONRef("Thirds");
    t.Originator("SDB");
    t.tranDate(kDay);
    t.TranType = "SALES";
    t.VATBasis("Thirds");
    ASSERT_TRUE(t.Calculate());
    // The gross is split as whole cents, the same lines as the daybook posting gives.
    EXPECT_EQ(t.Line(0)->TrnAmt.ToText(4), "10.0100");
    EXPECT_EQ(t.GrossAmount().ToText(4), "10.0100");

    // Lines that balance only to four decimals do not balance as cents.
    while (t.NumberLines() > 0)
        t.Remove(0);
    // At four decimals 10.005 - 5.0025 - 5.0025 is zero. In cents it is 10.01 - 5.00 - 5.00, which
    // is one cent out.
    const char* lines[][2] = {{"BANK", "10.005"}, {"SALES1", "-5.0025"}, {"SALES2", "-5.0025"}};
    for (const auto& [account, amount] : lines) {
        DBAcMov* line = t.NewLine();
        line->AcctID = account;
        line->TrnAmt = Money(amount);
    }
    EXPECT_FALSE(t.Balanced());
    EXPECT_FALSE(t.SaveData());
    EXPECT_EQ(dialogs.messages,
              QStringList{"The lines of this transaction do not add up to zero. Nothing was posted."});
    EXPECT_EQ(Count("Transactions"), 0);
    // The user sees the cents that were tested.
    EXPECT_EQ(t.Line(0)->TrnAmt.ToText(4), "10.0100");
    EXPECT_EQ(t.Line(1)->TrnAmt.ToText(4), "-5.0000");

    // Puts the missing cent on SALES1: 10.01 - 5.01 - 5.00 = 0. The same object can be saved after
    // its earlier refusal.
    t.Line(1)->TrnAmt = Money("-5.01");
    dialogs.messages.clear();
    ASSERT_TRUE(t.SaveData());
    EXPECT_EQ(StoredLines(t.TranID()), (std::vector<Currency>{Money("10.01"), Money("-5.01"), Money("-5.00")}));
    // A second object reads the entry back from the database, so the reversal does not lean on the
    // lines still held by t.
    baseTran loaded;
    ASSERT_TRUE(loaded.TranID(t.TranID()));
    EXPECT_TRUE(loaded.Delete());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The door itself refuses what its callers should never pass.
TEST_P(PostingDB, TheEntryWriterRefusesWhatDoesNotSumToZero)
{
    auto movement = [](const char* account, Currency amount) {
        DBAcMov m;
        m.AcctID = account;
        m.DtPosted = kDay;
        m.Originator = "TEST";
        m.TrnAmt = amount;
        return m;
    };
    struct Case { const char* name; std::vector<Currency> amounts; const char* message; };
    // The hidden fraction sums to zero and is refused for its fraction alone. In the third case
    // the running sum passes the largest amount although the true sum, one Largest, would fit; it
    // must count as unbalanced and not wrap round to zero. An out-of-range amount is reported as
    // too large, ahead of the sum that does not balance either.
    const Case cases[] = {
        {"a cent out", {Money("10.00"), -Money("9.99")},
         "The lines of this transaction do not add up to zero. Nothing was posted."},
        {"a hidden fraction", {Money("10.0049"), -Money("10.0049")},
         "An amount of this transaction is not in whole cents. Nothing was posted."},
        {"a sum past the largest", {Currency::Largest(), Currency::Largest(), -Currency::Largest()},
         "The lines of this transaction do not add up to zero. Nothing was posted."},
        {"out of range", {Currency::OutOfRange(), Currency::Largest()},
         "An amount of this transaction is too large. Nothing was posted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DBAcMov> movements;
        const char* accounts[] = {"BANK", "PURCH", "SALES1"};
        for (std::size_t i = 0; i < c.amounts.size(); ++i)
            movements.push_back(movement(accounts[i], c.amounts[i]));
        DBTransactions header;
        header.AcctID = "BANK";
        header.DtPosted = kDay;
        dialogs.messages.clear();
        EXPECT_FALSE(EntryWriter::SaveEntry(header, movements));
        EXPECT_FALSE(EntryWriter::SaveMovements(movements));
        // Both ways in must give the same message, once each.
        EXPECT_EQ(dialogs.messages, (QStringList{c.message, c.message}));
    }
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_EQ(Count("AcMov"), 0);

    // Movements alone: both legs or neither, with the keys they were given.
    std::vector<DBAcMov> legs{movement("BANK", Money("25.00")), movement("PURCH", -Money("25.00"))};
    dialogs.messages.clear();
    ASSERT_TRUE(EntryWriter::SaveMovements(legs));
    // SaveMovements writes the new keys into the caller's own vector; a key of -1 would mean that
    // the row was not given one.
    EXPECT_NE(legs[0].mKey(), -1);
    EXPECT_NE(legs[1].mKey(), -1);
    EXPECT_EQ(Count("AcMov"), 2);
    // The BANK leg is sound and comes first, so this shows that it does not stay behind when the
    // second leg is refused.
    std::vector<DBAcMov> ghost{movement("BANK", Money("5.00")), movement("NOSUCH", -Money("5.00"))};
    EXPECT_FALSE(EntryWriter::SaveMovements(ghost));
    EXPECT_EQ(dialogs.messages, QStringList{"Account NOSUCH does not exist. Nothing was posted."});
    EXPECT_EQ(Count("AcMov"), 2);
}

// A rate renamed in the rates file after a definition named it: nothing is posted.
TEST_P(PostingDB, AnUnknownVATBasisIsRefusedByName)
{
    Definition("Shop", "STANDARD", {{"SALES1", 100}});
    Definition("Shop", "STANDARD", {{"PURCH", 100}}, true);
    // Replaces the whole list of rates, so STANDARD is gone although both definitions still name
    // it.
    Common::VATRates = {{"STANDARD-2025", "Standard 20%", 20}, {"ZERO", "Zero", 0}};
    // An unknown code reads as 0 %. A posting that relied on this figure would book 120.00 with no
    // VAT and still balance, so it has to ask whether the rate is known.
    EXPECT_EQ(Common::VATPercent("STANDARD"), 0.0);   // still the answer for display

    const QString message =
        "The VAT basis STANDARD of daybook definition Shop is not among the VAT rates. Nothing was posted.";
    EXPECT_FALSE(DBModule::PostSalesDaybook("Shop", "BANK", Money("120.00"), kDay, "P", "R"));
    EXPECT_FALSE(DBModule::PostExpensesDaybook("Shop", "BANK", Money("120.00"), kDay, "P", "R"));
    baseTran t;
    t.AcctID("BANK");
    t.GrossAmount(Money("120.00"));
    t.JSONRef("Shop");
    t.tranDate(kDay);
    t.TranType = "SALES";
    t.VATBasis("Shop");
    EXPECT_FALSE(t.Calculate());
    // A refused Calculate leaves one line in the transaction, with no split beside it.
    EXPECT_EQ(t.NumberLines(), 1);
    EXPECT_EQ(dialogs.messages, (QStringList{message, message, message}));
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_EQ(Count("AcMov"), 0);
}

// Shares short of 100 % and crafted numbers in the control files are refused as the daybook refuses them.
TEST_P(PostingDB, DamagedSharesAndRatesAreRefused)
{
    Definition("Short", "STANDARD", {{"SALES1", 60}, {"SALES2", 39}});
    Definition("Huge", "STANDARD", {{"SALES1", 9.2e16}, {"SALES2", 9.2e16}});
    Definition("Wide", "STANDARD", {{"SALES1", 10001}, {"SALES2", -9901}});
    Definition("Crafted", "CRAFTED", {{"SALES1", 100}});
    // Here the shares are sound and the rate is at fault, so the message names the rate and not
    // the definition.
    Common::VATRates.push_back({"CRAFTED", "Crafted", 9.2e16});
    struct Case { const char* definition; const char* message; };
    const Case cases[] = {
        {"Short", "The posting shares of daybook definition Short do not add up to 100 %. Nothing was posted."},
        {"Huge", "Huge.json: Percentage 9.2e+16 is not a number from -10000 to 10000."},
        {"Wide", "Wide.json: Percentage 10001.0 is not a number from -10000 to 10000."},
        {"Crafted", "The VAT rate CRAFTED lies beyond 10,000 %; the VAT rates are damaged. Nothing was posted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        dialogs.messages.clear();
        EXPECT_FALSE(DBModule::PostSalesDaybook(c.definition, "BANK", Money("100.00"), kDay, "P", "R"));
        baseTran t;
        t.AcctID("BANK");
        t.GrossAmount(Money("100.00"));
        t.JSONRef(c.definition);
        t.tranDate(kDay);
        t.TranType = "SALES";
        t.VATBasis(c.definition);
        EXPECT_FALSE(t.Calculate());
        EXPECT_EQ(t.NumberLines(), 1);
        EXPECT_EQ(dialogs.messages, (QStringList{c.message, c.message})) << dialogs.messages.join("|").toStdString();
    }
    EXPECT_EQ(Count("Transactions"), 0);
}

// Without an open database a posting names the database's failure, not a missing account.
TEST_P(PostingDB, AClosedDatabaseIsADatabaseError)
{
    Definition("One", "STANDARD", {{"SALES1", 100}});
    imDB::db->Close();
    // Each entry is sound and its accounts exist, so the state of the database is the one thing
    // that can stop it.
    std::vector<std::pair<const char*, std::function<bool()>>> postings{
        {"sales", [] { return DBModule::PostSalesDaybook("One", "BANK", Money("120.00"), kDay, "P", "R"); }},
        {"bank", [] { return DBModule::PostBankDaybook("BANK", "PURCH", Money("5.00"), kDay, "P", "R"); }},
        {"split", [] {
             baseTran t;
             t.AcctID("BANK");
             t.GrossAmount(Money("120.00"));
             t.JSONRef("One");
             t.tranDate(kDay);
             t.TranType = "SALES";
             t.VATBasis("One");
             return t.Calculate() && t.SaveData();
         }},
        {"movements", [] {
             std::vector<DBAcMov> legs(2);
             legs[0].AcctID = "BANK";
             legs[0].TrnAmt = Money("1.00");
             legs[1].AcctID = "PURCH";
             legs[1].TrnAmt = -Money("1.00");
             return EntryWriter::SaveMovements(legs);
         }},
    };
    // The first pass uses a database object that has been closed, the second has no object at all.
    // The order matters, because the pointer is not set again once it has been reset.
    for (int missing = 0; missing < 2; ++missing) {
        if (missing)
            imDB::db.reset();   // no database at all
        for (const auto& [name, posting] : postings) {
            SCOPED_TRACE(std::string(name) + (missing ? " (none)" : " (closed)"));
            dialogs.messages.clear();
            EXPECT_FALSE(posting());
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_TRUE(dialogs.messages[0].startsWith("Database Error.\nNo database is open."))
                << dialogs.messages[0].toStdString();
            EXPECT_FALSE(dialogs.messages[0].contains("does not exist"));
        }
    }
}

// A posting whose COMMIT the engine refuses (a deferred constraint that a trigger breaks) is
// refused whole and said so; where the engine ended the transaction itself and cannot say whether
// it was written (PostgreSQL), the user is told to look before entering it again.
TEST_P(PostingDB, APostingWhoseCommitFailsSaysWhatTheBookMayHold)
{
    const bool pgSQL = GetParam() == 2;
    // The helper tables have to be there before the trigger on AcMov that works with them.
    imDB::db->SQLExecute(FailingCommit::Tables(GetParam()));
    imDB::db->SQLExecute(FailingCommit::Referring(GetParam(), "AcMov", "Payee", "REFERS"));
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    std::vector<DBAcMov> legs(2);
    for (DBAcMov& leg : legs) {
        // The payee that sets off the trigger; Referring was given the same text, and the two must
        // match.
        leg.Payee = "REFERS";
        leg.DtPosted = kDay;
    }
    legs[0].AcctID = "BANK";
    legs[0].TrnAmt = Money("1.00");
    legs[1].AcctID = "PURCH";
    legs[1].TrnAmt = -Money("1.00");
    dialogs.messages.clear();
    EXPECT_FALSE(EntryWriter::SaveMovements(legs));
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString& told = dialogs.messages[0];
    EXPECT_TRUE(told.startsWith("Database Error.\n")) << told.toStdString();
    // Compares with pgSQL and so checks both ways: PostgreSQL must add the warning, and SQLite
    // must not, since there the entry is known not to have been written.
    EXPECT_EQ(told.endsWith("\nWhether the entry was written cannot be told: look at the account's ledger before you "
                            "enter it again."),
              pgSQL)
        << told.toStdString();
    EXPECT_EQ(Count("AcMov"), 0);
    // After a COMMIT refused for a deferred constraint SQLite keeps the transaction open, while
    // PostgreSQL has already ended it. Either way none may be left open, or later postings would
    // run inside it.
    EXPECT_EQ(imDB::db->InTransaction(), imDBInterface::TransactionState::None);
}
