/*
 * Posts sales, expenses and bank entries through DBModule into a scratch database and compares
 * what is stored with rows worked out by hand. A test writes its daybook definitions as control
 * files, posts, finds the new header with LastHeaderKey and reads the rows back with Movements.
 * The messages a posting shows are collected in the fixture's dialogs, so a refusal is checked by
 * its text as well as by tables that have not grown. The tests run once on SQLite and once on
 * PostgreSQL, as the instantiation at the end sets out.
 */
#include "PostingDBFixture.h"

#include "posting/DBModulePosting.h"
#include "db/DBTransactions.h"
#include "support/PipeWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace {

// Must stay the same day as the date text in Mov, or the row comparisons fail.
const QDate kDay(2024, 5, 10);

// Builds an expected movement row. Date, reference and payee are fixed, so a test that compares
// with Mov has to post with kDay, "INV-7" and "Acme Ltd"; tests that only count rows pass "P" and
// "R" instead. The amount is compared as text, so it needs both decimals and its sign.
Row Mov(const char* origin, const char* ref, qint64 key, const char* account, const char* type, const char* amount)
{
    return Row{origin, ref, account, "2024-05-10", type, "INV-7", "Acme Ltd", amount, key};
}

// Notes, for each message, how many headers the connection sees at that moment.
class HeadersWhenShown final : public KVUtils::DialogHandler
{
public:
    // The handler in force is remembered before this one takes its place, so the destructor can
    // put it back. While the object lives, messages no longer reach the fixture's dialogs; keep it
    // in a narrow scope.
    explicit HeadersWhenShown(std::function<qint64()> count) : m_count(std::move(count)), m_previous(KVUtils::CurrentDialogHandler())
    {
        KVUtils::SetDialogHandler(this);
    }
    ~HeadersWhenShown() override { KVUtils::SetDialogHandler(m_previous); }
    // The text is dropped and only the count is kept, so the size of seen also tells how many
    // messages were shown.
    void Message(const QString&, const QString&) override { seen.append(m_count()); }
    QString YesNo(const QString&, const QString&) override { return QString(); }
    QString SaveFile(const QString&, const QString&, const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    QStringList OpenFiles(const QString&, const QString&, const QString&, const QString&) override { return {}; }

    QList<qint64> seen;

private:
    std::function<qint64()> m_count;
    KVUtils::DialogHandler* m_previous;
};

} // namespace

// The gross includes VAT: 100.00 at 20 % is 83.33 net and 16.67 VAT. SALES1 gets 60 % of the net,
// 49.998, rounded to 50.00, and SALES2 takes the 33.33 left over. The bank leg carries the sign of
// the amount posted and the other legs the opposite sign, so the four rows sum to zero.
TEST_P(PostingDB, SaleSplitSixtyForty)
{
    Definition("Split", "STANDARD", {{"SALES1", 60}, {"SALES2", 40}});
    ASSERT_TRUE(DBModule::PostSalesDaybook("Split", "BANK", Money("100.00"), kDay, "Acme Ltd", "INV-7"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();

    const qint64 key = LastHeaderKey();
    DBTransactions header;
    ASSERT_TRUE(header.mKey(key));
    EXPECT_EQ(header.DtPosted, kDay);
    EXPECT_EQ(header.JSONRef, "Split");
    EXPECT_EQ(header.AcctID, "BANK");
    EXPECT_EQ(header.TrnAmount.ToText(), "100.00");
    EXPECT_EQ(header.Posted, "Y");
    EXPECT_EQ(header.VATBasis, "STANDARD");
    EXPECT_EQ(header.Origin, "SDB");
    // The order counts as well as the content: the bank leg comes first, then VAT, then the shares
    // as the definition lists them.
    EXPECT_EQ(Movements(), (std::vector<Row>{Mov("SDB", "Split", key, "BANK", "SALES", "100.00"),
                                              Mov("SDB", "Split", key, "VAT", "SALES", "-16.67"),
                                              Mov("SDB", "Split", key, "SALES1", "SALES", "-50.00"),
                                              Mov("SDB", "Split", key, "SALES2", "SALES", "-33.33")}));
    EXPECT_EQ(DBModule::SalesPostTo("Split"), "SALES1, SALES2");
    // The two folders are looked up separately: Split was written for sales only, so the expenses
    // side has nothing to name.
    EXPECT_EQ(DBModule::ExpensesPostTo("Split"), "");
}

// An expense is entered as a positive amount and stored with its sign turned: 120.00 leaves the
// bank as -120.00, while 20.00 VAT and 100.00 net are positive. The last argument of Definition
// picks the expenses folder.
TEST_P(PostingDB, ExpenseOfOneHundredAndTwenty)
{
    Definition("Purchases", "STANDARD", {{"PURCH", 100}}, true);
    // Were this file read by mistake, the rate would be zero and the net would land on SALES3, so
    // the header's VAT basis and the rows would both show it.
    Definition("Purchases", "ZERO", {{"SALES3", 100}});   // the same name in the sales folder is not read
    ASSERT_TRUE(DBModule::PostExpensesDaybook("Purchases", "BANK", Money("120.00"), kDay, "Acme Ltd", "INV-7"));
    const qint64 key = LastHeaderKey();
    DBTransactions header;
    ASSERT_TRUE(header.mKey(key));
    EXPECT_EQ(header.TrnAmount.ToText(), "-120.00");
    EXPECT_EQ(header.Origin, "EDB");
    EXPECT_EQ(header.VATBasis, "STANDARD");
    EXPECT_EQ(Movements(), (std::vector<Row>{Mov("EDB", "Purchases", key, "BANK", "EXPENSE", "-120.00"),
                                              Mov("EDB", "Purchases", key, "VAT", "EXPENSE", "20.00"),
                                              Mov("EDB", "Purchases", key, "PURCH", "EXPENSE", "100.00")}));
    EXPECT_EQ(DBModule::ExpensesPostTo("Purchases"), "PURCH");
}

TEST_P(PostingDB, BankEntryWithDebitTicked)
{
    // The sheet negates the amount when "Debit" is ticked: a payment of 50.00.
    ASSERT_TRUE(DBModule::PostBankDaybook("BANK", "PURCH", -Money("50.00"), kDay, "Acme Ltd", "INV-7"));
    const qint64 key = LastHeaderKey();
    DBTransactions header;
    ASSERT_TRUE(header.mKey(key));
    EXPECT_EQ(header.AcctID, "BANK");
    EXPECT_EQ(header.TrnAmount.ToText(), "-50.00");
    EXPECT_EQ(header.JSONRef, "");
    EXPECT_EQ(header.VATBasis, "");
    EXPECT_EQ(header.Origin, "BNK");
    // A bank entry has no definition, hence the empty reference and VAT basis, and just two legs:
    // the amount on the first account and its opposite on the second.
    EXPECT_EQ(Movements(), (std::vector<Row>{Mov("BNK", "", key, "BANK", "BANK", "-50.00"),
                                              Mov("BNK", "", key, "PURCH", "BANK", "50.00")}));
    // BankPostTo gives the name of the account on the other side of the entry, seen from the
    // account passed in, whose case does not matter. A key with no entry gives an empty text.
    EXPECT_EQ(DBModule::BankPostTo(key, "BANK"), "Purchases");
    EXPECT_EQ(DBModule::BankPostTo(key, "bank"), "Purchases");
    EXPECT_EQ(DBModule::BankPostTo(key, "PURCH"), "Current account");
    EXPECT_EQ(DBModule::BankPostTo(key + 100, "BANK"), "");
    // The quotes are part of the value and are not read as SQL. No leg has this text as its
    // account, so neither is ruled out and the name of the bank leg, the first written, comes
    // back.
    EXPECT_EQ(DBModule::BankPostTo(key, "x' OR '1'='1"), "Current account");
}

// Rounding each share by itself can miss the net by a cent, so the last share is what remains. Of
// 83.33 net, 33.34 % is 27.782 and gives 27.78, and 33.33 % is 27.774 and gives 27.77. The last
// share would also round to 27.77, but it gets 83.33 - 27.78 - 27.77 = 27.78.
TEST_P(PostingDB, ResidueGoesOnTheLastShare)
{
    Definition("Thirds", "STANDARD", {{"SALES1", 33.34}, {"SALES2", 33.33}, {"SALES3", 33.33}});
    ASSERT_TRUE(DBModule::PostSalesDaybook("Thirds", "BANK", Money("100.00"), kDay, "Acme Ltd", "INV-7"));
    const qint64 key = LastHeaderKey();
    EXPECT_EQ(Movements(), (std::vector<Row>{Mov("SDB", "Thirds", key, "BANK", "SALES", "100.00"),
                                              Mov("SDB", "Thirds", key, "VAT", "SALES", "-16.67"),
                                              Mov("SDB", "Thirds", key, "SALES1", "SALES", "-27.78"),
                                              Mov("SDB", "Thirds", key, "SALES2", "SALES", "-27.77"),
                                              Mov("SDB", "Thirds", key, "SALES3", "SALES", "-27.78")}));
}

// A rate of zero writes no VAT row at all, not one of 0.00. A refund is a sale with a negative
// amount, so the bank leg is negative and the shares positive: 16.1 % of 10.00 is 1.61, 48.2 % is
// 4.82 and 3.57 is left.
TEST_P(PostingDB, RateZeroRefundAndOddShares)
{
    Definition("Zero", "ZERO", {{"SALES1", 16.1}, {"SALES2", 48.2}, {"SALES3", 35.7}});
    ASSERT_TRUE(DBModule::PostSalesDaybook("Zero", "BANK", Money("-10.00"), kDay, "Acme Ltd", "INV-7"));
    const qint64 key = LastHeaderKey();
    EXPECT_EQ(Movements(), (std::vector<Row>{Mov("SDB", "Zero", key, "BANK", "SALES", "-10.00"),
                                              Mov("SDB", "Zero", key, "SALES1", "SALES", "1.61"),
                                              Mov("SDB", "Zero", key, "SALES2", "SALES", "4.82"),
                                              Mov("SDB", "Zero", key, "SALES3", "SALES", "3.57")}));
}

TEST_P(PostingDB, RefusedEntriesPostNothing)
{
    Definition("Short", "STANDARD", {{"SALES1", 60}, {"SALES2", 39}});
    Definition("Empty", "STANDARD", {});
    Definition("Broken", "BROKEN", {{"SALES1", 100}});
    Definition("Ghost", "STANDARD", {{"NOSUCH", 100}});
    WriteControlFile(QDir(Common::folderSalesDayBook).filePath("Foreign.json"),
                     {{"VATBasis", "STANDARD"}, {"PostTo", nlohmann::ordered_json::array()}}, "someone else");
    struct Case { const char* definition; const char* account; const char* message; };
    // Where an entry has two faults, the expected message fixes which check comes first. Short
    // posted to the account NOSUCH reports the shares, not the account. Split is not defined in
    // this test, so it is simply not found, while a name with a path in it is turned down as a
    // name.
    const Case cases[] = {
        {"Short", "BANK", "The posting shares of daybook definition Short do not add up to 100 %. Nothing was posted."},
        {"Empty", "BANK", "The posting shares of daybook definition Empty do not add up to 100 %. Nothing was posted."},
        {"Broken", "BANK", "The VAT rate BROKEN is -100 % or below and cannot be used."},
        {"Ghost", "BANK", "Account NOSUCH does not exist. Nothing was posted."},
        {"Short", "NOSUCH", "The posting shares of daybook definition Short do not add up to 100 %. Nothing was posted."},
        {"Split", "BANK", "There is no daybook definition named Split."},
        {"../Split", "BANK", "Invalid daybook definition name: ../Split"},
        {"sub/Split", "BANK", "Invalid daybook definition name: sub/Split"},
        {"Foreign", "BANK", "Invalid Copyright notice for JSON File."},
    };
    for (const Case& c : cases) {
        dialogs.messages.clear();
        EXPECT_FALSE(DBModule::PostSalesDaybook(c.definition, c.account, Money("100.00"), kDay, "P", "R"))
            << c.definition;
        ASSERT_EQ(dialogs.messages.size(), 1) << c.definition;
        // Only the start is compared, since a message may go on after the text given here.
        EXPECT_TRUE(dialogs.messages[0].startsWith(QString::fromUtf8(c.message)))
            << c.definition << ": " << dialogs.messages[0].toStdString();
    }
    dialogs.messages.clear();
    EXPECT_FALSE(DBModule::PostBankDaybook("BANK", "NOSUCH", Money("5.00"), kDay, "P", "R"));
    EXPECT_EQ(dialogs.messages, QStringList{"Account NOSUCH does not exist. Nothing was posted."});
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_EQ(Count("AcMov"), 0);
}

// Breaks the movements table so that a posting fails in the database after its own checks have
// passed. Nothing may be left behind, and the same posting must succeed once the table is back,
// which shows that the failure left no transaction hanging.
TEST_P(PostingDB, AFailureMidwayWritesNothing)
{
    Definition("Split", "STANDARD", {{"SALES1", 60}, {"SALES2", 40}});
    BreakMovements();
    EXPECT_FALSE(DBModule::PostSalesDaybook("Split", "BANK", Money("100.00"), kDay, "P", "R"));
    EXPECT_FALSE(DBModule::PostBankDaybook("BANK", "PURCH", Money("5.00"), kDay, "P", "R"));
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Database Error.")) << dialogs.messages[0].toStdString();
    EXPECT_EQ(Count("Transactions"), 0);
    // While the table is broken its rows are counted under the name AcMovAway; AcMov can be
    // counted again only after RepairMovements.
    EXPECT_EQ(Count("AcMovAway"), 0);

    // The failure is shown only once the transaction has been rolled back.
    {
        // A connection sees its own uncommitted rows, so a message shown before the rollback could
        // still find the new header. The list {0} means one message, and no header at that moment.
        HeadersWhenShown watch([this] { return Count("Transactions"); });
        EXPECT_FALSE(DBModule::PostSalesDaybook("Split", "BANK", Money("100.00"), kDay, "P", "R"));
        EXPECT_EQ(watch.seen, QList<qint64>{0});
    }

    RepairMovements();
    EXPECT_TRUE(DBModule::PostSalesDaybook("Split", "BANK", Money("100.00"), kDay, "P", "R"));
    EXPECT_EQ(Count("Transactions"), 1);
    EXPECT_EQ(Count("AcMov"), 4);
}

// The limit of six decimals is applied to the number as written in the file, not to the double it
// turns into. The text 50.00000000000000001 would become exactly 50 as a double, yet it is
// refused. An exponent is worked in first: 5.00000004e1 is 50.0000004 and has seven decimals,
// while 3.3333333e1 is 33.333333 and has six.
TEST_P(PostingDB, SharesAreKeptToSixDecimalsAsWritten)
{
    struct Case { const char* name; QByteArray percentages; const char* refused; };
    // The third field is the percentage the message must quote, the first one at fault, exactly as
    // written; nullptr marks the case that is posted. Thirds, Beyond and Raised add up to exactly
    // 100, so it is the decimals that refuse them and not the sum. Kept adds up too: 33.333333 +
    // 33.333333 + 33.333334.
    const Case cases[] = {
        {"Halves", "50.0000004, 50.0000004", "50.0000004"},
        {"Thirds", "33.3333333, 33.3333333, 33.3333334", "33.3333333"},
        {"Beyond", "50.00000000000000001, 49.99999999999999999", "50.00000000000000001"},
        {"Raised", "5.00000004e1, 4.99999996E+1", "5.00000004e1"},
        {"Kept", "33.333333, 3.3333333e1, 33333.334e-3", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray postTo = "[";
        const QList<QByteArray> shares = c.percentages.split(',');
        // The JSON is put together as text because a percentage passed as a double would lose the
        // very digits under test. Share i goes to account SALES followed by i + 1.
        for (qsizetype i = 0; i < shares.size(); ++i)
            postTo += QByteArray(i ? ", " : "") + "{\"AccountID\": \"SALES" + QByteArray::number(i + 1)
                      + "\", \"Percentage\": " + shares[i].trimmed() + "}";
        postTo += "]";
        WriteRawDefinition(Common::folderSalesDayBook, QString::fromLatin1(c.name) + ".json", postTo);
        // Counted afresh for each case, so that a refusal is measured against what was there just
        // before it and the cases do not depend on their order.
        const qint64 headers = Count("Transactions");
        const qint64 movements = Count("AcMov");
        dialogs.messages.clear();
        const bool posted = DBModule::PostSalesDaybook(c.name, "BANK", Money("100.00"), kDay, "Acme Ltd", "INV-7");
        if (c.refused) {
            EXPECT_FALSE(posted);
            EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("%1.json: Percentage %2 is not a number of six decimals "
                                                                   "at most.").arg(c.name, c.refused)});
            EXPECT_EQ(Count("Transactions"), headers);
            EXPECT_EQ(Count("AcMov"), movements);
            continue;
        }
        ASSERT_TRUE(posted) << dialogs.messages.join(" | ").toStdString();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
        const qint64 key = LastHeaderKey();
        // 83.33 net: 27.78 for each share of 33.333333 %, the last taking what is left.
        EXPECT_EQ(Movements(QStringLiteral("WHERE TranID = %1").arg(key)),
                  (std::vector<Row>{Mov("SDB", c.name, key, "BANK", "SALES", "100.00"),
                                    Mov("SDB", c.name, key, "VAT", "SALES", "-16.67"),
                                    Mov("SDB", c.name, key, "SALES1", "SALES", "-27.78"),
                                    Mov("SDB", c.name, key, "SALES2", "SALES", "-27.78"),
                                    Mov("SDB", c.name, key, "SALES3", "SALES", "-27.77")}));
    }
    EXPECT_EQ(Count("Transactions"), 1);
}

TEST_P(PostingDB, OnlyNamesTheFolderListsArePosted)
{
    // Each file is a sound definition: only its name keeps it from being posted.
    for (const char* file : {"skel.json", "SKEL.json", ".hidden.json", ".json", "a.jsonx", "notes.json.bak",
                             "myskel.json", "x..y.json"}) {
        WriteRawDefinition(Common::folderSalesDayBook, file, R"([{"AccountID": "SALES1", "Percentage": 100}])");
        WriteRawDefinition(Common::folderExpensesDayBook, file, R"([{"AccountID": "PURCH", "Percentage": 100}])");
    }
    // A sound definition outside both daybook folders; "../Outside" has to be refused for its form
    // and must not lead to it.
    WriteRawDefinition(Common::folderJSON, "Outside.json", R"([{"AccountID": "SALES1", "Percentage": 100}])");
    struct Case { const char* name; const char* message; };
    // "a.jsonx" and "notes" have files that look close, but only a name followed by the .json
    // ending counts. "myskel " keeps its trailing space, so it does not find myskel.json.
    const Case cases[] = {
        {"skel", "Invalid daybook definition name: skel"},
        {"SKEL", "Invalid daybook definition name: SKEL"},
        {"Skel", "Invalid daybook definition name: Skel"},
        {".", "Invalid daybook definition name: ."},
        {"", "Invalid daybook definition name: "},
        {".hidden", "Invalid daybook definition name: .hidden"},
        {"..", "Invalid daybook definition name: .."},
        {"../Outside", "Invalid daybook definition name: ../Outside"},
        {"a/b", "Invalid daybook definition name: a/b"},
        {"x..y", "Invalid daybook definition name: x..y"},
        {"a", "There is no daybook definition named a."},
        {"a.jsonx", "There is no daybook definition named a.jsonx."},
        {"notes", "There is no daybook definition named notes."},
        {"notes.json", "There is no daybook definition named notes.json."},
        {"myskel ", "There is no daybook definition named myskel ."},
    };
    for (const Case& c : cases) {
        for (const bool sales : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (sales ? " sales" : " expenses"));
            dialogs.messages.clear();
            const bool posted = sales ? DBModule::PostSalesDaybook(c.name, "BANK", Money("10.00"), kDay, "P", "R")
                                      : DBModule::PostExpensesDaybook(c.name, "BANK", Money("10.00"), kDay, "P", "R");
            EXPECT_FALSE(posted);
            EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(DBModule::SalesPostTo(c.name), "");
        }
    }
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_EQ(Count("AcMov"), 0);

    // The definition whose name merely ends in "skel" is listed and posted.
    dialogs.messages.clear();
    ASSERT_TRUE(DBModule::PostSalesDaybook("myskel", "BANK", Money("12.00"), kDay, "P", "R"));
    ASSERT_TRUE(DBModule::PostExpensesDaybook("myskel", "BANK", Money("12.00"), kDay, "P", "R"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(DBModule::SalesPostTo("myskel"), "SALES1");
    EXPECT_EQ(Count("Transactions"), 2);
}

// A folder, a named pipe or a device under a definition's name is named for what it is, as every
// control file names it, and nothing is posted; the pipe is never opened.
TEST_P(PostingDB, ADefinitionThatIsNoPlainFileIsNamed)
{
    for (const bool sales : {true, false}) {
        const QString folder = sales ? Common::folderSalesDayBook : Common::folderExpensesDayBook;
        const QString shop = QDir(folder).absoluteFilePath("Shop.json");
        // The ending is in capitals on purpose: the name Pipe must still find this file, and the
        // message must give the path as it is on disk.
        const QString pipePath = QDir(folder).absoluteFilePath("Pipe.JSON");
        const QString device = QDir(folder).absoluteFilePath("Device.json");
        ASSERT_TRUE(QDir().mkpath(shop));
        // The link is followed to what it points at, so the message speaks of a device.
        ASSERT_TRUE(QFile::link("/dev/null", device));
        // Creates the pipe and watches it until the end of this pass. Opening a named pipe to read
        // normally blocks until a writer comes, so a posting that tried would hang.
        PipeWatch pipe(pipePath);
        ASSERT_TRUE(pipe.Made());
        struct Case { const char* name; QString message; };
        const Case cases[] = {
            {"Shop", "Unable to open JSON File. It is a folder, not a file.\n\nFile: " + shop},
            {"Pipe", "Unable to open JSON File. It is a named pipe, not a file.\n\nFile: " + pipePath},
            {"Device", "Unable to open JSON File. It is a device, not a file.\n\nFile: " + device},
            {"Other", "There is no daybook definition named Other."},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (sales ? " sales" : " expenses"));
            dialogs.messages.clear();
            const bool posted = sales ? DBModule::PostSalesDaybook(c.name, "BANK", Money("10.00"), kDay, "P", "R")
                                      : DBModule::PostExpensesDaybook(c.name, "BANK", Money("10.00"), kDay, "P", "R");
            EXPECT_FALSE(posted);
            EXPECT_EQ(dialogs.messages, QStringList{c.message});
        }
        EXPECT_FALSE(pipe.Opened());
        EXPECT_TRUE(pipe.StillAPipe());
        QDir(shop).removeRecursively();
        // Removes the link itself, not /dev/null.
        QFile::remove(device);
    }
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_EQ(Count("AcMov"), 0);
}

// The parameter picks the engine, 1 for SQLite and 2 for PostgreSQL, and the lambda turns it into
// the end of the test name. GoogleTest applies this to the whole PostingDB suite, so tests of that
// fixture in other source files of the same program need no instantiation of their own.
INSTANTIATE_TEST_SUITE_P(Engines, PostingDB, ::testing::Values(1, 2), [](const ::testing::TestParamInfo<int>& info) {
    return std::string(info.param == 2 ? "PostgreSQL" : "SQLite");
});
