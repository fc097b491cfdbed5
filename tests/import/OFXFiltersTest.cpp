// The transaction-type map "TransTypes.json".
#include "import/OFXFilters.h"

#include "core/JSONIn.h"
#include "support/DialogRecorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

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
         "TransTypes.json: the entry (number 1 in \"Transfers\"): TranType 5 is not a text.", 1},
        // A refused entry that names its type keeps it (below), mapped to nothing.
        {R"({"Transfers": [{"TranType": "FEE", "ToAccount": ["FEES"]}, {"TranType": "DEBIT", "ToAccount": "BANK"}]})",
         "TransTypes.json: the entry for \"FEE\" (number 1 in \"Transfers\"): ToAccount [\"FEES\"] is not a text.", 2},
        {R"({"Transfers": [{"TranType": "FEE", "ToAccount": true}]})",
         "TransTypes.json: the entry for \"FEE\" (number 1 in \"Transfers\"): ToAccount true is not a text.", 1},
        // An entry for the lines that carry no type is named by its place.
        {R"({"Transfers": [{"TranType": "DEBIT", "ToAccount": "BANK"}, {"TranType": "", "ToAccount": 7}]})",
         "TransTypes.json: the entry (number 2 in \"Transfers\"): ToAccount 7 is not a text.", 2},
        {R"({"Transfers": {"TranType": "FEE", "ToAccount": "FEES"}})",
         "TransTypes.json: Transfers {\"TranType\":\"FEE\",\"ToAccount\":\"FEES\"} is not a list.", 0},
        // An element that is no entry maps nothing, and hides none after it.
        {R"({"Transfers": ["FEE", {"TranType": "DEBIT", "ToAccount": "BANK"}]})",
         "TransTypes.json: Transfers \"FEE\" is not an entry of a TranType and a ToAccount.", 1},
        {R"({"Transfers": [null, {"TranType": "DEBIT", "ToAccount": "BANK"}, ["FEE", "FEES"]]})",
         "TransTypes.json: Transfers null is not an entry of a TranType and a ToAccount.\n"
         "TransTypes.json: Transfers [\"FEE\",\"FEES\"] is not an entry of a TranType and a ToAccount.", 1},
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
        EXPECT_EQ(map.GetPostAccount("DEBIT"), c.body.find("BANK") != std::string::npos ? "BANK" : "");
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

// The first entry of a type decides, also when it is refused: its type's lines wait to be
// assigned, and no later entry of that type posts them to an account the user did not mean.
// Every refused entry is told, in one message.
TEST(OFXFilters, ARefusedEntryStillHoldsItsType)
{
    QTemporaryDir dir;
    DialogRecorder dialogs;
    const QString notAnEntry = QStringLiteral("TransTypes.json: Transfers %1 is not an entry of a TranType and a ToAccount.");
    struct Case
    {
        std::string entries;   // before {"TranType": "FEE", "ToAccount": "HIDDEN"}, {"ToAccount": "HIDDEN"}
        QStringList told;
        const char* fee;       // what a FEE line is posted to
        const char* untyped;   // and a line without a type
    };
    const Case cases[] = {
        {R"({"TranType": "FEE", "toAccount": "BANKCHARGES"})",
         {notAnEntry.arg(R"({"TranType":"FEE","toAccount":"BANKCHARGES"})")}, "", "HIDDEN"},
        {R"({"TranType": "fee", "ToAccount": 5})",
         {"TransTypes.json: the entry for \"fee\" (number 1 in \"Transfers\"): ToAccount 5 is not a text."}, "", "HIDDEN"},
        {R"({"Trantype": "FEE", "ToAccount": "BANKCHARGES"})",
         {notAnEntry.arg(R"({"Trantype":"FEE","ToAccount":"BANKCHARGES"})")}, "", "HIDDEN"},
        // The type of every QIF line, held the same way.
        {R"({"TranType": "", "toAccount": "BANKCHARGES"})", {notAnEntry.arg(R"({"TranType":"","toAccount":"BANKCHARGES"})")},
         "HIDDEN", ""},
        // Several refused: each told, in file order, in one message; each holds its type.
        {R"({"TranType": 7, "ToAccount": "X"}, {"TranType": "FEE", "ToAccount": ["BANKCHARGES"]}, "FEE",)"
         R"( {"TranType": "", "Account": "X"})",
         {"TransTypes.json: the entry (number 1 in \"Transfers\"): TranType 7 is not a text.",
          "TransTypes.json: the entry for \"FEE\" (number 2 in \"Transfers\"): ToAccount [\"BANKCHARGES\"] is not a text.",
          notAnEntry.arg("\"FEE\""), notAnEntry.arg(R"({"TranType":"","Account":"X"})")},
         "", ""},
        // An element that names no type in text holds none.
        {R"({"TranType": ["FEE"], "ToAccount": "X"}, {"ToAccount": "X", "Note": "fee"})",
         {"TransTypes.json: the entry (number 1 in \"Transfers\"): TranType [\"FEE\"] is not a text.",
          notAnEntry.arg(R"({"ToAccount":"X","Note":"fee"})")},
         "HIDDEN", "HIDDEN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        dialogs.messages.clear();
        OFXFilters map;
        map.InFile(WriteMap(dir, R"({"Transfers": [)" + c.entries
                                      + R"(, {"TranType": "FEE", "ToAccount": "HIDDEN"}, {"ToAccount": "HIDDEN"}]})"));
        EXPECT_EQ(dialogs.messages, QStringList{c.told.join('\n')});
        EXPECT_EQ(map.GetPostAccount("FEE"), c.fee);
        EXPECT_EQ(map.GetPostAccount("Fee"), c.fee);
        EXPECT_EQ(map.GetPostAccount(""), c.untyped);
        EXPECT_EQ(map.GetPostAccount("DEBIT"), "");
    }

    // A map of many refused entries says the first twenty and counts the rest.
    struct Many
    {
        int refused;
        QString last;   // the message's last line
    };
    const Many counts[] = {
        {20, "TransTypes.json: the entry for \"T19\" (number 20 in \"Transfers\"): ToAccount 19 is not a text."},
        {21, "TransTypes.json: 1 more entry is refused."},
        {25, "TransTypes.json: 5 more entries are refused."},
    };
    for (const Many& m : counts) {
        SCOPED_TRACE(m.refused);
        std::string many;
        for (int i = 0; i < m.refused; ++i)
            many += "{\"TranType\": \"T" + std::to_string(i) + "\", \"ToAccount\": " + std::to_string(i) + "}, ";
        dialogs.messages.clear();
        OFXFilters map;
        map.InFile(WriteMap(dir, R"({"Transfers": [)" + many + R"({"TranType": "T0", "ToAccount": "HIDDEN"}]})"));
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QStringList lines = dialogs.messages.first().split('\n');
        ASSERT_EQ(lines.size(), std::min(m.refused, 21));
        EXPECT_EQ(lines.first(),
                  "TransTypes.json: the entry for \"T0\" (number 1 in \"Transfers\"): ToAccount 0 is not a text.");
        EXPECT_EQ(lines.at(19),
                  "TransTypes.json: the entry for \"T19\" (number 20 in \"Transfers\"): ToAccount 19 is not a text.");
        EXPECT_EQ(lines.last(), m.last);
        EXPECT_EQ(map.GetPostAccount("T0"), "");
    }
}

} // namespace
