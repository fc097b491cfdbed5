// The QIF reader: records, dates, amounts, the made keys, and the fixture file.
#include "support/TestMoney.h"
#include "import/LineKeys.h"
#include "import/TQIFIn.h"
#include "core/kvExtendsDate.h"

#include "SourcePaths.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {


TQIFIn Read(const QByteArray& text)
{
    TQIFIn reader;
    reader.ReadText(text);
    return reader;
}

TEST(QIFReader, RecordsAndFields)
{
    const TQIFIn r = Read("!Type:Bank\nD01/02/2024\nPACME LTD\nT-1,234.56\nMRent for\nNCHQ1\nLExpenses\n^\n"
                          "d02/02/2024\npacme\nt1,000.00\nPfirst\nPsecond\n^\n^\n");
    ASSERT_FALSE(r.Error()) << r.ErrorMessage().toStdString();
    EXPECT_EQ(r.FileType, "Bank");
    ASSERT_EQ(r.FinancialTrans.size(), 2);   // "^" twice: the second closes no field, and makes no record
    const auto& a = r.FinancialTrans[0];
    EXPECT_EQ(a.DTPOSTED, QDate(2024, 2, 1));
    EXPECT_EQ(a.PAYEE, "ACME LTD");
    EXPECT_EQ(a.TRNAMT, Money("-1234.56"));
    EXPECT_EQ(a.MEMO, "Rent for");
    EXPECT_EQ(a.REFNUM, "");          // an N line does not fill REFNUM
    EXPECT_EQ(a.TRNTYPE, "");
    EXPECT_EQ(a.FITID, LineKeys::Key(QDate(2024, 2, 1), Money("-1234.56"), "ACME LTD", 1));
    EXPECT_EQ(r.FinancialTrans[1].PAYEE, "second");   // the later line of a code wins
    EXPECT_EQ(r.FinancialTrans[1].TRNAMT, Money("1000"));

    const TQIFIn longTexts = Read("!Type:Bank\nD01/02/2024\nP" + QByteArray(200, 'p') + "\nM" + QByteArray(100, 'm') + "\n^\n");
    EXPECT_EQ(longTexts.FinancialTrans[0].PAYEE, QString(119, u'p'));
    EXPECT_EQ(longTexts.FinancialTrans[0].MEMO, QString(59, u'm'));

    const TQIFIn typeOnly = Read("!Type:Bank\n");
    EXPECT_FALSE(typeOnly.Error());
    EXPECT_TRUE(typeOnly.FinancialTrans.isEmpty());
    const TQIFIn empty = Read("");
    EXPECT_TRUE(empty.FinancialTrans.isEmpty());
    EXPECT_EQ(empty.FileType, "");
}

// Records are kept compactly and built when asked for: each keeps its own payee, memo and
// key whether its payee repeats or not, read as ASCII or decoded, and a list taken from
// a reader keeps its records when the reader reads again.
TEST(QIFReader, EveryRecordKeepsItsOwnTextsWhenPayeesRepeat)
{
    TQIFIn r;
    r.ReadText("!Type:Bank\nD01/02/2024\nPCaf\xC3\xA9 M\xC3\xBCller\nT-5\nMone\nMtwo\n^\n"
               "D01/02/2024\nPCaf\xC3\xA9 M\xC3\xBCller\nT-5\n^\n"
               "D02/02/2024\nPACME\nT7\nMx\n^\nD02/02/2024\nPACME\nT7\n^\nD03/02/2024\nPBETA\nT7\nMy\n^\n");
    ASSERT_FALSE(r.Error()) << r.ErrorMessage().toStdString();
    const struct
    {
        const char* payee;
        const char* memo;
        QDate date;
        const char* amount;
        int n;
    } expected[] = {{"Caf\u00e9 M\u00fcller", "two", QDate(2024, 2, 1), "-5", 1},
                    {"Caf\u00e9 M\u00fcller", "", QDate(2024, 2, 1), "-5", 2},
                    {"ACME", "x", QDate(2024, 2, 2), "7", 1},
                    {"ACME", "", QDate(2024, 2, 2), "7", 2},
                    {"BETA", "y", QDate(2024, 2, 3), "7", 1}};
    const TQIFIn::Records kept = r.FinancialTrans;
    ASSERT_EQ(kept.size(), std::size(expected));
    for (qsizetype i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        const TQIFIn::TFinTran t = kept[i];
        const QString payee = QString::fromUtf8(expected[i].payee);
        EXPECT_EQ(t.PAYEE, payee);
        EXPECT_EQ(t.MEMO, QString::fromUtf8(expected[i].memo));
        EXPECT_EQ(t.DTPOSTED, expected[i].date);
        EXPECT_EQ(t.TRNAMT, Money(expected[i].amount));
        EXPECT_EQ(t.FITID, LineKeys::Key(expected[i].date, Money(expected[i].amount), payee, expected[i].n));
    }
    r.ReadText("!Type:Bank\nD09/09/2024\nPOTHER\nT1\n^\n");
    ASSERT_EQ(r.FinancialTrans.size(), 1);
    EXPECT_EQ(r.FinancialTrans[0].PAYEE, "OTHER");
    EXPECT_EQ(kept[0].PAYEE, QString::fromUtf8(expected[0].payee));
    EXPECT_EQ(kept[4].MEMO, "y");
}

TEST(QIFReader, TheLastRecordWithoutCaretIsKept)
{
    const TQIFIn r = Read("!Type:Bank\r\nD01/02/2024\r\nT5\r\n^\r\nD03/02/2024\r\nPLAST\r\nT7\r\n");
    ASSERT_EQ(r.FinancialTrans.size(), 2);
    EXPECT_EQ(r.FinancialTrans[1].PAYEE, "LAST");
    const TQIFIn trailingBlank = Read("!Type:Bank\nD01/02/2024\nT5\n^\n\n!Option:x\n");
    EXPECT_EQ(trailingBlank.FinancialTrans.size(), 1);
}

TEST(QIFReader, Amounts)
{
    // Read whole. Commas without a point group the digits in threes, or one comma before one
    // or two digits is the decimal mark; where both marks stand the last is the decimal one
    // and the other groups in threes. Anything else refuses the file, naming the line.
    struct Case { const char* written; const char* amount; const char* error; };
    const Case cases[] = {
        {"1,000", "1000", ""}, {" 1,000", "1000", ""}, {"1,000,000", "1000000", ""}, {"-1,234.56", "-1234.56", ""},
        {"12,50", "12.50", ""}, {"1.234,56", "1234.56", ""}, {"-1,000", "-1000", ""}, {"+1,000", "1000", ""},
        {"12,345", "12345", ""}, {"123,456,789", "123456789", ""}, {"-12,5", "-12.5", ""}, {"1234,5", "1234.5", ""},
        {",5", "0.5", ""}, {"-,50", "-0.5", ""}, {"1,000.", "1000", ""}, {"1.", "1", ""},
        {"\xc2\xa3" "12.50", "12.50", ""}, {"1,234,567.89", "1234567.89", ""}, {"1.234.567,89", "1234567.89", ""},
        {"1.234,5678", "1234.5678", ""}, {"1.234", "1.234", ""}, {"", "0", ""}, {"+7", "7", ""}, {"-.5", "-0.5", ""},
        {"12.345678", "12.35", ""}, {"0.00499", "0", ""}, {"-0.00499", "0", ""}, {"0.0050001", "0.01", ""},
        {"-1.23456", "-1.23", ""}, {"0000000000000000012", "12", ""}, {"999999999999.99", "999999999999.99", ""},
        {"999,999,999,999.99", "999999999999.99", ""},
        // A decimal comma after a lone 0 is no group: only a grouped number cannot start with 0.
        {"0,50", "0.50", ""}, {"-0,5", "-0.5", ""}, {"0.004", "0.004", ""}, {"00012,50", "12.50", ""},
        {"1,0000", "", "the amount \"1,0000\" cannot be read"},
        // No grouped number starts with 0: these are no thousands.
        {"0,004", "", "the amount \"0,004\" cannot be read"},
        {"0,500", "", "the amount \"0,500\" cannot be read"},
        {"-00,123", "", "the amount \"-00,123\" cannot be read"},
        {"000,123,456", "", "the amount \"000,123,456\" cannot be read"},
        {"0,123.45", "", "the amount \"0,123.45\" cannot be read"},
        {"0.123,45", "", "the amount \"0.123,45\" cannot be read"},
        {"1,00,000", "", "the amount \"1,00,000\" cannot be read"},
        {"1,000,00", "", "the amount \"1,000,00\" cannot be read"},
        {"1234,567", "", "the amount \"1234,567\" cannot be read"},
        {"1,", "", "the amount \"1,\" cannot be read"},
        {",", "", "the amount \",\" cannot be read"},
        {",000", "", "the amount \",000\" cannot be read"},
        {"1,,000", "", "the amount \"1,,000\" cannot be read"},
        {"1.000.000", "", "the amount \"1.000.000\" cannot be read"},
        {"12.3.4", "", "the amount \"12.3.4\" cannot be read"},
        {"1,23.45", "", "the amount \"1,23.45\" cannot be read"},
        {"1234,567.8", "", "the amount \"1234,567.8\" cannot be read"},
        {"1.234,5.6", "", "the amount \"1.234,5.6\" cannot be read"},
        {"1,234.567,8", "", "the amount \"1,234.567,8\" cannot be read"},   // a group after the decimal point
        {"1.234,567.8", "", "the amount \"1.234,567.8\" cannot be read"},
        {"abc", "", "the amount \"abc\" cannot be read"},
        {"1e3", "", "the amount \"1e3\" cannot be read"},
        {"$120", "", "the amount \"$120\" cannot be read"},
        {"12-", "", "the amount \"12-\" cannot be read"},
        {"- 5", "", "the amount \"- 5\" cannot be read"},
        {"--5", "", "the amount \"--5\" cannot be read"},
        {"1 000", "", "the amount \"1 000\" cannot be read"},
        {"1,000 000", "", "the amount \"1,000 000\" cannot be read"},
        {"-", "", "the amount \"-\" cannot be read"},
        {"1000000000000", "", "the amount \"1000000000000\" is too large"},
        {"1,000,000,000,000", "", "the amount \"1,000,000,000,000\" is too large"},
        {"999999999999.995", "", "the amount \"999999999999.995\" is too large"},
        {"922337203685479", "", "the amount \"922337203685479\" is too large"},
        {"-99999999999999999999", "", "the amount \"-99999999999999999999\" is too large"},
    };
    for (const Case& c : cases) {
        const TQIFIn r = Read(QByteArray("!Type:Bank\nD01/02/2024\nPFIRST\nT1\n^\nD01/02/2024\nT") + c.written + "\n^\n");
        EXPECT_EQ(r.ErrorMessage(), QString::fromUtf8(c.error)) << c.written;
        EXPECT_EQ(r.ErrorLine(), *c.error ? 7 : 0) << c.written;
        ASSERT_EQ(r.FinancialTrans.size(), *c.error ? 0 : 2) << c.written;
        const Currency read = r.FinancialTrans.isEmpty() ? Currency() : r.FinancialTrans[1].TRNAMT;
        EXPECT_EQ(read, *c.error ? Currency() : Money(c.amount)) << c.written;
    }
}

TEST(QIFReader, DateForms)
{
    struct Case { const char* written; QDate date; };
    const Case cases[] = {
        {"01/02/2024", QDate(2024, 2, 1)},
        {"1/2/2024", QDate(2024, 2, 1)},
        {"1/2'24", QDate(2024, 2, 1)},
        {"31-12-2023", QDate(2023, 12, 31)},
        {"29.02.2024", QDate(2024, 2, 29)},
        {" 5/3/24 ", QDate(2024, 3, 5)},
        {"25/12/97", QDate(1997, 12, 25)},      // a two-digit year is near today (fixed below)
        {"17/6'97", QDate(1997, 6, 17)},
        {"8/ 1/97", QDate(1997, 1, 8)},          // blanks pad the day and the month
        {" 8/ 1/ 97", QDate(1997, 1, 8)},
        {"1/1/46", QDate(2046, 1, 1)},           // at most 20 years ahead
        {"1/1/47", QDate(1947, 1, 1)},
        {"31/02/2024", QDate()},      // no calendar date
        {"29/02/2023", QDate()},
        {"2024-02-01", QDate()},      // year first
        {"01/02/124", QDate()},
        {"01022024", QDate()},
        {"1/2", QDate()},
        {"01/13/2024", QDate()},
        {"01 02 2024", QDate()},
        {"", QDate()},
    };
    kvExtendsDate::SetToday(QDate(2026, 12, 14));
    for (const Case& c : cases) {
        EXPECT_EQ(TQIFIn::ReadDate(QString::fromLatin1(c.written)), c.date) << c.written;
        // Read in a record: a refused date with an amount is bad input that ends the read.
        const TQIFIn r = Read(QByteArray("!Type:Bank\nD") + c.written + "\nT5\n^\n");
        EXPECT_EQ(r.Error(), !c.date.isValid()) << c.written;
        EXPECT_EQ(r.FinancialTrans.size(), c.date.isValid() ? 1 : 0) << c.written;
    }
    const TQIFIn undated = Read("!Type:Bank\nD01/02/2024\nT1\n^\nPNO DATE\nT-3\n^\n");
    EXPECT_EQ(undated.ErrorMessage(), "a record of -3.00 has no date");
    EXPECT_EQ(undated.ErrorLine(), 5);   // the record's first line
    EXPECT_TRUE(undated.FinancialTrans.isEmpty());
    // A record that rounds to 0.00 is a zero line, which the import skips: it needs no date.
    for (const char* zero : {"0", "0.004", "-0.0049"}) {
        const TQIFIn zeroUndated = Read(QByteArray("!Type:Bank\nPNO DATE\nT") + zero + "\n^\n");
        EXPECT_FALSE(zeroUndated.Error()) << zero;
        EXPECT_EQ(zeroUndated.FinancialTrans.size(), 1) << zero;
    }
    EXPECT_EQ(Read("!Type:Bank\nPNO DATE\nT0.005\n^\n").ErrorMessage(), "a record of 0.01 has no date");

    // The window moves with today.
    struct Window { QDate today; int twoDigits; int year; };
    const Window windows[] = {
        {QDate(2026, 12, 14), 0, 2000}, {QDate(2026, 12, 14), 46, 2046}, {QDate(2026, 12, 14), 47, 1947},
        {QDate(2026, 12, 14), 99, 1999}, {QDate(2085, 1, 1), 5, 2105}, {QDate(2085, 1, 1), 6, 2006},
        {QDate(1995, 6, 1), 15, 2015}, {QDate(1995, 6, 1), 16, 1916},
    };
    for (const Window& w : windows) {
        kvExtendsDate::SetToday(w.today);
        EXPECT_EQ(TQIFIn::FullYear(w.twoDigits), w.year) << w.today.toString(Qt::ISODate).toStdString() << " " << w.twoDigits;
    }
    kvExtendsDate::SetToday(QDate());
}

TEST(QIFReader, AFileWithoutATypeLineIsABankStatement)
{
    const TQIFIn r = Read("D01/02/2024\nPZeta\nT-9.99\n^\n");
    ASSERT_FALSE(r.Error()) << r.ErrorMessage().toStdString();
    EXPECT_EQ(r.FileType, "Bank");
    ASSERT_EQ(r.FinancialTrans.size(), 1);
    EXPECT_EQ(r.FinancialTrans[0].DTPOSTED, QDate(2024, 2, 1));
    EXPECT_EQ(r.FinancialTrans[0].PAYEE, "Zeta");
    EXPECT_EQ(r.FinancialTrans[0].TRNAMT, Money("-9.99"));
    // A line number counts from the file's first line either way.
    EXPECT_EQ(Read("D01/02/2024\nT1e3\n^\n").ErrorLine(), 2);
    EXPECT_EQ(Read("!Type:CCard\nD01/02/2024\nT1e3\n^\n").ErrorLine(), 3);
    EXPECT_EQ(Read("!Type:CCard\nD01/02/2024\nT1\n^\n").FileType, "CCard");
}

// Only the statement of one bank account is read. Type names are matched as writers write
// them; a section of another kind, or a second statement, refuses the file at its type
// line; an "!Account" block and option lines are read as no record, and a record after an
// "!Account" block with no "!Type:" line since refuses the file at its first line.
TEST(QIFReader, SectionsOfOneBankAccountOnly)
{
    const QByteArray bank = "D01/02/2024\nPACME\nT-5\n^\n";
    const QString alone = QStringLiteral(
        "only one bank, cash or card account's transactions can be imported: export that account alone");
    const QString otherKind =
        QStringLiteral("a section of type \"%1\" is not a bank, cash or card statement (Bank, Cash, CCard, Oth A or Oth L); ")
        + alone;
    const QString list = QStringLiteral("a section of type \"%1\" is a list of %2, not a bank, cash or card statement; ")
                         + alone;
    const QString investments =
        QStringLiteral("a section of type \"Invst\" holds an investment account, not a bank, cash or card statement; ")
        + alone;
    const QString second = QStringLiteral("the file holds several accounts: a second statement, of type \"%1\", follows "
                                          "the one of type \"%2\"; ")
                           + alone;
    const QString secondAccount = QStringLiteral("the file holds several accounts: a record of the account of line %1 "
                                                 "follows the statement of type \"%2\"; ")
                                  + alone;
    const QString untyped = QStringLiteral("a record follows the account of line %1 with no \"!Type:\" line, so it is of "
                                           "no bank, cash or card statement; ")
                            + alone;
    const QString inList = QStringLiteral("the file holds several accounts: a record stands in the account list of "
                                          "line %1, not in a statement; ")
                           + alone;
    const QString accountList = QStringLiteral("the file holds an account list of several accounts (from line %1)%2; ")
                                + alone;
    const QString notStatement = QStringLiteral(", not a bank, cash or card statement");
    const QString wholeBook = QStringLiteral("the file holds a whole book of several accounts (%1, and the statements of "
                                             "%2 accounts), not one account's statement; ")
                              + alone;
    struct Case
    {
        QByteArray text;
        QString type;        // FileType of a file read
        QStringList payees;  // of the records read
        QString error;
        qint64 line;
    };
    const Case cases[] = {
        {"!Type:Bank\n" + bank, "Bank", {"ACME"}, "", 0},
        {"!Type:Cash\n" + bank, "Cash", {"ACME"}, "", 0},
        {"!Type:CCard\n" + bank, "CCard", {"ACME"}, "", 0},
        {"!Type:Oth A\n" + bank, "Oth A", {"ACME"}, "", 0},
        {"!Type:Oth L\n" + bank, "Oth L", {"ACME"}, "", 0},
        {"!type:ccard \r\n" + bank, "ccard", {"ACME"}, "", 0},
        {" !TYPE : oth  l\n" + bank, "oth l", {"ACME"}, "", 0},
        {bank, "Bank", {"ACME"}, "", 0},
        {"\n\n!Type:Bank\n" + bank, "Bank", {"ACME"}, "", 0},
        // Blocks that describe the file: their "T" line is an account's type, not an amount.
        {"!Account\nNCurrent Account\nTBank\nDMain\n$1,234.56\n^\n!Type:Bank\n" + bank, "Bank", {"ACME"}, "", 0},
        {"!Option:AutoSwitch\n!Account\nNOne\nTBank\n^\nNTwo\nTCCard\n^\n!Clear:AutoSwitch\n!Type:Bank\n" + bank,
         "Bank", {"ACME"}, "", 0},
        {"!option:autoswitch\n!Account\nNOne\n^\nNTwo\n^\n!Type:Bank\n" + bank, "Bank", {"ACME"}, "", 0},
        {"!Type:Bank\n" + bank + "!Account\nNOther\nTInvst\n^\n", "Bank", {"ACME"}, "", 0},
        {"!Type:Bank\nD01/02/2024\nPOPEN\nT1\n!Account\nNOther\nTCCard\n^\n", "Bank", {"OPEN"}, "", 0},
        {"!Type:Bank\n" + bank + "!Option:x\n" + bank, "Bank", {"ACME", "ACME"}, "", 0},
        {"!Type:Bank\n" + bank + "!Account\nNOther\n^\n\n\n", "Bank", {"ACME"}, "", 0},
        // Other kinds, wherever they stand: lists, investments and the unknown.
        {"!Type:Invst\nD01/02/2024\nNBuy\nYHALCorp\nQ100\nT3,500.00\n^\n", "", {}, investments, 1},
        {"!Type:Cat\nNFood\nE\n^\n", "", {}, list.arg("Cat", "categories"), 1},
        {"!Type:Class\nNNorth\n^\n", "", {}, list.arg("Class", "classes"), 1},
        {"!Type:Memorized\nKP\nT-5\nPACME\n^\n", "", {}, list.arg("Memorized", "memorized transactions"), 1},
        {"!Type:Prices\n\"HAL\",12.5,\" 1/ 2/24\"\n^\n", "", {}, list.arg("Prices", "prices"), 1},
        {"!Type:Budget\n" + bank, "", {}, otherKind.arg("Budget"), 1},
        {"!Type:\n" + bank, "", {}, otherKind.arg(""), 1},
        {"!Type:Bank\n" + bank + "!Type:Invst\nNBuy\n^\n", "", {}, investments, 6},
        {"!Account\nNBroker\nTInvst\n^\n!Type:Invst\nNBuy\n^\n", "", {}, investments, 5},
        // Two statements.
        {"!Type:Bank\n" + bank + "!Type:CCard\n" + bank, "", {}, second.arg("CCard", "Bank"), 6},
        {"!Type:Bank\n!Type:Bank\n" + bank, "", {}, second.arg("Bank", "Bank"), 2},
        {bank + "!Type:Cash\n" + bank, "", {}, second.arg("Cash", "Bank"), 5},
        {"!Account\nNOne\nTBank\n^\n!Type:Bank\n" + bank + "!Account\nNTwo\nTBank\n^\n!Type:Bank\n" + bank, "", {},
         second.arg("Bank", "Bank"), 14},
        // Records after an account block, and no type line: never dropped, never taken.
        {"!Type:Bank\nD01/01/2024\nT10.00\n^\n!Account\nNSavings\nTBank\n^\nD02/01/2024\nT20.00\n^\n", "", {},
         secondAccount.arg(5).arg("Bank"), 9},
        {bank + "!Account\nNSavings\n^\n!Option:x\n\nPLATER\nT-1\n^\n", "", {}, secondAccount.arg(5).arg("Bank"), 10},
        {"!Account\nNCurrent\nTBank\n^\n" + bank, "", {}, untyped.arg(1), 5},
        {"!Option:AutoSwitch\n!Account\nNOne\n^\nNTwo\n^\n!Clear:AutoSwitch\n" + bank, "", {}, untyped.arg(2), 8},
        {"!Account\nNA\nTBank\n^\nD05/01/2024\nPLOST\nT-5.00\n^\n!Type:Bank\n" + bank, "", {}, untyped.arg(1), 5},
        // A "^" that closes no line makes no record: after a header, after an account's
        // block, at the start of a list, two in a row, after blank lines.
        {"!Account\nNChecking\nTBank\n^\n^\n!Type:Bank\nD05/01/2024\nPONE\nT-5.00\n^\n", "Bank", {"ONE"}, "", 0},
        {"!Account\nNChecking\nTBank\n^\n\n^\n!Type:Bank\nD05/01/2024\nPONE\nT-5.00\n^\n", "Bank", {"ONE"}, "", 0},
        {"!Account\n^\nNChecking\nTBank\n^\n!Type:Bank\n" + bank, "Bank", {"ACME"}, "", 0},
        {"!Account\nNOne\nTBank\n!Option:x\n^\n", "Bank", {}, "", 0},
        {"^\n!Type:Bank\n^\n \t^\n" + bank + "^\n^\n" + bank + "^\n", "Bank", {"ACME", "ACME"}, "", 0},
        {"!Option:AutoSwitch\n!Account\n^\nNOne\nTBank\n^\n^\nNTwo\n^\n!Clear:AutoSwitch\n!Type:Bank\n" + bank,
         "Bank", {"ACME"}, "", 0},
        {"!Type:Bank\nNCHQ 7\nLGroceries\n^\n" + bank, "Bank", {"ACME"}, "", 0},
        // In an account's block a "D" line is its description and a "T" line its type; a date
        // or an amount there is a record's, which refuses the file at its line.
        {"!Option:AutoSwitch\n!Account\nNA\nTBank\n^\nD05/01/2024\nPLOST\nT-5.00\n^\n!Type:Bank\nD06/01/2024\n"
         "PKEPT\nT-6.00\n^\n", "", {}, inList.arg(2), 6},
        {"!Option:AutoSwitch\n!Account\nNA\nTBank\n^\nD05/01/2024\nPLOST\nT-5.00\n^\n", "", {}, inList.arg(2), 6},
        {"!Option:AutoSwitch\n!Account\nNA\nTBank\n^\nPLOST\nT-5.00\n^\n!Type:Bank\n" + bank, "", {}, inList.arg(2), 6},
        // A payee or a memo is no account's field: a record of them alone is not dropped.
        {"!Option:AutoSwitch\n!Account\nNA\nTBank\n^\nMLOST\nPLOST\n^\n!Type:Bank\n" + bank, "", {}, inList.arg(2), 6},
        {"!Account\nNA\nTBank\npLOST\n^\n!Type:Bank\n" + bank, "", {}, untyped.arg(1), 4},
        {"!Option:AutoSwitch\n!Account\nNA\nt1,000\n^\n!Type:Bank\n" + bank, "", {}, inList.arg(2), 4},
        {"!Option:AutoSwitch\n!Account\nNA\nTBank\nDMain 2024\n$1,234.56\n/05/01/2024\n^\nNB\nTOth A\nD\n^\n"
         "!Clear:AutoSwitch\n!Type:Bank\n" + bank, "Bank", {"ACME"}, "", 0},
        {"!Account\nNA\nTBank\nD05/01/2024\nPLOST\nT-5.00\n^\n!Type:Bank\n" + bank, "", {}, untyped.arg(1), 4},
        {"!Type:Bank\nD01/02/2024\nPOPEN\nT1\n!Account\nNOther\nT9\n^\n", "", {}, secondAccount.arg(5).arg("Bank"), 7},
        // A list of several accounts without "!Option:AutoSwitch" is told as one, with what
        // else the file holds.
        {"!Account\nNOne\nTBank\n^\nNTwo\nTCCard\n^\n!Type:Bank\n" + bank, "", {}, accountList.arg(1).arg(""), 5},
        {"!Account\nNOne\nTBank\n^\nNTwo\nTCCard\n^\n", "", {}, accountList.arg(1).arg(notStatement), 5},
        {"!Account\nNBroker\nTInvst\n^\nDPension fund\nNPension\nTInvst\n^\n!Type:Prices\n\"HAL\",12.5,\" 1/ 2/24\"\n^\n",
         "", {}, QStringLiteral("the file holds a list of prices and 2 investment accounts, not a bank, cash or card "
                                "statement; only a bank, cash or card account's transactions can be imported: export "
                                "such an account's statement instead"), 5},
        {"!Account\nNBroker\nTInvst\n^\nDCurrent\nNOne\nTBank\n^\n!Type:Prices\n\"HAL\",12.5,\" 1/ 2/24\"\n^\n",
         "", {}, accountList.arg(1).arg(" and a list of prices" + notStatement), 5},
        {"!Type:Bank\n" + bank + "!Account\nNTwo\n^\nNThree\n^\n", "", {}, accountList.arg(6).arg(""), 9},
        // Lists and the statements of several accounts: a whole book, wherever it is found out.
        {"!Type:Class\nNNorth\n^\n!Type:Cat\nNFood\nE\n^\n!Account\nNChecking\nTBank\n^\n!Type:Bank\n" + bank
             + "!Account\nNSavings\nTBank\n^\n!Type:Bank\n" + bank,
         "", {}, wholeBook.arg("lists of classes and categories").arg(2), 1},
        {"!Option:AutoSwitch\n!Account\nNChecking\nTBank\n^\nNCard\nTCCard\n^\n!Clear:AutoSwitch\n!Type:Bank\n" + bank
             + "!Type:CCard\n" + bank + "!Type:Invst\nNBuy\n^\n!Type:Cat\nNFood\n^\n!Type:Class\nNNorth\n^\n"
             "!Type:Prices\n\"HAL\",12.5,\" 1/ 2/24\"\n^\n",
         "", {}, wholeBook.arg("lists of categories, classes and prices").arg(3), 15},
        {"!Type:Cat\nNFood\n^\n!Type:Bank\n" + bank, "", {}, list.arg("Cat", "categories"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const TQIFIn r = Read(c.text);
        EXPECT_EQ(r.ErrorMessage(), c.error);
        EXPECT_EQ(r.ErrorLine(), c.line);
        EXPECT_EQ(r.FileType, c.type);
        QStringList payees;
        for (const auto& t : r.FinancialTrans)
            payees << t.PAYEE;
        EXPECT_EQ(payees, c.payees);
    }
}

// Text that bears no mark of QIF (no line opening a section, none closing a record) is no
// QIF statement, whatever its lines begin with; a QIF file without a type line is read.
// A file of investments alone (an export of prices with the investment accounts they are
// for) holds no bank, cash or card account: it is told what it holds, never to export one
// account of it alone. Beside a bank, cash or card account, or an account of no known type,
// a file keeps the message of its shape.
TEST(QIFReader, AFileOfInvestmentsAloneIsToldWhatItHolds)
{
    const QString investments = QStringLiteral("the file holds %1 and %2, not a bank, cash or card statement; only a bank, "
                                               "cash or card account's transactions can be imported: export such an "
                                               "account's statement instead");
    const QString alone = QStringLiteral(
        "; only one bank, cash or card account's transactions can be imported: export that account alone");
    const QByteArray prices = "!Type:Prices\n\"HAL\",12.5,\" 1/ 2/24\"\n^\n\"ACME\",3.25,\" 1/ 2/24\"\n^\n";
    const QByteArray invst = "!Type:Invst\nD01/02/2024\nNBuy\nYHAL\nQ100\nT1,250.00\n^\n";
    struct Case
    {
        QByteArray text;
        QString error;
        qint64 line;
    };
    const Case cases[] = {
        // An account list, a list of prices and the investment account's statement.
        {"!Option:AutoSwitch\n!Account\nNBrokerage\nTInvst\n^\n!Clear:AutoSwitch\n" + prices
             + "!Account\nNBrokerage\nTInvst\n^\n" + invst,
         investments.arg("a list of prices", "an investment account"), 7},
        {"!Account\nNBroker\nTInvst\n^\nDPension fund\nNPension\nTPort\n^\n" + prices,
         investments.arg("a list of prices", "2 investment accounts"), 5},
        {prices + invst, investments.arg("a list of prices", "an investment account"), 1},
        {invst + prices, investments.arg("a list of prices", "an investment account"), 1},
        {"!Account\nNPension\nT401(k)/403(b)\n^\n!Type:Cat\nNFood\n^\n" + prices,
         investments.arg("lists of categories and prices", "an investment account"), 5},
        // A mutual fund's account is one, in any letter case.
        {"!Account\nNFund\nTMutual\n^\n" + prices, investments.arg("a list of prices", "an investment account"), 5},
        {"!Option:AutoSwitch\n!Account\nNBroker\nTInvst\n^\nNFund\nTmutual\n^\n!Clear:AutoSwitch\n" + prices,
         investments.arg("a list of prices", "2 investment accounts"), 10},
        // Shapes told as before.
        {prices, "a section of type \"Prices\" is a list of prices, not a bank, cash or card statement" + alone, 1},
        {invst, "a section of type \"Invst\" holds an investment account, not a bank, cash or card statement" + alone, 1},
        {prices + "!Type:Bank\nD01/02/2024\nT1\n^\n",
         "a section of type \"Prices\" is a list of prices, not a bank, cash or card statement" + alone, 1},
        {"!Account\nNBroker\nTInvst\n^\n!Account\nNCurrent\nTBank\n^\n" + prices,
         "a section of type \"Prices\" is a list of prices, not a bank, cash or card statement" + alone, 9},
        {"!Account\nNBroker\nTInvst\n^\n!Account\nNUnknown\n^\n" + prices,
         "a section of type \"Prices\" is a list of prices, not a bank, cash or card statement" + alone, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const TQIFIn r = Read(c.text);
        EXPECT_EQ(r.ErrorMessage(), c.error);
        EXPECT_EQ(r.ErrorLine(), c.line);
        EXPECT_TRUE(r.FinancialTrans.isEmpty());
    }
}

TEST(QIFReader, TextThatIsNoQIFStatement)
{
    const QString notQIF = QStringLiteral("it is not a QIF statement (no \"!Type:\" line, no record closed by \"^\")");
    struct Case { QByteArray text; QString error; qsizetype records; };
    const Case cases[] = {
        {"This is not qif\n", notQIF, 0},
        {"NAME,AMOUNT\r\nACME,5\r\n", notQIF, 0},
        {"Caf\xc3\xa9 notes\nTotal \xc2\xa3" "5\n", notQIF, 0},
        {"D01/02/2024\nPZeta\nT-9.99\n", notQIF, 0},
        {"OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX></OFX>\r\n", notQIF, 0},
        {"\n  \r\n\t\n", "", 0},
        {"D01/02/2024\nPZeta\nT-9.99\n^\n", "", 1},
        {"D01/02/2024\nPZeta\nT-9.99\n \xc2\xa3^\n", "", 1},   // the pound sign goes before the line is read
        {"!Option:AutoSwitch\n", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const TQIFIn r = Read(c.text);
        EXPECT_EQ(r.ErrorMessage(), c.error);
        EXPECT_EQ(r.ErrorLine(), 0);
        EXPECT_EQ(r.FinancialTrans.size(), c.records);
    }
}

TEST(QIFReader, Keys)
{
    const QByteArray file = "!Type:Bank\nD01/02/2024\nPCOFFEE\nT-2.80\n^\nD01/02/2024\nPCOFFEE\nT-2.80\n^\n"
                            "D02/02/2024\nPTEA\nT-1.5\n^\nD01/02/2024\nPCAKE\nT-3\n^\n";
    const TQIFIn first = Read(file);
    const TQIFIn second = Read(file);
    ASSERT_EQ(first.FinancialTrans.size(), 4);
    QSet<QString> keys;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(first.FinancialTrans[i].FITID, second.FinancialTrans[i].FITID);   // the same file twice
        keys.insert(first.FinancialTrans[i].FITID);
    }
    EXPECT_EQ(keys.size(), 4);   // "01/02, 02/02, 01/02": no key repeats
    // Two identical coffees in one file: n = 1 and n = 2.
    EXPECT_TRUE(first.FinancialTrans[0].FITID.endsWith("-1"));
    EXPECT_TRUE(first.FinancialTrans[1].FITID.endsWith("-2"));
    EXPECT_EQ(first.FinancialTrans[0].FITID.left(first.FinancialTrans[0].FITID.size() - 2),
              first.FinancialTrans[1].FITID.left(first.FinancialTrans[1].FITID.size() - 2));
    EXPECT_TRUE(first.FinancialTrans[0].FITID.startsWith("20240201--280-"));

    // Two files of one record each, same date, different payees: different keys.
    const TQIFIn a = Read("!Type:Bank\nD01/02/2024\nPACME\nT-5\n^\n");
    const TQIFIn b = Read("!Type:Bank\nD01/02/2024\nPOTHER\nT-5\n^\n");
    EXPECT_NE(a.FinancialTrans[0].FITID, b.FinancialTrans[0].FITID);
    // An overlapping file gives the same transaction the same key, whatever stands before it.
    const TQIFIn c = Read("!Type:Bank\nD01/02/2024\nPOTHER\nT-9\n^\nD01/02/2024\nPACME\nT-5\n^\n");
    EXPECT_EQ(c.FinancialTrans[1].FITID, a.FinancialTrans[0].FITID);
}

TEST(QIFReader, ALongStatementCountsEveryRepeatedLine)
{
    // Thousands of records, some repeated right after, a few records later or far apart,
    // some closed by "^" after blanks and some with "^" in their payee or memo: each
    // record's key counts as a line-by-line count does, and no record is lost.
    QByteArray file = "!Type:Bank\r\n";
    LineKeys expected;
    QStringList keys;
    const int records = 3000;
    for (int i = 0; i < records; ++i) {
        const int k = i % 7 == 3 ? i - 1 : i % 11 == 5 && i > 9 ? i - 9 : i % 500 == 7 ? 7 : i;   // the record repeated
        const QDate date = QDate(2024, 1, 1).addDays(k % 300);
        const QByteArray amount = QByteArray::number(k % 97) + "." + QByteArray::number(10 + k % 90);
        const QByteArray payee = k % 13 == 0 ? "CAFE^" + QByteArray::number(k % 5) : "SHOP " + QByteArray::number(k % 40);
        file += "D" + date.toString("dd/MM/yyyy").toLatin1() + "\r\nT-" + amount + "\r\nP" + payee + "\r\nMref^" +
                QByteArray::number(i) + "\r\n" + (i % 4 == 0 ? " \t^" : "^") + "\r\n";
        keys << expected.Next(QString(), date, Money(("-" + amount).constData()), QString::fromLatin1(payee));
    }
    const TQIFIn r = Read(file);
    ASSERT_FALSE(r.Error()) << r.ErrorMessage().toStdString();
    ASSERT_EQ(r.FinancialTrans.size(), records);
    for (int i = 0; i < records; ++i)
        ASSERT_EQ(r.FinancialTrans[i].FITID, keys[i]) << i;
    EXPECT_EQ(r.FinancialTrans[records - 1].MEMO, "ref^" + QString::number(records - 1));
}

TEST(QIFReader, AStatementOfMegabytesKeepsEveryRecordsTexts)
{
    // Megabytes of records, their memos plain or not, cut at their width or not, or
    // missing: each record reads back its own date, amount, payee, memo and key.
    const int records = 40000;
    QByteArray file = "!Type:Bank\r\n";
    LineKeys expected;
    QStringList keys, payees, memos;
    for (int i = 0; i < records; ++i) {
        const QDate date = QDate(2024, 1, 1).addDays(i % 366);
        const QByteArray amount = "-" + QByteArray::number(i % 301) + "." + QByteArray::number(10 + i % 90);
        const QByteArray payee = (i % 5 == 0 ? "Caf\xC3\xA9 " : "SHOP ") + QByteArray::number(i % 700);
        QByteArray memoLine;
        QString memo;
        switch (i % 4) {
        case 0:
            break;
        case 1:
            memoLine = "Ref " + QByteArray::number(i);
            memo = QStringLiteral("Ref %1").arg(i);
            break;
        case 2:   // 84 characters: the first 59 are kept
            memoLine = "Ref " + QByteArray(80, 'x');
            memo = QStringLiteral("Ref ") + QString(55, u'x');
            break;
        default:   // "M\u00fcller " and 70 more: cut at 60 bytes of UTF-8, whole characters
            memoLine = "M\xC3\xBCller " + QByteArray(70, 'u').replace("u", "\xC3\xBC");
            memo = QStringLiteral("M\u00fcller ") + QString(26, u'\u00fc');
            break;
        }
        file += "D" + date.toString("dd/MM/yyyy").toLatin1() + "\r\nT" + amount + "\r\nP" + payee + "\r\n"
                + (memoLine.isEmpty() ? QByteArray() : "M" + memoLine + "\r\n") + "^\r\n";
        keys << expected.Next(QString(), date, Money(amount.constData()), QString::fromUtf8(payee));
        payees << QString::fromUtf8(payee);
        memos << memo;
    }
    ASSERT_GT(file.size(), 2 << 20);
    const TQIFIn r = Read(file);
    ASSERT_FALSE(r.Error()) << r.ErrorMessage().toStdString();
    ASSERT_EQ(r.FinancialTrans.size(), records);
    for (int i = 0; i < records; ++i) {
        const TQIFIn::TFinTran t = r.FinancialTrans[i];
        ASSERT_EQ(t.DTPOSTED, QDate(2024, 1, 1).addDays(i % 366)) << i;
        ASSERT_EQ(t.PAYEE, payees[i]) << i;
        ASSERT_EQ(t.MEMO, memos[i]) << i;
        ASSERT_EQ(t.FITID, keys[i]) << i;
    }
}

TEST(QIFReader, AStatementReadFromItsFileGivesWhatItsBytesGive)
{
    // Megabytes read from the file and let go of behind the line read, payees repeating
    // from far back, with a byte-order mark and without: every record is the one the same
    // bytes give from memory.
    QByteArray text = "!Type:Bank\r\n";
    for (int i = 0; i < 200000; ++i) {
        text += "D" + QDate(2024, 1, 1).addDays(i % 366).toString("dd/MM/yyyy").toLatin1() + "\r\nT-"
                + QByteArray::number(i % 301) + ".25\r\nP" + (i % 5 == 0 ? "Caf\xC3\xA9 " : "SHOP ")
                + QByteArray::number(i % 700) + "\r\nMRef " + QByteArray::number(i) + "\r\n^\r\n";
    }
    ASSERT_GT(text.size(), 8 << 20);
    const TQIFIn fromMemory = Read(text);
    ASSERT_FALSE(fromMemory.Error()) << fromMemory.ErrorMessage().toStdString();
    ASSERT_EQ(fromMemory.FinancialTrans.size(), 200000);
    QTemporaryDir dir;
    const QString path = dir.filePath("statement.qif");
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "with a byte-order mark" : "without a byte-order mark");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((marked ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text);
        file.close();
        TQIFIn fromFile;
        fromFile.FileName(path);
        ASSERT_FALSE(fromFile.Error()) << fromFile.ErrorMessage().toStdString();
        ASSERT_EQ(fromFile.FinancialTrans.size(), fromMemory.FinancialTrans.size());
        for (qsizetype i = 0; i < fromMemory.FinancialTrans.size(); ++i) {
            const TQIFIn::TFinTran a = fromFile.FinancialTrans[i];
            const TQIFIn::TFinTran b = fromMemory.FinancialTrans[i];
            ASSERT_TRUE(a.DTPOSTED == b.DTPOSTED && a.TRNAMT == b.TRNAMT && a.PAYEE == b.PAYEE && a.MEMO == b.MEMO
                        && a.FITID == b.FITID)
                << i << " " << a.PAYEE.toStdString() << " " << a.MEMO.toStdString();
        }
        EXPECT_EQ(fromFile.FinancialTrans[199999].MEMO, "Ref 199999");
    }

    // A file refused after megabytes is told what it holds from its first line on.
    const QByteArray book = text + "!Type:Cat\r\nNFood\r\n^\r\n!Type:CCard\r\nD03/02/2024\r\nT-3\r\n^\r\n";
    const TQIFIn expected = Read(book);
    EXPECT_TRUE(expected.ErrorMessage().startsWith("the file holds a whole book")) << expected.ErrorMessage().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(book);
    file.close();
    TQIFIn fromFile;
    fromFile.FileName(path);
    EXPECT_EQ(fromFile.ErrorMessage(), expected.ErrorMessage());
    EXPECT_EQ(fromFile.ErrorLine(), expected.ErrorLine());
}

TEST(QIFReader, MemosInAOneByteCodeMayTakeMoreRoomThanTheFile)
{
    // An "\u00e9" of Windows-1252 is one byte of the file and two of UTF-8: these memos take
    // more bytes than the whole file, and each keeps every character.
    QByteArray file = "!Type:Bank\n";
    for (int i = 0; i < 40; ++i)
        file += "D01/02/2024\nT" + QByteArray::number(i) + "\nM" + QByteArray(29, '\xE9') + "\n^\n";
    file += "D02/02/2024\nT1\nM" + QByteArray(70, '\xE9') + "\n^\n";
    const TQIFIn r = Read(file);
    ASSERT_FALSE(r.Error()) << r.ErrorMessage().toStdString();
    ASSERT_EQ(r.FinancialTrans.size(), 41);
    qsizetype memoBytes = 0;
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(r.FinancialTrans[i].MEMO, QString(29, u'\u00e9')) << i;
        memoBytes += r.FinancialTrans[i].MEMO.toUtf8().size();
    }
    EXPECT_GT(memoBytes, file.size());
    EXPECT_EQ(r.FinancialTrans[40].MEMO, QString(30, u'\u00e9'));   // cut at 60 bytes of UTF-8
}

TEST(QIFReader, AccountIdIsWrittenIntoEveryRecord)
{
    TQIFIn r;
    r.ReadText("!Type:Bank\nD01/02/2024\nT1\n^\nD02/02/2024\nT2\n^\n");
    r.AcctID("BANK-WITH-A-VERY-LONG-ACCOUNT-IDENTIFIER");
    for (const auto& t : r.FinancialTrans)
        EXPECT_EQ(t.ACCTID, "BANK-WITH-A-VERY-LONG-ACCOUNT-IDENTIFIER");
    r.ReadText("!Type:Bank\nD03/02/2024\nT1\n^\n");
    EXPECT_EQ(r.FinancialTrans[0].ACCTID, "BANK-WITH-A-VERY-LONG-ACCOUNT-IDENTIFIER");
}

TEST(QIFReader, FixtureInCodePage1252)
{
    TQIFIn r;
    r.FileName(QDir(QStringLiteral(KELVORA_TEST_FIXTURES "/import")).filePath("cp1252.qif"));
    ASSERT_FALSE(r.Error()) << r.ErrorMessage().toStdString();
    ASSERT_EQ(r.FinancialTrans.size(), 3);   // the last record has no "^"
    EXPECT_EQ(r.FinancialTrans[0].PAYEE, QString::fromUtf8("Caf\u00e9 M\u00fcller"));
    EXPECT_EQ(r.FinancialTrans[0].TRNAMT, Money("12.50"));
    EXPECT_EQ(r.FinancialTrans[1].TRNAMT, Money("-1234.56"));
    EXPECT_EQ(r.FinancialTrans[2].PAYEE, "COFFEE SHOP");
    EXPECT_EQ(r.FinancialTrans[2].DTPOSTED, QDate(2024, 1, 17));

    TQIFIn missing;
    missing.FileName(QStringLiteral("/nonexistent/folder/file.qif"));
    EXPECT_EQ(missing.ErrorMessage(), "the file cannot be opened");
}

// QIF names no charset: each text (one field line's value) is read as UTF-8 when its bytes
// are UTF-8, and as code page 1252 on its own otherwise. One stray byte of code page 1252
// garbles no other text, and a file written wholly in code page 1252 still reads right.
TEST(QIFReader, EachTextIsDecodedOnItsOwn)
{
    // "Café € ü" in UTF-8; a payee with a lone "é" of code page 1252 beside a memo in UTF-8.
    const QByteArray mixed = "!Type:Bank\nD01/02/2024\nT-1\nPCaf\xc3\xa9 \xe2\x82\xac \xc3\xbc\nMRent\n^\n"
                             "D02/02/2024\nT-2\nPCaf\xe9\nM\xe2\x82\xac \xc3\xbc\n^\n";
    struct Case { const char* what; QByteArray text; QStringList payees; QStringList memos; };
    const Case cases[] = {
        {"one stray byte", mixed, {QString::fromUtf8("Caf\u00e9 \u20ac \u00fc"), QString::fromUtf8("Caf\u00e9")},
         {"Rent", QString::fromUtf8("\u20ac \u00fc")}},
        {"byte-order mark", "\xEF\xBB\xBF" + mixed,
         {QString::fromUtf8("Caf\u00e9 \u20ac \u00fc"), QString::fromUtf8("Caf\u00e9")},
         {"Rent", QString::fromUtf8("\u20ac \u00fc")}},
        {"wholly code page 1252", "!Type:Bank\nD01/02/2024\nT-1\nPCaf\xe9 \x80 \xfc\nMM\xfcller\n^\n"
                                  "D02/02/2024\nT-2\nPCaf\xe9\nM\x80\n^\n",
         {QString::fromUtf8("Caf\u00e9 \u20ac \u00fc"), QString::fromUtf8("Caf\u00e9")},
         {QString::fromUtf8("M\u00fcller"), QString::fromUtf8("\u20ac")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TQIFIn r = Read(c.text);
        ASSERT_FALSE(r.Error()) << r.ErrorMessage().toStdString();
        ASSERT_EQ(r.FinancialTrans.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(r.FinancialTrans[i].PAYEE, c.payees[i]) << i;
            EXPECT_EQ(r.FinancialTrans[i].MEMO, c.memos[i]) << i;
        }
    }
}

} // namespace
