// Times the filling of the balance-sheet and profit-and-loss pages on a large SQLite
// book against one raw SQL aggregate statement on the same file that gives the same
// numbers, and prints the filling of the list of yearly results.
#include "core/MemoryRoom.h"
#include "BenchBook.h"
#include "BenchTiming.h"
#include "SourcePaths.h"
#include "core/Common.h"
#include "core/kvExtendsDate.h"
#include "core/mavaFolders.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBAccounts.h"
#include "db/DBModule.h"
#include "db/imDB.h"
#include "ui/reports/ccBalSht.h"
#include "ui/reports/ccPandLList.h"
#include "ui/reports/ccProfLoss.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

constexpr int kAccounts = 200;
constexpr int kMovements = 1000000;
// Upper limit for page time divided by raw statement time, handed to both Ratio() calls in main().
constexpr double kGoal = 1.1;   // balances within a tenth of the engine alone
// Account 7 gets kTypes[2], B. The 200 accounts split evenly, 40 to a type, so the balance sheet
// query (A, L, B) covers 120 of them and the profit and loss query (E, R) the other 80.
const char* const kTypes = "ALBER";   // account i has type kTypes[i % 5]

// Pads with zeros to three digits, so 7 gives ACC007. The movements find their accounts by this
// text, so accounts and movements must both take their ids from here.
QString AccountID(int i) { return QStringLiteral("ACC%1").arg(i, 3, 10, QLatin1Char('0')); }

// Entries of two movements that cancel out, each on an account of a random type,
// dated over the five financial years from 1 April 2020.
bool BuildBook(const QString& file)
{
    for (int i = 0; i < kAccounts; ++i) {
        DBAccounts a;
        a.acctID = AccountID(i);
        a.acName = QStringLiteral("Account %1").arg(i);
        a.acType = QString(QLatin1Char(kTypes[i % 5]));
        a.opBal = Currency::FromUnits(i * 1234);
        if (!a.SaveData())
            return false;
    }
    // A scratch book: nothing is lost if the machine stops while it is written.
    BenchBook::RawWriter raw(file, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;");
    if (!raw.IsOpen())
        return false;
    sqlite3_stmt* header = raw.Prepare(
        "insert into Transactions(mKey, DtPosted, JSONRef, AcctID, TrnAmount, Posted, VATBasis, Origin) "
        "values (?, ?, '', ?, ?, 'Y', '', 'BNK')");
    sqlite3_stmt* leg = raw.Prepare(
        "insert into AcMov(Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, RefNum, Payee, TrnAmt) "
        "values ('BNK', '', ?, ?, ?, '', 'BANK', '', 'Payee', ?)");
    // The fixed seed draws the same dates, amounts and accounts on each run, so timings of
    // different runs are of the same data.
    QRandomGenerator random(20200401);
    const QDate first(2020, 4, 1);
    // daysTo() leaves out the starting day, hence the 1 added: 1825 + 1 = 1826 days. bounded(1826)
    // draws 0 to 1825, so 31 March 2025 can come up and 1 April 2025 cannot.
    const int days = first.daysTo(QDate(2025, 3, 31)) + 1;
    for (int e = 0; e < kMovements / 2; ++e) {
        const QByteArray date = first.addDays(random.bounded(days)).toString(Qt::ISODate).toUtf8();
        // Whole hundredths from -1000.00 to 999.99: a draw of 0 gives -1000.00 and one of 150050
        // gives 500.50.
        const double amount = (static_cast<qint64>(random.bounded(200000)) - 100000) / 100.0;
        const QByteArray debit = AccountID(static_cast<int>(random.bounded(kAccounts))).toUtf8();
        // May draw the same account as the debit. The two movements then cancel out on that
        // account and its balance stays as it was.
        const QByteArray credit = AccountID(static_cast<int>(random.bounded(kAccounts))).toUtf8();
        // Keys run from 1, and both movements carry the same number as TranID, which ties them to
        // their header.
        sqlite3_bind_int64(header, 1, e + 1);
        sqlite3_bind_text(header, 2, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(header, 3, debit.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(header, 4, amount);
        sqlite3_step(header);
        // A stepped statement must be reset before it takes new bindings for the next entry.
        sqlite3_reset(header);
        const std::pair<const QByteArray*, double> legs[] = {{&debit, amount}, {&credit, -amount}};
        for (const auto& [account, value] : legs) {
            sqlite3_bind_int64(leg, 1, e + 1);
            sqlite3_bind_text(leg, 2, account->constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(leg, 3, date.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(leg, 4, value);
            sqlite3_step(leg);
            sqlite3_reset(leg);
        }
    }
    return raw.Commit();
}

// Account id -> amount, as one raw statement gives them.
QHash<QString, Currency> RawAmounts(sqlite3* raw, const char* sql, const QByteArray& from, const QByteArray& to)
{
    QHash<QString, Currency> amounts;
    // If the statement does not compile this stays null, the SQLite calls below yield no row, and
    // the empty result makes main() report a disagreement.
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr);
    int bound = 0;
    // The profit and loss statement takes both dates, the balance sheet statement the end date
    // alone. Counting the parameters lets one function serve both, with the end date bound at 2 or
    // at 1.
    if (sqlite3_bind_parameter_count(stmt) == 2)
        sqlite3_bind_text(stmt, ++bound, from.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, ++bound, to.constData(), -1, SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        amounts.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
                       Currency::FromDouble(sqlite3_column_double(stmt, 1)));
    sqlite3_finalize(stmt);
    return amounts;
}

// Account id -> the signed amount a page shows (the total row left out).
QHash<QString, Currency> PageAmounts(SpecialListbox* list, bool profitLoss)
{
    QHash<QString, Currency> amounts;
    // Written as r + 1 so that an empty list gives no pass. For profit and loss the amount is
    // column 4 less column 3, which has to match the negated sum in the raw statement.
    for (int r = 0; r + 1 < list->ListCount(); ++r)
        amounts.insert(list->CellValueAsString(r, 1),
                       profitLoss ? list->CellValueAsCurrency(r, 4) - list->CellValueAsCurrency(r, 3)
                                  : list->CellValueAsCurrency(r, 3));
    return amounts;
}

} // namespace

int main(int argc, char** argv)
{
    MemoryRoom::SetUpProcess();   // as the program's process is set up
    // Qt picks its platform while QApplication is constructed, so this has to come first. The
    // offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchBook::Home home;
    Common::YearStart = QDate(2024, 4, 1);
    // A fixed today, within the financial year set above, keeps the pages from depending on the
    // day of the run.
    kvExtendsDate::SetToday(QDate(2024, 6, 15));

    const auto book = BenchBook::MakeBook(QStringLiteral("ReportsBench"), BuildBook);
    if (!book)
        return 1;
    const QString& file = book->file;
    std::printf("Book of %d movements in balanced entries over %d accounts of five types built in %.1f s\n",
                kMovements, kAccounts, book->seconds);

    const BenchBook::Engine engine(file);
    sqlite3* raw = engine.Handle();
    // The year's text and the two dates below name the same period and must change together, or
    // page and statement would cover different years.
    const QString year = QStringLiteral("2022 - 2023");
    const QByteArray from = "2022-04-01";
    const QByteArray to = "2023-03-31";

    ccBalSht balance;
    balance.resize(900, 600);
    balance.show();
    balance.Update();
    balance.puYear()->setCurrentIndex(balance.puYear()->findText(year));
    QHash<QString, Currency> rawBalances;
    // The year is chosen before the timing starts. Adding '~' to the end date keeps in any text
    // that begins with that day, as '~' sorts after digits and letters, while 2023-04-01 stays
    // out. Total() gives 0 where SUM() gives null, so an account without movements keeps its
    // opening balance.
    const auto [oursBalance, rawBalance] = BenchTiming::MedianOfBoth([&] { balance.UpdatelbB(); }, [&] {
        rawBalances = RawAmounts(raw,
                                 "SELECT Accounts.acctID, Accounts.opBal + (SELECT Total(AcMov.TrnAmt) FROM AcMov "
                                 "WHERE AcMov.AcctID = Accounts.acctID AND AcMov.DtPosted < ? || '~') "
                                 "FROM Accounts WHERE Accounts.acType IN ('A', 'L', 'B')",
                                 from, to);
    });
    // Hashes compare by account and amount, so row order does not matter. The check for emptiness
    // stops two empty results from passing as agreement.
    const bool sameBalances = PageAmounts(balance.lbB(), false) == rawBalances && !rawBalances.isEmpty();
    BenchTiming::Ratio(QStringLiteral("Balance sheet page at 31 March 2023"), oursBalance, rawBalance, kGoal);

    ccProfLoss profitLoss;
    profitLoss.resize(900, 600);
    profitLoss.show();
    profitLoss.Update();
    profitLoss.puYear()->setCurrentIndex(profitLoss.puYear()->findText(year));
    QHash<QString, Currency> rawProfits;
    // Movements of the one year count here, without opening balances. The sign is turned, so
    // movements adding up to -250.00 compare as 250.00. The join gives no row for an account
    // without movements in the year.
    const auto [oursProfit, rawProfit] = BenchTiming::MedianOfBoth([&] { profitLoss.UpdatelbA(); }, [&] {
        rawProfits = RawAmounts(raw,
                                "SELECT Accounts.acctID, -SUM(AcMov.TrnAmt) FROM Accounts "
                                "JOIN AcMov ON AcMov.AcctID = Accounts.acctID "
                                "WHERE Accounts.acType IN ('E', 'R') AND AcMov.DtPosted >= ? AND AcMov.DtPosted < ? || '~' "
                                "GROUP BY Accounts.mKey",
                                from, to);
    });
    const bool sameProfits = PageAmounts(profitLoss.lbA(), true) == rawProfits && !rawProfits.isEmpty();
    BenchTiming::Ratio(QStringLiteral("Profit and loss page, 2022 - 2023"), oursProfit, rawProfit, kGoal);

    ccPandLList list;
    list.resize(900, 600);
    list.show();
    // This page has no raw statement beside it, so its time is printed without a goal.
    const double oursList = BenchTiming::MedianOf([&] { list.Update(); });
    BenchTiming::Info(QStringLiteral("List of yearly results (%1 years)").arg(list.lbP()->ListCount()),
                      BenchTiming::Ms(oursList));

    std::printf("Results agree: balance sheet %s, profit and loss %s\n", sameBalances ? "yes" : "NO",
                sameProfits ? "yes" : "NO");
    if (!sameBalances || !sameProfits)
        BenchTiming::Result(QStringLiteral("Report pages agree with the engine"), QStringLiteral("differ"), QString(),
                            QString(), QStringLiteral("same rows"), false);
    imDB::db->Close();
    // The exit status follows the agreement of the amounts, not the time ratios.
    return sameBalances && sameProfits ? 0 : 1;
}
