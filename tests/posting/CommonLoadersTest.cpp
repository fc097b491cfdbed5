/*
 * Checks the loaders that fill Common's shared values from JSON control files. SetUp points Common
 * at a temporary folder and fixes today's date; a test then writes a file there, calls a loader
 * and reads the values back through Common, with any message caught by the dialog recorder. Those
 * values outlive a test, so TearDown clears the VAT table, the VAT account, the folder and the
 * date.
 */
#include "ControlFileSupport.h"
#include "support/DialogRecorder.h"

#include "core/Common.h"
#include "core/kvExtendsDate.h"
#include "posting/CommonLoaders.h"
#include "posting/CommonVAT.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

class CommonLoaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Common::folderJSON = dir.path();
        // One day before the 6 April year start used below, so that test first expects a start in
        // the previous calendar year.
        kvExtendsDate::SetToday(QDate(2024, 4, 5));
    }
    void TearDown() override
    {
        kvExtendsDate::SetToday(QDate());
        Common::VATRates.clear();
        Common::VATAccount.clear();
        Common::folderJSON.clear();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    // The test framework builds a new fixture for each test, so each one starts with an empty
    // folder, deleted again with the fixture.
    QTemporaryDir dir;
    DialogRecorder dialogs;
};

} // namespace

TEST_F(CommonLoaders, VATRatesAndLookUps)
{
    // Longer than the 60 characters a description keeps. Below, the full 70 letters find nothing
    // and 60 find the rate, so the table's text is cut but the text looked up is not.
    const std::string longDesc(70, 'L');
    WriteControlFile(Path("VATRates.json"),
                     {{"VATAccount", "2200"},
                      {"Rates", json::array({{{"RateDesc", "Standard"}, {"Display", "Standard 20%"}, {"Percentage", 20}},
                                             {{"RateDesc", "STANDARD"}, {"Display", "Second"}, {"Percentage", 5}},
                                             {{"RateDesc", "Old"}, {"Display", "Old rate"}, {"Percentage", 17.5}},
                                             {{"RateDesc", longDesc}, {"Percentage", 1}}})}});
    Common::loadVATRates();
    EXPECT_EQ(Common::VATAccount, "2200");
    ASSERT_EQ(Common::VATRates.size(), 4);
    // The file holds percent and the look-up gives a fraction: 20 becomes 0.2.
    EXPECT_DOUBLE_EQ(Common::VATPercent("standard"), 0.2);   // the first of two, any case
    EXPECT_EQ(Common::VATDisplay("STANDARD"), "Standard 20%");
    EXPECT_DOUBLE_EQ(Common::VATPercent("Old"), 0.175);
    // An unknown description gives zero and an empty text, without a message, so a caller cannot
    // tell it from a real rate of 0 %.
    EXPECT_EQ(Common::VATPercent("Missing"), 0.0);
    EXPECT_EQ(Common::VATDisplay("Missing"), "");
    EXPECT_EQ(Common::VATPercent(QString::fromStdString(longDesc)), 0.0);
    EXPECT_DOUBLE_EQ(Common::VATPercent(QString(60, u'L')), 0.01);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(CommonLoaders, VATRatesThatFailTheOriginTestLeaveAnEmptyTable)
{
    WriteControlFile(Path("VATRates.json"),
                     {{"VATAccount", "2200"}, {"Rates", json::array({{{"RateDesc", "S"}, {"Percentage", 20}}})}},
                     "stolen");
    // A value left from an earlier load, to show that a failed load clears the account instead of
    // keeping it.
    Common::VATAccount = "old";
    Common::loadVATRates();
    EXPECT_EQ(Common::VATAccount, "");
    EXPECT_TRUE(Common::VATRates.isEmpty());
    EXPECT_EQ(Common::VATPercent("S"), 0.0);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0], "Invalid Copyright notice for JSON File.\n\nFile: VATRates.json");
}

TEST_F(CommonLoaders, DaybookNamesAreListedSortedWithoutTheTemplate)
{
    QDir(dir.path()).mkpath("SalesDayBook/Old");
    // Opening for writing is enough to create each file. They stay empty, so the list is made from
    // names and not from contents.
    for (const char* name : {"Standard.json", "skel.json", ".DS_Store", "notes.txt", "Cash.JSON"})
        QFile(Path(QStringLiteral("SalesDayBook/") + name)).open(QIODevice::WriteOnly);
    Common::loadSDBJSON();
    // The second call must replace the list; if it appended, each name would appear twice.
    Common::loadSDBJSON();
    EXPECT_EQ(Common::SDBJson, (QStringList{"Cash", "Standard"}));

    Common::loadEDBJSON();   // the folder is created when missing
    EXPECT_TRUE(Common::EDBJson.isEmpty());
    EXPECT_TRUE(QFileInfo(Path("ExpensesDayBook")).isDir());
}

TEST_F(CommonLoaders, YearStartAndProfitAndLossAccounts)
{
    WriteControlFile(Path("YearStart.json"),
                     {{"AccruedPLAccount", "3100"}, {"PandLAccount", "pandl"}, {"StartMonth", 4}, {"StartDay", 6}});
    Common::SetYearStart();
    // On 5 April the start of 6 April 2024 is still ahead, so the year began in 2023. Below, with
    // today on 6 April itself, the new year has begun.
    EXPECT_EQ(Common::YearStart, QDate(2023, 4, 6));
    EXPECT_EQ(Common::ProfitLossAccount, "PANDL");
    EXPECT_EQ(Common::AccruedProfitLossAccount, "3100");
    kvExtendsDate::SetToday(QDate(2024, 4, 6));
    Common::SetYearStart();
    EXPECT_EQ(Common::YearStart, QDate(2024, 4, 6));

    // Unreadable: the calendar year, never a missing date.
    WriteControlFile(Path("YearStart.json"), {{"StartMonth", 4}}, "nobody");
    Common::SetYearStart();
    EXPECT_EQ(Common::YearStart, QDate(2024, 1, 1));
    EXPECT_EQ(Common::ProfitLossAccount, "");
}
