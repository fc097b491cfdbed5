/*
 * Tests the sales, expenses and bank daybook pages: what their lists show, when they refill, how
 * an entry is deleted by reversal, and what is passed to the viewer, the print and the export. A
 * test posts entries, builds a page, works its controls and then compares the list, the recorded
 * messages or the tables. Questions are answered from a list the test fills beforehand, so nothing
 * waits for a user. The fixture's today is 15 February 2024, so a page opens on that month unless
 * the test sets another day first.
 */
#include "DaybookFixture.h"

#include "core/Common.h"
#include "core/OutputRecorder.h"
#include "core/kvExtendsDate.h"
#include "controls/list/TypedListGrid.h"
#include "db/imDB.h"
#include "posting/DBModulePosting.h"
#include "ui/daybooks/ccBankDaybook.h"
#include "ui/daybooks/ccExpensesDaybook.h"
#include "ui/daybooks/ccSalesDaybook.h"
#include "ui/daybooks/wAddSalesTransaction.h"
#include "ui/daybooks/wShowAcMov.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>

namespace {

// Cells come back as the list holds them, so the expected amounts carry their trailing space.
QStringList Column(SpecialListbox* list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->ListCount(); ++row)
        texts << list->Cell(row, column);
    return texts;
}

// Sends the event straight to the field, so its handler has run when this returns and the test
// needs neither a visible window nor real focus.
void LoseFocus(QWidget* field)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &out);
}

// Draws the widget into an image, shown or not, and looks for a pixel close to pure red. The
// limits leave some room for the smoothed edges of letters, where the colour mixes with the
// background.
bool HasRedPixels(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 70 && c.blue() < 70)
                return true;
        }
    return false;
}

} // namespace

using DaybookPage = DaybookBooks;

TEST_P(DaybookPage, OpensOnTheCurrentMonthJanuaryIncludedAndFillsOnce)
{
    // Set before the page is built, because the page takes its month and year from today as it is
    // constructed.
    kvExtendsDate::SetToday(QDate(2025, 1, 15));
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("120.00"), QDate(2025, 1, 2), "Acme", ""));
    ccSalesDaybook page;
    EXPECT_EQ(page.puMonth()->currentText(), "1");
    EXPECT_EQ(page.txtYear()->text(), "2025");
    EXPECT_EQ(page.lbT()->ListCount(), 1);

    // A missing query is reported once by the opening, not once per setting of the controls.
    folders.RemoveScript("ShowBDB");
    // Opening sets both a month and a year; a page that refilled at each of them would report the
    // missing query more than once.
    ccBankDaybook bank;
    EXPECT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages.value(0).endsWith(" does not exist.")) << dialogs->messages.join("|").toStdString();
    EXPECT_EQ(bank.lbT()->ListCount(), 0);
}

// Inside a window the page reads its month when it is first shown, not while the window
// is built, and then shows what the books hold at that moment.
TEST_P(DaybookPage, InsideAWindowTheMonthIsReadWhenThePageIsFirstShown)
{
    kvExtendsDate::SetToday(QDate(2025, 1, 15));
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("120.00"), QDate(2025, 1, 2), "Acme", ""));
    QWidget window;
    window.resize(700, 400);
    // With a parent the page sets its month and year but leaves the list empty, whereas the page
    // without a parent in the test above fills it while being built.
    auto* page = new ccSalesDaybook(&window);
    EXPECT_EQ(page->puMonth()->currentText(), "1");
    EXPECT_EQ(page->txtYear()->text(), "2025");
    EXPECT_EQ(page->lbT()->ListCount(), 0);

    // Posted between building and showing the page: a list read any earlier would lack the 60.00.
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("60.00"), QDate(2025, 1, 3), "Acme", ""));
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Column(page->lbT(), 2), (QStringList{"120.00 ", "60.00 "}));

    // Shown again, it keeps its rows; its tab refreshes it as it brings it forward.
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("30.00"), QDate(2025, 1, 4), "Acme", ""));
    page->hide();
    page->show();
    QCoreApplication::processEvents();
    // The book holds three entries by now, so two rows show that being shown again reads nothing.
    EXPECT_EQ(page->lbT()->ListCount(), 2);
    page->Update();
    EXPECT_EQ(page->lbT()->ListCount(), 3);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
}

TEST_P(DaybookPage, YearTextsAsTheirLeadingWholeNumber)
{
    ASSERT_TRUE(DBModule::PostBankDaybook("BANK", "SAVE", Money("10.00"), QDate(2024, 2, 10), "Now", ""));
    // An entry in the year 24 itself shows that a short year is taken as written and not as 2024.
    // Both entries fall in February, so only the year tells them apart.
    ASSERT_TRUE(DBModule::PostBankDaybook("BANK", "SAVE", Money("20.00"), QDate(24, 2, 10), "Long ago", ""));
    ccBankDaybook page;
    struct Case
    {
        const char* text;
        QStringList dates;
    };
    // The number ends at the first character that isn't a digit, so "2024.7" and "2024abc" both
    // read as 2024. A text without a leading number matches neither entry, and nothing is
    // reported.
    const std::vector<Case> cases = {{" 2024 ", {"2024-02-10"}}, {"2024abc", {"2024-02-10"}},
                                     {"2024.7", {"2024-02-10"}}, {"24", {"0024-02-10"}},
                                     {"", {}},                   {"abc", {}}};
    for (const Case& c : cases) {
        page.txtYear()->setText(c.text);
        // Setting the text alone doesn't refill the list; leaving the field does.
        LoseFocus(page.txtYear());
        QStringList dates;
        for (int row = 0; row < page.lbT()->ListCount(); ++row)
            dates << page.lbT()->CellValueAsDate(row, 0).toString(Qt::ISODate);
        EXPECT_EQ(dates, c.dates) << c.text;
    }
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_P(DaybookPage, AMonthPickRefillsAtOnceATypedYearOnlyWhenTheFieldIsLeft)
{
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("120.00"), QDate(2024, 2, 10), "Acme", ""));
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("60.00"), QDate(2024, 3, 10), "Acme", ""));
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("30.00"), QDate(2023, 3, 10), "Acme", ""));
    ccSalesDaybook page;
    EXPECT_EQ(Column(page.lbT(), 2), QStringList{"120.00 "});

    // The months are indexed from 0, so 2 picks March.
    page.puMonth()->setCurrentIndex(2);
    EXPECT_EQ(Column(page.lbT(), 2), QStringList{"60.00 "});

    page.txtYear()->setText("2023");
    // The field already says 2023, yet the list still shows March 2024.
    EXPECT_EQ(Column(page.lbT(), 2), QStringList{"60.00 "});
    // Selects a row so that the last check can show that the refill drops the selection.
    page.lbT()->SetListIndex(0);
    LoseFocus(page.txtYear());
    EXPECT_EQ(Column(page.lbT(), 2), QStringList{"30.00 "});
    EXPECT_EQ(page.lbT()->ListIndex(), -1);
}

TEST_P(DaybookPage, ColumnsAmountsAndPostedTo)
{
    // A negative sale, to be shown in brackets and in red.
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("-100.00"), QDate(2024, 2, 10), "Acme", ""));
    // A header of no amount, as an older book may hold.
    imDB::db->SQLExecute("INSERT INTO Transactions (DtPosted, JSONRef, AcctID, TrnAmount, Posted, VATBasis, Origin) "
                         "VALUES ('2024-02-11', 'Shop', 'CUST', 0, 'Y', 'ZERO', 'SDB')");
    // The definition is damaged after posting: the list neither reads nor reports it.
    QFile damaged(QDir(Common::folderSalesDayBook).filePath("Shop.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("{ not json");
    damaged.close();

    ccSalesDaybook page;
    SpecialListbox* list = page.lbT();
    ASSERT_EQ(list->ListCount(), 2);
    EXPECT_EQ(Column(list, 0), (QStringList{"10-Feb-2024", "11-Feb-2024"}));
    EXPECT_EQ(Column(list, 1), (QStringList{"Acme Ltd", "Acme Ltd"}));
    EXPECT_EQ(Column(list, 2), (QStringList{"(100.00)", " "}));
    EXPECT_EQ(Column(list, 3), (QStringList{"Standard 20%", "Zero"}));
    // The accounts come from the saved movements and not from the definition, so SALES1 appears
    // although the file is damaged. The inserted header has no movements, and its cell stays
    // empty.
    EXPECT_EQ(Column(list, 4), (QStringList{"SALES1", ""}));
    // The header inserted by hand came last and has the highest key; the sale on row 0 was saved
    // just before it.
    EXPECT_EQ(list->RowTag(0).toLongLong(), LastHeaderKey() - 1);
    EXPECT_EQ(list->ColumnType(2), "C");
    EXPECT_EQ(list->NegativeCurrencyColor, QColor(255, 0, 0));
    page.resize(600, 300);
    // Looks at the drawn list as well, since the colour setting alone doesn't prove that the
    // negative amount is painted with it.
    EXPECT_TRUE(HasRedPixels(list));
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
}

TEST_P(DaybookPage, DeletionByReversalAsksFirst)
{
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("1234.50"), QDate(2024, 2, 10), "Acme Ltd", ""));
    const qint64 sale = LastHeaderKey();
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("120.00"), QDate(2024, 2, 11), "", ""));
    ccSalesDaybook page;
    ASSERT_EQ(page.lbT()->ListCount(), 2);

    page.btnMinus_Action();   // no row: nothing asked
    EXPECT_TRUE(dialogs->messages.isEmpty());

    page.lbT()->SetListIndex(0);
    // A refusal must leave the entry in the list; the question itself is checked along with its
    // account, payee and amount.
    dialogs->yesNoAnswers = {"N"};
    page.btnMinus_Action();
    EXPECT_EQ(dialogs->messages, QStringList{"Are you sure that you wish to delete this transaction?"});
    EXPECT_EQ(dialogs->explanations, QStringList{"CUST, Acme Ltd, 1,234.50"});
    EXPECT_EQ(page.lbT()->ListCount(), 2);

    // Moving today into March tells the reversal's date from the sale's. The open page stays on
    // February, so the other sale is still listed after the refill.
    kvExtendsDate::SetToday(QDate(2024, 3, 5));
    page.lbT()->SetListIndex(0);
    dialogs->yesNoAnswers = {"Y"};
    page.btnMinus_Action();
    EXPECT_EQ(page.lbT()->ListCount(), 1);
    EXPECT_EQ(Count("Transactions"), 1);
    // The amount includes 20 % VAT: 1234.50 / 1.2 = 1028.75 net, which leaves 205.75 of VAT.
    // Deleting removes the header but keeps its three movements and adds three with opposite
    // signs, dated on the day of the deletion.
    EXPECT_EQ(MovementsOf(sale), (QStringList{"CUST 1234.50 2024-02-10", "VAT -205.75 2024-02-10",
                                              "SALES1 -1028.75 2024-02-10", "CUST -1234.50 2024-03-05",
                                              "VAT 205.75 2024-03-05", "SALES1 1028.75 2024-03-05"}));

    page.lbT()->SetListIndex(0);
    dialogs->yesNoAnswers = {"N"};
    page.btnMinus_Action();
    // This sale was posted without a payee: its place is empty, but the commas stay.
    EXPECT_EQ(dialogs->explanations.last(), "CUST, , 120.00");

    // Deleted elsewhere since the list was filled: no question, one message, the list refilled.
    imDB::db->SQLExecute("DELETE FROM Transactions");
    page.lbT()->SetListIndex(0);
    dialogs->messages.clear();
    page.btnMinus_Action();
    EXPECT_EQ(dialogs->messages, QStringList{"The transaction could not be found. Nothing was changed."});
    EXPECT_EQ(page.lbT()->ListCount(), 0);
    // Three movements for the first sale, three for its reversal and three for the second sale
    // make 9.
    EXPECT_EQ(Count("AcMov"), 9);   // nothing written
}

// A payee from the book is asked about as written, on one line: its controls escaped.
TEST_P(DaybookPage, TheQuestionShowsThePayeeOnOneLine)
{
    // Holds a line break and an invisible character that steers text direction, U+2066. Either
    // could change how the question reads, so both are expected as visible escapes.
    const QString payee = QString("Acme\nLtd") + QChar(0x2066);
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("7.00"), QDate(2024, 2, 10), payee, ""));
    ccSalesDaybook page;
    ASSERT_EQ(page.lbT()->ListCount(), 1);
    page.lbT()->SetListIndex(0);
    dialogs->yesNoAnswers = {"N"};
    page.btnMinus_Action();
    EXPECT_EQ(dialogs->explanations, QStringList{"CUST, Acme\\nLtd\\u2066, 7.00"});
}

TEST_P(DaybookPage, ExpensesAndBankEntriesAreReversedToo)
{
    ASSERT_TRUE(DBModule::PostExpensesDaybook("Supplies", "BANK", Money("120.00"), QDate(2024, 2, 10), "Shop", ""));
    ccExpensesDaybook expenses;
    expenses.lbT()->SetListIndex(0);
    dialogs->yesNoAnswers = {"N"};
    expenses.btnMinus_Action();
    // The expense was posted as a positive 120.00, but its amount is shown from the bank's side,
    // where the money goes out.
    EXPECT_EQ(dialogs->explanations.value(0), "BANK, Shop, -120.00");

    ASSERT_TRUE(DBModule::PostBankDaybook("BANK", "SAVE", Money("-40.00"), QDate(2024, 2, 4), "Move", ""));
    const qint64 key = LastHeaderKey();
    ccBankDaybook bank;
    ASSERT_EQ(bank.lbT()->ListCount(), 1);
    bank.lbT()->SetListIndex(0);
    dialogs->yesNoAnswers = {"Y"};
    bank.btnMinus_Action();
    EXPECT_EQ(bank.lbT()->ListCount(), 0);
    // A negative amount takes money from the first account and puts it into the second. The
    // reversal swaps both signs and carries the fixture's today, while the original pair keeps its
    // own date.
    EXPECT_EQ(MovementsOf(key), (QStringList{"BANK -40.00 2024-02-04", "SAVE 40.00 2024-02-04",
                                             "BANK 40.00 2024-02-15", "SAVE -40.00 2024-02-15"}));
}

TEST_P(DaybookPage, DoubleClickOpensTheViewerOnThatEntry)
{
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("120.00"), QDate(2024, 2, 10), "Acme", ""));
    const qint64 key = LastHeaderKey();
    ccSalesDaybook page;
    page.lbT_DoubleClick();   // no row: nothing opens
    EXPECT_TRUE(wShowAcMov::Instance()->isHidden());

    page.lbT()->SetListIndex(0);
    qint64 shown = 0;
    int rows = 0;
    // Arranged before the double click, because the sheet has come and gone by the time that call
    // returns. The callback notes what the viewer shows and then closes it.
    WhenShown([] { return wShowAcMov::Instance(); },
              [&](QDialog* sheet) {
                  auto* viewer = static_cast<wShowAcMov*>(sheet);
                  shown = viewer->intID;
                  rows = viewer->lbA()->ListCount();
                  viewer->btnOK_Action();
              });
    page.lbT_DoubleClick();
    EXPECT_EQ(shown, key);
    // The customer, the VAT account and the sales account have one movement each.
    EXPECT_EQ(rows, 3);
}

TEST_P(DaybookPage, ACancelledSheetStillRefillsAndPrintAndExportPassTheControls)
{
    ccSalesDaybook page;
    EXPECT_EQ(page.lbT()->ListCount(), 0);
    WhenShown([] { return wAddSalesTransaction::Instance(); },
              [&](QDialog* sheet) {
                  // Written by someone else while the sheet is open.
                  DBModule::PostSalesDaybook("Shop", "CUST", Money("12.00"), QDate(2024, 2, 12), "Other", "");
                  static_cast<wAddSalesTransaction*>(sheet)->btnOKCancel_CancelClick();
              });
    page.btnPlusNormal_Action();
    // The sheet saved nothing itself, so this row is the entry posted behind it, and it shows only
    // because the page refills after a cancel too.
    EXPECT_EQ(page.lbT()->ListCount(), 1);

    OutputRecorder outputs;
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("5.00"), QDate(2024, 2, 13), "Later", ""));
    page.txtYear()->setText("20x4");   // typed, the field not left: passed as it reads
    page.btnPrint_Action();
    page.txtYear()->setText("abc");
    page.btnExcel_Action();
    ccBankDaybook bank;
    bank.btnPrint_Action();
    ccExpensesDaybook expenses;
    expenses.btnExcel_Action();
    using Call = QPair<QString, QVariantList>;
    // The year passed is the leading whole number of the field: "20x4" gives 20 and "abc" gives 0.
    // The bank and expenses pages pass the month and year they opened with.
    EXPECT_EQ(outputs.calls, (QList<Call>{{"PrintDaybook", {qint64(2), qint64(20), QString("Sales")}},
                                          {"ExcelDaybook", {qint64(2), qint64(0), QString("Sales")}},
                                          {"PrintDaybook", {qint64(2), qint64(2024), QString("Bank")}},
                                          {"ExcelDaybook", {qint64(2), qint64(2024), QString("Expenses")}}}));
    EXPECT_EQ(page.lbT()->ListCount(), 1);   // neither refills the list: the later entry is not shown
}

TEST_P(DaybookPage, AFailedReadShowsTheDatabasesMessageOnceAndNoHalfReadRows)
{
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("120.00"), QDate(2024, 2, 10), "Acme", ""));
    ASSERT_TRUE(DBModule::PostExpensesDaybook("Supplies", "BANK", Money("60.00"), QDate(2024, 2, 11), "Shop", ""));
    ASSERT_TRUE(DBModule::PostBankDaybook("BANK", "SAVE", Money("-40.00"), QDate(2024, 2, 12), "Move", ""));
    ccSalesDaybook sales;
    ccExpensesDaybook expenses;
    ccBankDaybook bank;
    ASSERT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();

    // Each fault breaks one step of the refresh: three rename a table away, so that the database
    // itself refuses the query while the rows are kept for later, and the last leaves a query file
    // without a statement.
    struct Fault
    {
        const char* what;
        QString table;   // renamed away for the refresh
        QString script;  // emptied for the refresh
        QString message; // how the one message begins
    };
    const QString database = "Database Error.\n";
    const std::vector<Fault> faults = {{"movements unreadable", "AcMov", "", database},
                                       {"headers unreadable", "Transactions", "", database},
                                       {"accounts unreadable", "Accounts", "", database},
                                       {"empty movements query", "", "DaybookPostTo", "DaybookPostTo.sql holds no statement."}};
    const std::vector<std::pair<const char*, ccDaybook*>> pages = {
        {"sales", &sales}, {"expenses", &expenses}, {"bank", &bank}};
    // Each fault is tried on each page and mended before the next page's turn, so the pages don't
    // affect one another.
    for (const Fault& fault : faults) {
        for (const auto& [name, page] : pages) {
            const std::string label = std::string(fault.what) + " / " + name;
            dialogs->messages.clear();
            if (!fault.table.isEmpty()) {
                imDB::db->SQLExecute("ALTER TABLE " + fault.table + " RENAME TO " + fault.table + "Away");
                ASSERT_FALSE(imDB::db->Error()) << label;
            }
            if (!fault.script.isEmpty())
                folders.WriteScript(fault.script, "");
            page->Update();
            // With only the movements unreadable the headers could still be listed, so an empty
            // list shows that a partial read is dropped.
            EXPECT_EQ(page->lbT()->ListCount(), 0) << label;
            ASSERT_EQ(dialogs->messages.size(), 1) << label << ": " << dialogs->messages.join("|").toStdString();
            EXPECT_TRUE(dialogs->messages[0].startsWith(fault.message)) << label << ": " << dialogs->messages[0].toStdString();
            // The heading has 16 characters; a longer database message carries the reason as well.
            EXPECT_GT(dialogs->messages[0].size(), database.size()) << label;

            // Mended, the same refresh lists the entry again, its accounts read.
            if (!fault.table.isEmpty()) {
                imDB::db->SQLExecute("ALTER TABLE " + fault.table + "Away RENAME TO " + fault.table);
                ASSERT_FALSE(imDB::db->Error()) << label;
            }
            if (!fault.script.isEmpty())
                folders.RestoreScript(fault.script);
            page->Update();
            ASSERT_EQ(page->lbT()->ListCount(), 1) << label;
            // Column 4 holds the accounts, so this shows that the movements are read again and not
            // only the headers.
            EXPECT_FALSE(page->lbT()->Cell(0, 4).isEmpty()) << label;
            // The messages were cleared before the fault, so a count that is still 1 means the
            // mended refresh reported nothing.
            EXPECT_EQ(dialogs->messages.size(), 1) << label;
        }
    }
}

// The bodies above run only for the values listed here; SetUp gets the value from GetParam and
// opens the book on that engine.
INSTANTIATE_TEST_SUITE_P(SQLite, DaybookPage, ::testing::Values(1));
