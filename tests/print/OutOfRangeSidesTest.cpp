// An amount beyond the range shows its words, "Out of range", in the column of its sign wherever
// amounts are split by their sign: the movements list and its opening row, the profit and loss
// page, the printed ledger and profit and loss, and the ledger, balance sheet and profit and
// loss workbooks. Another program stored the amounts; this one never writes one beyond the range.
#include "PrintBook.h"

#include "support/XlsxReader.h"

#include "core/Common.h"
#include "controls/list/TypedListGrid.h"
#include "db/imDB.h"
#include "export/ExcelOutput.h"
#include "print/PrintOutput.h"
#include "ui/main/ccMovements.h"
#include "ui/reports/ccProfLoss.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>

namespace {

const QString kBeyond = QStringLiteral("Out of range");

// The row of a workbook whose second cell (the account id) reads `id`; -1 where none does.
int WorkbookRow(const XlsxReader& book, const QString& id)
{
    for (int row = 0; row <= book.LastRow(); ++row)
        if (book.Text(1, row) == id)
            return row;
    return -1;
}

} // namespace

using OutOfRangeSidesTest = PrintBook;

TEST_F(OutOfRangeSidesTest, TheWordsStandInTheColumnOfTheirSign)
{
    Common::YearStart = QDate(2023, 4, 1);
    // Each case: a bank and a revenue account holding one movement beyond the range, in a
    // financial year of its own. A movement below zero is a debit on the ledgers, one above a
    // credit; the profit and loss reverses the sign (income positive), so that a movement above
    // zero on a revenue account is a cost there, under "Expense".
    const struct Case
    {
        const char* what;
        double stored;
        const char* bank;
        const char* revenue;
        QDate posted;
        QDate yearStart;        // of its financial year
        const char* year;       // that year, as the page offers it
        bool ledgerDebit;       // the ledgers and the balance sheet: "Debit", else "Credit"
        bool profitExpense;     // the profit and loss: "Expense", else "Revenue"
    } cases[] = {
        {"above the range", 1e15, "HIGH", "HIGHREV", QDate(2023, 5, 10), QDate(2023, 4, 1), "2023 - 2024", false, true},
        {"below the range", -1e15, "LOW", "LOWREV", QDate(2022, 5, 10), QDate(2022, 4, 1), "2022 - 2023", true, false},
    };
    for (const Case& c : cases) {
        AddAccount(c.bank, c.bank, "B");
        AddAccount(c.revenue, c.revenue, "R");
        for (const char* account : {c.bank, c.revenue}) {
            imDB::db->SQLExecute("insert into AcMov(Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, "
                                 "RefNum, Payee, TrnAmt) values ('BNK', '', 0, ?, ?, '', 'BANK', '', 'Beyond', ?)",
                                 {QString::fromLatin1(account), c.posted, c.stored});
            ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        }
    }
    const QDate upTo(2024, 3, 31);
    const QString balanceBook = QDir(files.path()).filePath("balance.xlsx");
    dialogs->saveAnswers.push_back(balanceBook);
    ExcelOutput::ExcelBalSheet(upTo);
    XlsxReader balance;
    ASSERT_TRUE(balance.Open(balanceBook)) << balance.Error().toStdString();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int debit = c.ledgerDebit ? 0 : 1;   // of the pair (debit, credit): the one that shows it
        const int expense = c.profitExpense ? 0 : 1;   // of the pair (expense, revenue)

        // The movements list: the movement, then the balance it leaves brought forward.
        ccMovements movements;
        movements.SheetType = QStringLiteral("A");
        movements.fromDate()->setDate(QDate(c.posted.year(), c.posted.month(), 1));
        movements.toDate()->setDate(QDate(c.posted.year(), c.posted.month(), 28));
        movements.SetAccountID(c.bank);
        ASSERT_EQ(movements.lbM()->ListCount(), 1);
        const QDate later = c.posted.addMonths(1);
        ccMovements broughtForward;
        broughtForward.SheetType = QStringLiteral("A");
        broughtForward.fromDate()->setDate(QDate(later.year(), later.month(), 1));
        broughtForward.toDate()->setDate(QDate(later.year(), later.month(), 28));
        broughtForward.SetAccountID(c.bank);
        ASSERT_EQ(broughtForward.lbM()->ListCount(), 1);
        for (SpecialListbox* list : {movements.lbM(), broughtForward.lbM()}) {
            EXPECT_EQ(list->CellValueAsString(0, 6 + debit), kBeyond);
            EXPECT_EQ(list->CellValueAsString(0, 7 - debit).trimmed(), "");
        }

        // The profit and loss page: the account's row and the year's result.
        ccProfLoss profitLoss;
        profitLoss.Update();
        profitLoss.puYear()->setCurrentIndex(profitLoss.puYear()->findText(c.year));
        SpecialListbox* pl = profitLoss.lbA();
        ASSERT_EQ(pl->ListCount(), 2);
        EXPECT_EQ(pl->CellValueAsString(0, 1), c.revenue);
        EXPECT_EQ(pl->CellValueAsString(1, 1), "Profit/Loss");
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(pl->CellValueAsString(row, 3 + expense), kBeyond) << "row " << row;
            EXPECT_EQ(pl->CellValueAsString(row, 4 - expense).trimmed(), "") << "row " << row;
        }

        // The printed ledger: the words' right edge under the heading of their column.
        const QString ledgerPdf = NextPdf(QStringLiteral("ledger-%1.pdf").arg(c.bank));
        PrintOutput::PrintLedger(c.bank, QDate(c.posted.year(), 1, 1), QDate(c.posted.year(), 12, 31));
        const auto rightOf = [](const QString& pdf, const char* word, int after = 0) {
            const std::optional<PdfReader::Word> found = PdfReader::FindWord(pdf, 1, QString::fromLatin1(word), after);
            return found ? found->xMax : -1.0;
        };
        ASSERT_GT(rightOf(ledgerPdf, "Credit"), 0) << "the ledger printed";
        EXPECT_NEAR(rightOf(ledgerPdf, "range"), rightOf(ledgerPdf, c.ledgerDebit ? "Debit" : "Credit"), 2);

        // The printed profit and loss: a row stands under its type's column, the result under its sign's.
        const QDate from = c.yearStart;
        const QString profitPdf = NextPdf(QStringLiteral("profit-%1.pdf").arg(c.bank));
        PrintOutput::PrintPandL(from, from.addYears(1).addDays(-1));
        ASSERT_GT(rightOf(profitPdf, "Expense"), 0) << "the profit and loss printed";
        EXPECT_NEAR(rightOf(profitPdf, "range", 1), rightOf(profitPdf, c.profitExpense ? "Expense" : "Revenue"), 2)
            << "the year's result";

        // The ledger workbook: the movement's row.
        const QString ledgerBook = QDir(files.path()).filePath(QStringLiteral("ledger-%1.xlsx").arg(c.bank));
        dialogs->saveAnswers.push_back(ledgerBook);
        ExcelOutput::ExcelLedger(c.bank, QDate(c.posted.year(), 1, 1), QDate(c.posted.year(), 12, 31));
        XlsxReader ledger;
        ASSERT_TRUE(ledger.Open(ledgerBook)) << ledger.Error().toStdString();
        EXPECT_EQ(ledger.Row(3, 10).mid(7, 2), QStringList({"Debit", "Credit"}));
        EXPECT_EQ(ledger.Text(7 + debit, 4), kBeyond);
        EXPECT_TRUE(ledger.IsText(7 + debit, 4));
        EXPECT_EQ(ledger.Text(8 - debit, 4), "");

        // The balance sheet workbook: the bank's row ("Debit" in the fourth column, "Credit" in the fifth).
        const int bankRow = WorkbookRow(balance, c.bank);
        ASSERT_GE(bankRow, 0);
        EXPECT_EQ(balance.Text(3 + debit, bankRow), kBeyond);
        EXPECT_EQ(balance.Text(4 - debit, bankRow), "");

        // The profit and loss workbook: the account's row ("Revenue" in the fourth column, "Expense" in the fifth).
        const QString profitBook = QDir(files.path()).filePath(QStringLiteral("profit-%1.xlsx").arg(c.bank));
        dialogs->saveAnswers.push_back(profitBook);
        ExcelOutput::ExcelPandL(from, from.addYears(1).addDays(-1));
        XlsxReader profit;
        ASSERT_TRUE(profit.Open(profitBook)) << profit.Error().toStdString();
        const int revenueRow = WorkbookRow(profit, c.revenue);
        ASSERT_GE(revenueRow, 0);
        EXPECT_EQ(profit.Text(4 - expense, revenueRow), kBeyond);
        EXPECT_EQ(profit.Text(3 + expense, revenueRow), "");
    }
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join('\n').toStdString();
}
