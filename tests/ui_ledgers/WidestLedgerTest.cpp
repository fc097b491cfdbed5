// The widest month and range a ledger page judges its arrangement by, read from a book on each
// engine: no month or range of a listed account needs more room to read, and an account the
// page does not list takes no part. What was read is kept while the book stands as it was: a
// posting, a reversal, a new account and an edited opening balance, and a movement added,
// removed or changed in place, an account's type changed, an opening balance edited and an
// account added by another program each have it read anew, and a read of an unchanged book
// asks the engine for nothing but what tells that it is unchanged. After a posting only what
// it added is read. Texts are judged as the list draws them: payees by the room they take,
// references by the room their telling ends take.
#include "support/AppTestEnv.h"
#include "support/BookAsked.h"
#include "support/DialogRecorder.h"
#include "support/EngineBook.h"
#include "support/PgRoundTrips.h"
#include "support/TestAccounts.h"
#include "support/WorkClock.h"

#include "controls/ColumnFitting.h"
#include "controls/WorkProgress.h"
#include "controls/list/TypedListGrid.h"
#include "core/Common.h"
#include "core/kvExtendsDate.h"
#include "db/DBAccounts.h"
#include "db/DBAcMov.h"
#include "db/DBModule.h"
#include "db/DBTransactions.h"
#include "db/KeptBook.h"
#include "db/imDB.h"
#include "db/imDB_SQLITE.h"
#include "posting/EntryWriter.h"
#include "posting/baseTran.h"
#include "ui/main/WidestLedger.h"
#include "ui/main/ccActData.h"
#include "ui/main/ccBankLedger.h"
#include "ui/main/ccBanks.h"
#include "ui/main/ccMovements.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>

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
                     const char* type = "DEBIT", const char* payee = "Northern Counties Office Stationery Supplies")
    {
        DBAcMov movement;
        movement.Originator = QStringLiteral("BNK");
        movement.AcctID = QString::fromLatin1(account);
        movement.DtPosted = day;
        movement.TrnType = QString::fromLatin1(type);
        movement.RefNum = QString::fromLatin1(reference);
        movement.Payee = QString::fromLatin1(payee);
        movement.TrnAmt = Money(amount);
        ASSERT_TRUE(movement.SaveData());
    }

    // Posts an entry of two movements between the accounts, as the daybooks do.
    static void Post(const char* debited, const char* credited, const QDate& day, const char* amount,
                     const QString& reference)
    {
        DBTransactions header;
        header.DtPosted = day;
        header.AcctID = QString::fromLatin1(debited);
        header.TrnAmount = Money(amount);
        header.Origin = QStringLiteral("BNK");
        std::vector<DBAcMov> movements(2);
        for (int i = 0; i < 2; ++i) {
            movements[i].Originator = QStringLiteral("BNK");
            movements[i].AcctID = QString::fromLatin1(i ? credited : debited);
            movements[i].DtPosted = day;
            movements[i].TrnType = QStringLiteral("BANK");
            movements[i].RefNum = reference;
            movements[i].Payee = QStringLiteral("Posted Today");
            movements[i].TrnAmt = i ? -Money(amount) : Money(amount);
        }
        ASSERT_TRUE(EntryWriter::SaveEntry(header, movements));
    }

    // `count` movements written at once by the engine, four accounts taking turns, over the
    // years 2020 to 2023.
    static void AddMovements(qint64 count)
    {
        const QString rows = GetParam() == 2
            ? QStringLiteral("SELECT i FROM generate_series(1, ?) AS n(i)")
            : QStringLiteral("SELECT i FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "SELECT i FROM n)");
        const QString day = GetParam() == 2 ? QStringLiteral("to_char(DATE '2020-01-01' + (i % 1460), 'YYYY-MM-DD')")
                                            : QStringLiteral("date('2020-01-01', '+' || (i % 1460) || ' days')");
        imDB::db->SQLExecute(
            QStringLiteral("INSERT INTO AcMov (Originator, AcctID, DtPosted, TrnType, RefNum, Payee, TrnAmt) "
                           "SELECT 'BNK', CASE i % 4 WHEN 0 THEN 'CASH' WHEN 1 THEN 'SALES' WHEN 2 THEN 'RENT' "
                           "ELSE 'BANK' END, %1, 'DEBIT', 'INV-' || i, 'Payee ' || (i % 300), (i % 2000 - 1000) * 1.25 "
                           "FROM (%2) AS n").arg(day, rows),
            {count});
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    }

    // The width at which the widest month of the page listing those types reads.
    static int WidestMonthWidth(const QStringList& types)
    {
        ccActData month;
        WidestLedger::Read(types).FillMonth(month.lbDat());
        return ColumnFitting::ReadableWidth(month.lbDat());
    }

    // The width at which the widest range of the page listing those types reads, `account`
    // standing for the id of every row.
    static int WidestRangeWidth(const QStringList& types, const char* account)
    {
        ccMovements range;
        WidestLedger::Read(types).FillRange(range.lbM(), QString::fromLatin1(account));
        return ColumnFitting::ReadableWidth(range.lbM());
    }

    // Fails the case where a month of the accounts, in those years, reads wider than `widest`.
    static void NoMonthWider(int widest, const QList<const char*>& accounts, const QList<int>& years)
    {
        for (const char* account : accounts)
            for (const int year : years)
                for (int month = 1; month <= 12; ++month)
                    EXPECT_LE(MonthWidth(account, month, year), widest) << account << " " << month << "/" << year;
    }

    // The width at which a month of the account reads.
    static int MonthWidth(const char* account, int month, int year = 2024)
    {
        ccActData shown;
        shown.txtYear()->setText(QString::number(year));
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

    // Opens the open book again, as another run of the program would: nothing read before is known.
    static void Reopen()
    {
        ASSERT_TRUE(imDB::OpenDatabase(GetParam(), imDB::DBName, imDB::Host, imDB::Port, imDB::UserName, imDB::Password));
    }

    // What the engine is asked while `work` runs: on SQLite each statement its connection runs, on
    // PostgreSQL each wait for the server, once the book is reopened through a relay that counts
    // them (CountThroughRelay).
    static qint64 Asked(const std::function<void()>& work, const PgRoundTrips* relay)
    {
        if (relay) {
            const qint64 before = relay->Count();
            work();
            return relay->Count() - before;
        }
        auto* sqlite = dynamic_cast<imDB_SQLITE*>(imDB::db.get());
        if (!sqlite)
            return -1;
        qint64 statements = 0;
        sqlite3_trace_v2(
            sqlite->Handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* count, void*, void*) {
                ++*static_cast<qint64*>(count);
                return 0;
            },
            &statements);
        work();
        sqlite3_trace_v2(sqlite->Handle(), 0, nullptr, nullptr);
        return statements;
    }

    // The texts of the statements the engine runs while `work` runs: on SQLite each its connection
    // prepares, on PostgreSQL each it runs, once the book is reopened through a relay that keeps
    // them (CountThroughRelay).
    static QList<QByteArray> Ran(const std::function<void()>& work, const PgRoundTrips* relay)
    {
        if (relay) {
            const qsizetype before = relay->Runs().size();
            work();
            return relay->Runs().mid(before);
        }
        QList<QByteArray> ran;
        auto* sqlite = dynamic_cast<imDB_SQLITE*>(imDB::db.get());
        if (!sqlite)
            return ran;
        sqlite3_trace_v2(
            sqlite->Handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* texts, void* statement, void*) {
                static_cast<QList<QByteArray>*>(texts)->append(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
                return 0;
            },
            &ran);
        work();
        sqlite3_trace_v2(sqlite->Handle(), 0, nullptr, nullptr);
        return ran;
    }

    // How many of `ran` are the named query's: each begins with a line of its own.
    static qsizetype Runs(const QList<QByteArray>& ran, const char* query)
    {
        const QByteArray line = DBModule::GetSQL(QString::fromLatin1(query)).section(u'\n', 0, 0).toUtf8();
        return std::count_if(ran.cbegin(), ran.cend(), [&line](const QByteArray& text) { return text.contains(line); });
    }

    // A movement of CASH as another program may write it: its date as given (text, or none).
    static std::pair<QString, QVariantList> CashMovement(const QVariant& date, const char* amount,
                                                         const QString& reference = QStringLiteral("R"))
    {
        return {QStringLiteral("INSERT INTO AcMov (AcctID, DtPosted, TrnAmt, RefNum) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("CASH"), date, QVariant::fromValue(Money(amount)), reference}};
    }

    // Fails where a balance a month of 2024 to 2026 or a range of CASH lists, its opening and
    // closing rows too, lies beyond the bounds the ledgers keep of its balances, brought up to
    // the book first.
    static void ExpectBoundsHoldListed()
    {
        imDB::db->Kept().Update(KeptBook::ForLedgers);
        // None where no movement is listed: the opening balance alone is.
        const KeptLedgers::Ledger* ledger = imDB::db->Kept().Ledgers().LedgerOf(DBModule::CaselessID(QStringLiteral("CASH")));
        const KeptLedgers::Extent reached = ledger ? ledger->Reached() : KeptLedgers::Extent();
        const Currency opening = Money("100.00");
        const Currency lowest = opening + reached.End(0).value_or(Currency());
        const Currency highest = opening + reached.End(1).value_or(Currency());
        QList<Currency> listed;
        ccActData month;
        for (int year = 2024; year <= 2026; ++year) {
            month.txtYear()->setText(QString::number(year));
            for (int number = 1; number <= 12; ++number) {
                month.puMonth()->setCurrentIndex(number - 1);
                month.Update(QStringLiteral("CASH"));
                for (int r = 0; r < month.lbDat()->ListCount(); ++r)
                    listed << month.lbDat()->CellValueAsCurrency(r, 5);
            }
        }
        ccMovements range;
        range.SheetType = QStringLiteral("A");
        for (const auto& [from, to] : {std::pair{QDate(2024, 1, 1), QDate(2026, 12, 31)}, {QDate(2025, 5, 1), QDate(2025, 12, 31)},
                                       {QDate(2025, 12, 1), QDate(2026, 1, 31)}}) {
            range.toDate()->setDate(to);
            range.fromDate()->setDate(from);
            range.SetAccountID(QStringLiteral("CASH"));
            for (int r = 0; r < range.lbM()->ListCount(); ++r)
                listed << range.lbM()->CellValueAsCurrency(r, 8);
        }
        for (const Currency& balance : std::as_const(listed))
            EXPECT_TRUE(lowest <= balance && balance <= highest)
                << balance.ToText().toStdString() << " listed beyond the bounds kept, " << lowest.ToText().toStdString()
                << " to " << highest.ToText().toStdString();
    }

    // Runs `statements` on the book as another program would: on a connection of its own, straight
    // to the server.
    void Elsewhere(const QList<std::pair<QString, QVariantList>>& statements) const { book.Elsewhere(statements); }

    // The server's process that serves the book's connection.
    static qint64 ServerProcess()
    {
        const RecordSetPtr rs = imDB::db->SQLSelect(QStringLiteral("SELECT pg_backend_pid()"));
        return rs && !rs->AtEnd() ? rs->IdxField(1).IntegerValue() : -1;
    }

    // On PostgreSQL, reopens the book through a relay that counts the waits for the server.
    void CountThroughRelay()
    {
        if (GetParam() != 2)
            return;
        relay = std::make_unique<PgRoundTrips>(imDB::Host, quint16(imDB::Port));
        ASSERT_TRUE(relay->IsListening());
        ASSERT_TRUE(imDB::OpenDatabase(2, imDB::DBName, QStringLiteral("127.0.0.1"), relay->Port(), imDB::UserName,
                                       imDB::Password));
    }

    DialogRecorder dialogs;
    std::unique_ptr<PgRoundTrips> relay;   // outlives the book's connection through it
    BookAsked asked;                       // the same, where a case counts through it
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

TEST_P(WidestLedgerTest, TheWidestListsAreMeasuredAsABookOpenedAnewReadsThemWhateverOrderTheMovementsCameIn)
{
    // Three references alike at their ends but for their middles, which tell them apart: which two
    // the lists show as alike depends on the order they are measured in. Two are posted in March
    // and read, the third then in January: kept after them, but measured in the months' order,
    // as a book opened anew reads it.
    AddTestAccount("CASH", "Cash in hand", "A", "100.00");
    ASSERT_NO_FATAL_FAILURE(Move("CASH", QDate(2024, 3, 10), "50.00", "ABCD-1111-WXYZ"));
    ASSERT_NO_FATAL_FAILURE(Move("CASH", QDate(2024, 3, 11), "-20.00", "ABCD-2222-WXYZ"));
    const QStringList types = {"A", "L", "B"};
    WidestLedger::Read(types);
    ASSERT_NO_FATAL_FAILURE(Move("CASH", QDate(2024, 1, 5), "7.00", "ABCD-3333-WXYZ"));
    // The references a fresh fill of each list shows, row by row, and the width it reads at.
    const auto filled = [&types] {
        const WidestLedger widest = WidestLedger::Read(types);
        QStringList shown;
        ccMovements range;
        WidestLedger(widest).FillRange(range.lbM(), QStringLiteral("CASH"));
        for (int r = 0; r < range.lbM()->ListCount(); ++r)
            shown << range.lbM()->CellValueAsString(r, 4);
        shown << QString::number(ColumnFitting::ReadableWidth(range.lbM()));
        ccActData month;
        WidestLedger(widest).FillMonth(month.lbDat());
        for (int r = 0; r < month.lbDat()->ListCount(); ++r)
            shown << month.lbDat()->CellValueAsString(r, 2);
        shown << QString::number(ColumnFitting::ReadableWidth(month.lbDat()));
        return shown;
    };
    const QStringList added = filled();
    ASSERT_NO_FATAL_FAILURE(Reopen());
    const QStringList anew = filled();
    // The case tells the orders apart: kept as they came in, the January one would not be shown.
    ASSERT_TRUE(anew.contains(QStringLiteral("ABCD-3333-WXYZ"))) << anew.join(u'|').toStdString();
    EXPECT_EQ(added, anew);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

TEST_P(WidestLedgerTest, ReadsTheBookAnewAfterEachChangeAndAsksOnlyWhetherItChangedOtherwise)
{
    AddTestAccount("CASH", "Cash in hand", "A", "100.00");
    AddTestAccount("SALES", "Sales", "R", "0");
    AddTestAccount("RENT", "Rent", "E", "0");
    ASSERT_NO_FATAL_FAILURE(Move("CASH", QDate(2024, 1, 10), "50.00", "C-1"));
    ASSERT_NO_FATAL_FAILURE(Move("SALES", QDate(2024, 2, 3), "-50.00", "INV-2024-0001", "SALES"));
    ASSERT_NO_FATAL_FAILURE(CountThroughRelay());
    const QStringList types = {"A", "R"};

    // Read once; then an unchanged book costs the engine what the question whether it changed
    // costs alone, and the page finds nothing to fill again.
    WidestLedger shown;
    EXPECT_TRUE(shown.Reread(types));
    const auto ask = [] { DBModule::RSfromSQL(QStringLiteral("WidestOpenings")); };
    ask();   // as often as the reads have asked it: the engine keeps what it prepares
    const qint64 question = Asked(ask, relay.get());
    ASSERT_GT(question, 0);
    bool filledAgain = true;
    EXPECT_EQ(Asked([&] { filledAgain = shown.Reread(types); }, relay.get()), question);
    EXPECT_FALSE(filledAgain);
    WidestLedger read;
    EXPECT_EQ(Asked([&] { read = WidestLedger::Read(types); }, relay.get()), question);
    EXPECT_TRUE(read == WidestLedger::Read(types));

    qint64 posted = -1;   // the entry of the posting, which the reversal reverses
    const auto post = [&posted] {
        DBTransactions header;
        header.DtPosted = QDate(2024, 3, 4);
        header.AcctID = QStringLiteral("SALES");
        header.TrnAmount = Money("-98765432.10");
        header.Origin = QStringLiteral("SDB");
        std::vector<DBAcMov> movements(2);
        for (int i = 0; i < 2; ++i) {
            movements[i].Originator = QStringLiteral("SDB");
            movements[i].AcctID = QString::fromLatin1(i ? "SALES" : "CASH");
            movements[i].DtPosted = header.DtPosted;
            movements[i].TrnType = QStringLiteral("SALES");
            movements[i].RefNum = QStringLiteral("INV-2024-0002");
            movements[i].Payee = QStringLiteral("Wholesale");
            movements[i].TrnAmt = Money(i ? "-98765432.10" : "98765432.10");
        }
        ASSERT_TRUE(EntryWriter::SaveEntry(header, movements));
        posted = header.mKey();
    };
    const auto reverse = [&posted] {
        baseTran entry;
        ASSERT_TRUE(entry.TranID(posted));
        ASSERT_TRUE(entry.Delete());
    };
    const auto openingEdited = [] {
        DBAccounts account;
        ASSERT_TRUE(account.mKey(DBModule::AccountKeyFromID(QStringLiteral("CASH"))));
        account.opBal = Money("-123456789.00");
        ASSERT_TRUE(account.SaveData());
    };
    // The chart is in the answer to that question: a change of accounts alone reads no movement.
    const struct
    {
        const char* change;
        std::function<void()> make;
        bool movements;   // the change adds movements
    } changes[] = {
        // Not the last: the highest key stays as it was.
        {"a movement removed by another program",
         [this] { Elsewhere({{QStringLiteral("DELETE FROM AcMov WHERE RefNum = ?"), {QStringLiteral("C-1")}}}); }, true},
        {"a posting", post, true},
        {"its reversal", reverse, true},
        {"a new account", [] { AddTestAccount("SAFE", "Safe", "A", "-7654321.00"); }, false},
        {"an edited opening balance", openingEdited, false},
        // The same changes made by another program.
        {"a movement added by another program",
         [this] {
             Elsewhere({{QStringLiteral("INSERT INTO AcMov (AcctID, DtPosted, TrnAmt, RefNum) VALUES (?, ?, ?, ?)"),
                         {QStringLiteral("SALES"), QDate(2024, 3, 9), QVariant::fromValue(Money("-5555555555.55")),
                          QStringLiteral("X-1")}}});
         },
         true},
        // The number of movements stays as it was.
        {"the last movement removed and another added by another program",
         [this] {
             Elsewhere({{QStringLiteral("DELETE FROM AcMov WHERE RefNum = ?"), {QStringLiteral("X-1")}},
                        {QStringLiteral("INSERT INTO AcMov (AcctID, DtPosted, TrnAmt, RefNum) VALUES (?, ?, ?, ?)"),
                         {QStringLiteral("SALES"), QDate(2024, 3, 9), QVariant::fromValue(Money("-77.00")),
                          QStringLiteral("X-2")}}});
         },
         true},
        {"an account's type changed by another program",
         [this] {
             Elsewhere({{QStringLiteral("UPDATE Accounts SET acType = ? WHERE acctID = ?"),
                         {QStringLiteral("a"), QStringLiteral("RENT")}}});
         },
         false},
        {"an opening balance edited by another program",
         [this] {
             Elsewhere({{QStringLiteral("UPDATE Accounts SET opBal = ? WHERE acctID = ?"),
                         {QVariant::fromValue(Money("1234567890.12")), QStringLiteral("SAFE")}}});
         },
         false},
        {"a new account added by another program",
         [this] {
             Elsewhere({{QStringLiteral("INSERT INTO Accounts (acctID, acName, acType, opBal) VALUES (?, ?, ?, ?)"),
                         {QStringLiteral("LOAN"), QStringLiteral("Loan"), QStringLiteral("R"),
                          QVariant::fromValue(Money("-33333333333.33"))}}});
         },
         false},
    };
    for (const auto& [change, make, movements] : changes) {
        SCOPED_TRACE(change);
        const WidestLedger before = WidestLedger::Read(types);
        ASSERT_NO_FATAL_FAILURE(make());
        const qint64 asked = Asked([&] { filledAgain = shown.Reread(types); }, relay.get());
        EXPECT_TRUE(filledAgain) << "the page fills its widest list again";
        if (movements)
            EXPECT_GT(asked, question);
        else
            EXPECT_EQ(asked, question);
        const WidestLedger after = WidestLedger::Read(types);
        EXPECT_FALSE(after == before) << "a change the page judges by";
        EXPECT_TRUE(after == shown);
        // As a book opened anew reads it.
        ASSERT_NO_FATAL_FAILURE(Reopen());
        EXPECT_TRUE(WidestLedger::Read(types) == after);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

TEST_P(WidestLedgerTest, AReadAfterAPostingCostsWhatThePostingAddedNotTheBook)
{
    AddTestAccount("CASH", "Cash in hand", "A", "100.00");
    AddTestAccount("SALES", "Sales", "R", "0");
    AddTestAccount("RENT", "Rent", "E", "0");
    AddTestAccount("BANK", "Current account", "B", "0");
    ASSERT_NO_FATAL_FAILURE(AddMovements(200000));
    const QStringList types = {"A", "R"};

    // The page's own: read again and its never shown list filled again when the read differs;
    // its cost the processor time of the program's thread and of the server's process, and the
    // rows it has the book hand over.
    ASSERT_TRUE(asked.Watch()) << "the book cannot be opened so that what it is asked is counted";
    ccActData widestMonth;
    WidestLedger shown;
    WorkClock clock(GetParam() == 2 ? ServerProcess() : 0);
    ASSERT_TRUE(clock.Readable()) << "the server's processor time cannot be read";
    struct Read
    {
        double cost = 0;
        qint64 rows = 0;
    };
    const auto read = [&] {
        Read done;
        done.rows = asked.During([&] {
                             clock.Start();
                             if (shown.Reread(types))
                                 shown.FillMonth(widestMonth.lbDat());
                             done.cost = double(clock.Elapsed());
                         }).rows;
        return done;
    };
    // A movement removed by another program has the book read whole.
    int removed = 0;
    const auto readWhole = [&] {
        Elsewhere({{QStringLiteral("DELETE FROM AcMov WHERE RefNum = ?"), {QStringLiteral("INV-%1").arg(17 + removed++)}}});
        return read();
    };
    Read whole = read();
    ASSERT_GE(whole.rows, 200000) << "a whole read hands over every movement";
    // Entries dated after every movement, on the last day, and one before the accounts' last days
    // whose amount moves every later balance beyond any reached so far. Each read after one is
    // judged against the whole read next to it in time: by the rows each has the book hand over,
    // a count nothing else on the machine moves, and by their processor time, where a tenth of a
    // whole read lies above the floor a timing can tell. A neighbour's work on the machine slows
    // some reads for a while: the median of the judgements is the test's.
    const struct
    {
        QDate day;
        const char* amount;
    } entries[] = {{QDate(2024, 2, 1), "15.00"},
                   {QDate(2024, 2, 1), "-27.50"},
                   {QDate(2024, 3, 1), "1000.00"},
                   {QDate(2021, 6, 30), "-987654321.00"},
                   {QDate(2024, 3, 2), "0.01"}};
    std::vector<double> shares;
    std::vector<double> wholes;
    for (const auto& [day, amount] : entries) {
        const int at = int(shares.size());
        ASSERT_NO_FATAL_FAILURE(Post("CASH", "SALES", day, amount, QStringLiteral("POSTED-%1").arg(at)));
        const Read afterPosting = read();
        if (at % 2 == 1)
            whole = readWhole();
        EXPECT_LE(afterPosting.rows, whole.rows / 10)
            << "posting " << at << ": a read after it hands over a whole read's share";
        shares.push_back(afterPosting.cost / whole.cost);
        wholes.push_back(whole.cost / 1e6);
        std::printf("posting %d: read %lld rows in %.2f ms against %lld rows in %.0f ms read whole\n", at,
                    static_cast<long long>(afterPosting.rows), afterPosting.cost / 1e6, static_cast<long long>(whole.rows),
                    whole.cost / 1e6);
    }
    const int widest = ColumnFitting::ReadableWidth(widestMonth.lbDat());
    ASSERT_GT(widest, 0);
    NoMonthWider(widest, {"CASH", "SALES"}, {2021, 2024});
    if (WorkClock::AboveFloor(0.1 * WorkClock::Median(wholes))) {
        EXPECT_LE(WorkClock::Median(shares), 0.1) << "a read after a posting costs a whole read's share";
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

TEST_P(WidestLedgerTest, AMovementChangedInPlaceByAnotherProgramIsSeenAtTheNextRead)
{
    AddTestAccount("CASH", "Cash in hand", "A", "100.00");
    AddTestAccount("SALES", "Sales", "R", "0");
    ASSERT_NO_FATAL_FAILURE(Move("CASH", QDate(2024, 1, 10), "5000.00", "C-1"));
    ASSERT_NO_FATAL_FAILURE(Move("CASH", QDate(2024, 2, 12), "-20.00", "C-2"));
    ASSERT_NO_FATAL_FAILURE(Move("SALES", QDate(2024, 1, 5), "900000.00", "S-1"));
    ASSERT_NO_FATAL_FAILURE(Move("SALES", QDate(2024, 2, 3), "-900000.00", "S-2"));
    const QStringList types = {"A", "R"};

    // The page's own, read before each change and read again after it.
    ccActData widestMonth;
    WidestLedger shown;
    if (shown.Reread(types))
        shown.FillMonth(widestMonth.lbDat());
    const struct
    {
        const char* change;
        const char* sql;
        QVariant value;
    } changes[] = {
        // SALES stands at (900,000.00) from February 2024 on, where it stood at 900,000.00.
        {"a date in another year", "UPDATE AcMov SET DtPosted = ? WHERE RefNum = 'S-1'", QStringLiteral("2025-01-05")},
        {"an amount ten thousand times larger", "UPDATE AcMov SET TrnAmt = TrnAmt * ? WHERE RefNum = 'C-1'",
         qint64(10000)},
        {"a longer payee", "UPDATE AcMov SET Payee = ? WHERE RefNum = 'C-2'",
         QStringLiteral("MWMWMWMWMWMWMWMWMWMWMWMW")},
    };
    for (const auto& [change, sql, value] : changes) {
        SCOPED_TRACE(change);
        ASSERT_NO_FATAL_FAILURE(Elsewhere({{QString::fromLatin1(sql), {value}}}));
        if (shown.Reread(types))
            shown.FillMonth(widestMonth.lbDat());
        NoMonthWider(ColumnFitting::ReadableWidth(widestMonth.lbDat()), {"CASH", "SALES"}, {2024, 2025});
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

TEST_P(WidestLedgerTest, TextsAreJudgedByTheRoomTheListGivesThem)
{
    AddTestAccount("CASH", "Cash in hand", "A", "0");
    AddTestAccount("SALES", "Sales", "R", "0");
    ASSERT_NO_FATAL_FAILURE(Move("CASH", QDate(2024, 1, 10), "10.00", "A-1", "DEBIT", "Acme"));
    // Payees wider than their length tells: the longer reads narrower.
    ASSERT_NO_FATAL_FAILURE(Move("CASH", QDate(2024, 2, 5), "10.00", "B-1", "DEBIT", "ilililililililililililil"));
    ASSERT_NO_FATAL_FAILURE(Move("CASH", QDate(2024, 2, 6), "10.00", "B-2", "DEBIT", "MWMWMWMWMWMW"));
    // Forty references of one shape in a month: their ends alone do not tell them apart.
    for (int i = 1; i <= 40; ++i) {
        const QByteArray reference = QStringLiteral("INV-%1-2024").arg(i, 4, 10, QLatin1Char('0')).toLatin1();
        ASSERT_NO_FATAL_FAILURE(Move("SALES", QDate(2024, 3, 1 + i % 28), "-1234.56", reference.constData(), "DEBIT", "Wholesale"));
    }
    ASSERT_NO_FATAL_FAILURE(Move("SALES", QDate(2024, 4, 2), "12.00", "Z-9", "DEBIT", "Wholesale"));

    const int widest = WidestMonthWidth({"A", "R"});
    ASSERT_GT(widest, 0);
    NoMonthWider(widest, {"CASH", "SALES"}, {2024});
    const std::pair<QDate, QDate> ranges[] = {{QDate(2024, 2, 1), QDate(2024, 2, 29)},
                                              {QDate(2024, 3, 1), QDate(2024, 3, 31)},
                                              {QDate(2024, 1, 1), QDate(2024, 12, 31)}};
    const struct
    {
        const char* account;
        QStringList types;
    } pages[] = {{"CASH", {"A", "L", "B"}}, {"SALES", {"E", "R"}}};
    for (const auto& [account, pageTypes] : pages) {
        const int widestRange = WidestRangeWidth(pageTypes, account);
        for (const auto& [from, to] : ranges)
            EXPECT_LE(RangeWidth(account, from, to), widestRange) << account << " from " << from.toString(Qt::ISODate).toStdString();
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

// A read of every movement that runs long shows its progress over the page's window, and a page
// that asks again meanwhile (the window repainted, resized) neither reads nor disturbs it.
TEST_P(WidestLedgerTest, AWholeReadThatRunsLongShowsItsProgressAndIsNotDisturbedMeanwhile)
{
    AddTestAccount("CASH", "Cash in hand", "A", "100.00");
    AddTestAccount("SALES", "Sales", "R", "0");
    ASSERT_NO_FATAL_FAILURE(AddMovements(20000));
    ASSERT_NO_FATAL_FAILURE(CountThroughRelay());
    const QStringList types = {"A", "R"};
    QWidget window;
    window.resize(800, 600);
    window.show();

    qint64 now = 0;
    QStringList shownOver;     // the windows a progress showed over
    qint64 meanwhile = -1;     // what a read asked the engine while the first one ran
    bool asking = false;
    WorkProgress::SetClockForTests([&] {
        now += 200;
        bool shown = false;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(w);
            if (dialog && dialog->isVisible() && dialog->labelText() == QStringLiteral("Reading the book's movements")) {
                shownOver << (dialog->parentWidget() == &window ? QStringLiteral("the page's") : QStringLiteral("another"));
                shown = true;
            }
        }
        // Once the read shows, it is under way.
        if (shown && !asking && meanwhile < 0) {
            asking = true;
            meanwhile = Asked([&] { WidestLedger::Read(types); }, relay.get());
            asking = false;
        }
        return now;
    });
    const WidestLedger read = WidestLedger::Read(types, &window);
    WorkProgress::SetClockForTests({});

    ASSERT_FALSE(shownOver.isEmpty()) << "no progress shown";
    EXPECT_EQ(shownOver.count(QStringLiteral("another")), 0);
    // Asked again meanwhile, it asks the book nothing.
    EXPECT_EQ(meanwhile, 0);
    // What it read is the book's: alike to a read of the book afresh.
    ASSERT_NO_FATAL_FAILURE(Reopen());
    EXPECT_TRUE(read == WidestLedger::Read(types));
    // A read of what was added shows nothing: it is short.
    ASSERT_NO_FATAL_FAILURE(Post("CASH", "SALES", QDate(2024, 2, 1), "15.00", QStringLiteral("POSTED")));
    shownOver.clear();
    now = 0;
    WorkProgress::SetClockForTests([&] { return now += 200; });
    WidestLedger::Read(types, &window);
    WorkProgress::SetClockForTests({});
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QProgressDialog*>(w), nullptr);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

// A movement or balance beyond the range the program shows reads "Out of range", a movement's in
// the column of its sign: the page judges it by those words, whichever account's figures were
// judged before it, and the figures within the range beside it keep their own room.
TEST_P(WidestLedgerTest, AFigureBeyondTheRangeIsJudgedByTheWordsItShows)
{
    // An account of the case: its opening balance and its movements in March 2024, by day; a
    // movement of no amount lies beyond the range above zero, one of "-" below it.
    struct Account
    {
        const char* id;
        const char* opening;
        QList<std::pair<int, const char*>> movements;
    };
    // Too many cells to shape each: the lists of that one measure their figures by their digits.
    QList<std::pair<int, const char*>> many(400, {4, "-12.00"});
    many.append({29, nullptr});
    const struct
    {
        const char* what;
        const char* type;   // the page of the case lists this type alone
        QList<Account> accounts;
    } cases[] = {
        {"a movement beyond, after an account of small figures", "A",
         {{"SMALL", "0", {{4, "-5.00"}}}, {"BEYOND", "0", {{5, nullptr}}}}},
        {"a movement beyond beside the widest within the range", "B",
         {{"WIDE", "0", {{4, "-999999999999.99"}, {5, "1.00"}, {6, nullptr}}}}},
        {"a balance beyond, reached from the widest within the range", "L",
         {{"LOAN", "-999999999999.99", {{4, "999999999999.99"}, {5, "999999999999.99"}, {6, "1.00"}}}}},
        {"a movement beyond among many", "E", {{"BUSY", "0", many}}},
        {"a movement beyond below zero, beside one beyond above it", "R",
         {{"DOWN", "0", {{4, "12.00"}, {5, "-"}}}, {"BOTH", "0", {{4, "-"}, {5, nullptr}}}}},
    };
    for (const auto& [what, type, accounts] : cases) {
        SCOPED_TRACE(what);
        for (const auto& [id, opening, movements] : accounts) {
            ASSERT_NO_FATAL_FAILURE(
                AddTestAccount(QString::fromLatin1(id), QString::fromLatin1(id), QString::fromLatin1(type), opening));
            for (const auto& [day, amount] : movements) {
                const bool below = amount && QByteArray(amount) == "-";
                if (amount && !below) {
                    ASSERT_NO_FATAL_FAILURE(Move(id, QDate(2024, 3, day), amount, "M-1"));
                    continue;
                }
                // Stored by another program: this one never writes an amount beyond the range.
                ASSERT_NO_FATAL_FAILURE(
                    Elsewhere({{QStringLiteral("INSERT INTO AcMov (AcctID, DtPosted, TrnAmt, RefNum) VALUES (?, ?, ?, ?)"),
                                {QString::fromLatin1(id), QDate(2024, 3, day), below ? -1e15 : 1e15, QStringLiteral("B-1")}}}));
            }
        }
        const QStringList types = {QString::fromLatin1(type)};
        // The page's own, measuring each shape of figures once.
        ccActData widestMonth;
        ccMovements widestRange;
        WidestLedger shown;
        ASSERT_TRUE(shown.Reread(types));
        shown.FillMonth(widestMonth.lbDat());
        const int widest = ColumnFitting::ReadableWidth(widestMonth.lbDat());
        ASSERT_GT(widest, 0);
        for (const Account& account : accounts) {
            EXPECT_LE(MonthWidth(account.id, 3), widest) << account.id;
            shown.FillRange(widestRange.lbM(), QString::fromLatin1(account.id));
            const int widestOfRanges = ColumnFitting::ReadableWidth(widestRange.lbM());
            for (const int from : {1, 5, 6, 7})
                EXPECT_LE(RangeWidth(account.id, QDate(2024, 3, from), QDate(2024, 3, 31)), widestOfRanges)
                    << account.id << " from March " << from;
        }
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

// A range keeps room in its debit, credit and balance columns for the figures any account of the
// picked one's type shows in the range's months, and for the balances it shows in any: a pick
// between an expense of seven-digit debits and one of a single digit moves no figure column, a
// range of other months keeps the room of those, an account of another type keeps its own type's,
// and a movement dated back into the range by another program is room kept at the next read.
TEST_P(WidestLedgerTest, ARangeKeepsRoomForTheFiguresOfItsTypeInItsMonths)
{
    for (const char* account : {"REPAIRS", "POSTAGE", "SALES"})
        AddTestAccount(account, account, account[0] == 'S' ? "R" : "E", "0");
    const struct
    {
        const char* account;
        int month;
        const char* amount;
    } moves[] = {{"REPAIRS", 2, "-1234567.89"}, {"REPAIRS", 3, "-45.60"}, {"POSTAGE", 3, "-3.45"},
                 {"POSTAGE", 3, "-2.10"},       {"SALES", 3, "98765.43"}};
    for (int day = 1; const auto& [account, month, amount] : moves) {
        const QByteArray reference = QByteArray::number(day);
        ASSERT_NO_FATAL_FAILURE(Move(account, QDate(2024, month, day++), amount, reference.constData()));
    }
    const QStringList types = {"E", "R"};
    WidestLedger widest;
    ASSERT_TRUE(widest.Reread(types));
    // As the page has it: wide enough for every column whole, each figure column at its need.
    ccMovements shown;
    shown.KeepFiguresRoom = [&widest](SpecialListbox* list, const QString& id, const QDate& from, const QDate& to) {
        widest.HoldRange(list, id, from, to);
    };
    shown.resize(2400, 600);
    shown.show();
    const QDate march(2024, 3, 1);
    const QDate marchEnd(2024, 3, 31);
    const QDate february(2024, 2, 1);
    const auto figures = [&shown](const char* account, const QDate& from, const QDate& to) {
        shown.toDate()->setDate(to);
        shown.fromDate()->setDate(from);
        shown.SetAccountID(QString::fromLatin1(account));
        QApplication::processEvents();
        EXPECT_GT(shown.lbM()->ListCount(), 0) << account;
        QVector<int> widths;
        for (int c = 6; c <= 8; ++c)
            widths << shown.lbM()->columnWidth(c);
        return widths;
    };
    const QVector<int> repairsInMarch = figures("REPAIRS", march, marchEnd);
    EXPECT_EQ(figures("POSTAGE", march, marchEnd), repairsInMarch) << "a pick between two expenses in March";
    const QVector<int> repairsFromFebruary = figures("REPAIRS", february, marchEnd);
    EXPECT_EQ(figures("POSTAGE", february, marchEnd), repairsFromFebruary) << "from February";
    EXPECT_GT(repairsFromFebruary[0], repairsInMarch[0]) << "the debits of February kept in March's range";
    EXPECT_LT(figures("SALES", february, marchEnd)[0], repairsFromFebruary[0]) << "the expenses' debits kept for a revenue";

    ASSERT_NO_FATAL_FAILURE(Elsewhere({{QStringLiteral("INSERT INTO AcMov (AcctID, DtPosted, TrnAmt, RefNum) VALUES (?, ?, ?, ?)"),
                                        {QStringLiteral("POSTAGE"), QDate(2024, 3, 2),
                                         QVariant::fromValue(Money("-99999999.99")), QStringLiteral("P-0")}}}));
    ASSERT_TRUE(widest.Reread(types));
    const QVector<int> afterIt = figures("REPAIRS", march, marchEnd);
    EXPECT_GT(afterIt[0], repairsInMarch[0]) << "the debit added to March";
    EXPECT_EQ(figures("POSTAGE", march, marchEnd), afterIt);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

// The Banking ledger page shows no account's balance: shown afresh and refilled it reads every
// movement once for the ledgers and sums no account, the account list beside it sums every
// account once, and each refill after them reads what changed, and nothing once the book stands.
// The month it shows is read again when another program changed it, as a month shown afresh.
TEST_P(WidestLedgerTest, ALedgerPageSumsNoAccountAndReadsTheBookOnceForEveryKeeper)
{
    AddTestAccount("CASH", "Cash in hand", "A", "100.00");
    AddTestAccount("BANK", "Current account", "B", "-2500.00");
    AddTestAccount("SAVE", "Savings", "B", "0");
    ASSERT_NO_FATAL_FAILURE(Move("BANK", QDate(2024, 3, 6), "-12.00", "S-1"));
    ASSERT_NO_FATAL_FAILURE(Move("BANK", QDate(2024, 3, 8), "250.00", "S-2"));
    ASSERT_NO_FATAL_FAILURE(Move("SAVE", QDate(2024, 2, 1), "99.00", "S-3"));
    ASSERT_NO_FATAL_FAILURE(Move("CASH", QDate(2024, 3, 1), "-337.00", "S-4"));
    ASSERT_NO_FATAL_FAILURE(CountThroughRelay());
    const auto sums = [](const QList<QByteArray>& ran) { return Runs(ran, "KeptBalances"); };
    const auto movements = [](const QList<QByteArray>& ran) { return Runs(ran, "WidestMovements"); };
    // The month a page shows as a month shown afresh shows it.
    const auto sameMonth = [](const ccActData& shown) {
        ccActData fresh;
        fresh.Update(shown.intAct);
        QStringList rows[2];
        for (const auto& [list, into] : {std::pair{shown.lbDat(), &rows[0]}, std::pair{fresh.lbDat(), &rows[1]}})
            for (int r = 0; r < list->ListCount(); ++r)
                *into << list->Cell(r, 0) + u'|' + list->Cell(r, 2) + u'|' + list->Cell(r, 4) + u'|' + list->Cell(r, 5);
        EXPECT_EQ(rows[0].join(u'\n').toStdString(), rows[1].join(u'\n').toStdString());
    };

    ccBankLedger page;
    page.resize(1000, 700);
    QList<QByteArray> ran = Ran([&] {
        page.show();
        QApplication::processEvents();
        page.Update();
    }, relay.get());
    EXPECT_EQ(movements(ran), 1) << "the ledgers read once";
    EXPECT_EQ(sums(ran), 0) << "the ledger page summed every account";
    page.lbBank()->selectRow(0);
    ASSERT_EQ(page.ActData()->intAct, QStringLiteral("BANK"));
    ASSERT_EQ(page.ActData()->lbDat()->ListCount(), 4) << "March's two movements between its balances";

    ccBanks accounts;
    ran = Ran([&] { accounts.Update(); }, relay.get());
    EXPECT_EQ(sums(ran), 1) << "the account list sums every account once";
    EXPECT_EQ(movements(ran), 0);
    const auto figures = [&accounts] {
        for (int r = 0; r < accounts.lbBanks->ListCount(); ++r) {
            const QString id = accounts.lbBanks->CellValueAsString(r, 2);
            EXPECT_EQ(accounts.lbBanks->CellValueAsCurrency(r, 5).ToText().toStdString(),
                      DBModule::ReadCurrentBalance(id).value_or(Currency::OutOfRange()).ToText().toStdString())
                << id.toStdString();
        }
    };
    ASSERT_NO_FATAL_FAILURE(figures());

    // Nothing changed: nothing is read again, the month shown neither.
    ran = Ran([&] { page.Refresh(); }, relay.get());
    EXPECT_EQ(sums(ran), 0);
    EXPECT_EQ(movements(ran), 0);
    EXPECT_EQ(Runs(ran, "WidestAdded") + Runs(ran, "WidestAddedDated"), 0);
    EXPECT_EQ(std::count_if(ran.cbegin(), ran.cend(), [](const QByteArray& text) { return text.contains("Select * FROM AcMov"); }), 0)
        << "the month shown read again";

    // Another program adds to the month shown and changes a movement in it: the one is read as
    // added, the other has the ledgers read whole; neither sums an account, and the month shown
    // is the book's.
    const struct
    {
        const char* change;
        QList<std::pair<QString, QVariantList>> statements;
        qsizetype wholeReads;
    } changes[] = {
        {"a movement added",
         {{QStringLiteral("INSERT INTO AcMov (AcctID, DtPosted, TrnAmt, RefNum) VALUES (?, ?, ?, ?)"),
           {QStringLiteral("BANK"), QDate(2024, 3, 20), QVariant::fromValue(Money("-40.00")), QStringLiteral("S-5")}}},
         0},
        {"a movement changed in place",
         {{QStringLiteral("UPDATE AcMov SET TrnAmt = ? WHERE RefNum = ?"), {QVariant::fromValue(Money("-1.00")), QStringLiteral("S-1")}}},
         1},
    };
    for (const auto& [change, statements, wholeReads] : changes) {
        SCOPED_TRACE(change);
        ASSERT_NO_FATAL_FAILURE(Elsewhere(statements));
        ran = Ran([&] { page.Refresh(); }, relay.get());
        EXPECT_EQ(sums(ran), 0);
        EXPECT_EQ(movements(ran), wholeReads);
        sameMonth(*page.ActData());
        ran = Ran([&] { accounts.Update(); }, relay.get());
        EXPECT_EQ(sums(ran), wholeReads) << "what the ledgers read serves the account list";
        EXPECT_EQ(movements(ran), 0);
        ASSERT_NO_FATAL_FAILURE(figures());
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

// Dates another program may write that no date reads (without zero padding, with slashes, a
// leading space, empty, none) and one with a time of day: the bounds the ledgers keep of an
// account's balances hold every balance a month or a range of it lists, the movements read as
// they were added and read whole, on each engine. Each beside a movement that takes the balance
// below zero, or above where it stood, on either side of the odd one in date and in text.
TEST_P(WidestLedgerTest, TheKeptBoundsHoldEveryBalanceListedWhateverDatesAnotherProgramWrote)
{
    AddTestAccount("CASH", "Cash in hand", "A", "100.00");
    ASSERT_NO_FATAL_FAILURE(Elsewhere({CashMovement(QStringLiteral("2025-03-01"), "100.00"),
                                       CashMovement(QStringLiteral("2025-12-31"), "50.00"),
                                       CashMovement(QStringLiteral("2026-01-05"), "10.00")}));
    ASSERT_NO_FATAL_FAILURE(ExpectBoundsHoldListed());
    const struct
    {
        const char* dates;
        QList<std::pair<QVariant, const char*>> rows;
    } cases[] = {
        {"without zero padding, below", {{QStringLiteral("2025-5-6"), "-500.00"}, {QStringLiteral("2025-04-01"), "-900.00"}}},
        {"without zero padding, above", {{QStringLiteral("2025-5-6"), "800.00"}, {QStringLiteral("2025-12-01"), "-900.00"}}},
        {"without zero padding, both", {{QStringLiteral("2025-5-6"), "-500.00"}, {QStringLiteral("2025-5-16"), "900.00"}}},
        {"with slashes", {{QStringLiteral("2025/07/01"), "-75.00"}, {QStringLiteral("2025-06-01"), "700.00"}}},
        {"a leading space", {{QStringLiteral(" 2025-08-01"), "-260.00"}, {QStringLiteral("2025-09-01"), "600.00"}}},
        {"with a time of day", {{QStringLiteral("2025-12-31 10:30:00"), "-20.00"}, {QStringLiteral("2025-12-31"), "-600.00"}}},
        {"empty", {{QString(""), "-330.00"}, {QStringLiteral("2025-02-01"), "900.00"}}},
        {"none, above", {{QVariant(), "990.00"}, {QStringLiteral("2025-04-01"), "-700.00"}}},
        {"none, below", {{QVariant(), "-990.00"}, {QStringLiteral("2025-04-01"), "700.00"}}},
        {"slashes and a leading space after an unpadded one",
         {{QStringLiteral("2026-1-5"), "-638.00"}, {QStringLiteral("2025/07/01"), "544.00"},
          {QStringLiteral("2025/07/01"), "889.00"}, {QStringLiteral(" 2025-08-01"), "-164.00"}}},
    };
    for (const auto& [dates, rows] : cases) {
        SCOPED_TRACE(dates);
        QList<std::pair<QString, QVariantList>> statements;
        for (const auto& [date, amount] : rows)
            statements << CashMovement(date, amount, QStringLiteral("ODD"));
        // Half read as it was added, then the rest.
        ASSERT_NO_FATAL_FAILURE(Elsewhere(statements.mid(0, statements.size() / 2)));
        ASSERT_NO_FATAL_FAILURE(ExpectBoundsHoldListed());
        ASSERT_NO_FATAL_FAILURE(Elsewhere(statements.mid(statements.size() / 2)));
        ASSERT_NO_FATAL_FAILURE(ExpectBoundsHoldListed());
        ASSERT_NO_FATAL_FAILURE(Reopen());
        ASSERT_NO_FATAL_FAILURE(ExpectBoundsHoldListed());
        ASSERT_NO_FATAL_FAILURE(Elsewhere({{QStringLiteral("DELETE FROM AcMov WHERE RefNum = ?"), {QStringLiteral("ODD")}}}));
        ASSERT_NO_FATAL_FAILURE(ExpectBoundsHoldListed());
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

// A run of books of a few movements, each of a date drawn from plain days, odd texts and none,
// and of an amount either side of zero, written by another program in two halves: after each
// half, and read whole, the kept bounds hold every balance listed.
TEST_P(WidestLedgerTest, TheKeptBoundsHoldEveryBalanceListedInARunOfOddDates)
{
    AddTestAccount("CASH", "Cash in hand", "A", "100.00");
    const QVariant dates[] = {QStringLiteral("2025-03-01"), QStringLiteral("2025-05-06"), QStringLiteral("2025-12-01"),
                              QStringLiteral("2025-12-31"), QStringLiteral("2026-01-05"), QStringLiteral("2025-5-6"),
                              QStringLiteral("2025-5-16"), QStringLiteral("2025-12-1"), QStringLiteral("2026-1-5"),
                              QStringLiteral(" 2025-08-01"), QStringLiteral("2025/07/01"), QStringLiteral("2025-12-31 10:30:00"),
                              QString(""), QVariant()};
    QRandomGenerator random(20250506);
    for (int book = 0; book < 25; ++book) {
        ASSERT_NO_FATAL_FAILURE(Elsewhere({{QStringLiteral("DELETE FROM AcMov"), {}}}));
        ASSERT_NO_FATAL_FAILURE(Reopen());
        QList<std::pair<QString, QVariantList>> statements;
        QString written;
        const int count = 2 + int(random.bounded(7));
        for (int m = 0; m < count; ++m) {
            const QVariant& date = dates[random.bounded(int(std::size(dates)))];
            const QByteArray amount = QByteArray::number(int(random.bounded(1800)) - 900) + ".00";
            statements << CashMovement(date, amount.constData());
            written += (date.isNull() ? QStringLiteral("none") : u'"' + date.toString() + u'"') + u' ' + QString::fromLatin1(amount) + u';';
        }
        SCOPED_TRACE(written.toStdString());
        ASSERT_NO_FATAL_FAILURE(Elsewhere(statements.mid(0, count / 2)));
        ASSERT_NO_FATAL_FAILURE(ExpectBoundsHoldListed());
        ASSERT_NO_FATAL_FAILURE(Elsewhere(statements.mid(count / 2)));
        ASSERT_NO_FATAL_FAILURE(ExpectBoundsHoldListed());
        ASSERT_NO_FATAL_FAILURE(Reopen());
        ASSERT_NO_FATAL_FAILURE(ExpectBoundsHoldListed());
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, WidestLedgerTest, ::testing::Values(1, 2), EngineName);
