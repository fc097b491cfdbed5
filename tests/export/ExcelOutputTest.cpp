// The five workbook exports, written to real .xlsx files on each real engine and read back.
#include "support/EngineBook.h"
#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"
#include "support/KilledSave.h"
#include "support/XlsxReader.h"

#include "core/Common.h"
#include "core/FileSave.h"
#include "db/DBAccounts.h"
#include "db/DBAcMov.h"
#include "db/DBModule.h"
#include "db/DBTransactions.h"
#include "db/imDB.h"
#include "export/ExcelDefaults.h"
#include "export/ExcelOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace {


// The number format expected on amount cells, as stored in the workbook's styles. Its three
// sections cover amounts above zero, below zero (red, in brackets) and zero. The last section is a
// single space, so a zero shows as blank though its cell still holds a number.
const QString kCurrencyCode = QStringLiteral("#,###,###,##0.00 ;[Red] (#,###,###,##0.00); ");

// Runs its tests once per engine, the parameter being 1 or 2. A test fills the open book through
// Account, Header and Leg, queues a path in dialogs.saveAnswers, calls an export and reads the
// result back with Read(). With nothing queued the save dialog counts as cancelled, so the
// queueing must come before the export.
class ExcelOutputTest : public ::testing::TestWithParam<int>
{
protected:
    // Sets the time zone before the book opens, so that dates worked out from then on use it. A
    // fatal failure here keeps the test body from running, but TearDown still runs.
    void SetUp() override
    {
        // Month ends are calendar dates: a clock change in the month must not move them.
        m_oldTZ = qgetenv("TZ");
        // London's clocks go forward on 31 March 2024, the last day of the month most of these
        // tests export, which makes that day 23 hours long. Month ends worked out by adding
        // seconds would slip there.
        qputenv("TZ", "Europe/London");
        // The C library takes up a changed TZ only when tzset is called.
        tzset();
        ASSERT_TRUE(folders.IsValid());
        // A fatal assertion inside a called function returns from that function only. The wrapper
        // makes SetUp stop too if Open fails.
        ASSERT_NO_FATAL_FAILURE(book.Open(GetParam(), QStringLiteral("Books")));
        // A skip raised inside Open likewise leaves only Open, so SetUp has to look for it and
        // return by itself.
        if (IsSkipped())
            return;
        // Just a path: no file stands there until an export, or a test itself, writes one.
        out = QDir(folders.Path()).filePath(QStringLiteral("out.xlsx"));
    }

    // Runs after a failed or skipped SetUp as well, which is why SetUp saves the old TZ before its
    // first step that can fail. The book is closed while the test's own time zone still holds.
    void TearDown() override
    {
        book.Close();
        qputenv("TZ", m_oldTZ);
        tzset();
    }

    // Saves one account. The opening balance comes as decimal text, so the caller never writes it
    // as a binary floating point number. A failed save ends this helper only, and the test runs
    // on, marked as failed.
    void Account(const QString& id, const QString& type, const char* opening, const QString& name)
    {
        DBAccounts a;
        a.acctID = id;
        a.acType = type;
        a.opBal = Money(opening);
        a.acName = name;
        ASSERT_TRUE(a.SaveData());
    }

    // Saves a transaction header and returns its key, which the caller passes to Leg as tranID to
    // tie movements to it. The key is read after the save. The check is an EXPECT because gtest's
    // fatal assertions work only in functions that return void.
    qint64 Header(const QDate& date, const QString& account, const char* amount, const QString& origin)
    {
        DBTransactions t;
        t.DtPosted = date;
        t.AcctID = account;
        t.TrnAmount = Money(amount);
        t.Origin = origin;
        EXPECT_TRUE(t.SaveData());
        return t.mKey();
    }

    // Saves one movement. A tranID of 0 means that it belongs to no header. The originator is
    // stored on the movement itself, apart from the header's origin, so the two can differ.
    void Leg(qint64 tranID, const QDate& date, const QString& account, const char* amount, const QString& originator,
             const QString& payee = QStringLiteral("Acme"), const QString& type = QStringLiteral("BANK"))
    {
        DBAcMov m;
        m.TranID = tranID;
        m.DtPosted = date;
        m.AcctID = account;
        m.TrnAmt = Money(amount);
        m.Originator = originator;
        m.Payee = payee;
        m.TrnType = type;
        // Both references are built from the header's key, so the legs of one transaction share
        // them and a test can work out the expected text, such as R7 for key 7.
        m.RefNum = QStringLiteral("R%1").arg(tranID);
        m.JSONRef = QStringLiteral("J%1").arg(tranID);
        ASSERT_TRUE(m.SaveData());
    }

    // March 2024 and its neighbours: sales, a bank payment on the month's last day, a line
    // imported and posted by its type, an expense with two legs on the bank, a transfer.
    void MarchBook()
    {
        Account(QStringLiteral("BANK"), QStringLiteral("B"), "0", QStringLiteral("Business Bank"));
        Account(QStringLiteral("SALES"), QStringLiteral("R"), "0", QStringLiteral("Sales"));
        Account(QStringLiteral("VAT"), QStringLiteral("L"), "0", QStringLiteral("VAT Control"));
        // The apostrophe would end a string literal if this ID were pasted into an SQL statement,
        // so exporting this account shows that the ID reaches the engine whole.
        Account(QStringLiteral("O'BRIEN"), QStringLiteral("A"), "0", QStringLiteral("O'Brien Ltd"));
        Account(QStringLiteral("PURCH"), QStringLiteral("E"), "0", QStringLiteral("Purchases"));
        const QDate first(2024, 3, 1), last(2024, 3, 31);
        // Legs balance to zero: 120 - 100 - 20. The origin SDB puts this sale in the Sales daybook
        // and keeps it out of the Bank one.
        sale = Header(first, QStringLiteral("O'BRIEN"), "120", QStringLiteral("SDB"));
        // The payee "=1+2" would turn into a formula if a writer guessed cell types from their
        // text.
        Leg(sale, first, QStringLiteral("O'BRIEN"), "120", QStringLiteral("SDB"), QStringLiteral("=1+2"), QStringLiteral("SALES"));
        Leg(sale, first, QStringLiteral("SALES"), "-100", QStringLiteral("SDB"), QStringLiteral("=1+2"), QStringLiteral("SALES"));
        Leg(sale, first, QStringLiteral("VAT"), "-20", QStringLiteral("SDB"), QStringLiteral("=1+2"), QStringLiteral("SALES"));
        // The header's origin is BNK but its legs say IMPORT. The Bank daybook therefore lists
        // this transaction as a block, while its summary, which goes by the movement's originator,
        // leaves it out.
        imported = Header(QDate(2024, 3, 15), QStringLiteral("BANK"), "30", QStringLiteral("BNK"));
        Leg(imported, QDate(2024, 3, 15), QStringLiteral("BANK"), "30", QStringLiteral("IMPORT"));
        Leg(imported, QDate(2024, 3, 15), QStringLiteral("SALES"), "-30", QStringLiteral("IMPORT"));
        // The 40 is paid by two bank legs, 25 and 15. An export of BANK meets this transaction
        // twice, once for each leg, and prints its whole block both times.
        expense = Header(QDate(2024, 3, 20), QStringLiteral("PURCH"), "40", QStringLiteral("EDB"));
        Leg(expense, QDate(2024, 3, 20), QStringLiteral("PURCH"), "40", QStringLiteral("EDB"));
        Leg(expense, QDate(2024, 3, 20), QStringLiteral("BANK"), "-25", QStringLiteral("EDB"));
        Leg(expense, QDate(2024, 3, 20), QStringLiteral("BANK"), "-15", QStringLiteral("EDB"));
        // Saved with a plain date here; the updates at the end of this method add the time of day.
        payment = Header(last, QStringLiteral("BANK"), "-50", QStringLiteral("BNK"));
        Leg(payment, last, QStringLiteral("BANK"), "-50", QStringLiteral("BNK"));
        Leg(payment, last, QStringLiteral("PURCH"), "50", QStringLiteral("BNK"));
        // A transfer has no header; outside the month, one entry either side.
        Leg(0, QDate(2024, 3, 5), QStringLiteral("BANK"), "-100", QStringLiteral("Transfer"));
        // The other side of the transfer. With no header to show, neither side gives a block in
        // the account export, though both fall in March.
        Leg(0, QDate(2024, 3, 5), QStringLiteral("O'BRIEN"), "100", QStringLiteral("Transfer"));
        // One transaction on the day before March and one on the day after it. A month boundary
        // that is off by one day would bring in the -7 or the -9.
        const qint64 before = Header(QDate(2024, 2, 29), QStringLiteral("BANK"), "-7", QStringLiteral("BNK"));
        Leg(before, QDate(2024, 2, 29), QStringLiteral("BANK"), "-7", QStringLiteral("BNK"));
        Leg(before, QDate(2024, 2, 29), QStringLiteral("PURCH"), "7", QStringLiteral("BNK"));
        const qint64 after = Header(QDate(2024, 4, 1), QStringLiteral("BANK"), "-9", QStringLiteral("BNK"));
        Leg(after, QDate(2024, 4, 1), QStringLiteral("BANK"), "-9", QStringLiteral("BNK"));
        Leg(after, QDate(2024, 4, 1), QStringLiteral("PURCH"), "9", QStringLiteral("BNK"));
        // The month's last payment was stored with a time of day: it still belongs to the 31st.
        Execute(QStringLiteral("UPDATE AcMov SET DtPosted = '2024-03-31 14:30:00' WHERE TranID = ?"), {payment});
        // The header gets the same time as its legs, because the daybook picks its blocks by the
        // header's date and not by the legs'.
        Execute(QStringLiteral("UPDATE Transactions SET DtPosted = '2024-03-31 14:30:00' WHERE mKey = ?"), {payment});
    }

    // A statement that must run: the engine's own error stops the test.
    static void Execute(const QString& sql, const QVariantList& values = {})
    {
        imDB::db->SQLExecute(sql, values);
        // The error state is read straight after the statement, before another call can change it.
        // The assertion returns from Execute only, but it still marks the test as failed.
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    }

    // Opens the workbook at out. Cell lookups on the reader take the column first and then the
    // row, both from 0, so Text(0, 1) is cell A2. Row(r, n) takes the row first and gives its
    // first n cells as text, amounts with two decimals, while Text gives a number as it is stored.
    XlsxReader Read()
    {
        XlsxReader x;
        EXPECT_TRUE(x.Open(out)) << x.Error().toStdString();
        return x;
    }

    // Builds the expected heading rows as the same list type that Row returns, so that one
    // comparison covers the whole row, blank cells included.
    static QStringList Cells(std::initializer_list<const char*> texts)
    {
        QStringList list;
        for (const char* t : texts)
            list << QString::fromUtf8(t);
        return list;
    }

    // Members are destroyed in reverse order, so the folders outlast the recorder and the book
    // declared after them.
    TestFolders folders;
    // Stands in for the user: hands out the queued save answers and records what was asked and
    // said. Its lists grow through a test, so a test that checks several failures in turn clears
    // messages between them.
    DialogRecorder dialogs;
    EngineBook book;
    QString out;
    // Keys of the four March transactions that have a header, 0 until MarchBook has run. Tests
    // build the expected references from them instead of assuming key values.
    qint64 sale = 0, imported = 0, expense = 0, payment = 0;

private:
    QByteArray m_oldTZ;
};

// No answer is queued, so each of the five save dialogs is cancelled. The recorded requests still
// show the file name each export suggests.
TEST_P(ExcelOutputTest, CancellingTheSaveDialogWritesNothing)
{
    MarchBook();
    ExcelOutput::ExcelAccount(QStringLiteral("BANK"), 3, 2024);
    ExcelOutput::ExcelDaybook(3, 2024, QStringLiteral("Sales"));
    ExcelOutput::ExcelLedger(QStringLiteral("BANK"), QDate(2024, 3, 1), QDate(2024, 3, 31));
    ExcelOutput::ExcelBalSheet(QDate(2025, 3, 31));
    ExcelOutput::ExcelPandL(QDate(2024, 4, 1), QDate(2025, 3, 31));
    // Each entry joins the dialog's suffix, title, prompt and suggested name with bars. The names
    // carry the account or daybook type and the period, with the month padded to two digits.
    EXPECT_EQ(dialogs.saveRequests,
              QStringList({"xlsx|Save Excel File|Specify Excel file name|BANK 2024-03.xlsx",
                           "xlsx|Save Excel File|Specify Excel file name|SalesDaybook 2024-03.xlsx",
                           "xlsx|Save Excel File|Specify Excel file name|Ledger, BANK 2024-03-01-2024-03-31.xlsx",
                           "xlsx|Save Excel File|Specify Excel file name|Balance Sheet, up to 2025-03-31.xlsx",
                           "xlsx|Save Excel File|Specify Excel file name|Profit and Loss - 2024-04-01-2025-03-31.xlsx"}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Looks for finished workbooks and for temporary files alike. The Hidden flag is needed
    // because names that begin with a dot are otherwise left out of the listing.
    EXPECT_TRUE(QDir(folders.Path()).entryList({QStringLiteral("*.xlsx*"), QStringLiteral(".*part")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_P(ExcelOutputTest, AMonthThatIsNoCalendarMonthAsksForNoFile)
{
    // Months above, at and below the limits, then the year 0, which QDate does not accept as a
    // year.
    for (const auto& [month, year] : {std::pair<qint64, qint64>{13, 2024}, {0, 2024}, {-1, 2024}, {3, 0}}) {
        ExcelOutput::ExcelAccount(QStringLiteral("BANK"), month, year);
        ExcelOutput::ExcelDaybook(month, year, QStringLiteral("Bank"));
    }
    // The period is checked before the user is asked for a name, so there is not even a dialog to
    // cancel.
    EXPECT_TRUE(dialogs.saveRequests.isEmpty());
}

// Reads the whole sheet back block by block. A block is a transaction heading, its date and
// amount, a heading for the legs, then one row per leg. The leg rows hold all of the transaction's
// movements, not just those on the exported account.
TEST_P(ExcelOutputTest, AccountMonthListsEachMovementsTransactionAsABlock)
{
    MarchBook();
    dialogs.saveAnswers.push_back(out);
    ExcelOutput::ExcelAccount(QStringLiteral("BANK"), 3, 2024);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
    const XlsxReader x = Read();

    EXPECT_EQ(x.merges, QStringList({"A1:H1", "A2:H2"}));
    EXPECT_EQ(x.Text(0, 0), "Output for BANK");
    EXPECT_EQ(x.Text(0, 1), "March, 2024");
    // The account export's titles are plain bold, not the blue title format.
    EXPECT_TRUE(x.StyleOf(0, 0).bold);
    EXPECT_EQ(x.StyleOf(0, 0).fontColor, "");
    // Row 2 stays blank between the titles and the first block, which starts at row 3.
    EXPECT_FALSE(x.Has(0, 2));

    // Blocks in ledger order: the imported line (15th), the expense's two bank legs (20th), the payment (31st).
    const QStringList blockHeading = Cells({"Date Posted", "Amount", "", "", "", "", "", ""});
    const QStringList legHeading = Cells({"", "Date Posted", "Account ID", "Account", "Type", "Reference", "Payee", "Amount"});
    int row = 3;
    // One expected block: the header's date and amount, then its leg rows. Column 1 of a leg is
    // left empty here because the loop checks that date by itself.
    struct Block { QDate date; const char* amount; QList<QStringList> legs; };
    const QString ri = QStringLiteral("R%1").arg(imported), re = QStringLiteral("R%1").arg(expense),
                  rp = QStringLiteral("R%1").arg(payment);
    // Shared by two blocks, since the expense appears once for each of its two bank legs.
    const QList<QStringList> expenseLegs = {
        {"", "", "PURCH", "Purchases", "BANK", re, "Acme", "40.00"},
        {"", "", "BANK", "Business Bank", "BANK", re, "Acme", "-25.00"},
        {"", "", "BANK", "Business Bank", "BANK", re, "Acme", "-15.00"}};
    // The transfer of the 5th and the transactions of 29 February and 1 April are absent on
    // purpose.
    const QList<Block> blocks = {
        {QDate(2024, 3, 15), "30.00", {{"", "", "BANK", "Business Bank", "BANK", ri, "Acme", "30.00"},
                                       {"", "", "SALES", "Sales", "BANK", ri, "Acme", "-30.00"}}},
        {QDate(2024, 3, 20), "40.00", expenseLegs},
        {QDate(2024, 3, 20), "40.00", expenseLegs},
        {QDate(2024, 3, 31), "-50.00", {{"", "", "BANK", "Business Bank", "BANK", rp, "Acme", "-50.00"},
                                        {"", "", "PURCH", "Purchases", "BANK", rp, "Acme", "50.00"}}}};
    // The row counter walks down the sheet with no gap between blocks. The first block has
    // headings at 3 and 5, its amount at 4 and legs at 6 and 7, so the second starts at 8.
    for (const Block& b : blocks) {
        EXPECT_EQ(x.Row(row, 8), blockHeading) << row;
        EXPECT_EQ(x.Date(0, row + 1), b.date) << row;
        // Column 0 is skipped because it holds the date, which the line before compares as a date.
        EXPECT_EQ(x.Row(row + 1, 8).mid(1), QStringList({b.amount, "", "", "", "", "", ""})) << row;
        EXPECT_EQ(x.Row(row + 2, 8), legHeading) << row;
        row += 3;
        for (const QStringList& leg : b.legs) {
            QStringList got = x.Row(row, 8);
            EXPECT_EQ(x.Date(1, row), b.date) << row;
            // The date's text is blanked once it has been checked, so that the rest of the row can
            // be compared as one list.
            got[1].clear();
            EXPECT_EQ(got, leg) << row;
            ++row;
        }
    }
    // Four blocks of three fixed rows and 2 + 3 + 3 + 2 legs make 22 rows, from 3 to 24. An extra
    // block from a neighbouring month would push the last row further down.
    EXPECT_EQ(x.LastRow(), row - 1);

    // Cell formats of a block.
    const XlsxReader::Style header = x.StyleOf(0, 3);
    EXPECT_TRUE(header.bold);
    // The two kinds of heading differ in fill: this one for the transaction's titles, E1FFD2 for
    // those of the legs.
    EXPECT_EQ(header.fill, "FFFFD2");
    EXPECT_EQ(header.horizontal, "center");
    EXPECT_EQ(x.StyleOf(1, 3).horizontal, "right");
    EXPECT_EQ(x.StyleOf(1, 5).fill, "E1FFD2");
    EXPECT_EQ(x.StyleOf(1, 5).horizontal, "center");
    EXPECT_EQ(x.StyleOf(2, 5).horizontal, "");
    EXPECT_EQ(x.StyleOf(7, 5).horizontal, "right");
    EXPECT_EQ(x.StyleOf(1, 4).numberFormat, kCurrencyCode);
    EXPECT_EQ(x.StyleOf(1, 4).vertical, "center");
    EXPECT_EQ(x.StyleOf(0, 4).numberFormat, "dd-mmm-yyyy");
    EXPECT_EQ(x.StyleOf(0, 4).horizontal, "center");
    // IDs must be stored as text and amounts as numbers, or a spreadsheet could not add the
    // amounts up.
    EXPECT_TRUE(x.IsText(2, 6));
    EXPECT_FALSE(x.IsText(7, 6));

    // Widths and the page as every export sets them.
    EXPECT_EQ(x.widths, (QMap<int, double>{{0, 15.7109375}, {1, 15.7109375}, {2, 30.7109375}, {3, 30.7109375},
                                           {4, 15.7109375}, {5, 25.7109375}, {6, 40.7109375}, {7, 15.7109375}}));
    EXPECT_EQ(x.sheetView.value("zoomScale"), "125");
    EXPECT_EQ(x.sheetView.value("showGridLines"), "0");
    EXPECT_EQ(x.sheetView.value("showZeros"), "0");
    EXPECT_EQ(x.pageSetup.value("orientation"), "landscape");
    EXPECT_EQ(x.pageSetup.value("paperSize"), "9");
    EXPECT_EQ(x.pageSetup.value("fitToHeight"), "30");
    // The attribute may be left out of the file, in which case it counts as 1, hence the default.
    // A 0 would lift the limit on how many pages wide the print may run.
    EXPECT_NE(x.pageSetup.value("fitToWidth", "1"), "0");
    // Without this flag a spreadsheet program ignores the fit-to-width and fit-to-height values
    // and prints at a fixed scale.
    EXPECT_TRUE(x.fitToPage);
    EXPECT_EQ(x.printOptions.value("horizontalCentered"), "1");
    for (const char* side : {"left", "right", "top", "bottom"})
        EXPECT_EQ(x.pageMargins.value(side), "0.5") << side;
}

TEST_P(ExcelOutputTest, AnApostropheInTheAccountIdExportsItsRowsAndATextLikeAFormulaStaysText)
{
    MarchBook();
    dialogs.saveAnswers.push_back(out);
    ExcelOutput::ExcelAccount(QStringLiteral("O'BRIEN"), 3, 2024);
    ASSERT_TRUE(dialogs.messages.isEmpty());
    const XlsxReader x = Read();
    // The fourth part of the recorded request, counted from 0, is the suggested file name. The
    // apostrophe stays in it as well.
    EXPECT_EQ(dialogs.saveRequests.value(0).section('|', 3), "O'BRIEN 2024-03.xlsx");
    EXPECT_EQ(x.Text(0, 0), "Output for O'BRIEN");
    EXPECT_EQ(x.Row(4, 2).value(1), "120.00");
    EXPECT_EQ(x.Row(6, 8).mid(2), QStringList({"O'BRIEN", "O'Brien Ltd", "SALES", QStringLiteral("R%1").arg(sale), "=1+2", "120.00"}));
    EXPECT_TRUE(x.IsText(6, 6));
    // Checked over the whole sheet, as the payee is repeated on each of the sale's three legs.
    EXPECT_FALSE(x.AnyFormula());
    // One block only: headings and amount at rows 3 to 5, legs at 6 to 8. The transfer of 100 on
    // this account has no header and so adds nothing.
    EXPECT_EQ(x.LastRow(), 8);
}

// The Bank daybook takes its blocks from headers with origin BNK and its summary from movements
// with originator BNK. The imported transaction meets the first test but not the second, which
// tells the two selections apart.
TEST_P(ExcelOutputTest, DaybookMonthListsItsHeadersAndSumsItsOwnMovements)
{
    MarchBook();
    dialogs.saveAnswers.push_back(out);
    ExcelOutput::ExcelDaybook(3, 2024, QStringLiteral("Bank"));
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
    const XlsxReader x = Read();
    // Only the first two merges are compared here because the summary's title adds one more
    // further down.
    EXPECT_EQ(x.merges.mid(0, 2), QStringList({"A1:H1", "A2:H2"}));
    EXPECT_EQ(x.Text(0, 0), "Bank Daybook");
    EXPECT_EQ(x.StyleOf(0, 0).fontColor, "0000FF");
    EXPECT_EQ(x.StyleOf(0, 0).horizontal, "center");
    EXPECT_TRUE(x.StyleOf(0, 0).bold);
    EXPECT_EQ(x.Text(0, 1), "March, 2024");
    // Columns 4 and 5 are narrower than in the account export, which has 15.7109375 and 25.7109375
    // there.
    EXPECT_EQ(x.widths.value(4), 11.7109375);
    EXPECT_EQ(x.widths.value(5), 20.7109375);
    // The imported line's header is a block (15th), then the payment (31st, stored with a time of day).
    EXPECT_EQ(x.Date(0, 4), QDate(2024, 3, 15));
    EXPECT_EQ(x.Text(1, 4).toDouble(), 30.0);
    // The first block fills rows 3 to 7, so the second starts at 8 and has its date and amount at
    // 9.
    EXPECT_EQ(x.Date(0, 9), QDate(2024, 3, 31));
    EXPECT_EQ(x.Number(1, 9), -50.0);
    // The summary holds only movements posted by the bank daybook itself, not the imported ones.
    EXPECT_EQ(x.Text(0, 14), "Daybook Summary");
    // The summary's title at row 14, counted from 0, is row 15 in cell names. Row 13 is left blank
    // after the last leg.
    EXPECT_TRUE(x.merges.contains("A15:B15"));
    EXPECT_EQ(x.Row(15, 2), QStringList({"Account ID", "Total Amount"}));
    EXPECT_EQ(x.StyleOf(0, 15).fill, "E1FFD2");
    EXPECT_EQ(x.StyleOf(1, 15).horizontal, "right");
    // Counting the imported leg as well would give -50 + 30 = -20 here, and SALES would gain a row
    // of its own.
    EXPECT_EQ(x.Row(16, 2), QStringList({"BANK", "-50.00"}));
    EXPECT_EQ(x.Row(17, 2), QStringList({"PURCH", "50.00"}));
    EXPECT_EQ(x.LastRow(), 17);
}

TEST_P(ExcelOutputTest, DaybookSummaryIsExactOverManyCents)
{
    Account(QStringLiteral("BANK"), QStringLiteral("B"), "0", QStringLiteral("Bank"));
    Account(QStringLiteral("SALES"), QStringLiteral("R"), "0", QStringLiteral("Sales"));
    // Ten times 0.1 is not 1 in binary floating point; the workbook must still say 1.00.
    for (int i = 0; i < 10; ++i) {
        // One transaction a day from 1 to 10 May. As i stays below 10, the remainder by 31 leaves
        // it unchanged.
        const qint64 t = Header(QDate(2024, 5, 1 + i % 31), QStringLiteral("BANK"), "0.1", QStringLiteral("SDB"));
        Leg(t, QDate(2024, 5, 1 + i % 31), QStringLiteral("BANK"), "0.1", QStringLiteral("SDB"));
        Leg(t, QDate(2024, 5, 1 + i % 31), QStringLiteral("SALES"), "-0.1", QStringLiteral("SDB"));
    }
    dialogs.saveAnswers.push_back(out);
    // The type is given in lower case: it still selects the SDB entries, and the title repeats it
    // as it was given.
    ExcelOutput::ExcelDaybook(5, 2024, QStringLiteral("sales"));
    const XlsxReader x = Read();
    EXPECT_EQ(x.Text(0, 0), "sales Daybook");
    // The summary ends the sheet with two rows, BANK and then SALES, so BANK is on the last row
    // but one.
    const int summary = x.LastRow() - 1;
    EXPECT_EQ(x.Text(0, summary), "BANK");
    // Text shows the stored number unrounded, which is what makes this check strict. Adding 0.1
    // ten times in doubles gives 0.9999999999999999, which Row would show as 1.00 all the same.
    EXPECT_EQ(x.Text(1, summary), "1");
    EXPECT_EQ(x.Text(1, summary + 1), "-1");
}

TEST_P(ExcelOutputTest, DaybookBlocksKeepAHeaderWithoutMovementsAndALegWhoseAccountHasGone)
{
    Account(QStringLiteral("BANK"), QStringLiteral("B"), "0", QStringLiteral("Bank"));
    Account(QStringLiteral("GONE"), QStringLiteral("E"), "0", QStringLiteral("Closed account"));
    const qint64 paid = Header(QDate(2024, 3, 5), QStringLiteral("BANK"), "10", QStringLiteral("BNK"));
    Leg(paid, QDate(2024, 3, 5), QStringLiteral("BANK"), "10", QStringLiteral("BNK"), QStringLiteral("Caf\u00e9 No\u00ebl"));
    Leg(paid, QDate(2024, 3, 5), QStringLiteral("GONE"), "-10", QStringLiteral("BNK"));
    // The account goes after its leg was saved, so the leg now names an account that has no row. A
    // query that joined accounts strictly would drop the leg and leave the block out of balance.
    Execute(QStringLiteral("DELETE FROM Accounts WHERE acctID = 'GONE'"));
    // This header gets no legs, so its key is not needed.
    Header(QDate(2024, 3, 6), QStringLiteral("BANK"), "7", QStringLiteral("BNK"));

    dialogs.saveAnswers.push_back(out);
    ExcelOutput::ExcelDaybook(3, 2024, QStringLiteral("Bank"));
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
    const XlsxReader x = Read();
    const QStringList legHeading = Cells({"", "Date Posted", "Account ID", "Account", "Type", "Reference", "Payee", "Amount"});
    EXPECT_EQ(x.Date(0, 4), QDate(2024, 3, 5));
    EXPECT_EQ(x.Row(5, 8), legHeading);
    const QString ref = QStringLiteral("R%1").arg(paid);
    EXPECT_EQ(x.Row(6, 8).mid(2), QStringList({"BANK", "Bank", "BANK", ref, QStringLiteral("Caf\u00e9 No\u00ebl"), "10.00"}));
    // The leg keeps its ID and amount; only the account's name is empty.
    EXPECT_EQ(x.Row(7, 8).mid(2), QStringList({"GONE", "", "BANK", ref, "Acme", "-10.00"}));
    // The header with no movements still has its block: its date, amount and the leg titles.
    EXPECT_EQ(x.Row(8, 2), QStringList({"Date Posted", "Amount"}));
    EXPECT_EQ(x.Date(0, 9), QDate(2024, 3, 6));
    EXPECT_EQ(x.Number(1, 9), 7.0);
    EXPECT_EQ(x.Row(10, 8), legHeading);
    // No leg follows the titles: row 11 is already the blank row ahead of the summary.
    EXPECT_FALSE(x.Has(1, 11));
    EXPECT_EQ(x.Text(0, 12), "Daybook Summary");
    // The header's 7 is not in the total, because the summary adds up movements and this header
    // has none.
    EXPECT_EQ(x.Row(14, 2), QStringList({"BANK", "10.00"}));
    EXPECT_EQ(x.Row(15, 2), QStringList({"GONE", "-10.00"}));
    EXPECT_EQ(x.LastRow(), 15);
}

// Four exports in a row use the same path. Each earlier file is removed first, so that an export
// that wrote nothing could not pass by having the previous workbook read again.
TEST_P(ExcelOutputTest, EmptyMonthsAndTheYearsLastMonth)
{
    MarchBook();
    dialogs.saveAnswers.push_back(out);
    ExcelOutput::ExcelAccount(QStringLiteral("BANK"), 6, 2024);
    {
        const XlsxReader x = Read();
        // An account month without movements holds the two titles and nothing else.
        EXPECT_EQ(x.LastRow(), 1);
        EXPECT_EQ(x.Text(0, 1), "June, 2024");
    }
    QFile::remove(out);
    dialogs.saveAnswers.push_back(out);
    ExcelOutput::ExcelDaybook(6, 2024, QStringLiteral("Bank"));
    {
        const XlsxReader x = Read();
        // With no blocks the summary comes after the usual blank rows 2 and 3, and its headings
        // stay although no totals follow them.
        EXPECT_FALSE(x.Has(0, 2));
        EXPECT_FALSE(x.Has(0, 3));
        EXPECT_EQ(x.Text(0, 4), "Daybook Summary");
        EXPECT_EQ(x.Row(5, 2), QStringList({"Account ID", "Total Amount"}));
        EXPECT_EQ(x.LastRow(), 5);
    }
    // December runs to the 31st of the same year; an unknown type selects empty origins.
    const qint64 t = Header(QDate(2023, 12, 31), QStringLiteral("BANK"), "5", QStringLiteral("BNK"));
    Leg(t, QDate(2023, 12, 31), QStringLiteral("BANK"), "5", QStringLiteral("BNK"));
    QFile::remove(out);
    dialogs.saveAnswers.push_back(out);
    ExcelOutput::ExcelDaybook(12, 2023, QStringLiteral("Bank"));
    {
        const XlsxReader x = Read();
        // December is the month whose successor lies in the next year, so an end worked out as
        // month 13 of 2023 would not be a date.
        EXPECT_EQ(x.Text(0, 1), "December, 2023");
        EXPECT_EQ(x.Date(0, 4), QDate(2023, 12, 31));
    }
    QFile::remove(out);
    dialogs.saveAnswers.push_back(out);
    ExcelOutput::ExcelDaybook(3, 2024, QStringLiteral("Journal"));
    {
        const XlsxReader x = Read();
        EXPECT_EQ(x.Text(0, 0), "Journal Daybook");
        EXPECT_EQ(x.Text(0, 4), "Daybook Summary");
        EXPECT_EQ(x.LastRow(), 5);
    }
    // The fourth request of this test, at index 3. It shows that an unknown type is used in the
    // file name just as given.
    EXPECT_EQ(dialogs.saveRequests.value(3).section('|', 3), "JournalDaybook 2024-03.xlsx");
}

// Checks the running balance, which starts from the account's opening balance and takes in each
// movement in turn. Amounts below zero go to Debit without their sign, while zero and above go to
// Credit.
TEST_P(ExcelOutputTest, LedgerRunsTheMovementsPanelsBalance)
{
    Account(QStringLiteral("LEDG"), QStringLiteral("B"), "100", QStringLiteral("Ledger Bank"));
    Account(QStringLiteral("NEG"), QStringLiteral("B"), "10", QStringLiteral("Overdrawn"));
    const qint64 t = Header(QDate(2024, 3, 1), QStringLiteral("LEDG"), "-25", QStringLiteral("BNK"));
    Leg(t, QDate(2024, 3, 1), QStringLiteral("LEDG"), "-25", QStringLiteral("BNK"), QStringLiteral("Rent"));
    Leg(0, QDate(2024, 3, 15), QStringLiteral("LEDG"), "40", QStringLiteral("Transfer"), QStringLiteral("Top up"));
    Leg(0, QDate(2024, 3, 31), QStringLiteral("LEDG"), "0", QStringLiteral("BNK"), QStringLiteral("Nothing"));
    // One day past the range. Its 1000 would stand out in the balance if the end date took in too
    // much.
    Leg(0, QDate(2024, 4, 1), QStringLiteral("LEDG"), "1000", QStringLiteral("BNK"));
    Leg(0, QDate(2024, 3, 2), QStringLiteral("NEG"), "-25", QStringLiteral("BNK"));
    // A minute before midnight on the last day. Compared as text this value sorts after
    // '2024-03-31', so a plain upper bound on the date would lose the movement.
    Execute(QStringLiteral("UPDATE AcMov SET DtPosted = '2024-03-31 23:59:00' WHERE Payee = 'Nothing'"));

    dialogs.saveAnswers.push_back(out);
    ExcelOutput::ExcelLedger(QStringLiteral("LEDG"), QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
    {
        const XlsxReader x = Read();
        EXPECT_EQ(x.merges, QStringList({"A1:J1", "A2:J2"}));
        EXPECT_EQ(x.Text(0, 0), "Ledger Entries for LEDG");
        EXPECT_EQ(x.Text(0, 1), "From 2024-03-01 to 2024-03-31");
        EXPECT_EQ(x.StyleOf(0, 1).fontColor, "0000FF");
        EXPECT_EQ(x.Row(3, 10), Cells({"Account ID", "Originator", "JSON Ref", "Type", "Post Date", "Reference",
                                        "Payee", "Debit", "Credit", "Balance"}));
        EXPECT_EQ(x.StyleOf(4, 3).horizontal, "center");
        EXPECT_EQ(x.StyleOf(0, 3).horizontal, "");
        EXPECT_EQ(x.StyleOf(9, 3).horizontal, "right");
        EXPECT_TRUE(x.StyleOf(0, 4).wrap);
        EXPECT_EQ(x.Row(4, 10).mid(0, 4), QStringList({"LEDG", "BNK", QStringLiteral("J%1").arg(t), "BANK"}));
        EXPECT_EQ(x.Date(4, 4), QDate(2024, 3, 1));
        // Debit 25.00 with an empty Credit, and a balance of 100 - 25 = 75.
        EXPECT_EQ(x.Row(4, 10).mid(5), QStringList({QStringLiteral("R%1").arg(t), "Rent", "25.00", "", "75.00"}));
        EXPECT_EQ(x.Row(5, 10).mid(6), QStringList({"Top up", "", "40.00", "115.00"}));
        // The zero movement leaves the balance at 75 + 40 = 115 and is listed under Credit.
        EXPECT_EQ(x.Row(6, 10).mid(6), QStringList({"Nothing", "", "0.00", "115.00"}));
        // The number format shows a zero as blank, so the cell's presence is checked by itself.
        EXPECT_TRUE(x.Has(8, 6));
        EXPECT_EQ(x.StyleOf(9, 6).numberFormat, kCurrencyCode);
        EXPECT_EQ(x.LastRow(), 6);
        EXPECT_EQ(x.widths, (QMap<int, double>{{0, 30.7109375}, {1, 15.7109375}, {2, 20.7109375}, {3, 15.7109375},
                                               {4, 15.7109375}, {5, 24.7109375}, {6, 40.7109375}, {7, 15.7109375},
                                               {8, 15.7109375}, {9, 15.7109375}}));
    }
    QFile::remove(out);
    dialogs.saveAnswers.push_back(out);
    ExcelOutput::ExcelLedger(QStringLiteral("NEG"), QDate(2024, 3, 1), QDate(2024, 3, 31));
    {
        const XlsxReader x = Read();
        // 10 - 25 gives -15. The balance keeps its sign, unlike the debit beside it.
        EXPECT_EQ(x.Row(4, 10).mid(7), QStringList({"25.00", "", "-15.00"}));
        EXPECT_EQ(x.StyleOf(9, 4).numberFormat, kCurrencyCode);
    }
    // An end before the start selects nothing: titles and headings only.
    QFile::remove(out);
    dialogs.saveAnswers.push_back(out);
    ExcelOutput::ExcelLedger(QStringLiteral("LEDG"), QDate(2024, 3, 31), QDate(2024, 3, 1));
    {
        const XlsxReader x = Read();
        EXPECT_EQ(x.Text(0, 3), "Account ID");
        EXPECT_EQ(x.LastRow(), 3);
    }
}

TEST_P(ExcelOutputTest, LedgerPutsAMovementStoredWithATimeOfDayInLedgerOrder)
{
    Account(QStringLiteral("LEDG"), QStringLiteral("B"), "100", QStringLiteral("Ledger Bank"));
    // The earlier movement of the 10th carries a time of day, so its stored text sorts after
    // the later one's: the ledger still lists the day's movements in the order they were saved.
    Leg(0, QDate(2024, 3, 10), QStringLiteral("LEDG"), "40", QStringLiteral("Transfer"), QStringLiteral("Caf\u00e9 No\u00ebl"));
    Execute(QStringLiteral("UPDATE AcMov SET DtPosted = '2024-03-10 09:00:00' WHERE Originator = 'Transfer'"));
    // Saved after the transfer but stored as a bare date, so it would come first if the day's rows
    // were sorted by their stored text. The balances would then run 75, 115 and not 140, 115.
    Leg(0, QDate(2024, 3, 10), QStringLiteral("LEDG"), "-25", QStringLiteral("BNK"), QStringLiteral("Rent"));
    Leg(0, QDate(2024, 3, 12), QStringLiteral("LEDG"), "-5", QStringLiteral("BNK"), QStringLiteral("Fee"));

    dialogs.saveAnswers.push_back(out);
    ExcelOutput::ExcelLedger(QStringLiteral("LEDG"), QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
    // Naming the finished workbook as the only match also shows that no temporary file stayed
    // behind.
    EXPECT_EQ(QDir(folders.Path()).entryList({QStringLiteral("out.xlsx*"), QStringLiteral(".*part")}, QDir::Files | QDir::Hidden),
              QStringList{"out.xlsx"});
    const XlsxReader x = Read();
    EXPECT_EQ(x.Text(0, 0), "Ledger Entries for LEDG");
    EXPECT_EQ(x.Text(0, 3), "Account ID");
    // Each row holds its own side only: a credit row has no debit cell, and the reverse.
    EXPECT_EQ(x.Row(4, 10).mid(6), QStringList({QStringLiteral("Caf\u00e9 No\u00ebl"), "", "40.00", "140.00"}));
    EXPECT_FALSE(x.Has(7, 4));
    EXPECT_EQ(x.Date(4, 4), QDate(2024, 3, 10));
    EXPECT_EQ(x.Row(5, 10).mid(6), QStringList({"Rent", "25.00", "", "115.00"}));
    EXPECT_FALSE(x.Has(8, 5));
    // The whole run is 100 + 40 = 140, then 140 - 25 = 115, then 115 - 5 = 110.
    EXPECT_EQ(x.Row(6, 10).mid(6), QStringList({"Fee", "5.00", "", "110.00"}));
    EXPECT_EQ(x.LastRow(), 6);
}

// One set of account balances and the sheet it must give. The totals and the closing figure are
// written out by hand, so the test does not repeat the export's own sums.
struct ReportCase
{
    const char* name;
    bool balanceSheet;
    QList<QPair<const char*, const char*>> accounts;   // id, amount
    QList<QStringList> rows;                            // columns 0..4 of the account rows
    QStringList totals;                                 // columns 2..4 of the totals row
    QString closing;                                    // column 2 of the closing row
};

// Uses plain queries of its own in place of the real ones. A balance below zero goes to Debit on
// the balance sheet but to Expense in the profit and loss, which puts it in column 3 of one and
// column 4 of the other.
TEST_P(ExcelOutputTest, ReportsPickTheirColumnsBySignAndTotalInCurrency)
{
    // The queries are stood in for by ones that return each account's opening balance,
    // so that the layout alone is under test here.
    folders.WriteScript(QStringLiteral("PrintBalSheet"),
                        QStringLiteral("SELECT acName, acctID, acType AS AType, opBal AS Bal FROM Accounts "
                                       "WHERE '[d]' <> '' ORDER BY acctID"));
    // The condition holds for these dates and only gives the place-holders somewhere to stand. The
    // order by ID explains why E1 comes before R1 in the expected rows although R1 is saved first.
    folders.WriteScript(QStringLiteral("PrintPL"),
                        QStringLiteral("SELECT acName, acctID, acType AS AType, opBal AS Amt FROM Accounts "
                                       "WHERE '[d1]' <= '[d2]' ORDER BY acctID"));
    // In the first case -100 becomes a debit of 100, 250 a credit, and 0 counts as a credit. The
    // closing figure is 250 - 100 = 150. The loss case closes at 100 - 250 = -150 and keeps its
    // sign.
    const QList<ReportCase> cases = {
        {"balance sheet", true, {{"A1", "-100"}, {"A2", "250"}, {"A3", "0"}},
         {{"N A1", "A1", "X", "100.00", ""}, {"N A2", "A2", "X", "", "250.00"}, {"N A3", "A3", "X", "", "0.00"}},
         {"Totals", "100.00", "250.00"}, "150.00"},
        {"profit", false, {{"R1", "300"}, {"E1", "-120"}},
         {{"N E1", "E1", "X", "", "120.00"}, {"N R1", "R1", "X", "300.00", ""}}, {"Totals", "300.00", "120.00"}, "180.00"},
        {"loss", false, {{"R1", "100"}, {"E1", "-250"}},
         {{"N E1", "E1", "X", "", "250.00"}, {"N R1", "R1", "X", "100.00", ""}}, {"Totals", "100.00", "250.00"}, "-150.00"},
        {"no rows", true, {}, {}, {"Totals", "0.00", "0.00"}, "0.00"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the accounts of the case before must go first.
        Execute(QStringLiteral("DELETE FROM Accounts"));
        for (const auto& [id, amount] : c.accounts)
            Account(QString::fromLatin1(id), QStringLiteral("X"), amount, QStringLiteral("N ") + QString::fromLatin1(id));
        QFile::remove(out);
        dialogs.saveAnswers.push_back(out);
        if (c.balanceSheet)
            ExcelOutput::ExcelBalSheet(QDate(2025, 3, 31));
        else
            ExcelOutput::ExcelPandL(QDate(2024, 4, 1), QDate(2025, 3, 31));
        ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
        const XlsxReader x = Read();
        EXPECT_EQ(x.merges, QStringList({"A1:E1", "A2:E2"}));
        EXPECT_EQ(x.Text(0, 0), c.balanceSheet ? "Balance Sheet" : "Profit & Loss");
        EXPECT_EQ(x.Text(0, 1), c.balanceSheet ? "Up To 2025-03-31" : "Year 2024-04-01-2025-03-31");
        EXPECT_EQ(x.StyleOf(0, 0).fontColor, "0000FF");
        EXPECT_EQ(x.Row(3, 5), c.balanceSheet ? Cells({"Account Name", "Account ID", "Account Type", "Debit", "Credit"})
                                              : Cells({"Account Name", "Account ID", "Account Type", "Revenue", "Expense"}));
        EXPECT_EQ(x.StyleOf(2, 3).horizontal, "center");
        EXPECT_EQ(x.StyleOf(3, 3).horizontal, "right");
        EXPECT_EQ(x.StyleOf(2, 4 + c.rows.size() + 2).fontColor, "0000FF");
        // The rows below the accounts move with their number. For three accounts, at rows 4 to 6,
        // the totals are at row 9 and the closing figure at 11; for none, they are at 6 and 8.
        const int n = static_cast<int>(c.rows.size());
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(x.Row(4 + i, 5), c.rows[i]) << i;
        EXPECT_FALSE(x.Has(0, 4 + n));
        EXPECT_EQ(x.Row(6 + n, 5).mid(2), c.totals);
        EXPECT_TRUE(x.StyleOf(3, 6 + n).bold);
        EXPECT_EQ(x.Text(1, 8 + n), c.balanceSheet ? "Balance" : "Profit(Loss)");
        EXPECT_EQ(x.Row(8 + n, 3).value(2), c.closing);
        EXPECT_EQ(x.StyleOf(2, 8 + n).numberFormat, kCurrencyCode);
        EXPECT_EQ(x.LastRow(), 8 + n);
        EXPECT_EQ(x.widths.value(0), c.balanceSheet ? 30.7109375 : 25.7109375);
        EXPECT_EQ(x.widths.value(1), c.balanceSheet ? 40.7109375 : 30.7109375);
        EXPECT_EQ(x.widths.value(4), 15.7109375);
    }
}

// Uses the real queries this time and compares each workbook with the rows of a second query, so
// that the two cannot drift apart unnoticed.
TEST_P(ExcelOutputTest, ReportWorkbooksHoldThePagesRows)
{
    MarchBook();
    const QDate from(2023, 4, 1), to(2024, 3, 31);
    // One report to compare: which export to call, the query that supplies the expected rows, and
    // that query's amount column, which is named differently in the two.
    struct Report { bool balanceSheet; QString pageQuery; QString amount; };
    for (const Report& r : {Report{true, QStringLiteral("UpdateBalSheet"), QStringLiteral("Bal")},
                            Report{false, QStringLiteral("UpdateProfLoss"), QStringLiteral("Amt")}}) {
        SCOPED_TRACE(r.pageQuery.toStdString());
        // One list of place-holders serves both queries. The balance sheet runs up to the same day
        // on which the profit and loss period ends.
        const RecordSetPtr page = DBModule::SQLSelect(
            DBModule::GetSQL(r.pageQuery),
            {{QStringLiteral("[d]"), to}, {QStringLiteral("[d1]"), from}, {QStringLiteral("[d2]"), to}});
        ASSERT_TRUE(page);
        // Guards against a comparison of nothing: with an empty result the loop below would pass
        // without checking a row.
        ASSERT_GT(page->RecordCount(), 1);
        QFile::remove(out);
        dialogs.saveAnswers.push_back(out);
        if (r.balanceSheet)
            ExcelOutput::ExcelBalSheet(to);
        else
            ExcelOutput::ExcelPandL(from, to);
        ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
        const XlsxReader x = Read();
        int row = 4;
        // Two sums kept with their signs. The one below zero is negated for the totals row, and
        // adding both as they are gives the closing figure.
        Currency belowZero, zeroOrAbove;
        for (; !page->AtEnd(); page->MoveNext(), ++row) {
            const Currency amount = page->Field(r.amount).CurrencyValue();
            (amount.IsNegative() ? belowZero : zeroOrAbove) += amount;
            const QString shown = amount.Abs().ToText(2);
            // The columns swap between the reports: below zero means Debit, column 3, on one and
            // Expense, column 4, on the other.
            const int belowColumn = r.balanceSheet ? 3 : 4;
            const int aboveColumn = r.balanceSheet ? 4 : 3;
            QStringList expected = {page->Field(QStringLiteral("acName")).StringValue(),
                                    page->Field(QStringLiteral("acctID")).StringValue(),
                                    page->Field(QStringLiteral("AType")).StringValue(), QString(), QString()};
            expected[amount.IsNegative() ? belowColumn : aboveColumn] = shown;
            EXPECT_EQ(x.Row(row, 5), expected) << row;
        }
        // After the loop row stands one past the last account, so the totals are two rows further
        // on and the closing figure four.
        EXPECT_EQ(x.Row(row + 2, 5).mid(3),
                  r.balanceSheet ? QStringList({(-belowZero).ToText(2), zeroOrAbove.ToText(2)})
                                 : QStringList({zeroOrAbove.ToText(2), (-belowZero).ToText(2)}));
        EXPECT_EQ(x.Row(row + 4, 3).value(2), (zeroOrAbove + belowZero).ToText(2));
    }
}

// Goes through five failures in one book, each started from an answered save dialog. The database
// is closed in the last of them, because nothing after that could query it.
TEST_P(ExcelOutputTest, AFailedExportLeavesNoFileAndSaysSoOnce)
{
    MarchBook();
    const QString kFailed = QStringLiteral("The Excel file could not be written.");
    // An earlier workbook at the chosen name survives every failure untouched.
    auto keepOld = [&] {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("earlier workbook");
    };
    // Compares the content, not just the name, so a workbook replaced by a half-written one would
    // be noticed.
    auto oldKept = [&] {
        QFile f(out);
        return f.open(QIODevice::ReadOnly) && f.readAll() == "earlier workbook";
    };
    // Looks for temporary files under two patterns: the chosen name with something added, and
    // hidden names that end in "part".
    auto noLeftovers = [&] {
        return QDir(folders.Path()).entryList({QStringLiteral("out.xlsx.*"), QStringLiteral(".*part")}, QDir::Files | QDir::Hidden).isEmpty();
    };

    // A missing query: its own message, and no second one.
    keepOld();
    // The balance sheet's query is read from its script when the export runs, so removing the
    // script is enough to make it fail.
    folders.RemoveScript(QStringLiteral("PrintBalSheet"));
    dialogs.saveAnswers.push_back(out);
    ExcelOutput::ExcelBalSheet(QDate(2025, 3, 31));
    EXPECT_EQ(dialogs.messages, QStringList({"PrintBalSheet.sql does not exist."}));
    EXPECT_TRUE(oldKept());
    EXPECT_TRUE(noLeftovers());

    // A query the engine refuses.
    dialogs.messages.clear();
    dialogs.explanations.clear();
    // A script that can be read but names a table that does not exist, so that the failure comes
    // from the engine and not from loading the query.
    folders.WriteScript(QStringLiteral("PrintPL"), QStringLiteral("SELECT nothing FROM nowhere WHERE '[d1]' < '[d2]'"));
    dialogs.saveAnswers.push_back(out);
    ExcelOutput::ExcelPandL(QDate(2024, 4, 1), QDate(2025, 3, 31));
    EXPECT_EQ(dialogs.messages, QStringList({kFailed}));
    // Only the start is compared, since the rest of the explanation may differ from one engine to
    // the other.
    EXPECT_TRUE(dialogs.explanations.value(0).startsWith(QDir::toNativeSeparators(out)));
    EXPECT_TRUE(oldKept());

    // An opening balance that cannot be read.
    dialogs.messages.clear();
    // The ledger needs the opening balance before it can work out its first row, so without this
    // query the export has to give up.
    folders.RemoveScript(QStringLiteral("BalAt1"));
    dialogs.saveAnswers.push_back(out);
    ExcelOutput::ExcelLedger(QStringLiteral("BANK"), QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_EQ(dialogs.messages, QStringList({"BalAt1.sql does not exist."}));
    EXPECT_TRUE(oldKept());
    EXPECT_TRUE(noLeftovers());
    // Put back so that the failures that follow have a single cause each.
    folders.RestoreScript(QStringLiteral("BalAt1"));

    // A folder that does not exist says so, not that permissions are wanting.
    dialogs.messages.clear();
    dialogs.explanations.clear();
    const QString missing = QDir(folders.Path()).filePath(QStringLiteral("missing"));
    const QString nowhere = QDir(missing).filePath(QStringLiteral("out.xlsx"));
    dialogs.saveAnswers.push_back(nowhere);
    ExcelOutput::ExcelAccount(QStringLiteral("BANK"), 3, 2024);
    EXPECT_EQ(dialogs.messages, QStringList({kFailed}));
    EXPECT_EQ(dialogs.explanations, QStringList({QDir::toNativeSeparators(nowhere) + "\nThe folder "
                                                 + QDir::toNativeSeparators(missing) + " does not exist."}));
    EXPECT_FALSE(QFile::exists(nowhere));
    // The export reports the folder and does not create it.
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A failing movements query on a database that has gone away.
    dialogs.messages.clear();
    imDB::db->Close();
    dialogs.saveAnswers.push_back(out);
    // The save dialog is answered first, so this failure too comes after a path with an earlier
    // workbook has been chosen.
    ExcelOutput::ExcelDaybook(3, 2024, QStringLiteral("Bank"));
    EXPECT_EQ(dialogs.messages, QStringList({kFailed}));
    EXPECT_TRUE(oldKept());
    EXPECT_TRUE(noLeftovers());
}

TEST_P(ExcelOutputTest, HalfFilesOfAKilledExportGoAtTheNextExportOfThatName)
{
    MarchBook();
    const QDir folder(folders.Path());
    const QString name = QFileInfo(out).fileName();
    // A save of the chosen name killed midway, beside files that no save of this program left:
    // of its temporary files' shape but never listed, of an older shape, another workbook's.
    const QString leftover = KilledSave(out);
    // If the save was stopped before its temporary file was seen, there would be nothing to clear
    // up and the checks below would prove nothing.
    ASSERT_FALSE(leftover.isEmpty()) << "no temporary file was seen";
    // Files that must survive. Each resembles a leftover in some way, so a clean-up that went by
    // name patterns alone would delete at least one of them.
    const QStringList others = {name + ".AbCdEfGhIjKl", "." + name + ".0badcafe.part", ".other.xlsx.0badcafe.part",
                                "keep.part"};
    for (const QString& file : others) {
        QFile f(folder.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half a workbook");
    }
    dialogs.saveAnswers.push_back(out);
    ExcelOutput::ExcelAccount(QStringLiteral("BANK"), 3, 2024);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
    EXPECT_EQ(Read().Text(0, 0), "Output for BANK");
    EXPECT_FALSE(QFile::exists(leftover));
    for (const QString& file : others)
        EXPECT_TRUE(QFile::exists(folder.filePath(file))) << file.toStdString();
    // With the leftover gone and the new save finished there is nothing more to list, so the list
    // file itself must be gone as well.
    EXPECT_FALSE(QFileInfo::exists(FileSave::ListPath()));
}

// Writes one cell in each of the ten formats and reads their styles back. It needs no database, so
// it stands outside the engine fixture and runs once.
TEST(ExcelDefaultsTest, EachMakerGivesANewFormatAndTheTitleChangesOnlyItsOwn)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("formats.xlsx"));
    {
        // The inner block ends the book's life, formats and sheet included, before the file is
        // opened for reading.
        auto book = ExcelDefaults::NewExcelDoc(file);
        ASSERT_TRUE(book);
        using namespace ExcelDefaults;
        // The position in this array is also the column the format is written to and the index
        // into expected below, so the two lists must keep the same order.
        const ExcelWriterFormat makers[] = {header(*book), headerText(*book), headerNumber(*book), subHeader(*book),
                                            subHeaderText(*book), subHeaderNumber(*book), textFormat(*book),
                                            boldTextFormat(*book), currencyFormat(*book), dateFormat(*book)};
        // Two formats from the same maker. If the maker handed out one shared format, turning
        // title into a title would colour and centre plainBold too.
        ExcelWriterFormat plainBold = boldTextFormat(*book);
        ExcelWriterFormat title = boldTextFormat(*book);
        EXPECT_NE(plainBold.Handle(), title.Handle());
        MakeTitleFormat(title);
        ExcelWriterWorksheet sheet = NewExcelSheetWithDefaults(*book, true);
        for (int i = 0; i < 10; ++i)
            sheet.CellText(i, 0, QStringLiteral("x"), makers[i]);
        sheet.CellText(0, 1, QStringLiteral("plain"), plainBold);
        sheet.CellText(1, 1, QStringLiteral("title"), title);
        // Entry 8 is the currency format. The value is written as a number, so it must come back
        // unrounded.
        sheet.CellNumericValue(2, 1, makers[8], 1234567.5);
        // Closing is the step that reports whether the file was written, so its result is checked
        // before anything is read.
        ASSERT_TRUE(book->Close()) << book->Error().toStdString();
    }
    XlsxReader x;
    ASSERT_TRUE(x.Open(file)) << x.Error().toStdString();
    struct Expected { bool bold; bool wrap; const char* h; const char* v; const char* fill; const char* format; };
    const Expected expected[] = {
        {true, false, "center", "", "FFFFD2", ""}, {true, false, "", "", "FFFFD2", ""},
        {true, false, "right", "", "FFFFD2", ""}, {true, false, "center", "", "E1FFD2", ""},
        {true, false, "", "", "E1FFD2", ""}, {true, false, "right", "", "E1FFD2", ""},
        {false, true, "", "center", "", ""}, {true, false, "", "center", "", ""},
        {false, false, "", "center", "", "#,###,###,##0.00 ;[Red] (#,###,###,##0.00); "},
        {false, false, "center", "center", "", "dd-mmm-yyyy"}};
    for (int i = 0; i < 10; ++i) {
        const XlsxReader::Style s = x.StyleOf(i, 0);
        EXPECT_EQ(s.bold, expected[i].bold) << i;
        EXPECT_EQ(s.wrap, expected[i].wrap) << i;
        EXPECT_EQ(s.horizontal, expected[i].h) << i;
        EXPECT_EQ(s.vertical, expected[i].v) << i;
        EXPECT_EQ(s.fill, expected[i].fill) << i;
        EXPECT_EQ(s.numberFormat, expected[i].format) << i;
    }
    // Pins the length, so that losing a space is noticed, above all the last one, which forms the
    // blank section for zero.
    EXPECT_EQ(QString::fromLatin1(ExcelDefaults::kCurrencyPresentation).size(), 44);
    EXPECT_EQ(x.StyleOf(0, 1).fontColor, "");
    EXPECT_EQ(x.StyleOf(0, 1).horizontal, "");
    EXPECT_EQ(x.StyleOf(1, 1).fontColor, "0000FF");
    EXPECT_EQ(x.StyleOf(1, 1).horizontal, "center");
    EXPECT_EQ(x.Number(2, 1), 1234567.5);
}

// Gives each test one run per engine and puts the engine's name in the test's name, which makes it
// possible to pick one engine with a filter.
INSTANTIATE_TEST_SUITE_P(Engines, ExcelOutputTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "SQLite" : "PostgreSQL");
                         });

} // namespace
