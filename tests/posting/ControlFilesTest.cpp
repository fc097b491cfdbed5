/*
 * Checks the classes that read and write the control files: daybook definitions, VAT rates, the
 * year start, account lists and the list of daybook names. Most tests write a file with
 * WriteControlFile, load it with InFile, and compare either the members or the file after a save.
 * The rule running through them is that an object saves only what it read properly or was given in
 * full, and that a refused save leaves the disk as it was. Today's date is fixed for each test
 * because saves stamp it and the year start depends on it.
 */
#include "ControlFileSupport.h"
#include "support/DialogRecorder.h"
#include "support/PipeWatch.h"

#include "core/kvExtendsDate.h"
#include "posting/ChangedAccounts.h"
#include "posting/DayBookFolder.h"
#include "posting/DayBookInOut.h"
#include "posting/DefaultAccounts.h"
#include "posting/SDayBook.h"
#include "posting/V_Rates.h"
#include "posting/YearInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

class ControlFiles : public ::testing::Test
{
protected:
    // Saves put this date in FileDate, which the tests compare as 2024-05-20. It also makes two
    // saves comparable byte for byte.
    void SetUp() override { kvExtendsDate::SetToday(QDate(2024, 5, 20)); }
    void TearDown() override { kvExtendsDate::SetToday(QDate()); }
    QString Path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    DialogRecorder dialogs;
};

// Gives the keys in file order, since the ordered JSON type does not sort them. Comparing the
// result with a vector therefore checks the order on disk as well as the names.
std::vector<std::string> Keys(const json& node)
{
    std::vector<std::string> keys;
    for (auto it = node.begin(); it != node.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// One id is in lower case and one in upper case, so a reader that changed the case would be
// noticed.
const json kSixtyForty = {{"VATBasis", "Standard"},
                          {"PostTo", json::array({{{"AccountID", "sales1"}, {"Percentage", 60}},
                                                  {{"AccountID", "SALES2"}, {"Percentage", 40}}})}};

} // namespace

// Shares are percent on disk and fractions in memory: 60 is read as 0.6 and written again as 60.
TEST_F(ControlFiles, DaybookDefinitionReadsFractionsAndWritesPercent)
{
    DayBookInOut definition;
    definition.InFile(WriteControlFile(Path("Shop.json"), kSixtyForty));
    ASSERT_TRUE(definition.Loaded());
    EXPECT_EQ(definition.VATBasis, "Standard");
    ASSERT_EQ(definition.Posting.size(), 2);
    EXPECT_EQ(definition.Posting[0].acctid, "sales1");   // case kept on reading
    EXPECT_DOUBLE_EQ(definition.Posting[0].percentage, 0.6);
    EXPECT_DOUBLE_EQ(definition.Posting[1].percentage, 0.4);

    // SaveFile writes to outFile, which may be the very path that was read.
    definition.outFile = Path("Shop.json");
    ASSERT_TRUE(definition.SaveFile());
    const json saved = FileJSON(Path("Shop.json"));
    EXPECT_EQ(Keys(saved), (std::vector<std::string>{"FileInfo", "Body"}));
    EXPECT_EQ(Keys(saved["FileInfo"]),
              (std::vector<std::string>{"FileName", "FileType", "FileAuthor", "FileDate", "Copyright"}));
    EXPECT_EQ(saved["FileInfo"]["FileAuthor"], "Tester");
    EXPECT_EQ(saved["FileInfo"]["FileDate"], "2024-05-20");
    EXPECT_TRUE(JSONIn::PassesOriginTest(QString::fromStdString(saved["FileInfo"]["Copyright"])));
    EXPECT_EQ(Keys(saved["Body"]), (std::vector<std::string>{"VATBasis", "PostTo"}));
    EXPECT_EQ(Keys(saved["Body"]["PostTo"][0]), (std::vector<std::string>{"AccountID", "Percentage"}));
    // The share must be written as a JSON number, not as quoted text.
    EXPECT_TRUE(saved["Body"]["PostTo"][0]["Percentage"].is_number());
    EXPECT_EQ(saved["Body"]["PostTo"][0]["Percentage"].get<double>(), 60.0);
    EXPECT_EQ(saved["Body"]["PostTo"][1]["Percentage"].get<double>(), 40.0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ControlFiles, DaybookDefinitionSavedReadsBackIdenticalAndSavesAgain)
{
    // The editor's round: read, shares into percent, edit, Balanced, back to fractions, save.
    DayBookInOut first;
    first.InFile(WriteControlFile(Path("Split.json"), kSixtyForty));
    // Balanced looks for a total of 100, not 1, so the fractions from InFile have to be turned
    // into percent before it is called.
    for (auto& entry : first.Posting)
        entry.percentage *= 100.0;
    first.Posting[0].percentage = 16.1;
    first.Posting[1].percentage = 48.2;
    // AddPosting puts the id in upper case, so SALES3 is what gets saved, while ids that come from
    // a file keep their case.
    first.AddPosting("sales3", 35.7);
    ASSERT_TRUE(first.Balanced());
    // SaveFile multiplies by 100 itself. Without this step 16.1 would be saved as 1610.
    for (auto& entry : first.Posting)
        entry.percentage /= 100.0;
    first.outFile = Path("Split.json");
    ASSERT_TRUE(first.SaveFile());
    const QByteArray once = FileBytes(Path("Split.json"));
    const json saved = FileJSON(Path("Split.json"));
    // Exact comparison on purpose: 16.1 divided by 100 and multiplied again need not give the same
    // double, yet the file must say 16.1 and not a neighbouring value.
    EXPECT_EQ(saved["Body"]["PostTo"][0]["Percentage"].get<double>(), 16.1);
    EXPECT_EQ(saved["Body"]["PostTo"][1]["Percentage"].get<double>(), 48.2);
    EXPECT_EQ(saved["Body"]["PostTo"][2]["Percentage"].get<double>(), 35.7);
    EXPECT_EQ(saved["Body"]["PostTo"][2]["AccountID"], "SALES3");

    // A read and a save with no edit between them must not drift, or a definition would change a
    // little each time it is saved.
    DayBookInOut second;
    second.InFile(Path("Split.json"));
    second.outFile = Path("Split.json");
    ASSERT_TRUE(second.SaveFile());
    EXPECT_EQ(FileBytes(Path("Split.json")), once);
}

TEST_F(ControlFiles, DaybookDefinitionBalancedInHundredths)
{
    struct Case { QVector<double> shares; bool balanced; };
    // Neither each share nor the total may simply be rounded to two places. 33.333, 33.333 and
    // 33.334 balance, though rounded one by one they make 99.99; 100.004 does not, though it
    // rounds to 100.00. Negative shares count, so 150 and -50 balance. An empty list does not
    // balance, and neither do fractions such as 0.6 and 0.4.
    const Case cases[] = {
        {{60, 40}, true}, {{0.6, 0.4}, false}, {{}, false}, {{33.33, 33.33, 33.34}, true},
        {{16.1, 48.2, 35.7}, true}, {{150, -50}, true}, {{60, 39.99}, false},
        {{12.345, 87.655}, true}, {{100.004}, false}, {{33.333, 33.333, 33.334}, true},
    };
    for (const Case& c : cases) {
        DayBookInOut definition;
        for (double share : c.shares)
            definition.AddPosting("A", share);
        EXPECT_EQ(definition.Balanced(), c.balanced) << c.shares.size();
    }
}

TEST_F(ControlFiles, DaybookDefinitionEditing)
{
    DayBookInOut definition;
    definition.AddPosting("untitled", 0);
    definition.AddPosting("b", 50);
    // AddPosting stores the number as given, without scaling it, so the caller decides whether the
    // list holds percent or fractions.
    definition.AddPosting("c", 0.005);
    EXPECT_EQ(definition.Posting[0].acctid, "UNTITLED");
    EXPECT_EQ(definition.Posting[1].percentage, 50.0);
    // Positions outside the list are ignored. With three shares, -1 and 3 lie just beyond either
    // end.
    definition.RemovePosting(-1);
    definition.RemovePosting(3);
    EXPECT_EQ(definition.Posting.size(), 3);
    definition.RemovePosting(0);
    ASSERT_EQ(definition.Posting.size(), 2);
    EXPECT_EQ(definition.Posting[0].acctid, "B");

    // A new definition: nothing without outFile; with it, a complete file.
    EXPECT_FALSE(definition.SaveFile());
    // Assigned directly, so these are fractions and are saved as 0.5 and 150 percent. They total
    // 150.5, which shows that SaveFile does not ask for a balance; a caller that needs one calls
    // Balanced first.
    definition.Posting = {{"X", 0.005}, {"Y", 1.5}};
    // No file was read to supply the envelope, so the name and type are set by hand. The author is
    // not set and is saved as an empty text.
    definition.FileName = "New";
    definition.FileType = "Daybook Control File";
    definition.outFile = Path("New.json");
    ASSERT_TRUE(definition.SaveFile());
    const json saved = FileJSON(Path("New.json"));
    EXPECT_EQ(saved["FileInfo"]["FileAuthor"], "");
    EXPECT_EQ(saved["Body"]["PostTo"][0]["Percentage"].get<double>(), 0.5);
    EXPECT_EQ(saved["Body"]["PostTo"][1]["Percentage"].get<double>(), 150.0);
    // SDayBook must accept what DayBookInOut writes, as both work on the same format.
    SDayBook reread;
    reread.InFile(Path("New.json"));
    EXPECT_TRUE(reread.Loaded());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The VAT basis may be missing (the reader keeps its own); a share must name both its account
// and its percentage, or the definition is damaged and nothing is taken from it.
TEST_F(ControlFiles, DaybookDefinitionMissingMembers)
{
    SDayBook reader;
    // Set before the read, to show that a file without a VATBasis leaves the member alone instead
    // of emptying it.
    reader.VATBasis = "kept";
    reader.InFile(WriteControlFile(Path("Odd.json"), {{"PostTo", json::array({{{"AccountID", "SALES"}, {"Percentage", 100}}})}}));
    EXPECT_TRUE(reader.Loaded());
    EXPECT_EQ(reader.VATBasis, "kept");
    ASSERT_EQ(reader.Posting.size(), 1);
    EXPECT_EQ(reader.Posting[0].percentage, 1.0);

    struct Case { json share; QString message; };
    // The account is tested before the percentage, so a share with neither is reported for its
    // AccountID. Members are found by name: the 100 under Note does not stand in for a Percentage.
    const Case cases[] = {
        {json::object(), "Odd.json: PostTo {} is not a share with an AccountID."},
        {{{"AccountID", "SALES"}}, "Odd.json: PostTo {\"AccountID\":\"SALES\"} is not a share with a Percentage."},
        {{{"Percentage", 100}}, "Odd.json: PostTo {\"Percentage\":100} is not a share with an AccountID."},
        {{{"AccountID", "SALES"}, {"Note", 100}},
         "Odd.json: PostTo {\"AccountID\":\"SALES\",\"Note\":100} is not a share with a Percentage."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const QString path = WriteControlFile(Path("Odd.json"), {{"VATBasis", "S"}, {"PostTo", json::array({c.share})}});
        SDayBook missing;
        missing.InFile(path);
        EXPECT_FALSE(missing.Loaded());
        EXPECT_TRUE(missing.Posting.isEmpty());
        // Both readers get the same damaged file. SDayBook shows the damage by staying unloaded
        // and empty, while DayBookInOut also gives the text through Damage, with the offending
        // share quoted as compact JSON.
        DayBookInOut editor;
        editor.InFile(path);
        EXPECT_EQ(editor.Damage(), c.message);
    }

    // An id that is too long is cut to 150 characters, and the definition still loads.
    SDayBook longId;
    longId.InFile(WriteControlFile(Path("Long.json"),
                                   {{"PostTo", json::array({{{"AccountID", std::string(170, 'x')}, {"Percentage", 100}}})}}));
    ASSERT_EQ(longId.Posting.size(), 1);
    EXPECT_EQ(longId.Posting[0].acctid.size(), 150);
}

// Three kinds of file get a notice that fails the origin test. Each object then has nothing of the
// file in it, so a save would replace the user's content with blanks; each must refuse instead.
TEST_F(ControlFiles, FailedReadIsNeverWrittenBack)
{
    const QString rates = WriteControlFile(Path("VATRates.json"),
                                           {{"VATAccount", "VAT"}, {"Rates", json::array({{{"RateDesc", "S"}}})}},
                                           "Copyright someone else");
    const QByteArray before = FileBytes(rates);
    V_Rates reader;
    reader.InFile(rates);
    EXPECT_FALSE(reader.Loaded());
    EXPECT_FALSE(reader.SaveData());
    EXPECT_EQ(FileBytes(rates), before);

    const QString year = WriteControlFile(Path("YearStart.json"), {{"StartMonth", 4}}, "nobody");
    YearInfo yearInfo;
    yearInfo.InFile(year);
    // YearInfo leaves the date invalid after a failed read. The fallback to 1 January belongs to
    // Common::SetYearStart, not to this class.
    EXPECT_FALSE(yearInfo.Start.isValid());
    EXPECT_FALSE(yearInfo.SaveData());

    const QString shop = WriteControlFile(Path("Shop.json"), kSixtyForty, "nobody");
    DayBookInOut definition;
    definition.InFile(shop);
    definition.outFile = shop;
    EXPECT_FALSE(definition.SaveFile());
    // Only the body is compared here, which is enough to show that the 60 and 40 shares survived.
    EXPECT_EQ(FileJSON(shop)["Body"], kSixtyForty);

    // Three envelope messages, then one refusal for each writer.
    ASSERT_EQ(dialogs.messages.size(), 6);
    // The messages come in pairs, in the order the files were tried: the failed read at 0, 2 and
    // 4, and the refused save that follows it at 1, 3 and 5.
    EXPECT_TRUE(dialogs.messages[1].startsWith("The VAT rates were not saved"));
    EXPECT_TRUE(dialogs.messages[3].startsWith("The year start was not saved"));
    EXPECT_TRUE(dialogs.messages[5].startsWith("The daybook definition was not saved"));
}

// Rates stay in percent in this class, 20 as 20.0, unlike daybook shares. An empty rate object is
// accepted as a blank description at 0 %, where an empty share would damage a daybook definition.
TEST_F(ControlFiles, VATRatesReadAndWrittenBackInOrder)
{
    const json body = {{"VATAccount", "VAT"},
                       {"Rates", json::array({{{"RateDesc", "Standard"}, {"Display", "Standard 20%"}, {"Percentage", 20}},
                                              {{"RateDesc", "reduced"}, {"Display", "Reduced"}, {"Percentage", 17.5}},
                                              json::object()})}};
    V_Rates rates;
    rates.InFile(WriteControlFile(Path("VATRates.json"), body));
    ASSERT_TRUE(rates.Loaded());
    EXPECT_EQ(rates.VatAccount, "VAT");
    ASSERT_EQ(rates.v_Rates.size(), 3);
    EXPECT_EQ(rates.v_Rates[0].percentage, 20.0);
    EXPECT_EQ(rates.v_Rates[1].Desc, "reduced");
    EXPECT_EQ(rates.v_Rates[2].Desc, "");
    EXPECT_EQ(rates.v_Rates[2].percentage, 0.0);

    // There are three rates, so -1 and 3 are out of range and ignored; 2 then removes the blank
    // one, and the added rate takes its place at the end.
    rates.RemoveRate(-1);
    rates.RemoveRate(3);
    rates.RemoveRate(2);
    rates.AddRate("?", "Untitled", 0);
    ASSERT_TRUE(rates.SaveData());
    const json saved = FileJSON(Path("VATRates.json"));
    EXPECT_EQ(Keys(saved["FileInfo"]),
              (std::vector<std::string>{"FileName", "FileType", "FileAuthor", "FileDate", "Copyright"}));
    EXPECT_EQ(saved["FileInfo"]["FileName"], "VATRates.json");
    EXPECT_EQ(saved["FileInfo"]["FileType"], "Test File");
    EXPECT_EQ(saved["FileInfo"]["FileAuthor"], "Tester");
    EXPECT_EQ(saved["FileInfo"]["FileDate"], "2024-05-20");
    // The envelope that was read goes back unchanged apart from FileDate, so the notice keeps its
    // own year.
    EXPECT_EQ(saved["FileInfo"]["Copyright"], JSONIn::CopyrightNotice(2024).toStdString());
    EXPECT_EQ(Keys(saved["Body"]), (std::vector<std::string>{"VATAccount", "Rates"}));
    EXPECT_EQ(Keys(saved["Body"]["Rates"][0]), (std::vector<std::string>{"RateDesc", "Display", "Percentage"}));
    EXPECT_EQ(saved["Body"]["Rates"][1]["Percentage"].get<double>(), 17.5);
    EXPECT_EQ(saved["Body"]["Rates"][2], (json{{"RateDesc", "?"}, {"Display", "Untitled"}, {"Percentage", 0}}));

    // Saved again unchanged: the same bytes.
    const QByteArray once = FileBytes(Path("VATRates.json"));
    V_Rates again;
    again.InFile(Path("VATRates.json"));
    ASSERT_TRUE(again.SaveData());
    EXPECT_EQ(FileBytes(Path("VATRates.json")), once);
}

TEST_F(ControlFiles, VATRateOfMinusOneHundredIsRefused)
{
    V_Rates rates;
    // A body without Rates loads as an empty list and is not an error.
    rates.InFile(WriteControlFile(Path("VATRates.json"), {{"VATAccount", "VAT"}}));
    EXPECT_TRUE(rates.v_Rates.isEmpty());
    const QByteArray before = FileBytes(Path("VATRates.json"));
    // AddRate accepts the value; the check is made when saving. The limit itself is refused, while
    // -99.5 below passes.
    rates.AddRate("BAD", "Bad", -100);
    EXPECT_FALSE(rates.SaveData());
    EXPECT_EQ(FileBytes(Path("VATRates.json")), before);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0], "The VAT rate BAD is -100 % or below and cannot be used.");
    // A refusal for a bad rate does not lock the object: once the value is corrected, the same
    // object saves. After a failed read there is no such way back in these tests.
    rates.v_Rates[0].percentage = -99.5;
    EXPECT_TRUE(rates.SaveData());
}

TEST_F(ControlFiles, YearStartFromMonthAndDay)
{
    struct Case { QDate today; json body; QDate start; };
    // The start is the latest one not after today: with 1 April, 15 March 2024 gives 2023, while 1
    // April itself gives 2024. A missing or zero month or day counts as 1. A day the month lacks
    // falls back to its last day, so 31 June becomes 30 June and 30 February 2023 becomes the
    // 28th.
    const Case cases[] = {
        {QDate(2024, 3, 15), {{"StartMonth", 4}, {"StartDay", 1}}, QDate(2023, 4, 1)},
        {QDate(2024, 4, 1), {{"StartMonth", 4}, {"StartDay", 1}}, QDate(2024, 4, 1)},
        {QDate(2024, 4, 2), {{"StartMonth", 4}, {"StartDay", 1}}, QDate(2024, 4, 1)},
        {QDate(2024, 4, 5), {{"StartMonth", 4}, {"StartDay", 6}}, QDate(2023, 4, 6)},
        {QDate(2024, 4, 6), {{"StartMonth", 4}, {"StartDay", 6}}, QDate(2024, 4, 6)},
        {QDate(2024, 8, 31), json::object(), QDate(2024, 1, 1)},
        {QDate(2024, 8, 31), {{"StartMonth", 0}, {"StartDay", 0}}, QDate(2024, 1, 1)},
        {QDate(2024, 7, 31), {{"StartMonth", 6}, {"StartDay", 31}}, QDate(2024, 6, 30)},
        {QDate(2023, 3, 31), {{"StartMonth", 2}, {"StartDay", 30}}, QDate(2023, 2, 28)},
    };
    for (const Case& c : cases) {
        kvExtendsDate::SetToday(c.today);
        YearInfo info;
        // Each pass writes over the same file, so today has to be set before InFile, which works
        // out Start as it reads.
        info.InFile(WriteControlFile(Path("YearStart.json"), c.body));
        EXPECT_EQ(info.Start, c.start) << c.today.toString().toStdString() << " " << c.body.dump();
    }
}

TEST_F(ControlFiles, YearStartWrittenBackInOrder)
{
    YearInfo info;
    info.InFile(WriteControlFile(Path("YearStart.json"), {{"AccruedPLAccount", "accpl"},
                                                          {"PandLAccount", "pandl"},
                                                          {"StartMonth", 0},
                                                          {"StartDay", 6}}));
    // InFile puts both accounts in upper case, but SaveData writes the members as they stand,
    // which is why newpl reaches the file in lower case.
    EXPECT_EQ(info.AccPL, "ACCPL");
    EXPECT_EQ(info.YearPL, "PANDL");
    info.YearPL = "newpl";
    ASSERT_TRUE(info.SaveData());
    json saved = FileJSON(Path("YearStart.json"));
    EXPECT_EQ(Keys(saved["Body"]),
              (std::vector<std::string>{"AccruedPLAccount", "PandLAccount", "StartMonth", "StartDay"}));
    // Month 0 was read as 1, and the save writes that corrected value instead of the 0 it came
    // from.
    EXPECT_EQ(saved["Body"], (json{{"AccruedPLAccount", "ACCPL"}, {"PandLAccount", "newpl"},
                                   {"StartMonth", 1}, {"StartDay", 6}}));
    EXPECT_EQ(saved["FileInfo"]["FileDate"], "2024-05-20");

    // A start on the 31st stays the 31st; a changed Start is what is saved.
    YearInfo june;
    june.InFile(WriteControlFile(Path("YearStart.json"), {{"StartMonth", 6}, {"StartDay", 31}}));
    // Start holds 30 June here, because June has no 31st. Saving the day from Start would turn 31
    // into 30 without the user having changed anything.
    ASSERT_TRUE(june.SaveData());
    EXPECT_EQ(FileJSON(Path("YearStart.json"))["Body"]["StartDay"], 31);
    june.Start = QDate(june.Start.year(), 9, 15);
    ASSERT_TRUE(june.SaveData());
    saved = FileJSON(Path("YearStart.json"));
    EXPECT_EQ(saved["Body"]["StartMonth"], 9);
    EXPECT_EQ(saved["Body"]["StartDay"], 15);

    // Nothing was ever read, so there is nothing to save. This refusal is silent, unlike the one
    // after a failed read, which shows a message.
    YearInfo never;
    EXPECT_FALSE(never.SaveData());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ControlFiles, DefaultAccountsList)
{
    DefaultAccounts reader;
    // A type keeps its first letter as written, so Bank gives B and e stays e. Ids are cut to 100
    // characters, their spaces are kept, and a missing description is empty. " 1200 " and "1200"
    // therefore stay two separate entries.
    reader.InFile(WriteControlFile(
        Path("DefaultAccounts.json"),
        {{"Account", json::array({{{"AcctID", "1200"}, {"Type", "Bank"}, {"Desc", "Cash at bank"}},
                                  {{"AcctID", std::string(120, 'A')}, {"Type", "A"}},
                                  {{"AcctID", " 1200 "}, {"Type", "e"}, {"Desc", "Other"}}})}}));
    ASSERT_EQ(reader.Account.size(), 3);
    EXPECT_EQ(reader.Account[0].type, "B");
    EXPECT_EQ(reader.Account[0].desc, "Cash at bank");
    EXPECT_EQ(reader.Account[1].acctid.size(), 100);
    EXPECT_EQ(reader.Account[1].desc, "");
    EXPECT_EQ(reader.Account[2].acctid, " 1200 ");
    EXPECT_EQ(reader.Account[2].type, "e");

    // The same reader is used again: a new read must replace the earlier three accounts, not add
    // to them.
    reader.InFile(WriteControlFile(Path("Other.json"), {{"Account", json::array()}}));
    EXPECT_TRUE(reader.Account.isEmpty());
}

TEST_F(ControlFiles, AccountChangesLists)
{
    ChangedAccounts reader;
    // As in the default accounts, spaces in an id stay and a type is cut to its first letter, but
    // here ids stop at 60 characters. The second entry gives nothing but an id, so it also shows
    // that the other members may be missing.
    reader.InFile(WriteControlFile(
        Path("AccountChanges.json"),
        {{"Add", json::array({{{"AcctID", " 4000 "}, {"AccountType", "Expense"}, {"AcName", "Travel"},
                               {"AcDesc", "Travel costs"}, {"OpBal", 100.5}, {"Notes", "line one\nline two"}},
                              {{"AcctID", std::string(70, 'x')}}})},
         {"Delete", json::array({{{"AcctID", " 1200"}}})}}));
    ASSERT_EQ(reader.AddList.size(), 2);
    EXPECT_EQ(reader.AddList[0].AcctID, " 4000 ");
    EXPECT_EQ(reader.AddList[0].AcctType, "E");
    EXPECT_EQ(reader.AddList[0].OpBal.ToText(), "100.50");
    // The file gives no credit limit, and a missing amount reads as zero.
    EXPECT_TRUE(reader.AddList[0].CreditLimit.IsZero());
    // A line break in the notes is held as ± in memory, so code that shows them has to turn it
    // back.
    EXPECT_EQ(reader.AddList[0].Notes, QString::fromUtf8("line one±line two"));
    EXPECT_EQ(reader.AddList[1].AcctID.size(), 60);
    ASSERT_EQ(reader.DeleteList.size(), 1);
    EXPECT_EQ(reader.DeleteList[0].AcctID, " 1200");

    // This file has no Add member. The list must still be emptied, or the additions from the
    // previous file would be applied again.
    reader.InFile(WriteControlFile(Path("Only.json"), {{"Delete", json::array({{{"AcctID", "9"}}})}}));
    EXPECT_TRUE(reader.AddList.isEmpty());
    EXPECT_EQ(reader.DeleteList.size(), 1);
}

TEST_F(ControlFiles, DaybookNameLists)
{
    QDir folder(dir.path());
    folder.mkdir("Old");
    // The names cover each reason to be left out: the skeleton in another case, hidden files,
    // another suffix and, above, a folder. B.JSON shows that the suffix may be in either case.
    for (const char* name : {"Standard.json", "Skel.json", ".DS_Store", "notes.txt", "a.json.json", "B.JSON",
                             ".hidden.json", "Zero Rated.json"})
        QFile(folder.filePath(name)).open(QIODevice::WriteOnly);
    // Sorting ignores case, so a.json comes before B and B before Standard. One suffix is removed
    // and no more, which turns a.json.json into a.json.
    EXPECT_EQ(DayBookFolder::Names(dir.path()), (QStringList{"a.json", "B", "Standard", "Zero Rated"}));
    EXPECT_TRUE(DayBookFolder::Names(folder.filePath("Missing")).isEmpty());

    // Only a listed name stands for a file: the one the list was made from, whatever its suffix's case.
    for (const char* bad : {"", "../VATRates", "sub/Shop", "a\\b", "..", "x..y", "Shop", "Skel", ".hidden", "b",
                            "notes.txt", "notes", "Old"})
        EXPECT_TRUE(DayBookFolder::FilePath(dir.path(), QString::fromLatin1(bad)).isEmpty()) << bad;
    EXPECT_EQ(DayBookFolder::FilePath(dir.path(), "Standard"), QFileInfo(folder.filePath("Standard.json")).absoluteFilePath());
    EXPECT_EQ(DayBookFolder::FilePath(dir.path(), "B"), QFileInfo(folder.filePath("B.JSON")).absoluteFilePath());
    EXPECT_EQ(DayBookFolder::FilePath(dir.path(), "a.json"), QFileInfo(folder.filePath("a.json.json")).absoluteFilePath());
}

// A control file that became a folder or a named pipe after it was read is not saved over, and
// the message says why; the pipe is never opened.
TEST_F(ControlFiles, ASaveOverSomethingElseSaysWhatStandsThere)
{
    const QString path = QFileInfo(Path("YearStart.json")).absoluteFilePath();
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder" : "pipe");
        YearInfo info;
        // A proper read has to come first. An object that never loaded would refuse to save for
        // that reason, and the check on what stands at the path would not be reached.
        info.InFile(WriteControlFile(path, {{"StartMonth", 4}, {"StartDay", 6}}));
        ASSERT_TRUE(QFile::remove(path));
        // Optional, so that a pipe is made in the second pass alone and can be ended before the
        // path is cleaned up.
        std::optional<PipeWatch> pipe;
        if (folder)
            ASSERT_TRUE(QDir().mkpath(path));
        else
            pipe.emplace(path);
        dialogs.messages.clear();
        EXPECT_FALSE(info.SaveData());
        EXPECT_EQ(dialogs.messages, QStringList{QString("Unable to write JSON File. It is %1, not a file.\n\nFile: %2")
                                                    .arg(folder ? "a folder" : "a named pipe", path)});
        if (pipe) {
            // Opening a named pipe for writing can wait for a reader that never comes, so the kind
            // of file must be found out without opening it.
            EXPECT_FALSE(pipe->Opened());
            EXPECT_TRUE(pipe->StillAPipe());
            pipe.reset();
        }
        // Both removals run in both passes, and the one that does not apply does nothing. The path
        // must be free again, because the next pass writes an ordinary file there.
        QDir(path).removeRecursively();
        QFile::remove(path);
    }
}
