// The OFX reader on small inline statements and on the fixture files.
#include "support/TestMoney.h"
#include "support/WorkClock.h"
#include "import/LineKeys.h"
#include "import/TOFXIn.h"

#include "SourcePaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A reason given at once: well within a second of the processor's time, however busy the
// machine is, for a statement of a few hundred bytes.
constexpr qint64 kAtOnce = 1000000000;

// The fixture folder is joined at compile time: KELVORA_TEST_FIXTURES has to expand to a string
// literal, as it stands directly beside "/import". File names are taken as Latin-1, so a fixture
// needs a plain name.
QString Fixture(const char* name)
{
    return QDir(QStringLiteral(KELVORA_TEST_FIXTURES "/import")).filePath(QString::fromLatin1(name));
}

// An SGML statement around the given lines of one bank statement.
QByteArray Bank(const QByteArray& lines, const QByteArray& account = "<BANKID>123456<ACCTID>12345678")
{
    return "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:NONE\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
           "<CURDEF>GBP<BANKACCTFROM>" + account + "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>"
           + lines + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
}

// The reader is returned even when it refused the text, so callers check Error() before they index
// its lists. Many calls pass a temporary text that is gone when the records are looked at, so the
// reader must own or share whatever its records still need.
TOFXIn Read(const QByteArray& text)
{
    TOFXIn reader;
    reader.ReadText(text);
    return reader;
}

// Each row gives the text before the call, the value it must return and the text it must leave
// behind. The reads work by removal: the element found is cut out of the caller's string, and what
// stood before it stays in place, as with <EXTDNAME>Long ahead of <NAME>Short.
TEST(OFXElementReads, CutTheElementTheyRead)
{
    enum Op { String, Number };
    struct Case { const char* text; const char* tag; Op op; const char* value; const char* rest; };
    // Tag names must match whole, in either letter case: NAME is not found inside EXTDNAME, nor
    // PAYEE in PAYEEID. A tag with a blank or a slash inside its brackets counts as missing, which
    // gives an empty value and leaves the text as it was.
    const Case cases[] = {
        {"<NAME>ACME<MEMO>Rent", "NAME", String, "ACME", "<MEMO>Rent"},                       // SGML
        {"<NAME>ACME</NAME><MEMO>Rent</MEMO>", "NAME", String, "ACME", "<MEMO>Rent</MEMO>"},   // XML
        {"<MEMO>Rent</STMTTRN>", "MEMO", String, "Rent", ""},              // the aggregate's closing tag goes too
        {"<MEMO>Rent</STMT", "MEMO", String, "Rent", "</STMT"},            // a closing tag without ">" stays
        {"<name>Acme", "NAME", String, "Acme", ""},                         // letter case
        {"<MEMO x>Rent", "MEMO", String, "", "<MEMO x>Rent"},               // a blank inside the brackets
        {"<MEMO/>", "MEMO", String, "", "<MEMO/>"},                         // an empty-element tag
        {"<EXTDNAME>Long<NAME>Short", "NAME", String, "Short", "<EXTDNAME>Long"},
        {"<PAYEEID>7<PAYEE>x", "PAYEE", String, "x", "<PAYEEID>7"},
        {"<MEMO><NAME>x", "MEMO", String, "", "<NAME>x"},                   // present but empty
        {"<MEMO> a  b <NAME>x", "MEMO", String, " a  b ", "<NAME>x"},       // blanks kept
        {"<TRNAMT>-5.00", "TRNAMT", Number, "-5", ""},
        {"<TRNAMT> 1234.5 <X>", "TRNAMT", Number, "1234.5", "<X>"},         // blanks around ignored
        {"<TRNAMT>-12,50", "TRNAMT", Number, "-12.5", ""},                  // a decimal comma is the point
        {"<TRNAMT>1,000", "TRNAMT", Number, "1", ""},                       // a lone comma, whatever follows it
        {"<TRNAMT>1.2.3", "TRNAMT", Number, "0", ""},                       // unreadable: 0 here, refused by the reader
        {"<TRNAMT>abc", "TRNAMT", Number, "0", ""},
        {"<TRNAMT>1,234.56<X>", "TRNAMT", Number, "1234.56", "<X>"},        // grouped
        {"<NAME><![CDATA[A <b> &amp;  c]]><MEMO>x", "NAME", String, "A <b> &amp;  c", "<MEMO>x"},   // CDATA as written
        {"<NAME><![CDATA[</NAME>]]></NAME><MEMO>x", "NAME", String, "</NAME>", "<MEMO>x"},
        {"<TRNAMT></TRNAMT><X>", "TRNAMT", Number, "0", "<X>"},
        {"<X>1", "TRNAMT", Number, "0", "<X>1"},                             // missing: text unchanged
    };
    for (const Case& c : cases) {
        // A fresh, changeable copy for each row, because the read edits the string it is given.
        QString text = QString::fromLatin1(c.text);
        if (c.op == String)
            EXPECT_EQ(TOFXIn::GetString(text, QString::fromLatin1(c.tag)), QString::fromLatin1(c.value)) << c.text;
        else
            EXPECT_EQ(TOFXIn::GetNumber(text, QString::fromLatin1(c.tag)), Money(c.value)) << c.text;
        // The remaining text is checked as strictly as the value: a read that cut too much would
        // lose the next element, and one that cut nothing would return the same element again on
        // the next call.
        EXPECT_EQ(text, QString::fromLatin1(c.rest)) << c.text;
    }
}

// Because a read removes what it finds, calling it again walks through repeated elements. After
// "one" is taken the text is <NAME>two, and once that is taken too the third call finds nothing
// and returns an empty string.
TEST(OFXElementReads, RepeatedElementsComeInOrderAndDatesAreCalendarDays)
{
    QString text = QStringLiteral("<NAME>one<NAME>two");
    EXPECT_EQ(TOFXIn::GetString(text, "NAME"), "one");
    EXPECT_EQ(TOFXIn::GetString(text, "NAME"), "two");
    EXPECT_EQ(TOFXIn::GetString(text, "NAME"), "");

    // In the XML form the closing tag has to go with the element; a </DTPOSTED> left behind would
    // stand in front of the amount.
    QString xml = QStringLiteral("<DTPOSTED>20240115</DTPOSTED><TRNAMT>1</TRNAMT>");
    EXPECT_EQ(TOFXIn::GetDate(xml, "DTPOSTED"), QDate(2024, 1, 15));
    EXPECT_EQ(xml, "<TRNAMT>1</TRNAMT>");

    struct Case { const char* text; QDate date; };
    // The first eight characters after any blanks must be digits that form a real day, and time
    // and zone after them are ignored. So 20240131235959[+14:LINT] stays 31 January, while seven
    // digits, dashes or 31 February give an invalid date and not a nearby one.
    const Case dates[] = {
        {"20240115", QDate(2024, 1, 15)},
        {" 20240115120000 ", QDate(2024, 1, 15)},
        {"20240115120000.123[-5:EST]", QDate(2024, 1, 15)},
        {"20240131235959[+14:LINT]", QDate(2024, 1, 31)},   // never shifted by a zone
        {"20240231", QDate()},                              // no calendar date
        {"2024011", QDate()},
        {"2024-01-15", QDate()},
        {"", QDate()},
    };
    for (const Case& c : dates)
        EXPECT_EQ(TOFXIn::OFXDateOut(QString::fromLatin1(c.text)), c.date) << c.text;
    QString none = QStringLiteral("<X>1");
    EXPECT_FALSE(TOFXIn::GetDate(none, "DTPOSTED").isValid());
}

TEST(OFXElementReads, SectionsKeepTheCallersText)
{
    // Unlike the element reads, this one leaves its argument alone and returns the section with
    // both its tags. With no closing tag only the opening tag comes back, in the letter case it
    // was written in, so the BALAMT after it is not taken for the section's; with no opening tag
    // the result is empty.
    const QString text = QStringLiteral("<A>1<LEDGERBAL><BALAMT>1<DTASOF>2</LEDGERBAL><B>");
    EXPECT_EQ(TOFXIn::GetSection(text, "LEDGERBAL"), "<LEDGERBAL><BALAMT>1<DTASOF>2</LEDGERBAL>");
    EXPECT_EQ(TOFXIn::GetSection(QStringLiteral("<ledgerbal><BALAMT>1"), "LEDGERBAL"), "<ledgerbal>");
    EXPECT_EQ(TOFXIn::GetSection(QStringLiteral("<BALAMT>1</LEDGERBAL>"), "LEDGERBAL"), "");
    EXPECT_EQ(text, "<A>1<LEDGERBAL><BALAMT>1<DTASOF>2</LEDGERBAL><B>");
}

TEST(OFXReader, HeaderAndStatements)
{
    // The %1 stands for the FITID. The lines are numbered 1 to 6 in the order the reader should
    // return them, across two bank statements and one card statement, so a record that is lost,
    // doubled or out of place shows as a wrong FITID.
    const QByteArray line = "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240101<TRNAMT>-1<FITID>%1</STMTTRN>";
    // The template is copied before each replacement, since replace() changes the array it is
    // called on and the next round still needs the %1.
    auto lines = [&line](int n, int from) {
        QByteArray all;
        for (int i = 0; i < n; ++i)
            all += QByteArray(line).replace("%1", QByteArray::number(from + i));
        return all;
    };
    // LEDGERBAL stands only in the first statement and a transaction list only around its lines,
    // so the text also shows that lines are found without a BANKTRANLIST. The last block, with
    // FITID 9, must leave no trace in the records.
    const QByteArray text =
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\r\n\r\n<OFX>"
        "<BANKMSGSRSV1>"
        "<STMTRS><BANKACCTFROM><BANKID>1<ACCTID>A</BANKACCTFROM><BANKTRANLIST>" + lines(2, 1) + "</BANKTRANLIST>"
        "<LEDGERBAL><BALAMT>10.5<DTASOF>20240131</LEDGERBAL></STMTRS>"
        "<STMTRS><BANKACCTFROM><BANKID>2<ACCTID>B</BANKACCTFROM>" + lines(3, 3) + "</STMTRS>"
        "</BANKMSGSRSV1>"
        "<CREDITCARDMSGSRSV1><CCSTMTRS><CCACCTFROM><ACCTID>C</CCACCTFROM>" + lines(1, 6) + "</CCSTMTRS></CREDITCARDMSGSRSV1>"
        "<BANKMSGSRSV1><STMTRS><BANKACCTFROM><BANKID>9<ACCTID>Z</BANKACCTFROM>" + lines(1, 9) + "</STMTRS></BANKMSGSRSV1>"
        "</OFX>";
    const TOFXIn r = Read(text);
    ASSERT_FALSE(r.Error()) << r.ErrorMessage().toStdString();
    EXPECT_EQ(r.Header.VERSION, "102");
    EXPECT_EQ(r.Header.SECURITY, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");   // cut to 30 bytes
    EXPECT_EQ(r.Header.CHARSET, "");
    // These three numbers are the highest index and not a count: two bank statements give 1, one
    // card statement gives 0 and six transactions give 5. A loop over them has to run up to and
    // including the number.
    ASSERT_EQ(r.NumBankStatements(), 1);            // the second bank block is not read
    EXPECT_EQ(r.NumCreditCardStatements(), 0);
    ASSERT_EQ(r.NumTransactions(), 5);
    // STMTNO counts from 0 and starts again for the cards, so the card line has number 0 just like
    // the first bank statement's lines. Only together with BankOrCredit does it tell which
    // statement a line belongs to.
    const qint64 numbers[] = {0, 0, 1, 1, 1, 0};
    const char* kinds = "BBBBBC";
    // The account of a bank line is BANKID followed directly by ACCTID, "1" and "A" giving "1A"; a
    // card has no BANKID and keeps its ACCTID alone.
    const char* accounts[] = {"1A", "1A", "2B", "2B", "2B", "C"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r.Transactions[i].STMTNO, numbers[i]) << i;
        EXPECT_EQ(r.Transactions[i].BankOrCredit, QString(QChar(kinds[i]))) << i;
        EXPECT_EQ(r.FinancialTransactions[i].ACCTID, QString::fromLatin1(accounts[i])) << i;
        EXPECT_EQ(r.FinancialTransactions[i].FITID, QString::number(i + 1)) << i;
    }
    // The argument here counts from 1, unlike STMTNO: statement 1 is the one whose lines carry
    // STMTNO 0. Numbers outside the range, 0 and 3 here, give zero lines and no failure.
    EXPECT_EQ(r.NumBankTransByStatement(1), 2);
    EXPECT_EQ(r.NumBankTransByStatement(2), 3);
    EXPECT_EQ(r.NumBankTransByStatement(3), 0);
    EXPECT_EQ(r.NumBankTransByStatement(0), 0);
    EXPECT_EQ(r.NumCCTransByStatement(1), 1);
    EXPECT_EQ(r.BankStatement[0].LEDGERBAL, Money("10.5"));
    EXPECT_EQ(r.BankStatement[0].LEDGERDTASOF, QDate(2024, 1, 31));
    EXPECT_EQ(r.BankStatement[1].LEDGERBAL, Currency());         // no LEDGERBAL: zero and no date
    EXPECT_FALSE(r.BankStatement[1].LEDGERDTASOF.isValid());
    // The card statement above names no account type, so the reader fills in CCARD itself.
    EXPECT_EQ(r.CCStatement[0].ACCTTYPE, "CCARD");
    EXPECT_EQ(r.CCStatement[0].STMTNO, 0);
}

// Having nothing to import is not an error: a statement without lines, or an OFX body with only
// the sign-on part, reads cleanly and gives no records. Text that is not OFX at all must set the
// error, so that a caller can tell the two apart.
TEST(OFXReader, StatementsWithoutLinesAndTextsWithoutStatements)
{
    const TOFXIn empty = Read(Bank(""));
    EXPECT_FALSE(empty.Error());
    EXPECT_EQ(empty.NumBankStatements(), 0);
    EXPECT_TRUE(empty.FinancialTransactions.isEmpty());

    const TOFXIn signOnOnly = Read("<OFX><SIGNONMSGSRSV1></SIGNONMSGSRSV1></OFX>");
    EXPECT_FALSE(signOnOnly.Error());
    EXPECT_TRUE(signOnOnly.FinancialTransactions.isEmpty());

    const TOFXIn notOfx = Read("NAME,AMOUNT\nACME,5\n");
    EXPECT_TRUE(notOfx.Error());
    EXPECT_TRUE(notOfx.FinancialTransactions.isEmpty());
}

// The record's PAYEE is put together from the line's NAME, PAYEE and MEMO, in that order, with one
// blank between them and empty parts left out: A, B and C give "A B C". When PAYEE is an
// aggregate, its inner NAME serves as the name, the payee field stays empty and the address is
// dropped.
TEST(OFXReader, LinesAndPayees)
{
    // These are 32 and 200 characters long, to pass the width of 30 that holds for each part by
    // itself. The joined payee may be longer: "X " and 30 letters of the memo make 32.
    const QString name32 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    const QString memo200 = QString(200, QChar(u'm'));
    struct Case { QByteArray line; QString payee; QString name; QString payeeField; };
    // Runs of blanks shrink to one and line breaks vanish without leaving a blank, so "Ren\r\nt"
    // reads as "Rent". Entities are decoded, but an unknown one such as &bogus; stays as written.
    const Case cases[] = {
        {"<NAME>ACME<MEMO>Rent", "ACME Rent", "ACME", ""},
        {"<NAME><MEMO>Rent", "Rent", "", ""},
        {"<MEMO>Rent", "Rent", "", ""},
        {"<NAME>A<PAYEE>B<MEMO>C", "A B C", "A", "B"},
        {"", "", "", ""},
        {"<PAYEE><NAME>ACME<ADDR1>1 Street<CITY>York</PAYEE><MEMO>Rent", "ACME Rent", "ACME", ""},
        {"<PAYEE><NAME>ACME</NAME><ADDR1>1 Street</ADDR1></PAYEE>", "ACME", "ACME", ""},
        {"<NAME>" + name32.toLatin1(), name32.left(30), name32.left(30), ""},
        {"<NAME>X<MEMO>" + memo200.toLatin1(), "X " + memo200.left(30), "X", ""},
        {"<NAME>  ACME   LTD  \r\n<MEMO>Ren\r\nt", "ACME LTD Rent", "ACME LTD", ""},   // line structure and blanks
        {"<NAME>Fish &amp; Chips &#163;5 &lt;b&gt;<MEMO>&quot;x&apos; &bogus;", "Fish & Chips \u00a35 <b> \"x' &bogus;",
         "Fish & Chips \u00a35 <b>", ""},
        // Blanks outside ASCII around a part go too; letters outside it stay.
        {"<NAME>ACME&#160;<PAYEE>&#160;<MEMO>&#160;Rent", "ACME Rent", "ACME\u00a0", "\u00a0"},
        {"<NAME>Caf&#233;<MEMO>M&#252;ller", "Caf\u00e9 M\u00fcller", "Caf\u00e9", ""},
    };
    for (const Case& c : cases) {
        // Date, amount and FITID are the same for every case, so only the texts under test can
        // make a difference. The row with an empty line leaves a transaction with no text at all,
        // which is still a valid record.
        const TOFXIn r = Read(Bank("<STMTTRN><DTPOSTED>20240101<TRNAMT>1<FITID>F" + c.line + "</STMTTRN>"));
        ASSERT_FALSE(r.Error()) << r.ErrorMessage().toStdString() << " " << c.line.constData();
        ASSERT_EQ(r.FinancialTransactions.size(), 1) << c.line.constData();
        EXPECT_EQ(r.FinancialTransactions[0].PAYEE, c.payee) << c.line.constData();
        EXPECT_EQ(r.Transactions[0].NAME, c.name) << c.line.constData();
        EXPECT_EQ(r.Transactions[0].PAYEE, c.payeeField) << c.line.constData();
    }
}

TEST(OFXReader, AStatementOfMegabytesKeepsEveryLinesTexts)
{
    // Megabytes of lines whose texts are plain, written with entities, or cut at their
    // width, and identities of any length: each line reads back its own.
    const int lines = 20000;
    QByteArray body;
    QStringList fitids, names, memos;
    for (int i = 0; i < lines; ++i) {
        // The FITIDs take 0 to 49 extra letters, so the lengths change from line to line and a
        // wrong offset or length in the reader would surface as a neighbour's text.
        const QByteArray fitid = QByteArray::number(i) + QByteArray(i % 50, 'F');
        QByteArray name = "SHOP " + QByteArray::number(i);
        QString shown = QString::fromLatin1(name);
        // The three kinds of name alternate, so each plain name has a decoded one and a shortened
        // one next to it. The expected text is built separately, not derived from the bytes by the
        // rules under test.
        if (i % 3 == 1) {
            name = "Caf&#233; &amp; Bar " + QByteArray::number(i);
            shown = QStringLiteral("Caf\u00e9 & Bar %1").arg(i);
        } else if (i % 3 == 2) {
            name = "SUPPLIER " + QByteArray(40, 'N') + QByteArray::number(i);
            // "SUPPLIER " takes 9 of the 30 bytes, which leaves 21 of the 40 letters; the number
            // at the end is cut off, so these names are all alike and only FITID and memo tell the
            // lines apart.
            shown = QStringLiteral("SUPPLIER ") + QString(21, u'N');   // 30 bytes
        }
        const QByteArray memo = "REF " + QByteArray::number(i * 7);
        body += "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-" + QByteArray::number(i % 500) + ".25<FITID>" + fitid
                + "<NAME>" + name + "<MEMO>" + memo + "</STMTTRN>\r\n";
        fitids << QString::fromLatin1(fitid);
        names << shown;
        memos << QString::fromLatin1(memo);
    }
    // Guards the test itself: with less than 2 MiB (2 << 20 bytes) it would no longer exercise a
    // large statement, so anyone who shortens the lines or lowers their number finds out here.
    ASSERT_GT(body.size(), 2 << 20);
    const TOFXIn r = Read(Bank(body));
    ASSERT_FALSE(r.Error()) << r.ErrorMessage().toStdString();
    ASSERT_EQ(r.Transactions.size(), lines);
    for (int i = 0; i < lines; ++i) {
        const OFXModule::TTransaction t = r.Transactions[i];
        ASSERT_EQ(t.FITID, fitids[i]) << i;
        ASSERT_EQ(t.NAME, names[i]) << i;
        ASSERT_EQ(t.MEMO, memos[i]) << i;
        ASSERT_EQ(t.TRNAMT, Money(("-" + QByteArray::number(i % 500) + ".25").constData())) << i;
        ASSERT_EQ(r.FinancialTransactions[i].PAYEE, names[i] + u' ' + memos[i]) << i;
    }
}

TEST(OFXReader, AStatementReadFromItsFileGivesWhatItsBytesGive)
{
    // Megabytes read from the file and let go of behind the line read: every line is the one
    // the same bytes give from memory.
    QByteArray lines;
    // The day runs from 1 to 9 so that "2024010" plus one digit is always an eight-digit date.
    // Each entry ends in a line break, which is what the error line at the end of this test is
    // counted from.
    for (int i = 0; i < 100000; ++i)
        lines += "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>2024010" + QByteArray::number(1 + i % 9) + "<TRNAMT>-"
                 + QByteArray::number(i % 500) + ".25<FITID>" + QByteArray::number(i) + "<NAME>SHOP "
                 + QByteArray::number(i % 700) + "<MEMO>REF " + QByteArray::number(i * 7) + "</STMTTRN>\r\n";
    const QByteArray text = Bank(lines);
    // More than 8 MiB, so that the file is large enough for the reader to have let go of earlier
    // parts by the time it reaches the later lines.
    ASSERT_GT(text.size(), 8 << 20);
    const TOFXIn fromMemory = Read(text);
    ASSERT_FALSE(fromMemory.Error()) << fromMemory.ErrorMessage().toStdString();
    ASSERT_EQ(fromMemory.Transactions.size(), 100000);
    // The folder is deleted with everything in it when this object goes. It is declared before the
    // file, so the file object is destroyed first.
    QTemporaryDir dir;
    QFile file(dir.filePath("statement.ofx"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing writes out what QFile still buffers; without it the reader could open a file that
    // lacks its end.
    file.close();
    TOFXIn fromFile;
    // Passing the name also reads the file, so the result and any error are there as soon as the
    // call returns.
    fromFile.Filename(file.fileName());
    ASSERT_FALSE(fromFile.Error()) << fromFile.ErrorMessage().toStdString();
    ASSERT_EQ(fromFile.Transactions.size(), fromMemory.Transactions.size());
    for (qsizetype i = 0; i < fromMemory.Transactions.size(); ++i) {
        const OFXModule::TTransaction a = fromFile.Transactions[i];
        const OFXModule::TTransaction b = fromMemory.Transactions[i];
        ASSERT_TRUE(a.FITID == b.FITID && a.NAME == b.NAME && a.MEMO == b.MEMO && a.TRNAMT == b.TRNAMT
                    && a.DTPOSTED == b.DTPOSTED)
            << i << " " << a.NAME.toStdString() << " " << a.MEMO.toStdString();
    }
    // The comparison above would also hold if both ways were wrong alike, so one value is checked
    // outright: the last line has i = 99999, and 99999 * 7 is 699993.
    EXPECT_EQ(fromFile.Transactions[99999].MEMO, "REF 699993");

    // A card statement of megabytes before the bank's: the bank's lines are read first and
    // what lies before them let go of, and the card's lines are read whole all the same.
    const QByteArray cardFirst =
        "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><CREDITCARDMSGSRSV1><STMTTRNRS><CCSTMTRS><CURDEF>GBP<CCACCTFROM>"
        "<ACCTID>CARD</CCACCTFROM><BANKTRANLIST>" + lines + "</BANKTRANLIST></CCSTMTRS></STMTTRNRS></CREDITCARDMSGSRSV1>"
        + Bank(lines).sliced(Bank(lines).indexOf("<BANKMSGSRSV1>"));
    // And a line that refuses the file after megabytes is named by its line all the same.
    const QByteArray refusedLate = Bank(lines + "<STMTTRN><DTPOSTED>20240101<TRNAMT>1e3<FITID>Z</STMTTRN>");
    // The in-memory read is the yardstick for both texts, the one that succeeds and the one that
    // is refused. Message and line number must agree as well as the records, and for the refused
    // text both lists are empty.
    for (const QByteArray& other : {cardFirst, refusedLate}) {
        const TOFXIn expected = Read(other);
        // The same file is written again, and the refused text is much shorter than the card text
        // before it; without emptying the file, the old tail would follow the new text.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(other);
        file.close();
        TOFXIn read;
        read.Filename(file.fileName());
        EXPECT_EQ(read.ErrorMessage(), expected.ErrorMessage());
        EXPECT_EQ(read.ErrorLine(), expected.ErrorLine());
        EXPECT_EQ(read.Transactions.size(), expected.Transactions.size());
        // The size check above only reports a difference and goes on, so the loop stops at the
        // shorter list and does not index past its end.
        for (qsizetype i = 0; i < std::min(expected.Transactions.size(), read.Transactions.size()); ++i) {
            const OFXModule::TTransaction a = read.Transactions[i];
            const OFXModule::TTransaction b = expected.Transactions[i];
            ASSERT_TRUE(a.ACCTID == b.ACCTID && a.FITID == b.FITID && a.NAME == b.NAME && a.MEMO == b.MEMO
                        && a.TRNAMT == b.TRNAMT && a.DTPOSTED == b.DTPOSTED)
                << i << " " << a.NAME.toStdString() << " " << a.MEMO.toStdString();
        }
    }
    EXPECT_EQ(Read(cardFirst).Transactions.size(), 200000);
    EXPECT_EQ(Read(refusedLate).ErrorLine(), 100006);
}

TEST(OFXReader, IdentitiesAmountsAndDates)
{
    // Account ids and FITIDs are kept whole: BANKID and ACCTID together run past 30 characters.
    const QByteArray longBank = "<BANKID>GB00BANK12345678901234<ACCTID>GB29NWBK60161331926819XYZ";
    // 42 characters, longer than the 30 that names and memos are cut to. Shortening an identifier
    // could make two different lines look the same, so this width must not be applied to it.
    const QByteArray fitid = "ABCDEFGHIJKLMNOPQRSTUVWXYZ-0123456789-LONG";
    // The first two lines are equal in everything, and the reader returns both; it does not drop
    // repeats itself. The third has neither date nor amount, which is accepted only because its
    // amount counts as zero.
    const TOFXIn r = Read(Bank("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240229<TRNAMT>-12,50<FITID>" + fitid + "</STMTTRN>"
                               "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240229<TRNAMT>-12,50<FITID>" + fitid + "</STMTTRN>"
                               "<STMTTRN><TRNTYPE>CREDIT<FITID>Z<NAME>no amount</STMTTRN>",
                               longBank));
    ASSERT_FALSE(r.Error()) << r.ErrorMessage().toStdString();
    ASSERT_EQ(r.FinancialTransactions.size(), 3);   // the same identifier twice gives two records
    const auto& f = r.FinancialTransactions[0];
    EXPECT_EQ(f.ACCTID, "GB00BANK12345678901234GB29NWBK60161331926819XYZ");
    EXPECT_EQ(f.FITID, QString::fromLatin1(fitid));
    EXPECT_EQ(f.TRNAMT, Money("-12.50"));
    EXPECT_EQ(f.DTPOSTED, QDate(2024, 2, 29));
    EXPECT_EQ(f.TRNTYPE, "DEBIT");
    EXPECT_EQ(f.BankOrCredit, "B");
    EXPECT_EQ(r.FinancialTransactions[1].FITID, QString::fromLatin1(fitid));
    EXPECT_EQ(r.FinancialTransactions[2].TRNAMT, Currency());        // no TRNAMT: zero
    EXPECT_FALSE(r.FinancialTransactions[2].DTPOSTED.isValid());      // and no date, which a zero line may lack
}

// OFX keeps its own reading of a comma: a lone comma is the decimal mark.
TEST(OFXReader, ALoneCommaIsTheDecimalMark)
{
    struct Case { const char* written; const char* amount; const char* error; };
    // With both marks present the last one is the decimal mark, so 1,234.56 and 1.234,56 are the
    // same amount. A mark that occurs twice with no other to settle it is refused, and the message
    // quotes the amount as it was written.
    const Case cases[] = {
        {"1,000", "1", ""}, {"-1,000", "-1", ""}, {"12,50", "12.50", ""}, {"1,0000", "1", ""},
        {"1,234.56", "1234.56", ""}, {"1.234,56", "1234.56", ""},
        {"1,000,000", "0", "the amount \"1,000,000\" cannot be read"},
        {"1.000.000", "0", "the amount \"1.000.000\" cannot be read"},
        // A number grouped in thousands never starts with 0.
        {"0,500", "0.50", ""}, {"0,123.45", "0", "the amount \"0,123.45\" cannot be read"},
        {"-0.123,45", "0", "the amount \"-0.123,45\" cannot be read"},
    };
    for (const Case& c : cases) {
        const TOFXIn r = Read(Bank(QByteArray("<STMTTRN><DTPOSTED>20240101<TRNAMT>") + c.written + "<FITID>A</STMTTRN>"));
        EXPECT_EQ(r.ErrorMessage(), QString::fromLatin1(c.error)) << c.written;
        // An empty error text marks a row that must be read, so its first character decides
        // whether one record or none is expected.
        ASSERT_EQ(r.FinancialTransactions.size(), *c.error ? 0 : 1) << c.written;
        // A refused row has no record to look at; zero takes its place and matches the "0" given
        // in the table.
        const Currency read = r.FinancialTransactions.isEmpty() ? Currency() : r.FinancialTransactions[0].TRNAMT;
        EXPECT_EQ(read, Money(c.amount)) << c.written;
    }
}

TEST(OFXReader, BadInputEndsTheReadWithAReasonAndNoLines)
{
    // This valid line stands before the fault in most cases, so the empty lists checked below show
    // that records already read are dropped when a later part is refused.
    const QByteArray good = "<STMTTRN><DTPOSTED>20240101<TRNAMT>1<FITID>A</STMTTRN>";
    struct Case { QByteArray text; const char* reason; };
    // The cut texts end just before the closing tag in question, so each one lacks that tag and
    // all that follows it. Where several tags are missing, the innermost is named: with both the
    // card statement and its block open, the message speaks of the statement.
    const Case cases[] = {
        {"OFXHEADER:100\r\n\r\n<BANKMSGSRSV1>", "not an OFX statement"},
        {Bank(good + "<STMTTRN><DTPOSTED>20240231<TRNAMT>1<FITID>B</STMTTRN>"), "no calendar date (\"20240231\")"},
        {Bank(good + "<STMTTRN><TRNAMT>-4.5<FITID>B</STMTTRN>"), "a line of -4.50 has no date"},
        {Bank(good + "<STMTTRN><DTPOSTED>2024<TRNAMT>1<FITID>B</STMTTRN>"), "no calendar date"},
        {Bank(good + "<STMTTRN><DTPOSTED>20240101<TRNAMT>99999999999999999<FITID>B</STMTTRN>"), "too large"},
        {Bank(good).left(Bank(good).indexOf("</STMTTRN>")), "a transaction line has no closing tag"},
        {Bank(good).left(Bank(good).indexOf("</STMTRS>")), "a statement has no closing tag"},
        {Bank(good).left(Bank(good).indexOf("</BANKMSGSRSV1>")), "the bank message block has no closing tag"},
        {"<OFX><CREDITCARDMSGSRSV1><CCSTMTRS>" + good + "</CCSTMTRS>", "the credit card message block has no closing tag"},
        {"<OFX><CREDITCARDMSGSRSV1><CCSTMTRS>" + good, "a statement has no closing tag"},   // the particular reason
        {Bank("</STMTTRN>" + good), "closing tag stands without its line"},
    };
    for (const Case& c : cases) {
        // The time is measured as well as the outcome, since a search for a tag that never comes
        // must end quickly and not start over again and again.
        WorkClock clock;
        clock.Start();
        const TOFXIn r = Read(c.text);
        EXPECT_LT(clock.Elapsed(), kAtOnce) << c.reason;
        EXPECT_TRUE(r.Error()) << c.reason;
        EXPECT_TRUE(r.ErrorMessage().contains(QString::fromLatin1(c.reason))) << r.ErrorMessage().toStdString();
        EXPECT_TRUE(r.FinancialTransactions.isEmpty()) << c.reason;
        EXPECT_TRUE(r.Transactions.isEmpty()) << c.reason;
    }
    // A file that cannot be opened is reported through the same message as bad content, so callers
    // have one place to look.
    TOFXIn missing;
    missing.Filename(Fixture("no such file.ofx"));
    EXPECT_EQ(missing.ErrorMessage(), "the file cannot be opened");
}

TEST(OFXReader, LinesWithoutIdentifierGetKeysFromDateAmountAndPayee)
{
    // Two identical lines without a FITID, followed by one whose FITID is present but empty, which
    // is treated as missing too.
    const QByteArray coffee = "<STMTTRN><DTPOSTED>20240201<TRNAMT>-2.80<NAME>COFFEE</STMTTRN>";
    const TOFXIn r = Read(Bank(coffee + coffee + "<STMTTRN><DTPOSTED>20240201<TRNAMT>-2.80<FITID><NAME>TEA</STMTTRN>"));
    ASSERT_FALSE(r.Error());
    ASSERT_EQ(r.FinancialTransactions.size(), 3);
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash("COFFEE", QCryptographicHash::Sha256).toHex().left(8));
    // The key is the date, the amount in hundredths, eight hex digits of the payee's SHA-256 and a
    // running number. For -2.80 the amount is -280, and its sign after the separator gives the
    // double dash. The running number keeps equal lines apart, so their order in the file matters.
    EXPECT_EQ(r.FinancialTransactions[0].FITID, "20240201--280-" + hash + "-1");
    EXPECT_EQ(r.FinancialTransactions[1].FITID, "20240201--280-" + hash + "-2");
    // TEA has the same date and amount but another payee, so its count begins at 1 again.
    EXPECT_EQ(r.FinancialTransactions[2].FITID, LineKeys::Key(QDate(2024, 2, 1), Money("-2.80"), "TEA", 1));
}

TEST(OFXReader, FixtureFilesInBothFormsGiveTheSameRecords)
{
    TOFXIn sgml;
    sgml.Filename(Fixture("sgml_1252.ofx"));
    ASSERT_FALSE(sgml.Error()) << sgml.ErrorMessage().toStdString();
    EXPECT_EQ(sgml.BodyCodec, StatementText::Codec::Windows1252);
    EXPECT_EQ(sgml.Header.CHARSET, "1252");
    TOFXIn xml;
    xml.Filename(Fixture("xml_v2.ofx"));
    ASSERT_FALSE(xml.Error()) << xml.ErrorMessage().toStdString();
    EXPECT_EQ(xml.BodyCodec, StatementText::Codec::Utf8);

    // Both sizes are asserted before the loop, which indexes the two lists side by side.
    ASSERT_EQ(sgml.FinancialTransactions.size(), 3);
    ASSERT_EQ(xml.FinancialTransactions.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto& a = sgml.FinancialTransactions[i];
        const auto& b = xml.FinancialTransactions[i];
        EXPECT_EQ(a.BankOrCredit, b.BankOrCredit);
        EXPECT_EQ(a.ACCTID, b.ACCTID);
        EXPECT_EQ(a.FITID, b.FITID);
        EXPECT_EQ(a.TRNTYPE, b.TRNTYPE);
        EXPECT_EQ(a.DTPOSTED, b.DTPOSTED);
        EXPECT_EQ(a.REFNUM, b.REFNUM);
        EXPECT_EQ(a.PAYEE, b.PAYEE);
        EXPECT_EQ(a.TRNAMT, b.TRNAMT);
        EXPECT_EQ(sgml.Transactions[i].NAME, xml.Transactions[i].NAME);
        EXPECT_EQ(sgml.Transactions[i].PAYEE, xml.Transactions[i].PAYEE);
        EXPECT_EQ(sgml.Transactions[i].MEMO, xml.Transactions[i].MEMO);
    }
    const auto& first = sgml.FinancialTransactions[0];
    EXPECT_EQ(first.ACCTID, "12345612345678");
    EXPECT_EQ(first.PAYEE, QString::fromUtf8("Caf\u00e9 M\u00fcller \u00a3 Fish & Chips"));
    EXPECT_EQ(first.TRNAMT, Money("-12.50"));
    EXPECT_EQ(first.DTPOSTED, QDate(2024, 1, 15));
    EXPECT_EQ(sgml.FinancialTransactions[1].DTPOSTED, QDate(2024, 1, 16));
    EXPECT_EQ(sgml.FinancialTransactions[2].TRNAMT, Money("-3.50"));
    EXPECT_EQ(sgml.BankStatement[0].CURR, "GBP");
    EXPECT_EQ(sgml.BankStatement[0].ACCTTYPE, "CHECKING");
    EXPECT_EQ(xml.BankStatement[0].LEDGERBAL, Money("1484"));
}

TEST(OFXReader, HeaderOnOneLineCharsetNoneAndCardWithoutType)
{
    TOFXIn oneLine;
    oneLine.Filename(Fixture("header_one_line.ofx"));
    ASSERT_FALSE(oneLine.Error()) << oneLine.ErrorMessage().toStdString();
    EXPECT_EQ(oneLine.Header.OFXHEADER, "100");
    EXPECT_EQ(oneLine.Header.DATA, "OFXSGML");
    EXPECT_EQ(oneLine.Header.VERSION, "102");
    EXPECT_EQ(oneLine.Header.CHARSET, "NONE");
    EXPECT_EQ(oneLine.Header.NEWFILEUID, "NONE");
    ASSERT_EQ(oneLine.FinancialTransactions.size(), 1);
    EXPECT_EQ(oneLine.FinancialTransactions[0].PAYEE, "ACME LTD Salary");

    TOFXIn none;
    none.Filename(Fixture("charset_none_utf8.ofx"));
    ASSERT_FALSE(none.Error()) << none.ErrorMessage().toStdString();
    // With UTF-8 bytes in the body, the codec chosen is UTF-8 and not code page 1252, so the
    // accents and the pound sign below come out whole.
    EXPECT_EQ(none.BodyCodec, StatementText::Codec::Utf8);
    ASSERT_EQ(none.FinancialTransactions.size(), 1);
    EXPECT_EQ(none.FinancialTransactions[0].PAYEE, QString::fromUtf8("Caf\u00e9 M\u00fcller \u00a3 Fish & Chips"));

    TOFXIn card;
    card.Filename(Fixture("card_no_accttype.ofx"));
    ASSERT_FALSE(card.Error()) << card.ErrorMessage().toStdString();
    // Index 0 is the highest, meaning exactly one card statement, so the access to CCStatement[0]
    // below is within range.
    ASSERT_EQ(card.NumCreditCardStatements(), 0);
    EXPECT_EQ(card.CCStatement[0].ACCTTYPE, "CCARD");
    ASSERT_EQ(card.FinancialTransactions.size(), 2);
    EXPECT_EQ(card.FinancialTransactions[0].BankOrCredit, "C");
    EXPECT_EQ(card.FinancialTransactions[0].ACCTID, "4111222233334444");
    EXPECT_EQ(card.FinancialTransactions[1].TRNAMT, Money("100"));
}

// The same reasons as for the texts cut in memory, now through the path that reads from a file.
// The statement list must be empty too, not just the transactions, so that no half-read account is
// left.
TEST(OFXReader, CutFilesGiveTheirReasonAtOnce)
{
    struct Case { const char* file; const char* reason; };
    const Case cases[] = {
        {"cut_inside_line.ofx", "a transaction line has no closing tag"},
        {"cut_between_lines.ofx", "a statement has no closing tag"},
    };
    for (const Case& c : cases) {
        WorkClock clock;
        clock.Start();
        TOFXIn r;
        r.Filename(Fixture(c.file));
        EXPECT_LT(clock.Elapsed(), kAtOnce) << c.file;
        EXPECT_TRUE(r.Error()) << c.file;
        EXPECT_TRUE(r.ErrorMessage().contains(QString::fromLatin1(c.reason))) << r.ErrorMessage().toStdString();
        EXPECT_TRUE(r.FinancialTransactions.isEmpty());
        EXPECT_TRUE(r.BankStatement.isEmpty());
    }
}

TEST(OFXReader, ByteOrderMarkWinsOverTheDeclaration)
{
    // The name ends in the bytes C3 A9, which are one letter in UTF-8 and two characters in code
    // page 1252, so the payee shows which decoding was used.
    const QByteArray text = Bank("<STMTTRN><DTPOSTED>20240101<TRNAMT>1<FITID>A<NAME>Caf\xc3\xa9</STMTTRN>")
                                .replace("CHARSET:NONE", "CHARSET:1252");
    const TOFXIn marked = Read("\xEF\xBB\xBF" + text);
    ASSERT_FALSE(marked.Error());
    EXPECT_EQ(marked.FinancialTransactions[0].PAYEE, QString::fromUtf8("Caf\u00e9"));
    const TOFXIn declared = Read(text);     // the same bytes read as code page 1252
    EXPECT_EQ(declared.FinancialTransactions[0].PAYEE, QString::fromUtf8("Caf\u00c3\u00a9"));

    // The text is converted as Latin-1, which has no euro sign, so @@ holds its place until the
    // text is a QString.
    const QString wide = QString::fromLatin1(Bank("<STMTTRN><DTPOSTED>20240101<TRNAMT>1<FITID>A<NAME>@@</STMTTRN>"))
                             .replace("@@", QString::fromUtf8("\u20ac"));
    // The length is given because these two bytes are the little-endian mark. The code units after
    // it are copied in the machine's own order, so mark and text agree on a little-endian machine.
    QByteArray utf16("\xFF\xFE", 2);
    utf16 += QByteArray(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    const TOFXIn sixteen = Read(utf16);
    ASSERT_FALSE(sixteen.Error()) << sixteen.ErrorMessage().toStdString();
    EXPECT_EQ(sixteen.FinancialTransactions[0].PAYEE, QString::fromUtf8("\u20ac"));
}

// A file taken as UTF-8 is decoded text by text: a text whose bytes are not UTF-8 (one
// value, here a name written in code page 1252) is read as code page 1252 on its own, and
// every other text of the file stays UTF-8. A file that declares code page 1252 is read in
// it throughout.
TEST(OFXReader, EachTextOfAUtf8FileIsDecodedOnItsOwn)
{
    // "Café € ü" in UTF-8, and a name with a lone "é" of code page 1252 beside a memo in UTF-8.
    const QByteArray sound = "Caf\xc3\xa9 \xe2\x82\xac \xc3\xbc";
    // E9 opens a sequence of three bytes in UTF-8, but here a tag follows it, so the name cannot
    // be read as UTF-8.
    const QByteArray stray = "Caf\xe9";
    const QByteArray euro = "\xe2\x82\xac";
    const QByteArray sgmlLines = "<STMTTRN><DTPOSTED>20240101<TRNAMT>-1<FITID>A<NAME>" + sound + "</STMTTRN>"
                                 "<STMTTRN><DTPOSTED>20240102<TRNAMT>-2<FITID>B<NAME>" + stray + "<MEMO>" + euro
                                 + "</STMTTRN>";
    const QByteArray sgml = Bank(sgmlLines);
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n<OFX><BANKMSGSRSV1>"
        "<STMTTRNRS><STMTRS><CURDEF>GBP</CURDEF><BANKACCTFROM><BANKID>123456</BANKID><ACCTID>12345678</ACCTID>"
        "</BANKACCTFROM><BANKTRANLIST>\n"
        "<STMTTRN><DTPOSTED>20240101</DTPOSTED><TRNAMT>-1</TRNAMT><FITID>A</FITID><NAME>" + sound + "</NAME></STMTTRN>\n"
        "<STMTTRN><DTPOSTED>20240102</DTPOSTED><TRNAMT>-2</TRNAMT><FITID>B</FITID><NAME>" + stray + "</NAME><MEMO>" + euro
        + "</MEMO></STMTTRN>\n</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    const QString asWritten = QString::fromUtf8("Caf\u00e9 \u20ac \u00fc");
    // Name and memo of the same line need different decodings: E9 gives the accented letter
    // through code page 1252, and E2 82 AC gives the euro sign through UTF-8. Choosing once per
    // file or once per line would spoil one of the two.
    const QString strayRead = QString::fromUtf8("Caf\u00e9 \u20ac");
    struct Case { const char* what; QByteArray text; QString first; QString second; };
    const Case cases[] = {
        {"SGML header ENCODING:UTF-8", QByteArray(sgml).replace("CHARSET:NONE", "ENCODING:UTF-8\r\nCHARSET:NONE"),
         asWritten, strayRead},
        {"XML prolog encoding=\"UTF-8\"", xml, asWritten, strayRead},
        {"no charset declared", sgml, asWritten, strayRead},
        {"byte-order mark over CHARSET:1252", "\xEF\xBB\xBF" + QByteArray(sgml).replace("CHARSET:NONE", "CHARSET:1252"),
         asWritten, strayRead},
        // Declared code page 1252: every text in it, the UTF-8 bytes as the characters they are there.
        {"CHARSET:1252", QByteArray(sgml).replace("CHARSET:NONE", "CHARSET:1252"),
         QString::fromUtf8("Caf\u00c3\u00a9 \u00e2\u201a\u00ac \u00c3\u00bc"),
         QString::fromUtf8("Caf\u00e9 \u00e2\u201a\u00ac")},
    };
    for (const Case& c : cases) {
        // Names the case in every failure reported from this round, including those of the checks
        // that print nothing of their own.
        SCOPED_TRACE(c.what);
        const TOFXIn r = Read(c.text);
        ASSERT_FALSE(r.Error()) << r.ErrorMessage().toStdString();
        ASSERT_EQ(r.FinancialTransactions.size(), 2);
        EXPECT_EQ(r.FinancialTransactions[0].PAYEE, c.first);
        EXPECT_EQ(r.FinancialTransactions[1].PAYEE, c.second);
        EXPECT_EQ(r.Transactions[0].NAME, c.first);
    }
}

} // namespace
