// Statement files as banks and other programs write them, and files that are no
// statements at all, through the real import runs on both engines: each is read whole
// and imported as written, or refused with one message and nothing of it imported.
#include "support/ImportBook.h"

#include "core/Common.h"
#include "controls/list/TypedListGrid.h"
#include "core/kvExtendsDate.h"
#include "db/DBModule.h"
#include "db/imDB.h"
#include "ui/import/ccImportOFX.h"

#include "SourcePaths.h"

#include <QDir>
#include <QFile>
#include <vector>

namespace {

QString Fixture(const QString& name)
{
    return QDir(QStringLiteral(KELVORA_TEST_FIXTURES "/import")).filePath(name);
}

class StatementInputs : public ImportBook
{
protected:
    void SetUp() override
    {
        ImportBook::SetUp();
        if (IsSkipped())
            return;
        kvExtendsDate::SetToday(QDate(2026, 12, 14));
        Common::folderJSON = QDir(home.path()).filePath("json");
        QDir().mkpath(Common::folderJSON);
        QFile map(QDir(Common::folderJSON).filePath("TransTypes.json"));
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        map.write(R"({"FileInfo": {"FileName": "TransTypes", "Copyright": "Copyright © Aldric Software 2025"},
                      "Body": {"Transfers": [{"TranType": "FEE", "ToAccount": "CHARGES"}]}})");
    }
    void TearDown() override
    {
        kvExtendsDate::SetToday(QDate());
        Common::folderJSON.clear();
        ImportBook::TearDown();
    }

    // Imports one file by the run its extension names, into BANK for a QIF file.
    void Import(ccImportOFX& page, const QString& path)
    {
        if (path.endsWith(".qif")) {
            page.ChooseAccount = [](QWidget*) { return QStringLiteral("BANK"); };
            page.ImportQIF({path});
        } else {
            page.ImportOFX({path});
        }
    }

    // The lines waiting, in the order stored: payee, amount and date.
    QStringList Parked()
    {
        QStringList rows;
        for (RecordSetPtr rs = imDB::db->SQLSelect("SELECT Payee, TrnAmt, DtPosted FROM ImpTrans ORDER BY mKey");
             rs && !rs->AtEnd(); rs->MoveNext())
            rows << rs->Field("Payee").StringValue() + "|" + rs->Field("TrnAmt").CurrencyValue().ToText(2) + "|"
                        + rs->Field("DtPosted").DateValue().toString(Qt::ISODate);
        return rows;
    }
    QStringList Posted()
    {
        QStringList rows;
        for (RecordSetPtr rs = imDB::db->SQLSelect("SELECT FITID, AcctID, TrnAmt FROM AcMov ORDER BY mKey");
             rs && !rs->AtEnd(); rs->MoveNext())
            rows << rs->Field("FITID").StringValue() + " " + rs->Field("AcctID").StringValue() + " "
                        + rs->Field("TrnAmt").CurrencyValue().ToText(2);
        return rows;
    }
    qint64 Rows()
    {
        return Count("SELECT COUNT(*) FROM ImpTrans") + Count("SELECT COUNT(*) FROM AcMov")
            + Count("SELECT COUNT(*) FROM Transactions");
    }
    void Empty()
    {
        for (const char* table : {"ImpTrans", "AcMov", "Transactions", "ImpFilters"})
            imDB::db->SQLExecute(QStringLiteral("DELETE FROM %1").arg(table));
    }
    // No text stored with a character that stands for one that could not be read.
    void ExpectNoReplacementCharacter()
    {
        for (RecordSetPtr rs = imDB::db->SQLSelect("SELECT Payee FROM ImpTrans UNION ALL SELECT Payee FROM AcMov");
             rs && !rs->AtEnd(); rs->MoveNext())
            EXPECT_FALSE(rs->Field("Payee").StringValue().contains(QChar(0xFFFD)))
                << rs->Field("Payee").StringValue().toStdString();
    }
    void ExpectSoundBooks()
    {
        EXPECT_EQ(Count("SELECT COUNT(*) FROM (SELECT TranID FROM AcMov GROUP BY TranID "
                        "HAVING ROUND(SUM(TrnAmt), 2) <> 0) AS unbalanced"), 0);
    }
};

TEST_P(StatementInputs, EachFileIsReadWholeOrRefusedWithItsFileAndLine)
{
    struct Case
    {
        const char* file;
        QString message;                             // empty: imported without a word
        QStringList parked;                          // payee|amount|date of the lines left waiting
        QStringList posted;                          // FITID account amount of the movements written
        std::vector<std::pair<QString, QString>> rules;   // payee rules of BANK: text, posting account
    };
    const QString refused = QStringLiteral(". Nothing was imported.");
    const QString oneAccount = QStringLiteral(
        "only one bank, cash or card account's transactions can be imported: export that account alone");
    const QString noBankAccount = QStringLiteral(
        "only a bank, cash or card account's transactions can be imported: export such an account's statement instead");
    const Case cases[] = {
        // A payee inside CDATA, as written.
        {"cdata_payee.ofx", "", {"EFTPOS WDL HANDYWAY ALDI STORE|-23.40|2024-01-15"}, {}, {}},
        {"cdata_payee_xml.ofx", "", {"Fish &amp; Chips <Ltd>  2|-5.00|2024-01-15"}, {}, {}},
        // FITIDs that differ in letter case only are two lines.
        {"fitid_case_xml.ofx", "", {"FIRST|-1.00|2024-01-15", "SECOND|-2.00|2024-01-15"}, {}, {}},
        // Amounts in the forms banks write. A lone comma is the decimal mark in OFX; in QIF
        // commas before groups of three group the digits.
        {"amounts_readable.ofx", "",
         {"GROUPED DOT|1234.56|2024-01-15", "GROUPED COMMA|1234.56|2024-01-15", "COMMA POINT|-0.50|2024-01-15",
          "PLUS SIGN|12.00|2024-01-15", "LONE COMMA|1.00|2024-01-15"}, {}, {}},
        {"amounts_readable.qif", "",
         {"GROUPED DOT|1234.56|2024-02-01", "GROUPED COMMA|1234.56|2024-02-01", "COMMA POINT|-0.50|2024-02-01",
          "PLUS SIGN|12.00|2024-02-01", "LONE COMMA|1000.00|2024-02-01", "TWO GROUPS|-1000000.00|2024-02-01",
          "DECIMAL COMMA|12.50|2024-02-01"}, {}, {}},
        // Anything else refuses the file, the good lines before it too.
        {"amount_exponent.ofx", "amount_exponent.ofx, line 33: the amount \"1e3\" cannot be read" + refused, {}, {}, {}},
        {"amount_dollar.qif", "amount_dollar.qif, line 8: the amount \"$120\" cannot be read" + refused, {}, {}, {}},
        {"amount_leading_zero_group.qif",
         "amount_leading_zero_group.qif, line 8: the amount \"0,500\" cannot be read" + refused, {}, {}, {}},
        {"amount_two_points_xml.ofx", "amount_two_points_xml.ofx, line 21: the amount \"12.3.4\" cannot be read" + refused,
         {}, {}, {}},
        {"amount_too_large.ofx", "amount_too_large.ofx, line 33: the amount \"10000000000000\" is too large" + refused,
         {}, {}, {}},
        {"amount_too_large.qif", "amount_too_large.qif, line 8: the amount \"10000000000000\" is too large" + refused,
         {}, {}, {}},
        {"amount_overflow_xml.ofx", "amount_overflow_xml.ofx, line 21: the amount \"922337203685479\" is too large" + refused,
         {}, {}, {}},
        // Declared UTF-8, written in code page 1252.
        {"utf8_declared_1252.ofx", "", {QString::fromUtf8("Caf\u00e9 M\u00fcller \u00a3|-4.20|2024-01-15")}, {}, {}},
        {"utf8_declared_1252_xml.ofx", "", {QString::fromUtf8("Caf\u00e9 M\u00fcller \u00a3|-4.30|2024-01-15")}, {}, {}},
        // QIF without a type line, and its dates.
        {"no_type_line.qif", "", {"Zeta|-9.99|2024-02-01"}, {}, {}},
        {"dates_two_digit.qif", "", {"CHRISTMAS|-1.00|1997-12-25", "APOSTROPHE|-2.00|1997-06-17", "PADDED|-3.00|1997-01-08"},
         {}, {}},
        {"date_not_in_calendar.qif",
         "date_not_in_calendar.qif, line 6: a record of -2.00 has no calendar date (\"31/02/2024\")" + refused, {}, {}, {}},
        // A QIF file holds the statement of one bank account: a section of another kind, or
        // a second statement, refuses it whole; a block that describes the account is no record.
        {"section_investment.qif",
         "section_investment.qif, line 1: a section of type \"Invst\" holds an investment account, not a bank, cash "
         "or card statement; " + oneAccount + refused, {}, {}, {}},
        {"sections_bank_then_card.qif",
         "sections_bank_then_card.qif, line 6: the file holds several accounts: a second statement, of type \"CCard\", "
         "follows the one of type \"Bank\"; " + oneAccount + refused, {}, {}, {}},
        {"class_list.qif",
         "class_list.qif, line 1: a section of type \"Class\" is a list of classes, not a bank, cash or card "
         "statement; " + oneAccount + refused, {}, {}, {}},
        {"category_list.qif",
         "category_list.qif, line 1: a section of type \"Cat\" is a list of categories, not a bank, cash or card "
         "statement; " + oneAccount + refused, {}, {}, {}},
        // Records after an account's block belong to no statement without a type line: the
        // file is refused at the first of them, the records before it too.
        {"account_block_then_records.qif",
         "account_block_then_records.qif, line 10: the file holds several accounts: a record of the account of line 6 "
         "follows the statement of type \"Bank\"; " + oneAccount + refused, {}, {}, {}},
        {"account_block_untyped_records.qif",
         "account_block_untyped_records.qif, line 5: a record follows the account of line 1 with no \"!Type:\" line, "
         "so it is of no bank, cash or card statement; " + oneAccount + refused, {}, {}, {}},
        {"account_block_then_bank.qif", "", {"ACME LTD|-12.50|2024-02-01", "SALARY|2000.00|2024-02-03"}, {}, {}},
        // A record in a list of accounts is no account: the file is refused at its line,
        // whether a statement follows the list or not.
        {"autoswitch_record_in_list.qif",
         "autoswitch_record_in_list.qif, line 6: the file holds several accounts: a record stands in the account list "
         "of line 2, not in a statement; " + oneAccount + refused, {}, {}, {}},
        {"autoswitch_record_no_statement.qif",
         "autoswitch_record_no_statement.qif, line 6: the file holds several accounts: a record stands in the account "
         "list of line 2, not in a statement; " + oneAccount + refused, {}, {}, {}},
        // A "^" that closes nothing, after an account's block or after a blank line, is no record.
        {"account_extra_caret.qif", "", {"EXTRA CARET|-5.00|2024-01-05"}, {}, {}},
        {"account_blank_caret.qif", "", {"BLANK LINE|-5.00|2024-01-05"}, {}, {}},
        // Files of lists and of several accounts are told as what they are.
        // A file of investments alone holds no account to export alone.
        {"account_and_price_lists.qif",
         "account_and_price_lists.qif, line 6: the file holds a list of prices and 2 investment accounts, not a bank, "
         "cash or card statement; " + noBankAccount + refused, {}, {}, {}},
        {"price_export.qif",
         "price_export.qif, line 8: the file holds a list of prices and an investment account, not a bank, cash or "
         "card statement; " + noBankAccount + refused, {}, {}, {}},
        {"mutual_fund_prices.qif",
         "mutual_fund_prices.qif, line 8: the file holds a list of prices and an investment account, not a bank, cash "
         "or card statement; " + noBankAccount + refused, {}, {}, {}},
        {"whole_book.qif",
         "whole_book.qif, line 1: the file holds a whole book of several accounts (lists of classes and categories, and "
         "the statements of 3 accounts), not one account's statement; " + oneAccount + refused, {}, {}, {}},
        // Files that hold nothing to import.
        {"empty.qif", "empty.qif holds no statement lines" + refused, {}, {}, {}},
        {"junk.qif", "junk.qif: it is not a QIF statement (no \"!Type:\" line, no record closed by \"^\")" + refused,
         {}, {}, {}},
        {"plain_text.qif",
         "plain_text.qif: it is not a QIF statement (no \"!Type:\" line, no record closed by \"^\")" + refused, {}, {}, {}},
        {"junk.ofx", "junk.ofx: it holds no <OFX> element, so it is not an OFX statement" + refused, {}, {}, {}},
        // A backslash in a rule's text stands for itself on every engine; "%" and "_" stay wildcards.
        {"rule_backslash.ofx", "", {"AB SHOP|-8.00|2024-01-15"},
         {"W1 BANK -7.00", "W1 RENT 7.00", "W4 BANK -10.00", "W4 CHARGES 10.00", "W3 BANK -9.00", "W3 SALES 9.00"},
         {{"A\\B", "RENT"}, {"100%\\_", "CHARGES"}, {"SHOP\\", "SALES"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Empty();
        for (const auto& [text, postTo] : c.rules)
            AddRule("BANK", text, postTo);
        dialogs->messages.clear();
        ccImportOFX page;
        Import(page, Fixture(QString::fromLatin1(c.file)));
        EXPECT_EQ(dialogs->messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(Parked(), c.parked);
        EXPECT_EQ(Posted(), c.posted);
        ExpectNoReplacementCharacter();
        ExpectSoundBooks();

        // Imported again: nothing more, and a refused file says the same again.
        const qint64 rows = Rows();
        dialogs->messages.clear();
        Import(page, Fixture(QString::fromLatin1(c.file)));
        EXPECT_EQ(Rows(), rows);
        EXPECT_EQ(dialogs->messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

// An entry of the type map whose key is misspelt maps nothing: it is told at each import,
// and the lines that carry no type (every QIF line) wait to be assigned; the entries after
// it still post their lines.
TEST_P(StatementInputs, AMisspeltTypeMapEntryIsToldAndPostsNothing)
{
    QFile map(QDir(Common::folderJSON).filePath("TransTypes.json"));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly | QIODevice::Truncate));
    map.write(R"({"FileInfo": {"FileName": "TransTypes", "Copyright": "Copyright © Aldric Software 2025"},
                  "Body": {"Transfers": [{"Trantype": "POS", "ToAccount": "CHARGES"},
                                         {"TranType": "FEE", "ToAccount": "CHARGES"}]}})");
    map.close();
    const QString told = QStringLiteral("TransTypes.json: the entry for \"POS\" (number 1 in \"Transfers\"): "
                                        "{\"Trantype\":\"POS\",\"ToAccount\":\"CHARGES\"} is not an entry of a TranType and a "
                                        "ToAccount.");
    struct Case
    {
        const char* file;
        QStringList parked;   // payee|amount|date of the lines left waiting
        QStringList posted;   // FITID account amount of the movements written
    };
    const Case cases[] = {
        {"line_without_type.ofx", {"CARD PAYMENT|-23.40|2024-01-15"}, {"T2 BANK -3.00", "T2 CHARGES 3.00"}},
        {"no_type_line.qif", {"Zeta|-9.99|2024-02-01"}, {}},
        {"account_block_then_bank.qif", {"ACME LTD|-12.50|2024-02-01", "SALARY|2000.00|2024-02-03"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Empty();
        for (int time = 0; time < 2; ++time) {
            dialogs->messages.clear();
            ccImportOFX page;
            Import(page, Fixture(QString::fromLatin1(c.file)));
            EXPECT_EQ(dialogs->messages, QStringList{told});
            EXPECT_EQ(Parked(), c.parked);
            EXPECT_EQ(Posted(), c.posted);
            EXPECT_EQ(page.lbI1->ListCount(), c.parked.size());
        }
        ExpectSoundBooks();
    }
}

// The first entry of a type decides, also when it is refused: the lines of its type wait on
// the Unknown list, and a later entry of that type posts none of them to an account the user
// did not mean. A refused entry that names no type holds the lines that carry none. Every
// refused entry is told by its place, in one message, at each import.
TEST_P(StatementInputs, ARefusedTypeMapEntryKeepsItsLinesWaiting)
{
    AddAccount("HIDDEN", "E");
    const auto notAnEntry = [](const char* which, int place, const char* written) {
        return QStringLiteral("TransTypes.json: %1 (number %2 in \"Transfers\"): %3 is not an entry of a TranType and a "
                              "ToAccount.")
            .arg(QString::fromUtf8(which), QString::number(place), QString::fromUtf8(written));
    };
    struct Case
    {
        const char* file;
        const char* transfers;
        QStringList told;
        QStringList parked;   // payee|amount|date of the lines left waiting
        QStringList posted;   // FITID account amount of the movements written
    };
    const Case cases[] = {
        {"line_without_type.ofx",
         R"([{"TranType": "FEE", "toAccount": "CHARGES"}, {"TranType": 5, "ToAccount": "RENT"},
             {"TranType": "FEE", "ToAccount": "HIDDEN"}, {"ToAccount": "RENT"}])",
         {notAnEntry("the entry for \"FEE\"", 1, R"({"TranType":"FEE","toAccount":"CHARGES"})"),
          "TransTypes.json: the entry (number 2 in \"Transfers\"): TranType 5 is not a text."},
         {"MONTHLY FEE|-3.00|2024-01-16"},
         {"T1 BANK -23.40", "T1 RENT 23.40"}},
        // Every QIF line has no type.
        {"no_type_line.qif",
         R"([{"TranType": "", "ToAccount": ["CHARGES"]}, {"TranType": "", "ToAccount": "HIDDEN"},
             {"ToAccount": "HIDDEN"}, {"TranType": "FEE", "ToAcount": "HIDDEN"}])",
         {"TransTypes.json: the entry (number 1 in \"Transfers\"): ToAccount [\"CHARGES\"] is not a text.",
          notAnEntry("the entry for \"FEE\"", 4, R"({"TranType":"FEE","ToAcount":"HIDDEN"})")},
         {"Zeta|-9.99|2024-02-01"},
         {}},
        // An entry without a type refused for its account: the line without a type waits, the
        // line of a type is posted by its own entry.
        {"line_without_type.ofx",
         R"([{"ToAccount": 7}, {"TranType": "FEE", "ToAccount": "CHARGES"}, {"ToAccount": "HIDDEN"}])",
         {"TransTypes.json: the entry (number 1 in \"Transfers\"): ToAccount 7 is not a text."},
         {"CARD PAYMENT|-23.40|2024-01-15"},
         {"T2 BANK -3.00", "T2 CHARGES 3.00"}},
        // Each form of an entry without a type holds them: a type of null, an element that is
        // no entry, a misspelt key.
        {"no_type_line.qif",
         R"([{"TranType": null, "ToAccount": 7}, "FEE", {"ToAcount": "HIDDEN"}, {"ToAccount": "HIDDEN"}])",
         {"TransTypes.json: the entry (number 1 in \"Transfers\"): ToAccount 7 is not a text.",
          notAnEntry("the entry", 2, "\"FEE\""), notAnEntry("the entry", 3, R"({"ToAcount":"HIDDEN"})")},
         {"Zeta|-9.99|2024-02-01"},
         {}},
        {"no_type_line.qif", R"([{"toAccount": "HIDDEN"}, {"ToAccount": "HIDDEN"}])",
         {notAnEntry("the entry", 1, R"({"toAccount":"HIDDEN"})")},
         {"Zeta|-9.99|2024-02-01"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Empty();
        QFile map(QDir(Common::folderJSON).filePath("TransTypes.json"));
        ASSERT_TRUE(map.open(QIODevice::WriteOnly | QIODevice::Truncate));
        map.write(QByteArray(R"({"FileInfo": {"FileName": "TransTypes", "Copyright": "Copyright © Aldric Software 2025"},
                                 "Body": {"Transfers": )") + c.transfers + "}}");
        map.close();
        for (int time = 0; time < 2; ++time) {
            dialogs->messages.clear();
            ccImportOFX page;
            Import(page, Fixture(QString::fromLatin1(c.file)));
            EXPECT_EQ(dialogs->messages, QStringList{c.told.join('\n')});
            EXPECT_EQ(Parked(), c.parked);
            EXPECT_EQ(Posted(), c.posted);
            EXPECT_EQ(page.lbI1->ListCount(), c.parked.size());
        }
        EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov WHERE AcctID = 'HIDDEN'"), 0);
        ExpectSoundBooks();
    }
}

TEST_P(StatementInputs, FITIDsAreComparedExactlyAndAccountIdsWithoutLetterCase)
{
    ccImportOFX page;
    page.ImportOFX({Fixture("fitid_case_xml.ofx")});
    QStringList fitids;
    for (RecordSetPtr rs = imDB::db->SQLSelect("SELECT FITID FROM ImpTrans ORDER BY mKey"); rs && !rs->AtEnd();
         rs->MoveNext())
        fitids << rs->Field("FITID").StringValue();
    EXPECT_EQ(fitids, QStringList({"aB1", "Ab1"}));

    // Once posted, each is known by its own FITID; in another letter case it is another line.
    imDB::db->SQLExecute("UPDATE ImpTrans SET PostTo = 'RENT'");
    page.Update();
    page.ProcessKnown();
    ASSERT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 0);
    ASSERT_EQ(Count("SELECT COUNT(*) FROM AcMov"), 4);
    page.ImportOFX({Fixture("fitid_case_xml.ofx")});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov"), 4);
    EXPECT_TRUE(DBModule::TransactionExists("bank", "aB1"));   // the account id folds A-Z
    EXPECT_TRUE(DBModule::TransactionExists("BANK", "Ab1"));
    EXPECT_FALSE(DBModule::TransactionExists("BANK", "AB1"));
    EXPECT_FALSE(DBModule::TransactionExists("BANK", "ab1"));
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
}

// Every statement file of the fixtures through the real import run: each imports its
// lines or gives one message, and none ends the program or leaves the books unsound.
TEST_P(StatementInputs, EveryFixtureFileGoesThroughTheImportRun)
{
    const QDir folder(QStringLiteral(KELVORA_TEST_FIXTURES "/import"));
    const QStringList files = folder.entryList({"*.ofx", "*.qif"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        Empty();
        dialogs->messages.clear();
        ccImportOFX page;
        Import(page, folder.filePath(name));
        // Lines stored, or else one message.
        EXPECT_EQ(dialogs->messages.size(), Rows() > 0 ? 0 : 1) << dialogs->messages.join("\n").toStdString();
        for (const QString& message : std::as_const(dialogs->messages))
            EXPECT_TRUE(message.startsWith(name) && message.endsWith("Nothing was imported.")) << message.toStdString();
        EXPECT_FALSE(page.Busy());
        ExpectNoReplacementCharacter();
        ExpectSoundBooks();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, StatementInputs, ::testing::Values(1, 2), EngineName);

} // namespace
