/*
 * Prints the reports through PrintOutput, or through a page's print button, and compares the
 * lines, word positions and colours read back from the PDF. A test adds accounts, headers and legs
 * with the helpers of PrintBook, names the target with NextPdf, prints and then reads the file;
 * NextPdf has to come before its print. The suite names are aliases of the one fixture, so they
 * build on the same seeded accounts, layouts and named queries. The last tests damage layouts,
 * queries or tables and check the messages, and mostly that no dialog was opened and no file
 * written.
 */
#include "PrintBook.h"

#include "core/Common.h"

#include "controls/list/TypedListGrid.h"
#include "db/imDB.h"
#include "print/PrintOutput.h"
#include "print/kvPrinter.h"
#include "ui/main/ccMovements.h"
#include "ui/reports/ccBalSht.h"
#include "ui/reports/ccProfLoss.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace {

// The line holding text (the first after `from`), or an empty text.
QString LineWith(const QStringList& lines, const QString& text, int from = 0)
{
    // The search is by substring, so a short text can hit a title first. Callers pass a start
    // index to get past it: from 2 skips the two title rows of a page.
    for (int i = from; i < lines.size(); ++i) {
        if (lines.at(i).contains(text))
            return lines.at(i);
    }
    return QString();
}

// Edges of a word on the page (see PdfReader::FindWord); -1 when there is no such word.
double LeftOf(const QString& pdf, int page, const QString& text, int after = 0)
{
    // The last argument picks the occurrence, counted from 0. In "Account Name Account ID" a value
    // of 1 gives the second "Account", the left edge of the ID column.
    return PdfReader::FindWord(pdf, page, text, after).value_or(PdfReader::Word{{}, -1, -1, -1, -1}).xMin;
}

double RightOf(const QString& pdf, int page, const QString& text, int after = 0)
{
    return PdfReader::FindWord(pdf, page, text, after).value_or(PdfReader::Word{{}, -1, -1, -1, -1}).xMax;
}

double TopOf(const QString& pdf, int page, const QString& text)
{
    // Takes the first occurrence on the page. Tops grow downwards, so the difference between two
    // of them is the distance between their rows.
    return PdfReader::FindWord(pdf, page, text).value_or(PdfReader::Word{{}, -1, -1, -1, -1}).yMin;
}

} // namespace

using PrintLedgerTest = PrintBook;

TEST_F(PrintLedgerTest, DebitsInRedCreditsAndTheRunningBalance)
{
    // The key 0 stores a movement that belongs to no transaction header. The ledger lists such
    // movements all the same, whereas the month reports start from headers.
    AddLeg(0, "CASH", QDate(2024, 1, 10), "-30.00", "Shop");
    AddLeg(0, "CASH", QDate(2024, 1, 20), "50.00", "Refund");
    const QString pdf = NextPdf("ledger.pdf");
    PrintOutput::PrintLedger("CASH", QDate(2024, 1, 1), QDate(2024, 1, 31));
    ASSERT_EQ(PdfReader::PageCount(pdf), 1);
    EXPECT_EQ(PdfReader::PageSize(pdf), QSize(842, 595)) << "the ledger prints landscape";
    const QStringList lines = PdfReader::PageLines(pdf, 1);
    EXPECT_EQ(lines.value(0), "Output for CASH");
    EXPECT_EQ(lines.value(1), "From 2024-01-01 to 2024-01-31");
    EXPECT_EQ(LineWith(lines, "Originator"), "Account ID Originator Type Post Date Reference Payee Debit Credit Balance");
    // CASH opens at 100.00, so the balances run 100.00 - 30.00 = 70.00 and then 70.00 + 50.00 =
    // 120.00. The debit is printed without a sign; its column and colour tell the direction.
    EXPECT_EQ(LineWith(lines, "Shop"), "CASH BNK BANK 10-Jan-2024 Shop 30.00 70.00");
    EXPECT_EQ(LineWith(lines, "Refund"), "CASH BNK BANK 20-Jan-2024 Refund 50.00 120.00");
    EXPECT_EQ(LineWith(lines, "Page"), "CASH Page 1.");
    // 30.00 stands under "Debit" in red, 50.00 under "Credit" in black.
    EXPECT_NEAR(RightOf(pdf, 1, "30.00"), RightOf(pdf, 1, "Debit"), 2);
    // Amounts and their titles are aligned to the right, so matching right edges prove the column.
    // The extracted line alone could not, because empty cells leave no trace in it.
    EXPECT_NEAR(RightOf(pdf, 1, "50.00"), RightOf(pdf, 1, "Credit"), 2);
    EXPECT_NEAR(RightOf(pdf, 1, "120.00"), RightOf(pdf, 1, "Balance"), 2);
    EXPECT_GT(ColourOfWord(pdf, 1, "30.00", 0xFF0000), 0);
    EXPECT_EQ(ColourOfWord(pdf, 1, "50.00", 0xFF0000), 0);
    EXPECT_EQ(ColourOfWord(pdf, 1, "120.00", 0xFF0000), 0);
    EXPECT_GT(ColourOfWord(pdf, 1, "Balance", 0xFFFF00), 0) << "yellow column titles";
}

TEST_F(PrintLedgerTest, AZeroMovementIsACreditAndANegativeBalanceIsRed)
{
    AddAccount("OWED", "Owed", "A", "10.00");
    AddLeg(0, "OWED", QDate(2024, 2, 5), "0", "Nothing");
    // The balance starts at 10.00, stays there after the zero movement and falls to 10.00 - 25.00
    // = -15.00, printed as (15.00).
    AddLeg(0, "OWED", QDate(2024, 2, 6), "-25.00", "Overdrawn");
    const QString pdf = NextPdf("zero.pdf");
    PrintOutput::PrintLedger("OWED", QDate(2024, 2, 1), QDate(2024, 2, 29));
    const QStringList lines = PdfReader::PageLines(pdf, 1);
    EXPECT_EQ(LineWith(lines, "Nothing"), "OWED BNK BANK 05-Feb-2024 Nothing 10.00");
    EXPECT_EQ(LineWith(lines, "Overdrawn"), "OWED BNK BANK 06-Feb-2024 Overdrawn 25.00 (15.00)");
    EXPECT_GT(ColourOfWord(pdf, 1, "(15.00)", 0xFF0000), 0);
    EXPECT_GT(ColourOfWord(pdf, 1, "25.00", 0xFF0000), 0);
    EXPECT_EQ(ColourOfWord(pdf, 1, "10.00", 0xFF0000), 0);

    // The seeded format writes zero as a blank; one that writes it shows where it stands.
    QByteArray layout = ReadLayout("PrintLedger.json");
    // The doubled escapes in this literal produce two backslashes, which is how the JSON file
    // spells the single backslash of the format.
    const QByteArray seeded = "\"CurrencyFormat\": \"#,###,###,##0.00\\\\ ;(#,###,###,##0.00);\\\\ \"";
    // A replacement that finds nothing changes nothing, and the second half would then print with
    // the old format. This stops the test if the seeded text differs.
    ASSERT_TRUE(layout.contains(seeded));
    // The new format has no third section, so zero uses the first one and appears as 0.00. That
    // makes visible which column a zero movement goes to.
    WriteLayout("PrintLedger.json", layout.replace(seeded, "\"CurrencyFormat\": \"#,##0.00;(#,##0.00)\""));
    const QString shown = NextPdf("zeroshown.pdf");
    PrintOutput::PrintLedger("OWED", QDate(2024, 2, 1), QDate(2024, 2, 29));
    EXPECT_EQ(LineWith(PdfReader::PageLines(shown, 1), "Nothing"), "OWED BNK BANK 05-Feb-2024 Nothing 0.00 10.00");
    EXPECT_NEAR(RightOf(shown, 1, "0.00"), RightOf(shown, 1, "Credit"), 2) << "zero is a credit";
    EXPECT_EQ(ColourOfWord(shown, 1, "0.00", 0xFF0000), 0);
}

TEST_F(PrintLedgerTest, AnEmptyLineBetweenMonthsByMonthNumberOnly)
{
    AddLeg(0, "BANK", QDate(2024, 1, 30), "1.00", "Jan30");
    AddLeg(0, "BANK", QDate(2024, 2, 2), "2.00", "Feb2");
    AddLeg(0, "BANK", QDate(2024, 2, 3), "3.00", "Feb3");
    const QString pdf = NextPdf("months.pdf");
    PrintOutput::PrintLedger("BANK", QDate(2024, 1, 1), QDate(2024, 2, 29));
    const double jan30 = TopOf(pdf, 1, "Jan30"), feb2 = TopOf(pdf, 1, "Feb2"), feb3 = TopOf(pdf, 1, "Feb3");
    // Feb2 and Feb3 belong to one month, so their distance is the plain row height. With rows of
    // 12 points, Jan30 and Feb2 would have to stand 24 apart.
    const double row = feb3 - feb2;
    EXPECT_GT(row, 5);
    EXPECT_NEAR(feb2 - jan30, 2 * row, 1.5) << "one empty line between January and February";

    // The separator depends on a change of month number. March 2017 is followed by March 2018, 3
    // after 3, so no empty line is expected although a year lies between them.
    AddLeg(0, "SALES", QDate(2017, 3, 10), "-1.00", "March17");
    AddLeg(0, "SALES", QDate(2018, 3, 10), "-2.00", "March18");
    AddLeg(0, "SALES", QDate(2018, 3, 11), "-3.00", "Later");
    const QString years = NextPdf("years.pdf");
    PrintOutput::PrintLedger("SALES", QDate(2017, 1, 1), QDate(2018, 12, 31));
    EXPECT_NEAR(TopOf(years, 1, "March18") - TopOf(years, 1, "March17"),
                TopOf(years, 1, "Later") - TopOf(years, 1, "March18"), 0.5) << "March and March: no separator";
}

TEST_F(PrintLedgerTest, AnEmptyPeriodPrintsTitlesOnly)
{
    AddLeg(0, "CASH", QDate(2024, 1, 10), "-30.00");
    const QString pdf = NextPdf("empty.pdf");
    // The only CASH movement added here is dated a year after the period, so titles and footer are
    // what remains. The comparison covers the whole page, and a stray row would fail it.
    PrintOutput::PrintLedger("CASH", QDate(2023, 1, 1), QDate(2023, 1, 31));
    const QStringList lines = PdfReader::PageLines(pdf, 1);
    EXPECT_EQ(lines, QStringList({"Output for CASH", "From 2023-01-01 to 2023-01-31",
                                  "Account ID Originator Type Post Date Reference Payee Debit Credit Balance",
                                  "CASH Page 1."}));
}

TEST_F(PrintLedgerTest, EveryBalanceIsTheMovementsPanels)
{
    AddAccount("O'NEIL", "O'Neil & Co", "A", "-150.00");
    // This movement lies one day before the period and enters through the opening balance: -150.00
    // + 10.00 = -140.00. February then gives -160.00, again -160.00 after the zero, 1,074.56 and
    // finally 1,109.56.
    AddLeg(0, "O'NEIL", QDate(2024, 1, 31), "10.00", "before");
    AddLeg(0, "O'NEIL", QDate(2024, 2, 1), "-20.00", "first");
    AddLeg(0, "O'NEIL", QDate(2024, 2, 1), "0", "nothing");
    // Stored before the movement of 10 February but dated after it, so the printout has to sort by
    // date. Its time of day also checks that the period's end takes in the whole last day.
    AddLeg(0, "O'NEIL", QString("2024-02-29 17:45:00"), "35.00", "evening");
    AddLeg(0, "O'NEIL", QDate(2024, 2, 10), "1234.56", "middle");
    AddLeg(0, "O'NEIL", QDate(2024, 3, 1), "1.00", "after");

    ccMovements panel;
    panel.SheetType = "E";
    // The panel gets the same two dates as the printout, so both lists cover one period and can be
    // compared row by row.
    panel.fromDate()->setDate(QDate(2024, 2, 1));
    panel.toDate()->setDate(QDate(2024, 2, 29));
    panel.SetAccountID("O'NEIL");
    QStringList shown;
    for (int r = 0; r < panel.lbM()->ListCount(); ++r)
        shown << panel.lbM()->CellValueAsString(r, 5) + " " + panel.lbM()->CellValueAsString(r, 8).trimmed();

    const QString pdf = NextPdf("panel.pdf");
    PrintOutput::PrintLedger("O'NEIL", QDate(2024, 2, 1), QDate(2024, 2, 29));
    QStringList printed;
    for (const QString& line : PdfReader::PageLines(pdf, 1)) {
        // Asking for the account and the type together leaves out the footer, which starts with
        // the account as well but goes on with "Page 1.".
        if (line.startsWith("O'NEIL BNK")) {
            const QStringList words = line.split(' ');
            // Splitting at blanks gives account, type, bank and date as words 0 to 3, so word 4 is
            // the payee and the last word the balance. This holds because the movements have no
            // reference and their payees are single words.
            printed << words.at(4) + " " + words.last();
        }
    }
    EXPECT_EQ(shown.size(), 4);
    EXPECT_EQ(printed, shown);
    EXPECT_EQ(printed.value(3), "evening 1,109.56") << "a time of day on the last day is included";
    EXPECT_EQ(LineWith(PdfReader::PageLines(pdf, 1), "Output for"), "Output for O'NEIL");
}

using PrintAccountTest = PrintBook;

TEST_F(PrintAccountTest, TheMonthsTransactionsWithAllTheirMovements)
{
    struct Case { qint64 month, year; QStringList dates; };
    // February 2016 is a leap month: its first and last day belong to the report, while 31 January
    // and 1 March fall just outside.
    const qint64 a = AddHeader("SDB", QDate(2016, 2, 1), "10.00");
    AddLeg(a, "BANK", QDate(2016, 2, 1), "10.00");
    const qint64 b = AddHeader("SDB", QDate(2016, 2, 29), "20.00");
    // The movement carries a time on the month's last day, which must not push its transaction out
    // of the month.
    AddLeg(b, "BANK", QString("2016-02-29 18:30:00"), "20.00");
    const qint64 c = AddHeader("SDB", QDate(2016, 3, 1), "30.00");
    AddLeg(c, "BANK", QDate(2016, 3, 1), "30.00");
    const qint64 d = AddHeader("SDB", QDate(2016, 1, 31), "40.00");
    AddLeg(d, "BANK", QDate(2016, 1, 31), "40.00");
    const qint64 e = AddHeader("SDB", QDate(2017, 12, 1), "50.00");
    AddLeg(e, "BANK", QDate(2017, 12, 1), "50.00");
    const qint64 f = AddHeader("SDB", QDate(2017, 12, 31), "60.00");
    AddLeg(f, "BANK", QDate(2017, 12, 31), "60.00");
    // This December transaction has no BANK movement. It must stay out of BANK's report although
    // its date fits, since the account's movements decide which transactions are listed.
    const qint64 g = AddHeader("SDB", QDate(2017, 12, 15), "70.00");
    AddLeg(g, "SALES", QDate(2017, 12, 15), "70.00");
    // Stored last, printed by its date between the others.
    const qint64 h = AddHeader("SDB", QDate(2017, 12, 20), "80.00");
    AddLeg(h, "BANK", QDate(2017, 12, 20), "80.00");
    const Case cases[] = {
        {2, 2016, {"01-Feb-2016", "29-Feb-2016"}},
        {12, 2017, {"01-Dec-2017", "20-Dec-2017", "31-Dec-2017"}},
    };
    for (const Case& k : cases) {
        const QString pdf = NextPdf(QStringLiteral("month%1.pdf").arg(k.month));
        PrintOutput::PrintAccount("BANK", k.month, k.year);
        const QStringList lines = PdfReader::PageLines(pdf, 1);
        QStringList dates;
        for (const QString& line : lines) {
            // The pattern wants a four-digit year at the start of the line. Transaction rows such
            // as "01-Feb-2016" match, while movement rows begin with day and month alone and are
            // not collected.
            static const QRegularExpression date("^\\d\\d-[A-Z][a-z][a-z]-\\d{4}\\b");
            const auto m = date.match(line);
            if (m.hasMatch())
                dates << m.captured(0);
        }
        EXPECT_EQ(dates, k.dates) << k.month;
        EXPECT_EQ(lines.value(0), "Output for BANK");
        EXPECT_EQ(lines.value(1), QStringLiteral("%1, %2").arg(k.month == 2 ? "February" : "December").arg(k.year));
        EXPECT_EQ(lines.last(), "BANK Page 1.");
    }
}

TEST_F(PrintAccountTest, ABlockShowsEveryLegColouredBySign)
{
    const qint64 t = AddHeader("EDB", QDate(2024, 3, 5), "-12.50");
    AddLeg(t, "BANK", QDate(2024, 3, 5), "-12.50", "Stationer", "EXP", "R1");
    AddLeg(t, "RENT", QDate(2024, 3, 5), "12.50", "Stationer", "EXP", "R1");
    // Stored last with the earliest date: listed first. Its account has gone: listed all the same.
    AddLeg(t, "GONE", QDate(2024, 3, 4), "0", "Nobody", "EXP", "R1");
    const QString pdf = NextPdf("block.pdf");
    PrintOutput::PrintAccount("BANK", 3, 2024);
    const QStringList lines = PdfReader::PageLines(pdf, 1);
    // The transaction's own row comes first, then the movement titles and the movements by date.
    // The GONE row shows two gaps: no account type, since the account does not exist, and no
    // amount, since the format prints zero as a blank.
    EXPECT_EQ(lines, QStringList({"Output for BANK", "March, 2024", "Date Posted Amount", "05-Mar-2024 (12.50)",
                                  "Date Account ID Account Type Reference Payee Amount",
                                  "04-Mar GONE EXP R1 Nobody",
                                  "05-Mar BANK Current account EXP R1 Stationer (12.50)",
                                  "05-Mar RENT Rent EXP R1 Stationer 12.50", "BANK Page 1."}));
    // "(12.50)" stands twice on the page. Occurrence 0 is the transaction's amount and 1 the BANK
    // movement's, and the red belongs to the second.
    EXPECT_GT(ColourOfWord(pdf, 1, "(12.50)", 0xFF0000, 1), 0) << "the movement's amount";
    EXPECT_EQ(ColourOfWord(pdf, 1, "(12.50)", 0xFF0000, 0), 0) << "the transaction's amount keeps its colour";
    // Here a positive movement has a colour of its own, unlike in the ledger, where a credit is
    // simply not red.
    EXPECT_GT(ColourOfWord(pdf, 1, "12.50", 0x408000), 0);
    EXPECT_GT(ColourOfWord(pdf, 1, "Posted", 0xFFFF00), 0);
    // The two kinds of title row differ in shade: 0xFFFF00 behind the transaction titles, 0xFFFFC5
    // behind the movement titles.
    EXPECT_GT(ColourOfWord(pdf, 1, "Reference", 0xFFFFC5), 0);
}

TEST_F(PrintAccountTest, AMonthWithoutTransactionsPrintsTitlesAndFooter)
{
    const qint64 t = AddHeader("EDB", QDate(2024, 3, 5), "5.00");
    AddLeg(t, "BANK", QDate(2024, 3, 5), "5.00");
    // A BANK movement in the right month but without a header makes no transaction, so nothing is
    // listed. The column titles are absent too, because they are printed along with transactions.
    AddLeg(0, "BANK", QDate(2024, 4, 5), "7.00", "transfer");
    const QString pdf = NextPdf("none.pdf");
    PrintOutput::PrintAccount("BANK", 4, 2024);
    EXPECT_EQ(PdfReader::PageLines(pdf, 1), QStringList({"Output for BANK", "April, 2024", "BANK Page 1."}));
}

TEST_F(PrintAccountTest, AnAccountIdWithAQuotePrintsItsMonth)
{
    AddAccount("O'NEIL", "O'Neil & Co", "A");
    const qint64 t = AddHeader("BNK", QDate(2024, 2, 10), "9.99");
    // Account, payee and reference each contain an apostrophe, which would end a text in SQL if it
    // were passed on unescaped.
    AddLeg(t, "O'NEIL", QDate(2024, 2, 10), "9.99", "Pay O'Neil", "BANK", "Q'1");
    AddLeg(t, "BANK", QDate(2024, 2, 10), "-9.99", "Pay O'Neil", "BANK", "Q'1");
    // The inner call returns the new header's key for the movement. This transaction falls in the
    // same month but does not touch O'NEIL, so it must not appear.
    AddLeg(AddHeader("BNK", QDate(2024, 2, 11), "1.00"), "BANK", QDate(2024, 2, 11), "1.00");
    const QString pdf = NextPdf("quote.pdf");
    PrintOutput::PrintAccount("O'NEIL", 2, 2024);
    EXPECT_EQ(PdfReader::PageLines(pdf, 1), QStringList({"Output for O'NEIL", "February, 2024", "Date Posted Amount", "10-Feb-2024 9.99",
                                          "Date Account ID Account Type Reference Payee Amount",
                                          "10-Feb O'NEIL O'Neil & Co BANK Q'1 Pay O'Neil 9.99",
                                          "10-Feb BANK Current account BANK Q'1 Pay O'Neil (9.99)", "O'NEIL Page 1."}));
    // A query upset by the apostrophe would have left a message here.
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

using PrintDaybookTest = PrintBook;

TEST_F(PrintDaybookTest, TheMonthsHeadersOfTheDaybookLandscape)
{
    const qint64 in = AddHeader("BNK", QDate(2024, 3, 1), "11.00");
    AddLeg(in, "BANK", QDate(2024, 3, 1), "11.00", "first");
    // The header has a time on the last day of March and still counts, while the one from 29
    // February at 23:59:59 does not. Together they pin both ends of the month.
    const qint64 late = AddHeader("BNK", QString("2024-03-31 18:00:00"), "22.00");
    AddLeg(late, "BANK", QDate(2024, 3, 31), "22.00", "last");
    const qint64 other = AddHeader("SDB", QDate(2024, 3, 10), "33.00");
    AddLeg(other, "SALES", QDate(2024, 3, 10), "-33.00", "sale");
    const qint64 april = AddHeader("BNK", QDate(2024, 4, 1), "44.00");
    AddLeg(april, "BANK", QDate(2024, 4, 1), "44.00", "april");
    const qint64 february = AddHeader("BNK", QString("2024-02-29 23:59:59"), "55.00");
    AddLeg(february, "BANK", QDate(2024, 2, 29), "55.00", "february");

    const QString pdf = NextPdf("bank.pdf");
    PrintOutput::PrintDaybook(3, 2024, "Bank");
    EXPECT_EQ(PdfReader::PageSize(pdf), QSize(842, 595));
    const QStringList lines = PdfReader::PageLines(pdf, 1);
    EXPECT_EQ(lines.value(0), "Bank Daybook");
    EXPECT_EQ(lines.value(1), "March, 2024");
    EXPECT_EQ(lines.last(), "Bank Daybook Page 1.");
    const QString text = lines.join('\n');
    EXPECT_TRUE(text.contains("01-Mar-2024 11.00") && text.contains("31-Mar-2024 22.00"));
    EXPECT_FALSE(text.contains("sale") || text.contains("april") || text.contains("february"));
    EXPECT_LT(text.indexOf("01-Mar-2024 11.00"), text.indexOf("31-Mar-2024 22.00"));

    const QString sales = NextPdf("sales.pdf");
    // The daybook's name is matched without regard to case, and the title repeats it exactly as it
    // was passed.
    PrintOutput::PrintDaybook(3, 2024, "sales");
    const QStringList salesLines = PdfReader::PageLines(sales, 1);
    EXPECT_EQ(salesLines.value(0), "sales Daybook");
    // The blank after "sale" keeps the title "sales Daybook" from matching, so the movement's row
    // is found.
    EXPECT_EQ(LineWith(salesLines, "sale "), "10-Mar SALES Sales BANK sale (33.00)");
    EXPECT_GT(ColourOfWord(sales, 1, "(33.00)", 0xFF0000), 0);
}

// A transaction longer than a page goes on under its date line and its movement titles.
TEST_F(PrintDaybookTest, ABlockLongerThanAPageGoesOnUnderItsHeadingAndMovementTitles)
{
    // The amount 0 prints as a blank, so the date line reads just "05-Mar-2024". Sixty movements
    // are more than one page can hold.
    const qint64 t = AddHeader("EDB", QDate(2024, 3, 5), "0");
    for (int i = 1; i <= 60; ++i)
        AddLeg(t, "RENT", QDate(2024, 3, 5), "1.00", QStringLiteral("Leg%1").arg(i));
    const QString pdf = NextPdf("broken.pdf");
    PrintOutput::PrintDaybook(3, 2024, "Expenses");
    ASSERT_GE(PdfReader::PageCount(pdf), 2);
    const QStringList page2 = PdfReader::PageLines(pdf, 2);
    EXPECT_EQ(page2.value(0), "Expenses Daybook");
    // Starting at index 2 skips the page's two title rows. The three lines after them are the
    // block's title, its date line and the movement titles, repeated for the rest of the
    // transaction.
    EXPECT_EQ(page2.mid(2, 3), QStringList({"Date Posted Amount", "05-Mar-2024",
                                            "Date Account ID Account Type Reference Payee Amount"}));
    EXPECT_TRUE(page2.join('\n').contains("Leg60"));
    EXPECT_EQ(page2.last(), "Expenses Daybook Page 2.");
}

TEST_F(PrintDaybookTest, TheTitleBoxStandsInsideThePrintersPrintableArea)
{
    const qint64 t = AddHeader("BNK", QDate(2024, 3, 5), "10.00");
    AddLeg(t, "BANK", QDate(2024, 3, 5), "10.00", "Edge");
    // A printer that cannot reach the outer 12 points of the paper.
    dialogs->printMargins = QMarginsF(12, 12, 12, 12);
    const QString pdf = NextPdf("edge.pdf");
    PrintOutput::PrintDaybook(3, 2024, "Bank");
    ASSERT_EQ(PdfReader::PageCount(pdf), 1);
    const kvMargins area = kvPrinter::UnprintableArea(dialogs->printersShown.last()->pageLayout());
    // If the margins had not reached the printer, the ink checks below would run over empty ranges
    // and prove nothing.
    ASSERT_EQ(area.Left, 12);
    ASSERT_EQ(area.Right, 12);
    const QImage page = PdfReader::PageImage(pdf, 1);
    // At 842 pixels for an 842 point page one pixel is one point, so the printable area's margins
    // serve directly as pixel columns.
    ASSERT_EQ(page.width(), 842);
    // Nothing is drawn where the printer cannot reach; the title box begins at the printable edge.
    const auto inkInColumn = [&page](int x) {
        int ink = 0;
        for (int y = 0; y < page.height(); ++y)
            if (page.pixelColor(x, y) != QColor(Qt::white))
                ++ink;
        return ink;
    };
    for (int x = 0; x < area.Left; ++x)
        EXPECT_EQ(inkInColumn(x), 0) << "left edge, column " << x;
    // The right strip runs from column 842 - 12 = 830 to 841.
    for (int x = page.width() - int(area.Right); x < page.width(); ++x)
        EXPECT_EQ(inkInColumn(x), 0) << "right edge, column " << x;
    EXPECT_GT(inkInColumn(int(area.Left)), 20) << "the title box's left line";
    const auto title = PdfReader::FindWord(pdf, 1, "Daybook");
    ASSERT_TRUE(title);
    // One millimetre is 2.835 points, so 5 mm make about 14.2. Less one point of tolerance, the
    // title must start at least 13.2 points down, clear of the unprintable 12.
    EXPECT_GE(title->yMin, 5 * 2.835 - 1) << "the top margin of 5 mm stands outside the unprintable 12 points";
}

TEST_F(PrintAccountTest, ThreeHundredMovementsInBlocksNeverEndAPageWithABlocksHeading)
{
    // Blocks of one to five movements, so that page ends fall on every kind of row.
    int movements = 0;
    // Block sizes cycle through 1, 2, 3, 4 and 5 movements, 15 in five blocks, so 300 movements
    // take 100 blocks. The first leg of each is on BANK, which brings every block into BANK's
    // report.
    for (int i = 0; movements < 300; ++i) {
        const qint64 t = AddHeader("BNK", QDate(2024, 3, 1 + i % 28), "1.00");
        for (int leg = 0; leg <= i % 5 && movements < 300; ++leg, ++movements)
            AddLeg(t, leg == 0 ? "BANK" : "SALES", QDate(2024, 3, 1 + i % 28), "1.00", QStringLiteral("P%1").arg(movements));
    }
    const QString pdf = NextPdf("blocks.pdf");
    PrintOutput::PrintAccount("BANK", 3, 2024);
    const int pages = PdfReader::PageCount(pdf);
    ASSERT_GE(pages, 4);
    // Matches a transaction's date line, such as "05-Mar-2024 1.00", and no movement row, which
    // carries no year.
    static const QRegularExpression transactionRow(QStringLiteral("^\\d\\d-Mar-2024 1\\.00$"));
    const QString blockTitle = QStringLiteral("Date Posted Amount");
    const QString movementTitles = QStringLiteral("Date Account ID Account Type Reference Payee Amount");
    int printed = 0;
    for (int n = 1; n <= pages; ++n) {
        SCOPED_TRACE(n);
        const QStringList lines = PdfReader::PageLines(pdf, n);
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines.first(), "Output for BANK");
        EXPECT_EQ(lines.last(), QStringLiteral("BANK Page %1.").arg(n));
        // Drops the two title rows and the footer: of 20 lines, 17 remain, from index 2 to 18. The
        // check for at least four lines guarantees that the body is not empty.
        const QStringList body = lines.mid(2, lines.size() - 3);
        // Each movement's payee is P and a number, so the rows holding one between blanks are the
        // movements. Added up over the pages, they show whether a break lost or repeated any.
        printed += int(body.filter(QRegularExpression(QStringLiteral(" P\\d+ "))).size());
        // The body's last line is a movement, never a block's title, date line or movement titles.
        const QString last = body.last();
        EXPECT_NE(last, blockTitle);
        EXPECT_NE(last, movementTitles);
        EXPECT_FALSE(transactionRow.match(last).hasMatch()) << last.toStdString();
        EXPECT_TRUE(last.contains(QRegularExpression(QStringLiteral(" P\\d+ ")))) << last.toStdString();
        // No heading stands twice in a row at the top of a page.
        EXPECT_FALSE(body.value(0) == body.value(1)) << body.value(0).toStdString();
        EXPECT_TRUE(body.first() == blockTitle || body.first() == movementTitles) << body.first().toStdString();
    }
    EXPECT_EQ(printed, 300) << "every movement once";
}

using PrintBlocksTest = PrintBook;

// Transactions of two to six movements fill several pages of both reports that print a
// transaction as a block: each one that fits on a page stands whole on one page, its date
// line with all its movements. One longer than a page breaks, and each page it goes on to
// starts with its date line and its movement titles again.
TEST_F(PrintBlocksTest, ATransactionThatFitsAPageIsNeverSplitAndALongerOneRepeatsItsHeading)
{
    const QDate day(2024, 3, 1);
    std::map<int, QString> dateLines;   // transaction -> its date line, as printed
    for (int t = 0; t < 90; ++t) {
        const QDate posted = day.addDays(t % 28);
        // Days repeat after 28 transactions, so the amount has to tell them apart: transactions 0
        // and 28 both fall on 1 March, but read 1.00 and 29.00. That makes each date line unique
        // and usable as a key.
        const QString amount = QStringLiteral("%1.00").arg(t + 1);
        const qint64 key = AddHeader("BNK", posted, qPrintable(amount));
        // Gives 2 to 6 movements, the payee naming both transaction and leg: T7L0 to T7L3 for
        // transaction 7, which has 2 + 7 % 5 = 4.
        for (int leg = 0; leg < 2 + t % 5; ++leg)
            AddLeg(key, leg == 0 ? "BANK" : "SALES", posted, leg == 0 ? qPrintable(amount) : "-1.00",
                   QStringLiteral("T%1L%2").arg(t).arg(leg));
        dateLines[t] = posted.toString(QStringLiteral("dd-MMM-yyyy")) + u' ' + amount;
    }
    // Among them, one of ninety movements.
    const QDate longDay(2024, 3, 14);
    // The amount 777.00 lies outside the 1.00 to 90.00 of the others, so the date line of the long
    // transaction cannot be mistaken for one of theirs on the same day.
    const qint64 longKey = AddHeader("BNK", longDay, "777.00");
    for (int leg = 0; leg < 90; ++leg)
        AddLeg(longKey, leg == 0 ? "BANK" : "SALES", longDay, leg == 0 ? "777.00" : "-1.00", QStringLiteral("LongL%1").arg(leg));
    const QString longDate = QStringLiteral("14-Mar-2024 777.00");

    const QString blockTitle = QStringLiteral("Date Posted Amount");
    const QString movementTitles = QStringLiteral("Date Account ID Account Type Reference Payee Amount");
    struct Report
    {
        const char* name;
        std::function<void()> print;
    };
    const Report reports[] = {
        {"account month", [] { PrintOutput::PrintAccount("BANK", 3, 2024); }},
        {"bank daybook", [] { PrintOutput::PrintDaybook(3, 2024, "Bank"); }},
    };
    // The captured number is the transaction's index. The payees of the long transaction have no T
    // followed by digits and are counted by the pattern below.
    static const QRegularExpression legName(QStringLiteral("\\bT(\\d+)L\\d+\\b"));
    static const QRegularExpression longLeg(QStringLiteral("\\bLongL\\d+\\b"));
    for (const Report& report : reports) {
        SCOPED_TRACE(report.name);
        const QString pdf = NextPdf(QStringLiteral("%1.pdf").arg(QLatin1String(report.name)).replace(u' ', u'-'));
        report.print();
        const int pages = PdfReader::PageCount(pdf);
        ASSERT_GE(pages, 4);
        std::map<int, std::set<int>> legPages;    // transaction -> pages its movements stand on
        std::map<int, std::set<int>> datePages;   // transaction -> pages its date line stands on
        std::set<int> longPages;
        int longLegs = 0;
        for (int n = 1; n <= pages; ++n) {
            const QStringList lines = PdfReader::PageLines(pdf, n);
            const QStringList body = lines.mid(2, lines.size() - 3);
            for (const QString& line : body) {
                // The whole line is compared with the date line. Pages are kept in sets, so
                // several finds on one page count as one page.
                for (const auto& [t, date] : dateLines)
                    if (line == date)
                        datePages[t].insert(n);
                if (const auto m = legName.match(line); m.hasMatch())
                    legPages[m.captured(1).toInt()].insert(n);
                if (longLeg.match(line).hasMatch()) {
                    ++longLegs;
                    longPages.insert(n);
                }
            }
            // A page the long transaction goes on to starts with its heading, then its movements.
            if (!longPages.empty() && *longPages.begin() < n && longPages.count(n)) {
                EXPECT_EQ(body.mid(0, 3).join(" | ").toStdString(),
                          QStringList({blockTitle, longDate, movementTitles}).join(" | ").toStdString())
                    << "page " << n;
                EXPECT_TRUE(longLeg.match(body.value(3)).hasMatch()) << "page " << n << ": " << body.value(3).toStdString();
            }
        }
        for (const auto& [t, date] : dateLines) {
            SCOPED_TRACE(date.toStdString());
            // One page for the date line means that the heading was not repeated, and the next
            // check puts the movements on that same page. Together they rule out a split.
            ASSERT_EQ(datePages[t].size(), 1u);
            EXPECT_EQ(legPages[t], datePages[t]) << "the movements of a transaction stand on its date line's page";
        }
        EXPECT_EQ(longLegs, 90) << "every movement of the long transaction once";
        // Ninety movements do not fit on one page; without this check the continuation test above
        // might never have run.
        EXPECT_GE(longPages.size(), 2u);
    }
}

using PrintBalanceTest = PrintBook;

TEST_F(PrintBalanceTest, ManyCentsSumExactlyAndNegativesAreRed)
{
    // A hundredth has no exact binary form, so adding 120 of them as floating point numbers could
    // drift. The total has to come out to the cent.
    for (int i = 0; i < 120; ++i)
        AddAccount(QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), "Cent", "A", "0.01");
    AddAccount("OD", "Overdraft", "L", "-5.00");
    const QString pdf = NextPdf("cents.pdf");
    PrintOutput::PrintBalSheet(QDate(2024, 3, 31));
    const int pages = PdfReader::PageCount(pdf);
    ASSERT_GE(pages, 2);
    const QStringList last = PdfReader::PageLines(pdf, pages);
    // 100.00 cash + 120 cents - 5.00.
    EXPECT_EQ(LineWith(last, "Balance Sheet", 2), "Balance Sheet 96.20");
    EXPECT_EQ(PdfReader::PageLines(pdf, 1).value(1), "To 2024-03-31");
    EXPECT_EQ(LineWith(PdfReader::PageLines(pdf, 2), "Account Name"), "Account Name Account ID Account Type Balance");
    const QString all = PdfReader::PageText(pdf);
    EXPECT_TRUE(all.contains("(5.00)"));
    // Where the overdraft lands depends on the order of the accounts and on the page breaks, so
    // its page is looked up. The loop stops at the first hit.
    int redPage = 0;
    for (int n = 1; n <= pages && !redPage; ++n) {
        if (PdfReader::PageText(pdf, n).contains("(5.00)"))
            redPage = n;
    }
    EXPECT_GT(ColourOfWord(pdf, redPage, "(5.00)", 0xFF0000), 0);
    EXPECT_EQ(ColourOfWord(pdf, pages, "96.20", 0xFF0000), 0);
    // The total's label stands in column 1, under "Account ID".
    const auto words = PdfReader::PageWords(pdf, pages);
    const double totalTop = TopOf(pdf, pages, "96.20");
    // "Balance" appears in the title, the column titles and the footer as well. The label wanted
    // is the one within 4 points of the height of the total.
    const auto label = std::find_if(words.begin(), words.end(), [&](const PdfReader::Word& w) {
        return w.text == "Balance" && qAbs(w.yMin - totalTop) < 4;
    });
    ASSERT_NE(label, words.end());
    EXPECT_NEAR(label->xMin, LeftOf(pdf, pages, "Account", 1), 1);
}

TEST_F(PrintBalanceTest, ANegativeTotalIsRedAndTheRowsAreThePagesOwn)
{
    AddAccount("LOAN", "Loan", "L", "-500.25");
    // The morning of the closing day still counts and the next day does not: 100.00 + 1.00 =
    // 101.00 for CASH. With the loan the total is 101.00 - 500.25 = -399.25.
    AddLeg(0, "CASH", QString("2024-03-31 09:00:00"), "1.00");
    AddLeg(0, "CASH", QDate(2024, 4, 1), "1000.00");
    const QString pdf = NextPdf("negative.pdf");
    PrintOutput::PrintBalSheet(QDate(2024, 3, 31));
    const QStringList lines = PdfReader::PageLines(pdf, 1);
    EXPECT_EQ(LineWith(lines, "Cash in hand"), "Cash in hand CASH Asset 101.00");
    EXPECT_EQ(LineWith(lines, "Loan"), "Loan LOAN Liability (500.25)");
    EXPECT_EQ(LineWith(lines, "Balance Sheet", 2), "Balance Sheet (399.25)");
    EXPECT_GT(ColourOfWord(pdf, 1, "(399.25)", 0xFF0000), 0);
}

using PrintProfitTest = PrintBook;

TEST_F(PrintProfitTest, RevenueInAnyCaseOtherTypesUnderExpenseAndTheClosingRow)
{
    // A query with fixed rows replaces the named one, so that types and signs can be tested which
    // the books would not easily yield.
    WriteQuery("PrintPL",
               "SELECT 'Fees' AS acName, 'FEES' AS acctID, 'revenue' AS AType, 1000 AS Amt "
               "UNION ALL SELECT 'Big', 'BIG', 'REVENUE', 250 "
               "UNION ALL SELECT 'Odd', 'ODD', 'R', -300 "
               "UNION ALL SELECT 'Blank', 'BLANK', '', -1200 "
               "UNION ALL SELECT 'Refunds', 'REF', 'Revenue', -0.5");
    const QString loss = NextPdf("loss.pdf");
    PrintOutput::PrintPandL(QDate(2023, 4, 1), QDate(2024, 3, 31));
    const QStringList lines = PdfReader::PageLines(loss, 1);
    EXPECT_EQ(lines.value(0), "Profit & Loss");
    EXPECT_EQ(lines.value(1), "From 2023-04-01 to 2024-03-31");
    EXPECT_EQ(LineWith(lines, "Account Name"), "Account Name Account ID Account Type Revenue Expense");
    EXPECT_EQ(LineWith(lines, "Fees"), "Fees FEES revenue 1,000.00");
    // A type other than revenue goes under Expense with its sign turned: -300 prints as 300.00.
    // The comparison with "revenue" ignores case, as the Fees row shows.
    EXPECT_EQ(LineWith(lines, "Odd"), "Odd ODD R 300.00");
    EXPECT_EQ(LineWith(lines, "Blank"), "Blank BLANK 1,200.00");
    // A negative revenue stays in the Revenue column and is shown in brackets instead of moving to
    // Expense.
    EXPECT_EQ(LineWith(lines, "Refunds"), "Refunds REF Revenue (0.50)");
    // 1000 + 250 - 300 - 1200 - 0.5 = -250.50. The loss is printed without sign or brackets, and
    // its place under Expense marks it as one.
    EXPECT_EQ(LineWith(lines, "Profit/Loss"), "Profit/Loss 250.50");
    EXPECT_NEAR(RightOf(loss, 1, "1,000.00"), RightOf(loss, 1, "Revenue", 0), 2);
    EXPECT_NEAR(RightOf(loss, 1, "300.00"), RightOf(loss, 1, "Expense"), 2);
    EXPECT_NEAR(RightOf(loss, 1, "250.50"), RightOf(loss, 1, "Expense"), 2) << "a loss under Expense";
    EXPECT_NEAR(LeftOf(loss, 1, "Profit/Loss"), LeftOf(loss, 1, "Account", 1), 1) << "the label under Account ID";
    EXPECT_EQ(PdfReader::CountColour(PdfReader::PageImage(loss, 1), 0xFF0000), 0);

    // Now the sum is positive, 1250 - 1000 = 250, which moves the closing amount to the Revenue
    // column.
    WriteQuery("PrintPL", "SELECT 'Fees' AS acName, 'FEES' AS acctID, 'Revenue' AS AType, 1250 AS Amt "
                          "UNION ALL SELECT 'Rent', 'RENT', 'Expense', -1000");
    const QString profit = NextPdf("profit.pdf");
    PrintOutput::PrintPandL(QDate(2023, 4, 1), QDate(2024, 3, 31));
    EXPECT_EQ(LineWith(PdfReader::PageLines(profit, 1), "Profit/Loss"), "Profit/Loss 250.00");
    EXPECT_NEAR(RightOf(profit, 1, "250.00"), RightOf(profit, 1, "Revenue", 0), 2) << "a profit under Revenue";
}

TEST_F(PrintProfitTest, ASeededIdWiderThanItsColumnStandsCondensedOnOneLine)
{
    AddAccount("BANKCHARGES", "Bank Charges", "E");
    AddLeg(0, "BANKCHARGES", QDate(2024, 2, 10), "12.50", "Bank");
    const QString pdf = NextPdf("charges.pdf");
    PrintOutput::PrintPandL(QDate(2023, 4, 1), QDate(2024, 3, 31));
    const QStringList lines = PdfReader::PageLines(pdf, 1);
    EXPECT_EQ(LineWith(lines, "BANKCHARGES"), "Bank Charges BANKCHARGES Expense 12.50");
    const auto id = PdfReader::FindWord(pdf, 1, "BANKCHARGES");
    const auto name = PdfReader::FindWord(pdf, 1, "Charges");
    // Occurrence 0 of "Expense" is the column title; 1 is the account's type in its row.
    const auto type = PdfReader::FindWord(pdf, 1, "Expense", 1);
    ASSERT_TRUE(id && name && type);
    EXPECT_NEAR(id->yMin, name->yMin, 1) << "on the account's own line";
    // Inside its column: right of the name's, left of the type's.
    EXPECT_GT(id->xMin, name->xMax);
    // The seeded layout: A4 portrait, 10 mm (28 points) each side, the id's column 14 % after 26 %.
    const double width = 595 - 2 * 28;
    // The cast cuts the fractions off: 0.26 * 539 = 140.14 gives 140, so the column starts at 28 +
    // 140 - 1 = 167. With 0.14 * 539 = 75.46 cut to 75 it ends at 243, and the id has to lie
    // between 170 and 240.
    const double columnLeft = 28 + qint64(0.26 * width) - 1;
    const double columnRight = columnLeft + qint64(0.14 * width) + 1;
    EXPECT_GE(id->xMin, columnLeft + 3) << "condensed into its column";
    EXPECT_LE(id->xMax, columnRight - 3) << "condensed into its column";
    EXPECT_LT(id->xMax, type->xMin);
}

TEST_F(PrintProfitTest, TheBooksPeriodSummedToTheCent)
{
    for (int i = 0; i < 150; ++i) {
        const QString id = QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
        AddAccount(id, "Takings", "R");
        // Revenue is booked as a negative movement and printed as a positive amount. The 150
        // accounts bring in 1.50.
        AddLeg(0, id, QDate(2024, 1, 15), "-0.01");
    }
    AddLeg(0, "RENT", QString("2024-03-31 23:00:00"), "0.30");
    // One day after the period, so it stays out: 1.50 - 0.30 leaves the profit of 1.20.
    AddLeg(0, "RENT", QDate(2024, 4, 1), "99.00");
    const QString pdf = NextPdf("pl.pdf");
    PrintOutput::PrintPandL(QDate(2024, 1, 1), QDate(2024, 3, 31));
    const int pages = PdfReader::PageCount(pdf);
    ASSERT_GE(pages, 2);
    EXPECT_EQ(LineWith(PdfReader::PageLines(pdf, 1), "Rent"), "Rent RENT Expense 0.30");
    EXPECT_EQ(LineWith(PdfReader::PageLines(pdf, pages), "Profit/Loss"), "Profit/Loss 1.20");
}

using PrintReportPagesTest = PrintBook;

// The balance sheet and the profit and loss print what their pages list, row by row.
TEST_F(PrintReportPagesTest, PrintedAmountsAndTotalsAreThePagesLists)
{
    // The pages take their period from this start of the year, 1 April 2023 to 31 March 2024, so
    // it is set before either page is updated.
    Common::YearStart = QDate(2023, 4, 1);
    AddAccount("LOAN", "Loan", "L", "-40.00");
    AddAccount("FEES", "Fees", "R");
    const qint64 sale = AddHeader("SDB", QDate(2023, 6, 1), "120.00");
    AddLeg(sale, "BANK", QDate(2023, 6, 1), "120.00");
    AddLeg(sale, "SALES", QDate(2023, 6, 1), "-120.00");
    const qint64 rent = AddHeader("EDB", QDate(2023, 7, 1), "45.50");
    AddLeg(rent, "BANK", QDate(2023, 7, 1), "-45.50");
    AddLeg(rent, "RENT", QDate(2023, 7, 1), "45.50");
    for (int i = 0; i < 7; ++i) {
        AddLeg(0, "FEES", QDate(2023, 9, 1 + i), "-0.01");
        AddLeg(0, "CASH", QDate(2023, 9, 1 + i), "0.01");
    }
    AddLeg(0, "RENT", QString("2024-03-31 20:00:00"), "200.00");
    AddLeg(0, "CASH", QString("2024-03-31 20:00:00"), "-200.00");

    // The printed rows between the column titles and the footer, as the page's rows read.
    const auto printedRows = [](const QString& pdf, const QString& titles, const QString& footer) {
        QStringList lines = PdfReader::PageLines(pdf, 1);
        const qsizetype first = lines.indexOf(titles);
        EXPECT_GE(first, 0) << titles.toStdString();
        EXPECT_EQ(lines.last(), footer);
        // Leaves out the column titles and the footer: with the titles at index 2 of 10 lines, the
        // six lines from 3 to 8 remain.
        return lines.mid(first + 1, lines.size() - first - 2);
    };

    ccBalSht balance;
    balance.Update();
    SpecialListbox* b = balance.lbB();
    QStringList listed;
    for (int r = 0; r < b->ListCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << b->CellValueAsString(r, c);
        // Empty cells would leave double blanks or blanks at the ends. Reducing them to single
        // ones gives the form in which the line is read from the PDF.
        listed << cells.join(' ').simplified();
    }
    const QString sheet = NextPdf("sheet.pdf");
    // Printing goes through the page's own button, so the dates the page hands over are tested
    // along with the report.
    balance.btnPrint_Action();
    EXPECT_EQ(PdfReader::PageLines(sheet, 1).value(1), "To 2024-03-31");
    EXPECT_EQ(printedRows(sheet, "Account Name Account ID Account Type Balance", "Balance Sheet Page 1."), listed);
    EXPECT_EQ(listed.value(listed.size() - 1), "Balance Sheet (65.43)") << "100.00 + 0.07 - 200.00 + 74.50 - 40.00";

    ccProfLoss profitLoss;
    profitLoss.Update();
    SpecialListbox* pl = profitLoss.lbA();
    listed.clear();
    for (int r = 0; r < pl->ListCount(); ++r) {
        // The page lists "Expense" before "Revenue"; the printout the other way round.
        listed << QStringList({pl->CellValueAsString(r, 0), pl->CellValueAsString(r, 1), pl->CellValueAsString(r, 2),
                               pl->CellValueAsString(r, 4), pl->CellValueAsString(r, 3)})
                      .join(' ')
                      .simplified();
    }
    const QString profit = NextPdf("profit.pdf");
    // The revenues are 120.00 + 0.07 = 120.07 and the expenses 45.50 + 200.00 = 245.50, so the
    // printed closing row has to show a loss of 125.43.
    profitLoss.btnPrint_Action();
    EXPECT_EQ(PdfReader::PageLines(profit, 1).value(1), "From 2023-04-01 to 2024-03-31");
    EXPECT_EQ(printedRows(profit, "Account Name Account ID Account Type Revenue Expense", "Profit & Loss Page 1."), listed);
    EXPECT_EQ(listed.value(listed.size() - 1), "Profit/Loss 125.43") << "a loss of 120.07 - 245.50";
    EXPECT_NEAR(RightOf(profit, 1, "125.43"), RightOf(profit, 1, "Expense"), 2);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join('\n').toStdString();
}

using PrintFailuresTest = PrintBook;

TEST_F(PrintFailuresTest, AMissingNamedQueryStillPrintsTitlesAndFooter)
{
    // A query that does not exist is reported and treated as a list without rows, so the report is
    // still printed. The total row then has its label and no amount.
    RemoveQuery("PrintBalSheet");
    const QString pdf = NextPdf("missing.pdf");
    PrintOutput::PrintBalSheet(QDate(2024, 3, 31));
    EXPECT_EQ(dialogs->messages, QStringList{"PrintBalSheet.sql does not exist."});
    EXPECT_EQ(PdfReader::PageLines(pdf, 1), QStringList({"Balance Sheet", "To 2024-03-31", "Account Name Account ID Account Type Balance",
                                          "Balance Sheet", "Balance Sheet Page 1."}));
    RemoveQuery("PrintAccount");
    dialogs->messages.clear();
    const QString account = NextPdf("account.pdf");
    PrintOutput::PrintAccount("BANK", 3, 2024);
    EXPECT_EQ(dialogs->messages, QStringList{"PrintAccount.sql does not exist."});
    EXPECT_EQ(PdfReader::PageLines(account, 1), QStringList({"Output for BANK", "March, 2024", "BANK Page 1."}));
}

TEST_F(PrintFailuresTest, ARejectedLayoutPrintsNothingAndOpensNoDialog)
{
    WriteLayout("PrintLedger.json", "{\"FileInfo\":{\"FileName\":\"PrintLedger\",\"Copyright\":\"Someone\"},\"Body\":{}}");
    // The second report fails for another reason, a layout file that is gone. Each failure gives
    // its own message, and neither gets as far as the printer dialog.
    QFile::remove(QDir(Common::folderPrintControl).filePath("PrintPandL.json"));
    const QString ledger = NextPdf("ledger.pdf");
    PrintOutput::PrintLedger("CASH", QDate(2024, 1, 1), QDate(2024, 1, 31));
    PrintOutput::PrintPandL(QDate(2024, 1, 1), QDate(2024, 1, 31));
    EXPECT_EQ(dialogs->messages, QStringList({"Invalid Copyright notice for JSON File.\n\nFile: PrintLedger",
                                              "PrintPandL.json does not exist."}));
    EXPECT_TRUE(dialogs->printersShown.isEmpty());
    EXPECT_FALSE(QFile::exists(ledger));
}

TEST_F(PrintFailuresTest, CancelWritesNoFile)
{
    dialogs->printAnswers.push_back(QString());
    PrintOutput::PrintDaybook(3, 2024, "Bank");
    EXPECT_EQ(dialogs->printersShown.size(), 1);
    // Just the PDF files are looked for, so other files in the folder do not matter.
    EXPECT_TRUE(QDir(files.path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
}

TEST_F(PrintFailuresTest, ADatabaseErrorWhileReadingPrintsNothing)
{
    const qint64 header = AddHeader("BNK", QDate(2024, 3, 5), "10.00");
    AddLeg(header, "BANK", QDate(2024, 3, 5), "10.00");
    AddLeg(header, "SALES", QDate(2024, 3, 5), "-10.00");
    // This report fails through its query, which names a table that does not exist. Its case below
    // therefore leaves the name of the table to hide empty.
    WriteQuery("PrintBalSheet", "SELECT acName, acctID, AType, Bal FROM NoSuchTable");
    struct Case { const char* name; const char* hiddenTable; std::function<void()> print; const char* reason; };
    // With the movements gone, the daybook's and the account month's headers are read and
    // every block's movements fail: the failure comes in the middle of the report.
    const Case cases[] = {
        {"daybook", "AcMov", [] { PrintOutput::PrintDaybook(3, 2024, "Bank"); }, "no such table: AcMov"},
        {"daybook headers", "Transactions", [] { PrintOutput::PrintDaybook(3, 2024, "Bank"); },
         "no such table: Transactions"},
        {"account", "Accounts", [] { PrintOutput::PrintAccount("BANK", 3, 2024); }, "no such table: Accounts"},
        {"ledger", "AcMov", [] { PrintOutput::PrintLedger("BANK", QDate(2024, 3, 1), QDate(2024, 3, 31)); },
         "no such table: AcMov"},
        {"balance sheet", "", [] { PrintOutput::PrintBalSheet(QDate(2024, 3, 31)); }, "no such table: NoSuchTable"},
        {"profit and loss", "AcMov", [] { PrintOutput::PrintPandL(QDate(2024, 3, 1), QDate(2024, 3, 31)); },
         "no such table: AcMov"},
    };
    for (const Case& c : cases) {
        const QString table = QString::fromLatin1(c.hiddenTable);
        // Renaming a table makes the statements that use it fail with a known reason. It gets its
        // name back at the end of the round, so that the next case fails through its own table and
        // "Hidden" is free again.
        if (!table.isEmpty())
            imDB::db->SQLExecute(QString("ALTER TABLE %1 RENAME TO Hidden").arg(table));
        dialogs->messages.clear();
        dialogs->explanations.clear();
        dialogs->printersShown.clear();
        const QString pdf = NextPdf(QString(c.name) + ".pdf");
        c.print();
        // A report that fails partway is dropped as a whole: one general message, the database's
        // reason in the explanation, no dialog and no file.
        EXPECT_EQ(dialogs->messages, QStringList{"The report could not be read from the database; nothing was printed."})
            << c.name;
        EXPECT_TRUE(dialogs->explanations.value(0).contains(c.reason)) << c.name << ": " << dialogs->explanations.value(0).toStdString();
        EXPECT_TRUE(dialogs->printersShown.isEmpty()) << c.name;
        EXPECT_FALSE(QFile::exists(pdf)) << c.name;
        // The path queued by NextPdf was not used. Left in place, it would answer the next print
        // that opens a dialog.
        dialogs->printAnswers.clear();
        if (!table.isEmpty())
            imDB::db->SQLExecute(QString("ALTER TABLE Hidden RENAME TO %1").arg(table));
    }
}

TEST_F(PrintFailuresTest, AColumnListThatLeavesCellsOutPrintsNothing)
{
    struct Case { const char* file; const char* key; const char* from; const char* to; qint64 needed; std::function<void()> print; };
    // The lists fail in different ways: too few entries, an entry of 0, none at all, or, with
    // 60,40,20,25, two entries that use up the full 100 and leave no width for the rest. The
    // number after the texts is the count of columns the report needs.
    const Case cases[] = {
        {"PrintLedger.json", "MainColumns", "9,10,9,10,10,16,12,12,12", "9,10,9,10,10,16,12,24", 9,
         [] { PrintOutput::PrintLedger("CASH", QDate(2024, 1, 1), QDate(2024, 1, 31)); }},
        {"PrintBalSheet.json", "MainColumns", "35,20,20,25", "35,20,45", 4,
         [] { PrintOutput::PrintBalSheet(QDate(2024, 3, 31)); }},
        {"PrintPandL.json", "MainColumns", "26,14,18,21,21", "26,0,18,21,35", 5,
         [] { PrintOutput::PrintPandL(QDate(2024, 1, 1), QDate(2024, 3, 31)); }},
        {"PrintBalSheet.json", "MainColumns", "35,20,20,25", "60,40,20,25", 4,
         [] { PrintOutput::PrintBalSheet(QDate(2024, 3, 31)); }},
        {"PrintAccount.json", "FooterColumns", "35,35,30", "100", 3, [] { PrintOutput::PrintAccount("CASH", 3, 2024); }},
        {"PrintLedger.json", "HeaderColumns", "100", "", 1,
         [] { PrintOutput::PrintLedger("CASH", QDate(2024, 1, 1), QDate(2024, 1, 31)); }},
    };
    for (const Case& c : cases) {
        const QByteArray seeded = ReadLayout(c.file);
        QByteArray damaged = seeded;
        damaged.replace(QByteArray("\"") + c.key + "\": \"" + c.from + "\"", QByteArray("\"") + c.key + "\": \"" + c.to + "\"");
        // Confirms that the damage took place; if the seeded text were different, the replacement
        // would do nothing and the report would simply print.
        ASSERT_NE(damaged, seeded) << c.file << " " << c.key;
        WriteLayout(c.file, damaged);
        dialogs->messages.clear();
        dialogs->printersShown.clear();
        const QString pdf = NextPdf(QString(c.file) + c.key + ".pdf");
        c.print();
        // The first arg call fills the three texts in one go and the second one the number, so %4
        // is the column count.
        EXPECT_EQ(dialogs->messages, QStringList{QString("The print layout %1 cannot be used: its %2 \"%3\" do not give %4 "
                                                         "columns that each have a width.")
                                                     .arg(c.file, c.key, c.to)
                                                     .arg(c.needed)});
        EXPECT_TRUE(dialogs->printersShown.isEmpty()) << c.file << " " << c.to;
        EXPECT_FALSE(QFile::exists(pdf)) << c.file << " " << c.to;
        dialogs->printAnswers.clear();
        // The seeded layout is restored before the next round because several cases damage the
        // same file.
        WriteLayout(c.file, seeded);
    }
    // The seeded lists give every report its columns.
    dialogs->messages.clear();
    const QString pdf = NextPdf("seeded.pdf");
    PrintOutput::PrintLedger("CASH", QDate(2024, 1, 1), QDate(2024, 1, 31));
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join('\n').toStdString();
    EXPECT_EQ(PdfReader::PageLines(pdf, 1).value(0), "Output for CASH");
}

TEST_F(PrintFailuresTest, ALedgerWithoutItsOpeningBalanceQueryPrintsNothing)
{
    // An earlier error, since cleared by a good statement, is not given as the reason.
    EXPECT_EQ(imDB::db->SQLSelect("SELECT * FROM NoSuchTable"), nullptr);
    AddLeg(0, "CASH", QDate(2024, 1, 10), "-30.00", "Shop");
    // The movement stored just before was a good statement and has cleared the earlier error,
    // which the test needs as its starting point.
    ASSERT_FALSE(imDB::db->Error());
    // Without an opening balance the running balances would be wrong, so here a query that does
    // not exist stops the report, unlike the list queries above.
    RemoveQuery("BalAt1");
    const QString pdf = NextPdf("ledger.pdf");
    PrintOutput::PrintLedger("CASH", QDate(2024, 1, 1), QDate(2024, 1, 31));
    EXPECT_EQ(dialogs->messages, QStringList({"BalAt1.sql does not exist.",
                                              "The report could not be read from the database; nothing was printed."}));
    // Index 1 belongs to the second message. The explanation is empty because the database itself
    // reported no error, and the earlier, cleared one must not turn up in its place.
    EXPECT_EQ(dialogs->explanations.value(1).toStdString(), "");
    EXPECT_TRUE(dialogs->printersShown.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
}
