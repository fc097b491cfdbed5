// The five printed reports on each engine, read back from their PDF files.
#include "ReportsBook.h"

#include "core/Common.h"
#include "print/PrintOutput.h"
#include "support/PdfReader.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Adds to the book a temporary folder for the PDF files and the folder of the print layouts. A
// test queues a file name, prints, then compares the text lines of page 1, so one expected list
// checks rows, order and number format together.
class ReportPrints : public ReportsBook
{
protected:
    void SetUp() override
    {
        // The base goes first because it makes `dialogs`, which `NextPdf` needs; `TearDown` undoes
        // the steps the other way round.
        ReportsBook::SetUp();
        ASSERT_TRUE(pdfs.isValid());
        // The reports only read their layouts: the bundle's seeds serve as they are.
        Common::folderPrintControl = QDir(BuiltResources()).filePath("Base/PrintControl");
    }

    void TearDown() override
    {
        Common::folderPrintControl.clear();
        ReportsBook::TearDown();
    }

    // The PDF file the next print writes.
    QString NextPdf(const QString& name)
    {
        const QString path = QDir(pdfs.path()).filePath(name);
        // The path must be waiting before the print starts, so call this once ahead of each print.
        dialogs->printAnswers.push_back(path);
        return path;
    }

    // Qt deletes the folder with the fixture object, which is after the test has read its files.
    QTemporaryDir pdfs;
};

} // namespace

TEST_P(ReportPrints, EachReportReadsItsRowsFromTheEngine)
{
    Build();
    // The apostrophe would end a quoted SQL text too early if a report put the id in unescaped.
    AddAccount("O'NEIL", "O'Neil", "A");
    Post(QDate(2017, 3, 2), "BNK", {{"O'NEIL", "4.00"}, {"BANK", "-4.00"}});
    AddMovement("BANK", QDateTime(QDate(2017, 3, 20), QTime(10, 0)), "5.00");   // a transfer
    AddMovement("CASH", QDateTime(QDate(2017, 3, 20), QTime(10, 0)), "-5.00");

    const QString daybook = NextPdf("daybook.pdf");
    // The amount beside a posting date is the header's, taken from the first leg of the entry:
    // 4.00 from O'NEIL, (30.00) from BANK. The transfer of 20 March has no header and the PANDL
    // entry of 31 March has another origin, so neither is expected.
    PrintOutput::PrintDaybook(3, 2017, "Bank");
    EXPECT_EQ(PdfReader::PageLines(daybook, 1),
              QStringList({"Bank Daybook", "March, 2017", "Date Posted Amount", "02-Mar-2017 4.00",
                            "Date Account ID Account Type Reference Payee Amount", "02-Mar O'NEIL O'Neil BNK Entry 4.00",
                            "02-Mar BANK Business Current Account BNK Entry (4.00)", "Date Posted Amount",
                            "31-Mar-2017 (30.00)", "Date Account ID Account Type Reference Payee Amount",
                            "31-Mar BANK Business Current Account BNK Entry (30.00)",
                            "31-Mar PURCH Purchases BNK Entry 30.00", "Bank Daybook Page 1."}));

    const QString month = NextPdf("month.pdf");
    PrintOutput::PrintAccount("O'NEIL", 3, 2017);
    EXPECT_EQ(PdfReader::PageLines(month, 1),
              QStringList({"Output for O'NEIL", "March, 2017", "Date Posted Amount", "02-Mar-2017 4.00",
                            "Date Account ID Account Type Reference Payee Amount", "02-Mar O'NEIL O'Neil BNK Entry 4.00",
                            "02-Mar BANK Business Current Account BNK Entry (4.00)", "O'NEIL Page 1."}));

    // 1,000.00 brought forward; the transfer of 20 March is in the ledger.
    const QString ledger = NextPdf("ledger.pdf");
    // Before March the account stands at 1,000.00 + 600.00 - 200.00 + 50.00 = 1,450.00. The
    // running balance follows from there: less 4.00 is 1,446.00, plus 5.00 is 1,451.00, less 30.00
    // is 1,421.00.
    PrintOutput::PrintLedger("BANK", QDate(2017, 3, 1), QDate(2017, 3, 31));
    EXPECT_EQ(PdfReader::PageLines(ledger, 1),
              QStringList({"Output for BANK", "From 2017-03-01 to 2017-03-31",
                           "Account ID Originator Type Post Date Reference Payee Debit Credit Balance",
                           "BANK BNK BNK 02-Mar-2017 Entry 4.00 1,446.00",
                           "BANK Transfer TRANSFER 20-Mar-2017 Moved 5.00 1,451.00",
                           "BANK IMPORT BNK 31-Mar-2017 Entry 30.00 1,421.00", "BANK Page 1."}));

    const QString sheet = NextPdf("sheet.pdf");
    PrintOutput::PrintBalSheet(QDate(2017, 3, 31));
    const QStringList sheetLines = PdfReader::PageLines(sheet, 1);
    // Skips the first three lines of the page. The six accounts add up to 700.00, the same as the
    // opening balances 1,000.00 + 200.00 - 500.00, since balanced entries cannot move the total.
    EXPECT_EQ(sheetLines.mid(3, 7),
              QStringList({"Cash in hand CASH Asset 145.00", "O'Neil O'NEIL Asset 4.00",
                           "Business Current Account BANK Bank 1,421.00", "Accrued Profit and Loss ACCRUEDPL Liability (270.00)",
                           "Bank loan LOAN Liability (500.00)", "VAT Control Account VAT Liability (100.00)",
                           "Balance Sheet 700.00"}));

    const QString profit = NextPdf("profit.pdf");
    PrintOutput::PrintPandL(QDate(2016, 4, 1), QDate(2017, 3, 31));
    const QStringList profitLines = PdfReader::PageLines(profit, 1);
    // Expenses print as positive here, though the query gives them as negative. 500.00 - 30.00 -
    // 200.00 - 270.00 is 0, so the total line holds its label alone.
    EXPECT_EQ(profitLines.mid(3, 5),
              QStringList({"Purchases PURCH Expense 30.00", "Rent RENT Expense 200.00",
                           "Profit and Loss for the Year PANDL Revenue (270.00)", "Sales SALES Revenue 500.00",
                           "Profit/Loss"}))
        << "a result of exactly 0 formats as a blank";
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportPrints, ::testing::Values(1, 2), EngineName);
