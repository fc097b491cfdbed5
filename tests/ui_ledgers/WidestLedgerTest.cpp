// The widest month and range a ledger page judges its arrangement by, read from a book on each
// engine: no month or range of a listed account needs more room to read, and an account the
// page does not list takes no part.
#include "support/AppTestEnv.h"
#include "support/DialogRecorder.h"
#include "support/EngineBook.h"
#include "support/TestAccounts.h"

#include "controls/ColumnFitting.h"
#include "controls/list/TypedListGrid.h"
#include "core/Common.h"
#include "core/kvExtendsDate.h"
#include "db/DBAcMov.h"
#include "ui/main/WidestLedger.h"
#include "ui/main/ccActData.h"
#include "ui/main/ccMovements.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>

namespace {

class WidestLedgerTest : public AppTestEnv, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        AppTestEnv::SetUp();
        kvExtendsDate::SetToday(QDate(2024, 3, 15));
        Common::folderSQL = QDir(BuiltResources()).filePath("SQL");
        book.Open(GetParam(), QStringLiteral("Widest"), &dialogs);
    }

    void TearDown() override
    {
        book.Close();
        Common::folderSQL.clear();
        kvExtendsDate::SetToday(QDate());
        AppTestEnv::TearDown();
    }

    static void Move(const char* account, const QDate& day, const char* amount, const char* reference,
                     const char* type = "DEBIT")
    {
        DBAcMov movement;
        movement.Originator = QStringLiteral("BNK");
        movement.AcctID = QString::fromLatin1(account);
        movement.DtPosted = day;
        movement.TrnType = QString::fromLatin1(type);
        movement.RefNum = QString::fromLatin1(reference);
        movement.Payee = QStringLiteral("Northern Counties Office Stationery Supplies");
        movement.TrnAmt = Money(amount);
        ASSERT_TRUE(movement.SaveData());
    }

    // The width at which a month of the account reads.
    static int MonthWidth(const char* account, int month)
    {
        ccActData shown;
        shown.txtYear()->setText(QStringLiteral("2024"));
        shown.puMonth()->setCurrentIndex(month - 1);
        shown.Update(QString::fromLatin1(account));
        return ColumnFitting::ReadableWidth(shown.lbDat());
    }

    // The width at which a range of the account reads, with the balance brought forward.
    static int RangeWidth(const char* account, const QDate& from, const QDate& to)
    {
        ccMovements shown;
        shown.SheetType = QStringLiteral("A");
        shown.fromDate()->setDate(from);
        shown.toDate()->setDate(to);
        shown.SetAccountID(QString::fromLatin1(account));
        return ColumnFitting::ReadableWidth(shown.lbM());
    }

    DialogRecorder dialogs;
    EngineBook book;
};

} // namespace

TEST_P(WidestLedgerTest, NoMonthOrRangeOfAListedAccountNeedsMoreRoomAndNoOtherCounts)
{
    // CASH goes below zero within a day whose end balance is above it, and holds the widest
    // figure of the page under its id written in small letters; RENT, not listed by it, wider
    // still; BANK holds the longest reference.
    AddTestAccount("CASH", "Cash in hand", "A", "100.00");
    AddTestAccount("SALES", "Sales", "R", "0");
    AddTestAccount("RENT", "Rent", "E", "0");
    AddTestAccount("BANK", "Current account", "B", "-2500.00");
    ASSERT_NO_FATAL_FAILURE(Move("CASH", QDate(2024, 1, 10), "50.00", "C-1"));
    ASSERT_NO_FATAL_FAILURE(Move("CASH", QDate(2024, 1, 10), "-987654.32", "C-2"));
    ASSERT_NO_FATAL_FAILURE(Move("CASH", QDate(2024, 1, 10), "987700.00", "C-3"));
    ASSERT_NO_FATAL_FAILURE(Move("cash", QDate(2024, 3, 20), "-999999999.99", "STATEMENT-2024-03-000020", "DIRECTDEBIT"));
    ASSERT_NO_FATAL_FAILURE(Move("cash", QDate(2024, 3, 21), "12.00", "STATEMENT-2024-03-000021"));
    ASSERT_NO_FATAL_FAILURE(Move("SALES", QDate(2024, 2, 3), "-1234567.89", "INV-2024-0001", "SALES"));
    ASSERT_NO_FATAL_FAILURE(Move("SALES", QDate(2024, 3, 3), "-7654321.09", "INV-2024-0002", "SALES"));
    ASSERT_NO_FATAL_FAILURE(Move("RENT", QDate(2024, 3, 5), "987654321098.76", "STATEMENT-2024-03-000005"));
    ASSERT_NO_FATAL_FAILURE(Move("RENT", QDate(2024, 3, 7), "-987654321098.76", "STATEMENT-2024-03-000007"));
    ASSERT_NO_FATAL_FAILURE(Move("BANK", QDate(2024, 3, 6), "-12.00", "STATEMENT-2024-03-000006", "DIRECTDEBIT"));

    const auto widestMonth = [](const QStringList& types) {
        ccActData month;
        WidestLedger::Read(types).FillMonth(month.lbDat());
        return ColumnFitting::ReadableWidth(month.lbDat());
    };
    const int widest = widestMonth({"A", "R"});
    ASSERT_GT(widest, 0);
    for (const char* account : {"CASH", "SALES"})
        for (int month = 1; month <= 4; ++month)
            EXPECT_LE(MonthWidth(account, month), widest) << account << ", month " << month;
    EXPECT_GT(widestMonth({"L", "E"}), widest) << "the wider figures of an account the page does not list";

    const auto widestRange = [](const QStringList& types) {
        ccMovements range;
        WidestLedger::Read(types).FillRange(range.lbM(), QStringLiteral("CASH"));
        return ColumnFitting::ReadableWidth(range.lbM());
    };
    const int widestOfRanges = widestRange({"A", "L", "B"});
    ASSERT_GT(widestOfRanges, 0);
    // Ranges around the movements under the id in small letters, which their id column would
    // tell apart from the others.
    const std::pair<QDate, QDate> ranges[] = {{QDate(2023, 12, 1), QDate(2024, 2, 29)},
                                              {QDate(2024, 1, 10), QDate(2024, 2, 29)},
                                              {QDate(2024, 1, 11), QDate(2024, 2, 29)},
                                              {QDate(2024, 3, 22), QDate(2024, 3, 31)}};
    for (const char* account : {"CASH", "BANK"})
        for (const auto& [first, last] : ranges)
            EXPECT_LE(RangeWidth(account, first, last), widestOfRanges)
                << account << " from " << first.toString(Qt::ISODate).toStdString();
    EXPECT_GT(widestRange({"E", "R"}), widestOfRanges) << "the wider figures of an account the page does not list";
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, WidestLedgerTest, ::testing::Values(1, 2), EngineName);
