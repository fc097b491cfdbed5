// The transaction-type map "TransTypes.json".
#include "import/OFXFilters.h"

#include "core/JSONIn.h"
#include "support/DialogRecorder.h"
#include "support/RawCharacters.h"
#include "support/WorkClock.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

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
        // An element that is no entry maps nothing, and hides no type after it but the lines
        // that carry none, which it might have been meant for.
        {R"({"Transfers": ["FEE", {"TranType": "DEBIT", "ToAccount": "BANK"}]})",
         "TransTypes.json: the entry (number 1 in \"Transfers\"): \"FEE\" is not an entry of a TranType and a ToAccount.",
         2},
        {R"({"Transfers": [null, {"TranType": "DEBIT", "ToAccount": "BANK"}, ["FEE", "FEES"]]})",
         "TransTypes.json: the entry (number 1 in \"Transfers\"): null is not an entry of a TranType and a ToAccount.\n"
         "TransTypes.json: the entry (number 3 in \"Transfers\"): [\"FEE\",\"FEES\"] is not an entry of a TranType and "
         "a ToAccount.",
         3},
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
    // The refused entry is the first: named by its place, and by the type it names.
    const auto notAnEntry = [](const char* type, const char* written) {
        const QString which = *type ? QStringLiteral("the entry for \"%1\"").arg(type) : QStringLiteral("the entry");
        return QStringLiteral("TransTypes.json: %1 (number 1 in \"Transfers\"): %2 is not an entry of a TranType and a "
                              "ToAccount.")
            .arg(which, written);
    };
    struct Case
    {
        std::string entry;
        QString message;      // empty: read without a word
        const char* untyped;  // what a line without a type is posted to
        const char* pos;      // and a line of type POS
    };
    const Case cases[] = {
        {R"({"Trantype": "POS", "ToAccount": "BANKINTEREST"})",
         notAnEntry("POS", R"({"Trantype":"POS","ToAccount":"BANKINTEREST"})"), "", ""},
        {R"({"TrnType": "POS", "ToAccount": "X"})", notAnEntry("", R"({"TrnType":"POS","ToAccount":"X"})"), "", ""},
        {R"({"trantype": "POS", "ToAccount": "X"})", notAnEntry("POS", R"({"trantype":"POS","ToAccount":"X"})"), "", ""},
        {R"({"TRANTYPE": "POS", "ToAccount": "X"})", notAnEntry("POS", R"({"TRANTYPE":"POS","ToAccount":"X"})"), "", ""},
        {R"({"TranType": "POS", "toAccount": "X"})", notAnEntry("POS", R"({"TranType":"POS","toAccount":"X"})"), "", ""},
        {R"({"TranType": "POS", "TOACCOUNT": "X"})", notAnEntry("POS", R"({"TranType":"POS","TOACCOUNT":"X"})"), "", ""},
        {R"({"ToAccount": "X", "Note": "no type"})", notAnEntry("", R"({"ToAccount":"X","Note":"no type"})"), "", ""},
        {R"({"TranType": null, "Tran Type": "POS", "ToAccount": "X"})",
         notAnEntry("", R"({"TranType":null,"Tran Type":"POS","ToAccount":"X"})"), "", ""},
        {R"({"Trantype": "POS", "toaccount": "X"})", notAnEntry("POS", R"({"Trantype":"POS","toaccount":"X"})"), "", ""},
        // Neither a type nor an account: nothing to map, told as well.
        {R"({})", notAnEntry("", "{}"), "", ""},
        // The forms kept.
        {R"({"ToAccount": "qif lines"})", "", "QIF LINES", ""},
        {R"({"TranType": "POS"})", "", "", ""},
        {R"({"TranType": "POS", "ToAccount": ""})", "", "", ""},
        {R"({"TranType": "POS", "ToAccount": "shop", "Note": "card", "toAccount": "other"})", "", "", "SHOP"},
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
    const auto notAnEntry = [](const char* which, int place, const char* written) {
        return QStringLiteral("TransTypes.json: %1 (number %2 in \"Transfers\"): %3 is not an entry of a TranType and a "
                              "ToAccount.")
            .arg(QString::fromUtf8(which), QString::number(place), QString::fromUtf8(written));
    };
    const char* const feeEntry = "the entry for \"FEE\"";
    struct Case
    {
        std::string entries;   // before {"TranType": "FEE", "ToAccount": "HIDDEN"}, {"ToAccount": "HIDDEN"}
        QStringList told;
        const char* fee;       // what a FEE line is posted to
        const char* untyped;   // and a line without a type
    };
    const Case cases[] = {
        {R"({"TranType": "FEE", "toAccount": "BANKCHARGES"})",
         {notAnEntry(feeEntry, 1, R"({"TranType":"FEE","toAccount":"BANKCHARGES"})")}, "", "HIDDEN"},
        {R"({"TranType": "fee", "ToAccount": 5})",
         {"TransTypes.json: the entry for \"fee\" (number 1 in \"Transfers\"): ToAccount 5 is not a text."}, "", "HIDDEN"},
        {R"({"Trantype": "FEE", "ToAccount": "BANKCHARGES"})",
         {notAnEntry(feeEntry, 1, R"({"Trantype":"FEE","ToAccount":"BANKCHARGES"})")}, "", "HIDDEN"},
        // The type of every QIF line, held the same way.
        {R"({"TranType": "", "toAccount": "BANKCHARGES"})",
         {notAnEntry("the entry", 1, R"({"TranType":"","toAccount":"BANKCHARGES"})")}, "HIDDEN", ""},
        // Several refused: each told, in file order, in one message; each holds its type.
        {R"({"TranType": 7, "ToAccount": "X"}, {"TranType": "FEE", "ToAccount": ["BANKCHARGES"]}, "FEE",)"
         R"( {"TranType": "", "Account": "X"})",
         {"TransTypes.json: the entry (number 1 in \"Transfers\"): TranType 7 is not a text.",
          "TransTypes.json: the entry for \"FEE\" (number 2 in \"Transfers\"): ToAccount [\"BANKCHARGES\"] is not a text.",
          notAnEntry("the entry", 3, "\"FEE\""), notAnEntry("the entry", 4, R"({"TranType":"","Account":"X"})")},
         "", ""},
        // An element whose type is no text holds no type it could name.
        {R"({"TranType": ["FEE"], "ToAccount": "X"})",
         {"TransTypes.json: the entry (number 1 in \"Transfers\"): TranType [\"FEE\"] is not a text."}, "HIDDEN",
         "HIDDEN"},
        // One that names no type at all was meant for the lines that carry none: they wait.
        {R"({"ToAccount": 7})", {"TransTypes.json: the entry (number 1 in \"Transfers\"): ToAccount 7 is not a text."},
         "HIDDEN", ""},
        {R"({"TranType": null, "ToAccount": 7})",
         {"TransTypes.json: the entry (number 1 in \"Transfers\"): ToAccount 7 is not a text."}, "HIDDEN", ""},
        {R"({"ToAccount": "X", "Note": "fee"})", {notAnEntry("the entry", 1, R"({"ToAccount":"X","Note":"fee"})")},
         "HIDDEN", ""},
        {R"({"toAccount": "X"})", {notAnEntry("the entry", 1, R"({"toAccount":"X"})")}, "HIDDEN", ""},
        // One that gives neither a type nor an account, in whatever form, holds them too.
        {R"({"TranType": "", "ToAccount": null})", {notAnEntry("the entry", 1, R"({"TranType":"","ToAccount":null})")},
         "HIDDEN", ""},
        {R"({"TranType": null, "ToAccount": ""})", {notAnEntry("the entry", 1, R"({"TranType":null,"ToAccount":""})")},
         "HIDDEN", ""},
        {R"({"TranType": "", "ToAccount": ""})", {notAnEntry("the entry", 1, R"({"TranType":"","ToAccount":""})")},
         "HIDDEN", ""},
        {R"({"ToAccount": null})", {notAnEntry("the entry", 1, R"({"ToAccount":null})")}, "HIDDEN", ""},
        {R"({})", {notAnEntry("the entry", 1, "{}")}, "HIDDEN", ""},
        {R"("FEE")", {notAnEntry("the entry", 1, "\"FEE\"")}, "HIDDEN", ""},
        {R"(null)", {notAnEntry("the entry", 1, "null")}, "HIDDEN", ""},
        {R"([{"ToAccount": "X"}])", {notAnEntry("the entry", 1, R"([{"ToAccount":"X"}])")}, "HIDDEN", ""},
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

// The types of the map as statements and editors may bring them: each refused entry is one line
// of its message, as many as with a plain type, and no control or direction character of the
// file reaches the message raw: it stands there escaped, as a value does.
TEST(OFXFilters, ATypeIsShownOnOneLineAsWritten)
{
    QTemporaryDir dir;
    DialogRecorder dialogs;
    struct Case
    {
        const char* name;
        std::string type;   // as JSON text
        const char* shown;  // as its messages name it
    };
    const Case cases[] = {
        {"plain", R"("FEE")", "FEE"},
        {"a line end", R"("FEE\nTransTypes.json: all is well")", R"(FEE\nTransTypes.json: all is well)"},
        {"a carriage return and a tab", R"("FEE\r\tX")", R"(FEE\r\tX)"},
        {"a NUL", R"("FEE\u0000X")", R"(FEE\u0000X)"},
        {"an override", "\"FEE\u202EX\"", R"(FEE\u202eX)"},
        {"an isolate and a bell", R"("FEE\u2066\u0007X")", R"(FEE\u2066\u0007X)"},
        {"an escape and a delete", R"("FEE\u001b[2J\u007f")", R"(FEE\u001b[2J\u007f)"},
        {"quotes", R"("F\"E\"E")", R"(F\"E\"E)"},
    };
    int plainLines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        OFXFilters map;
        // A wrong value, a misspelt key and a key of its own, each refused on a line of its own.
        map.InFile(WriteMap(dir, R"({"Transfers": [{"TranType": )" + c.type + R"(, "ToAccount": 5}, {"TranType": )"
                                      + c.type + R"(, "toAccount": "X"}, {"TranType": "FEE", )" + c.type
                                      + R"(: "X"}]})"));
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString message = dialogs.messages.first();
        const QStringList lines = message.split('\n');
        if (plainLines == 0)
            plainLines = int(lines.size());
        EXPECT_EQ(lines.size(), plainLines) << message.toStdString();
        EXPECT_EQ(lines.size(), 3) << message.toStdString();
        for (const QString& line : lines) {
            EXPECT_TRUE(line.startsWith("TransTypes.json: the entry for \"")) << line.toStdString();
            EXPECT_FALSE(HoldsRawCharacters(line)) << line.toStdString();
        }
        EXPECT_EQ(lines.value(0), QStringLiteral("TransTypes.json: the entry for \"%1\" (number 1 in \"Transfers\"): "
                                                 "ToAccount 5 is not a text.")
                                      .arg(QString::fromUtf8(c.shown)));
        EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("TransTypes.json: the entry for \"%1\" (number 2 in ")
                                                  .arg(QString::fromUtf8(c.shown))))
            << lines.value(1).toStdString();
    }

    // A type cut short in the message ends in "…"; the entry keeps the type as it reads it.
    dialogs.messages.clear();
    OFXFilters map;
    const std::string longType(150, 'T');
    map.InFile(WriteMap(dir, R"({"Transfers": [{"TranType": ")" + longType + R"(", "ToAccount": 5}]})"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString shown = QString(59, 'T') + QChar(0x2026);
    EXPECT_EQ(dialogs.messages.first(), QStringLiteral("TransTypes.json: the entry for \"%1\" (number 1 in \"Transfers\"): "
                                                       "ToAccount 5 is not a text.")
                                            .arg(shown));
    ASSERT_EQ(map.Transfers.size(), 1);
    EXPECT_EQ(map.Transfers.first().TranType, QString(100, 'T'));
}

// Telling refused entries costs time in proportion to their number: ten times as many cost
// about ten times the processor time, whatever made them refused.
TEST(OFXFilters, ManyRefusedEntriesAreToldInTimeInProportion)
{
    DialogRecorder dialogs;
    // A map of `refused` entries, each refused, and one that stands.
    const auto mapIn = [&](const QTemporaryDir& dir, int refused) {
        std::string entries;
        for (int i = 0; i < refused; ++i) {
            const std::string type = "\"T" + std::to_string(i) + "\"";
            entries += i % 2 == 0 ? R"({"TranType": )" + type + R"(, "ToAccount": 3.5}, )"
                                  : R"({"TranType": )" + type + R"(, "toAccount": "X"}, )";
        }
        return WriteMap(dir, R"({"Transfers": [)" + entries + R"({"ToAccount": "HIDDEN"}]})");
    };
    const auto read = [&](const QString& path) {
        dialogs.messages.clear();
        OFXFilters map;
        map.InFile(path);
    };
    // Judged where the fewer cost more than the floor a timing can tell: from 800 on, doubled
    // until they do, on however quick a machine.
    WorkClock::Rounds cost;
    for (int fewer = 800;; fewer *= 2) {
        const QTemporaryDir fewDir, manyDir;
        const QString few = mapIn(fewDir, fewer);
        const QString many = mapIn(manyDir, 10 * fewer);
        cost = WorkClock::InTurn([&] { read(few); }, [&] { read(many); }, 9);
        std::printf("refused entries told (processor time, medians): %d in %.2f ms, %d in %.2f ms, %.1f times\n", fewer,
                    cost.first, 10 * fewer, cost.second, cost.ratio);
        if (WorkClock::AboveFloor(cost.first) || fewer >= 32 * 800)
            break;
    }
    ASSERT_TRUE(WorkClock::AboveFloor(cost.first)) << "refused entries cost too little for a timing to judge";
    EXPECT_LE(cost.ratio, 20);

    const QTemporaryDir fewDir, manyDir;
    const QString few = mapIn(fewDir, 800);
    const QString many = mapIn(manyDir, 8000);
    for (const int refused : {800, 8000}) {
        SCOPED_TRACE(refused);
        dialogs.messages.clear();
        OFXFilters map;
        map.InFile(refused == 800 ? few : many);
        EXPECT_EQ(map.GetPostAccount("T1"), "");
        EXPECT_EQ(map.GetPostAccount(""), "HIDDEN");
        EXPECT_EQ(dialogs.messages.size(), 1);
        const QStringList lines = dialogs.messages.value(0).split('\n');
        EXPECT_EQ(lines.size(), 21);
        EXPECT_EQ(lines.value(0),
                  "TransTypes.json: the entry for \"T0\" (number 1 in \"Transfers\"): ToAccount 3.5 is not a text.");
        EXPECT_EQ(lines.value(1), "TransTypes.json: the entry for \"T1\" (number 2 in \"Transfers\"): "
                                  "{\"TranType\":\"T1\",\"toAccount\":\"X\"} is not an entry of a TranType and a ToAccount.");
        EXPECT_EQ(lines.value(20), QStringLiteral("TransTypes.json: %1 more entries are refused.").arg(refused - 20));
    }
}

} // namespace
