// Hand-edited control files with a value of the wrong type or out of range: refused with one
// message that names the file, the key and the value; nothing posted or added from them; the
// file's bytes left as they were.
#include "PostingDBFixture.h"

#include "core/Common.h"
#include "db/DBModule.h"
#include "posting/CommonLoaders.h"
#include "posting/CommonVAT.h"
#include "posting/DBModulePosting.h"
#include "posting/DayBookInOut.h"
#include "posting/V_Rates.h"

namespace {

using json = nlohmann::ordered_json;

const QDate kDay(2024, 5, 10);

// The values a hand may put where a number or a text belongs.
// A value as JSON text, which the message shows as it stands.
struct Wrong
{
    const char* text;
    json Value() const { return json::parse(text); }
};

const Wrong kNotANumber[] = {{"\"five\""}, {"\"60%\""}, {"\"\""}, {"true"}, {"null"}, {"[]"}, {"{}"}, {"\"NaN\""}};
const Wrong kNotAText[] = {{"12"}, {"1.5"}, {"true"}, {"[\"SALES1\"]"}, {"{}"}};

} // namespace

TEST_P(PostingDB, ADaybookShareOrAccountOfTheWrongTypeIsRefusedAndNothingPosts)
{
    const QString file = QDir(Common::folderSalesDayBook).filePath("Shop.json");
    struct Case { const char* key; Wrong wrong; QString message; };
    std::vector<Case> cases;
    for (const Wrong& w : kNotANumber)
        cases.push_back({"Percentage", w, QString("Shop.json: Percentage %1 is not a number.").arg(w.text)});
    for (const Wrong& w : kNotAText)
        cases.push_back({"AccountID", w, QString("Shop.json: AccountID %1 is not a text.").arg(w.text)});
    cases.push_back({"VATBasis", {"5"}, "Shop.json: VATBasis 5 is not a text."});
    cases.push_back({"PostTo", {"\"SALES1\""}, "Shop.json: PostTo \"SALES1\" is not a list."});
    cases.push_back({"PostTo", {R"([40, {"AccountID": "SALES2", "Percentage": 100}])"},
                     "Shop.json: PostTo 40 is not a list of shares."});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The second share stands; the first carries the wrong value.
        json first = {{"AccountID", "SALES1"}, {"Percentage", 60}};
        json body = {{"VATBasis", "STANDARD"},
                     {"PostTo", json::array({first, {{"AccountID", "SALES2"}, {"Percentage", 40}}})}};
        if (QLatin1String(c.key) == QLatin1String("Percentage") || QLatin1String(c.key) == QLatin1String("AccountID"))
            body["PostTo"][0][c.key] = c.wrong.Value();
        else
            body[c.key] = c.wrong.Value();
        WriteControlFile(file, body);
        ExpectDefinitionRefused("Shop", c.message);
    }

    // Replaced with right values in the editor, the definition is saved and posts.
    WriteControlFile(file, {{"VATBasis", "STANDARD"},
                            {"PostTo", json::array({{{"AccountID", 12}, {"Percentage", "five"}},
                                                    {{"AccountID", "SALES2"}, {"Percentage", 40}}})}});
    DayBookInOut editor;
    editor.InFile(file);
    editor.SetAccount(0, "SALES1");
    EXPECT_EQ(editor.Damage(), "Shop.json: Percentage \"five\" is not a number.");
    editor.SetShare(0, 0.6);
    EXPECT_EQ(editor.Damage(), "");
    editor.outFile = file;
    dialogs.messages.clear();
    ASSERT_TRUE(editor.SaveFile());
    EXPECT_TRUE(DBModule::PostSalesDaybook("Shop", "BANK", Money("120.00"), kDay, "Acme Ltd", "INV-7"));
    EXPECT_EQ(Movements("WHERE AcctID = 'SALES1'").at(0).amount, "-60.00");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}

// A share is judged as it is written: beyond 10,000 % either way, or with more than six
// decimals however near a share of six, and a share without its account or percentage, are
// refused in the one form with the value as the file has it; posting, opening and saving alike.
TEST_P(PostingDB, ADaybookShareIsJudgedAsWrittenAndRefusedInTheOneForm)
{
    const QString range = QStringLiteral("a number from -10000 to 10000");
    const QString fine = QStringLiteral("a number of six decimals at most");
    struct Case { QByteArray first; QByteArray second; QString message; };
    const Case cases[] = {
        {R"("Percentage": 1e308)", "60", "Shop.json: Percentage 1e308 is not " + range + "."},
        // Numbers no double holds: valid JSON, and told as written like any share out of range.
        {R"("Percentage": 1e400)", "60", "Shop.json: Percentage 1e400 is not " + range + "."},
        {R"("Percentage": -1E+400)", "60", "Shop.json: Percentage -1E+400 is not " + range + "."},
        {R"("Percentage": )" + QByteArray(400, '9'), "60",
         "Shop.json: Percentage " + QString(59, u'9') + QChar(0x2026) + " is not " + range + "."},
        {R"("Percentage": "1e400")", "60", "Shop.json: Percentage \"1e400\" is not " + range + "."},
        {R"("Percentage": -1E+308)", "60", "Shop.json: Percentage -1E+308 is not " + range + "."},
        {R"("Percentage": 18446744073709551616)", "60", "Shop.json: Percentage 18446744073709551616 is not " + range + "."},
        {R"("Percentage": 20000)", "-19900", "Shop.json: Percentage 20000 is not " + range + "."},
        {R"("Percentage": -10000.000001)", "10100.000001", "Shop.json: Percentage -10000.000001 is not " + range + "."},
        {R"("Percentage": "1e308")", "60", "Shop.json: Percentage \"1e308\" is not " + range + "."},
        {R"("Percentage": 50.0000000000001)", "49.9999999999999",
         "Shop.json: Percentage 50.0000000000001 is not " + fine + "."},
        {R"("Percentage": 50.00000000000000001)", "49.99999999999999999",
         "Shop.json: Percentage 50.00000000000000001 is not " + fine + "."},
        {R"("Percentage": 1e-7)", "99.9999999", "Shop.json: Percentage 1e-7 is not " + fine + "."},
        {R"("Note": 60)", "40", R"(Shop.json: PostTo {"AccountID":"SALES1","Note":60} is not a share with a Percentage.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        WriteRawDefinition(Common::folderSalesDayBook, "Shop.json",
                           R"([{"AccountID": "SALES1", )" + c.first + R"(}, {"AccountID": "SALES2", "Percentage": )"
                               + c.second + "}]");
        ExpectDefinitionRefused("Shop", c.message);
    }

    // A share without its account, and the furthest shares there are, which post.
    WriteRawDefinition(Common::folderSalesDayBook, "Shop.json",
                       R"([{"Percentage": 60}, {"AccountID": "SALES2", "Percentage": 40}])");
    dialogs.messages.clear();
    EXPECT_FALSE(DBModule::PostSalesDaybook("Shop", "BANK", Money("120.00"), kDay, "Acme Ltd", "INV-7"));
    EXPECT_EQ(dialogs.messages, QStringList{R"(Shop.json: PostTo {"Percentage":60} is not a share with an AccountID.)"});
    WriteRawDefinition(Common::folderSalesDayBook, "Shop.json",
                       R"([{"AccountID": "SALES1", "Percentage": 10000}, {"AccountID": "SALES2", "Percentage": -9900}])");
    dialogs.messages.clear();
    EXPECT_TRUE(DBModule::PostSalesDaybook("Shop", "BANK", Money("120.00"), kDay, "Acme Ltd", "INV-9"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(Movements("WHERE AcctID = 'SALES1'").at(0).amount, "-10000.00");
}

TEST_P(PostingDB, AShareGivenAsNumberTextStillPosts)
{
    // Numbers written as text were always read as numbers, as the VAT rates read them.
    WriteControlFile(QDir(Common::folderSalesDayBook).filePath("Text.json"),
                     {{"VATBasis", "ZERO"}, {"PostTo", json::array({{{"AccountID", "SALES1"}, {"Percentage", " 100 "}}})}});
    EXPECT_TRUE(DBModule::PostSalesDaybook("Text", "BANK", Money("10.00"), kDay, "P", "R"));
    EXPECT_EQ(Count("AcMov"), 2);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(PostingDB, AnAccountChangeOfTheWrongTypeOrRangeIsRefusedAndTheFileKept)
{
    const QString file = QDir(Common::folderJSON).filePath("AccountChanges.json");
    struct Case { const char* key; Wrong wrong; QString message; };
    std::vector<Case> cases;
    const QString amount = "an amount from -999999999999.99 to 999999999999.99";
    for (const char* key : {"OpBal", "CreditLimit"}) {
        for (const Wrong& w : kNotANumber)
            cases.push_back({key, w, QString("AccountChanges.json: %1 %2 is not %3.").arg(key, w.text, amount)});
        cases.push_back({key, {"1e15"}, QString("AccountChanges.json: %1 1e+15 is not %2.").arg(key, amount)});
        cases.push_back({key, {"-1e300"}, QString("AccountChanges.json: %1 -1e+300 is not %2.").arg(key, amount)});
    }
    for (const char* key : {"AcctID", "AccountType", "AcName", "Notes"}) {
        for (const Wrong& w : kNotAText)
            cases.push_back({key, w, QString("AccountChanges.json: %1 %2 is not a text.").arg(key, w.text)});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        json add = {{"AcctID", "TRAVEL"}, {"AccountType", "E"}, {"AcName", "Travel"}, {"OpBal", 10}, {"CreditLimit", 0}};
        add[c.key] = c.wrong.Value();
        WriteControlFile(file, {{"Add", json::array({add, {{"AcctID", "RENT"}, {"AccountType", "E"}, {"AcName", "Rent"}}})},
                                {"Delete", json::array({{{"AcctID", 77}}})}});
        const QByteArray before = FileBytes(file);
        dialogs.messages.clear();
        Common::doChangedAccounts();
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_FALSE(DBModule::AccountIDExists("TRAVEL"));
        EXPECT_FALSE(DBModule::AccountIDExists(c.wrong.text));
        // The right entry beside it is taken.
        EXPECT_TRUE(DBModule::AccountIDExists("RENT"));
        EXPECT_EQ(FileBytes(file), before);
        imDB::db->SQLExecute("DELETE FROM Accounts WHERE AcctID = 'RENT'");
    }

    // A deletion named by a number removes nothing, not even an account named "77".
    DBAccounts named;
    named.acctID = "77";
    named.acType = "E";
    named.acName = "Seventy-seven";
    ASSERT_TRUE(named.SaveData());
    WriteControlFile(file, {{"Delete", json::array({{{"AcctID", 77}}})}});
    dialogs.messages.clear();
    Common::doChangedAccounts();
    EXPECT_EQ(dialogs.messages, QStringList{"AccountChanges.json: AcctID 77 is not a text."});
    EXPECT_TRUE(DBModule::AccountIDExists("77"));
}

TEST_P(PostingDB, ADefaultAccountOfTheWrongTypeIsNotMade)
{
    const QString file = QDir(Common::folderJSON).filePath("DefaultAccounts.json");
    WriteControlFile(file, {{"Account", json::array({{{"AcctID", 1200}, {"Type", "B"}, {"Desc", "Cash"}},
                                                     {{"AcctID", "RENT"}, {"Type", true}, {"Desc", "Rent"}},
                                                     {{"AcctID", "FEES"}, {"Type", "E"}, {"Desc", "Fees"}}})}});
    const QByteArray before = FileBytes(file);
    Common::loadDefaultAccounts();
    EXPECT_EQ(dialogs.messages, QStringList{"DefaultAccounts.json: AcctID 1200 is not a text."});
    EXPECT_FALSE(DBModule::AccountIDExists("1200"));
    EXPECT_FALSE(DBModule::AccountIDExists("RENT"));
    EXPECT_TRUE(DBModule::AccountIDExists("FEES"));
    EXPECT_EQ(FileBytes(file), before);
}

// A VAT rate is judged as it is written, by the rule of the shares: with more than six decimals
// it is not rounded to some rate near it, and a number no double holds is told as written. The
// rate is then unknown to the daybooks, so nothing posts at it, and the file is never written over.
TEST_P(PostingDB, AVATRateIsJudgedAsWrittenAndRefusedInTheOneForm)
{
    const QString file = QDir(Common::folderJSON).filePath("VATRates.json");
    const auto writeRates = [&file](const QByteArray& percentage) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(R"({"FileInfo": {"FileName": "VATRates", "Copyright": ")" + JSONIn::CopyrightNotice(2024).toUtf8()
                  + R"("}, "Body": {"VATAccount": "VAT", "Rates": [{"RateDesc": "ZERO", "Display": "Zero", "Percentage": 0},
                  {"RateDesc": "ODD", "Display": "Odd", "Percentage": )" + percentage + "}]}}");
    };
    Definition("Odd", "ODD", {{"SALES1", 100}});
    const QString fine = QStringLiteral("a number of six decimals at most");
    const QString range = QStringLiteral("a number from -10000 to 10000");
    struct Case { QByteArray percentage; QString message; };
    const Case cases[] = {
        {"17.55555555", "VATRates.json: Percentage 17.55555555 is not " + fine + "."},
        {"17.5555551", "VATRates.json: Percentage 17.5555551 is not " + fine + "."},
        {"1755555.551e-5", "VATRates.json: Percentage 1755555.551e-5 is not " + fine + "."},
        {"\"17.55555555\"", "VATRates.json: Percentage \"17.55555555\" is not " + fine + "."},
        {"1e400", "VATRates.json: Percentage 1e400 is not " + range + "."},
        {"-1e400", "VATRates.json: Percentage -1e400 is not " + range + "."},
        {QByteArray(400, '7'), "VATRates.json: Percentage " + QString(59, u'7') + QChar(0x2026) + " is not " + range + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percentage.left(20).toStdString());
        writeRates(c.percentage);
        const QByteArray before = FileBytes(file);
        dialogs.messages.clear();
        Common::loadVATRates();
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_FALSE(Common::VATRateKnown("ODD"));
        EXPECT_TRUE(Common::VATRateKnown("ZERO"));

        dialogs.messages.clear();
        EXPECT_FALSE(DBModule::PostSalesDaybook("Odd", "BANK", Money("120.00"), kDay, "Acme Ltd", "INV-7"));
        EXPECT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(Count("Transactions"), 0);
        EXPECT_EQ(Count("AcMov"), 0);

        V_Rates rates;
        rates.InFile(file);
        EXPECT_EQ(rates.Damage(), c.message);
        EXPECT_FALSE(rates.SaveData());
        EXPECT_EQ(FileBytes(file), before);
    }

    // Six decimals are taken as written: 1,175,555.55 at 17.555555 % is 1,000,000.00 and its VAT.
    writeRates("17.555555");
    dialogs.messages.clear();
    Common::loadVATRates();
    ASSERT_TRUE(Common::VATRateKnown("ODD"));
    EXPECT_TRUE(DBModule::PostSalesDaybook("Odd", "BANK", Money("1175555.55"), kDay, "Acme Ltd", "INV-8"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(Movements("WHERE AcctID = 'VAT'").at(0).amount, "-175555.55");
    EXPECT_EQ(Movements("WHERE AcctID = 'SALES1'").at(0).amount, "-1000000.00");
}
