// The transaction-type map "TransTypes.json".
#include "import/OFXFilters.h"

#include "core/JSONIn.h"
#include "support/DialogRecorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString WriteMap(const QTemporaryDir& dir, const std::string& body, const char* copyright = "Copyright © Aldric Software 2025")
{
    const QString path = dir.filePath("TransTypes.json");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const std::string text = std::string(R"({"FileInfo": {"FileName": "TransTypes", "Copyright": ")") + copyright + "\"}"
                             + (body.empty() ? std::string() : ", \"Body\": " + body) + "}";
    file.write(text.c_str());
    return path;
}

TEST(OFXFilters, TypesAndAccounts)
{
    QTemporaryDir dir;
    DialogRecorder dialogs;
    OFXFilters map;
    map.InFile(WriteMap(dir, R"({"Transfers": [
        {"TranType": "DEBIT", "ToAccount": "bank charges"},
        {"TranType": "debit", "ToAccount": "OTHER"},
        {"ToAccount": "qif lines"},
        {"TranType": "FEE"},
        {"TranType": "FEE", "ToAccount": "HIDDEN"},
        {"TranType": "INT", "ToAccount": "Interest", "Note": "ignored"}]})"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    ASSERT_EQ(map.Transfers.size(), 6);
    struct Case { const char* type; const char* account; };
    const Case cases[] = {
        {"DEBIT", "BANK CHARGES"}, {"Debit", "BANK CHARGES"}, {"debit", "BANK CHARGES"},
        {"DEBIT ", ""},            // blanks count
        {"XFER", ""},
        {"", "QIF LINES"},         // an entry without a type matches the empty type
        {"FEE", ""},               // no account: hides the later entry of that type
        {"int", "INTEREST"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.GetPostAccount(QString::fromLatin1(c.type)), QString::fromLatin1(c.account)) << c.type;

    // Setting InFile again re-reads the file and replaces the entries.
    map.InFile(WriteMap(dir, R"({"Transfers": [{"TranType": "CREDIT", "ToAccount": "sales"}]})"));
    ASSERT_EQ(map.Transfers.size(), 1);
    EXPECT_EQ(map.GetPostAccount("DEBIT"), "");
    EXPECT_EQ(map.GetPostAccount("credit"), "SALES");
}

TEST(OFXFilters, EmptyMaps)
{
    QTemporaryDir dir;
    DialogRecorder dialogs;
    struct Case { std::string body; const char* copyright; bool message; };
    const Case cases[] = {
        {R"({})", "Copyright © Aldric Software 2025", false},                 // no "Transfers"
        {R"({"Transfers": []})", "Copyright © Aldric Software 2025", false},
        {"", "Copyright © Aldric Software 2025", false},                        // no body at all
        {R"({"Transfers": [{"TranType": "DEBIT", "ToAccount": "X"}]})", "Someone Else", true},   // rejected
    };
    for (const Case& c : cases) {
        dialogs.messages.clear();
        OFXFilters map;
        map.InFile(WriteMap(dir, c.body, c.copyright));
        EXPECT_TRUE(map.Transfers.isEmpty()) << c.body;
        EXPECT_EQ(map.GetPostAccount("DEBIT"), "") << c.body;
        EXPECT_EQ(!dialogs.messages.isEmpty(), c.message) << c.body;
    }
    EXPECT_TRUE(dialogs.messages.value(0).startsWith(JSONIn::kInvalidCopyrightMessage));

    dialogs.messages.clear();
    OFXFilters unreadable;
    unreadable.InFile(dir.filePath("missing.json"));
    EXPECT_TRUE(unreadable.Transfers.isEmpty());
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST(OFXFilters, AnEntryOfTheWrongTypeMapsNothing)
{
    QTemporaryDir dir;
    DialogRecorder dialogs;
    struct Case { std::string body; QString message; int entries; };
    const Case cases[] = {
        {R"({"Transfers": [{"TranType": 5, "ToAccount": "FEES"}, {"TranType": "DEBIT", "ToAccount": "BANK"}]})",
         "TransTypes.json: TranType 5 is not a text.", 1},
        {R"({"Transfers": [{"TranType": "FEE", "ToAccount": ["FEES"]}, {"TranType": "DEBIT", "ToAccount": "BANK"}]})",
         "TransTypes.json: ToAccount [\"FEES\"] is not a text.", 1},
        {R"({"Transfers": [{"TranType": "FEE", "ToAccount": true}]})", "TransTypes.json: ToAccount true is not a text.", 0},
        {R"({"Transfers": {"TranType": "FEE", "ToAccount": "FEES"}})",
         "TransTypes.json: Transfers {\"TranType\":\"FEE\",\"ToAccount\":\"FEES\"} is not a list.", 0},
        // An element that is no entry maps nothing, and hides none after it.
        {R"({"Transfers": ["FEE", {"TranType": "DEBIT", "ToAccount": "BANK"}]})",
         "TransTypes.json: Transfers \"FEE\" is not an entry of a TranType and a ToAccount.", 1},
        {R"({"Transfers": [null, {"TranType": "DEBIT", "ToAccount": "BANK"}, ["FEE", "FEES"]]})",
         "TransTypes.json: Transfers null is not an entry of a TranType and a ToAccount.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        dialogs.messages.clear();
        OFXFilters map;
        const QString path = WriteMap(dir, c.body);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        map.InFile(path);
        map.InFile(path);
        EXPECT_EQ(dialogs.messages, QStringList({c.message, c.message})) << "said at every reading";
        EXPECT_EQ(map.Transfers.size(), c.entries);
        EXPECT_EQ(map.GetPostAccount("FEE"), "");
        EXPECT_EQ(map.GetPostAccount("DEBIT"), c.entries == 1 ? "BANK" : "");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}

// An entry may leave out "TranType" on purpose, to map the lines that carry no type, or
// "ToAccount", to keep its type's lines waiting; one that lacks either and holds a key the
// map does not know is misspelt: it maps nothing, not even the lines without a type, and
// is told. Beside both keys, any other key is a note.
TEST(OFXFilters, AnEntryWithAMisspeltKeyMapsNothing)
{
    QTemporaryDir dir;
    DialogRecorder dialogs;
    const QString notAnEntry = QStringLiteral("TransTypes.json: Transfers %1 is not an entry of a TranType and a ToAccount.");
    struct Case
    {
        std::string entry;
        QString message;      // empty: read without a word
        const char* untyped;  // what a line without a type is posted to
        const char* pos;      // and a line of type POS
    };
    const Case cases[] = {
        {R"({"Trantype": "POS", "ToAccount": "BANKINTEREST"})",
         notAnEntry.arg(R"({"Trantype":"POS","ToAccount":"BANKINTEREST"})"), "", ""},
        {R"({"TrnType": "POS", "ToAccount": "X"})", notAnEntry.arg(R"({"TrnType":"POS","ToAccount":"X"})"), "", ""},
        {R"({"trantype": "POS", "ToAccount": "X"})", notAnEntry.arg(R"({"trantype":"POS","ToAccount":"X"})"), "", ""},
        {R"({"TRANTYPE": "POS", "ToAccount": "X"})", notAnEntry.arg(R"({"TRANTYPE":"POS","ToAccount":"X"})"), "", ""},
        {R"({"TranType": "POS", "toAccount": "X"})", notAnEntry.arg(R"({"TranType":"POS","toAccount":"X"})"), "", ""},
        {R"({"TranType": "POS", "TOACCOUNT": "X"})", notAnEntry.arg(R"({"TranType":"POS","TOACCOUNT":"X"})"), "", ""},
        {R"({"ToAccount": "X", "Note": "no type"})", notAnEntry.arg(R"({"ToAccount":"X","Note":"no type"})"), "", ""},
        {R"({"TranType": null, "Tran Type": "POS", "ToAccount": "X"})",
         notAnEntry.arg(R"({"TranType":null,"Tran Type":"POS","ToAccount":"X"})"), "", ""},
        {R"({"Trantype": "POS", "toaccount": "X"})", notAnEntry.arg(R"({"Trantype":"POS","toaccount":"X"})"), "", ""},
        // The forms kept.
        {R"({"ToAccount": "qif lines"})", "", "QIF LINES", ""},
        {R"({"TranType": "POS"})", "", "", ""},
        {R"({"TranType": "POS", "ToAccount": "shop", "Note": "card", "toAccount": "other"})", "", "", "SHOP"},
        {R"({})", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        dialogs.messages.clear();
        OFXFilters map;
        map.InFile(WriteMap(dir, R"({"Transfers": [)" + c.entry + R"(, {"TranType": "FEE", "ToAccount": "CHARGES"}]})"));
        EXPECT_EQ(dialogs.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(map.GetPostAccount(""), c.untyped);
        EXPECT_EQ(map.GetPostAccount("POS"), c.pos);
        EXPECT_EQ(map.GetPostAccount("fee"), "CHARGES");   // the entries after it still map
    }
}

} // namespace
