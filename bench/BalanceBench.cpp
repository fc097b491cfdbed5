// Times the balance and month-ledger reads of a large SQLite book against the same
// statements stepped by the engine alone on the same file (each prepared once), in alternation.
#include "core/MemoryRoom.h"
#include "BenchBook.h"
#include "BenchTiming.h"
#include "SourcePaths.h"
#include "core/Common.h"
#include "core/mavaFolders.h"
#include "db/DBAccounts.h"
#include "db/DBModule.h"
#include "db/LedgerRows.h"
#include "db/imDB.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// The result labels in main spell out 200 and 1,000,000, so a change to these counts has to be
// made there too.
constexpr int kAccounts = 200;
constexpr int kMovements = 1000000;
constexpr double kBalanceGoal = 1.1;
constexpr double kMonthGoal = 1.2;

// Pads to three digits, so 7 becomes "ACC007"; building and reading both go through here and so
// name the same accounts.
QString AccountID(int i) { return QStringLiteral("ACC%1").arg(i, 3, 10, QLatin1Char('0')); }

// Saves the accounts through DBAccounts, then adds the movements with one raw prepared insert that
// is rebound for each row. A failed save or an unopened writer ends the build with false.
bool BuildBook(const QString& file)
{
    for (int i = 0; i < kAccounts; ++i) {
        DBAccounts a;
        a.acctID = AccountID(i);
        a.acName = QStringLiteral("Account %1").arg(i);
        a.acType = i % 2 ? QStringLiteral("B") : QStringLiteral("A");
        a.opBal = Currency::FromUnits(i);
        if (!a.SaveData())
            return false;
    }
    BenchBook::RawWriter raw(file);
    if (!raw.IsOpen())
        return false;
    sqlite3_stmt* insert = raw.Prepare(
        "insert into AcMov(Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, RefNum, Payee, TrnAmt) "
        "values ('BNK', '', ?, ?, ?, '', 'BANK', '', 'Payee', ?)");
    // The fixed seed repeats the same accounts, dates and amounts in each run, so times from
    // different runs compare like with like.
    QRandomGenerator random(20240101);
    const QDate first(2020, 1, 1);
    for (int m = 0; m < kMovements; ++m) {
        const QByteArray account = AccountID(static_cast<int>(random.bounded(kAccounts))).toUtf8();
        // bounded excludes its limit, so the offsets run from 0 to 1824 days and the dates from
        // 2020-01-01 to 2024-12-29; the month read in main falls inside.
        const QByteArray date = first.addDays(random.bounded(5 * 365)).toString(Qt::ISODate).toUtf8();
        // Whole hundredths from -100000 to 99999, giving amounts from -1000.00 to 999.99.
        const double amount = (static_cast<qint64>(random.bounded(200000)) - 100000) / 100.0;
        // Two movements in a row share a TranID: rows 0 and 1 get 1, rows 2 and 3 get 2. Their
        // amounts are drawn separately and need not cancel out.
        sqlite3_bind_int64(insert, 1, m / 2 + 1);
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding doesn't depend on the
        // byte arrays, which end with each round.
        sqlite3_bind_text(insert, 2, account.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 4, amount);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    return raw.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    MemoryRoom::SetUpProcess();   // as the program's process is set up
    QCoreApplication app(argc, argv);
    const BenchBook::Home home;

    const auto book = BenchBook::MakeBook(QStringLiteral("Bench"), BuildBook);
    if (!book)
        return 1;
    const QString& file = book->file;
    std::printf("Book of %d movements over %d accounts built in %.1f s (%s)\n", kMovements, kAccounts,
                book->seconds, qPrintable(file));
    const BenchBook::Engine engine(file);

    // Every account's current balance: ours against the same statements on the engine alone
    // (the account's type, then its balance), as our connection prepares them, each prepared
    // once; the values made before the clock starts. A trace of both checks the statements.
    QVector<Currency> ours(kAccounts);
    QVector<Currency> theirs(kAccounts);
    // Narrows the match to names equal but for ASCII case, whatever collation the first comparison
    // uses. The text must stay in step with the statements DBModule::CurrentBalance runs, or the
    // trace check below reports a difference.
    const QString folded = QStringLiteral(" AND lower(Accounts.acctID COLLATE \"BINARY\") = lower('[a]' COLLATE \"BINARY\")");
    const QString typeSQL = QStringLiteral("Select Accounts.acType FROM Accounts WHERE Accounts.acctID = '[a]'") + folded;
    // Total gives 0.0 for an account without movements, where Sum would give NULL and turn the
    // whole balance into NULL.
    const QString balanceSQL =
        QStringLiteral("Select Accounts.opBal + (Select Total(AcMov.TrnAmt) FROM AcMov WHERE AcMov.AcctID = "
                       "Accounts.acctID AND lower(AcMov.AcctID COLLATE \"BINARY\") = lower(Accounts.acctID COLLATE "
                       "\"BINARY\")) CurBal FROM Accounts WHERE Accounts.acctID = '[a]'") + folded;
    std::vector<BenchBook::Statement> balanceStatements;
    for (int i = 0; i < kAccounts; ++i) {
        // Each statement holds [a] twice, once in its own condition and once in the folded one, so
        // the value is listed twice.
        const DBModule::Placeholders twice{{QStringLiteral("[a]"), AccountID(i)}, {QStringLiteral("[a]"), AccountID(i)}};
        // The order fixes the layout rawBalanceRead relies on: account i has its type statement at
        // 2i and its balance at 2i + 1, so account 3 uses 6 and 7.
        for (const QString& sql : {typeSQL, balanceSQL}) {
            const auto bound = DBModule::BindPlaceholders(sql, twice);
            balanceStatements.push_back(BenchBook::AsPrepared(bound.first, bound.second));
        }
    }
    const auto oursBalanceRead = [&] {
        for (int i = 0; i < kAccounts; ++i)
            ours[i] = DBModule::CurrentBalance(AccountID(i));
    };
    const auto rawBalanceRead = [&] {
        for (int i = 0; i < kAccounts; ++i) {
            // The type is read and dropped, because our side reads it as well and the baseline has
            // to do the same work.
            engine.Read(balanceStatements[size_t(i) * 2].sql, balanceStatements[size_t(i) * 2].values);
            engine.Read(balanceStatements[size_t(i) * 2 + 1].sql, balanceStatements[size_t(i) * 2 + 1].values,
                        [&](sqlite3_stmt* stmt) { theirs[i] = Currency::FromDouble(sqlite3_column_double(stmt, 0)); });
        }
    };
    std::map<std::string, qint64> oursBalanceRun;
    std::map<std::string, qint64> baselineBalanceRun;
    {
        // Traced in a run of its own; the block ends the trace before the timed runs start.
        const BenchBook::Trace trace(BenchBook::OurHandle());
        oursBalanceRead();
        oursBalanceRun = trace.counts;
    }
    {
        const BenchBook::Trace trace(engine.Handle());
        rawBalanceRead();
        baselineBalanceRun = trace.counts;
    }
    const bool sameBalanceStatements = BenchBook::RunsOurStatements("Balances", oursBalanceRun, baselineBalanceRun);
    const auto [oursBalances, rawBalances] = BenchTiming::MedianOfBoth(oursBalanceRead, rawBalanceRead);
    // Compares what the last runs left behind. Both sides hold Currency, so the engine's double
    // totals have already been rounded to ten-thousandths.
    const bool sameBalances = ours == theirs;
    BenchTiming::Ratio(QStringLiteral("Balances of 200 accounts, 1,000,000 movements"), oursBalances, rawBalances, kBalanceGoal);
    if (!sameBalanceStatements)
        BenchTiming::Result(QStringLiteral("Balances: the baseline runs our statements"), QStringLiteral("differ"),
                            QString(), QString(), QStringLiteral("same statements"), false);

    // One month of each account's movements, every account in turn, read as the month ledger
    // reads it (ui/main/ccActData.cpp): the balance brought forward, then the month's movements
    // streamed, the date, type, reference, payee and amount of each taken from the row. The
    // engine alone runs the same statements as our connection prepares them (a trace of both
    // checks it), each prepared once, with their values made before the clock starts.
    const QDate from(2022, 6, 1);
    const QDate to(2022, 6, 30);
    qint64 oursRows = 0;
    qint64 rawRows = 0;
    Currency oursTotal;
    Currency rawTotal;
    const auto oursMonthRead = [&] {
        // Reset at each call, since the traced run and the timed ones share these totals and they
        // must describe a single run.
        oursRows = 0;
        oursTotal = Currency();
        // Volatile keeps the compiler from dropping the field reads, whose results are otherwise
        // unused.
        volatile qint64 seen = 0;
        for (int i = 0; i < kAccounts; ++i) {
            const QString account = AccountID(i);
            const std::optional<Currency> opening = DBModule::ReadBalanceAsAt(account, from);
            Currency balance = opening.value_or(Currency());
            LedgerRows::EachAccountMovement(
                account, from, to, [&](const RowValues& row, const LedgerRows::Columns& at, const QDate& date, SignedAmount amount) {
                    balance += amount.Value();
                    oursTotal += amount.Value();
                    seen = seen + date.day();
                    for (int field : {at.trnType, at.refNum, at.payee})
                        seen = seen + (field < 0 ? 0 : row.Utf8(field).size());
                    ++oursRows;
                    return true;
                });
            seen = seen + balance.ToDouble();
        }
    };
    std::map<std::string, qint64> oursRun;
    {
        const BenchBook::Trace trace(BenchBook::OurHandle());
        oursMonthRead();
        oursRun = trace.counts;
    }
    // Taken from our traced run rather than written out here, so that trace must come before these
    // statements are built.
    const QByteArray movementsSQL = BenchBook::TracedText(oursRun, "Select * FROM AcMov");
    std::vector<BenchBook::Statement> monthStatements;
    for (int i = 0; i < kAccounts; ++i)
        for (BenchBook::Statement& statement : BenchBook::LedgerStatements(AccountID(i), from, to, movementsSQL))
            monthStatements.push_back(std::move(statement));
    const auto rawMonthRead = [&] {
        rawRows = 0;
        rawTotal = Currency();
        for (size_t k = 0; k < monthStatements.size(); ++k) {
            // Relies on LedgerStatements giving three statements per account with the movements
            // last: k = 5 is account 1's third.
            const bool movements = k % 3 == 2;
            // Column 10 has to be the amount in the order that Select * returns, so a change to
            // the AcMov columns needs a change here.
            const qint64 read = engine.Read(monthStatements[k].sql, monthStatements[k].values, [&](sqlite3_stmt* stmt) {
                if (movements)
                    rawTotal += Currency::FromDouble(sqlite3_column_double(stmt, 10));
            });
            if (movements)
                rawRows += read;
        }
    };
    std::map<std::string, qint64> baselineRun;
    {
        const BenchBook::Trace trace(engine.Handle());
        rawMonthRead();
        baselineRun = trace.counts;
    }
    const bool sameMonthStatements = BenchBook::RunsOurStatements("Month read", oursRun, baselineRun);
    const auto [oursMonth, rawMonth] = BenchTiming::MedianOfBoth(oursMonthRead, rawMonthRead);
    BenchTiming::Ratio(QStringLiteral("A month's ledger read as the month ledger reads it, 200 accounts"), oursMonth,
                       rawMonth, kMonthGoal);
    if (!sameMonthStatements)
        BenchTiming::Result(QStringLiteral("Month read: the baseline runs the page's statements"), QStringLiteral("differ"),
                            QString(), QString(), QStringLiteral("same statements"), false);

    // The row count must be above zero, or two empty reads would pass as agreement.
    const bool same = sameBalances && oursRows == rawRows && oursTotal == rawTotal && rawRows > 0;
    std::printf("Results agree: balances %s, movement rows %lld / %lld, amounts %s / %s\n", sameBalances ? "yes" : "NO",
                static_cast<long long>(oursRows), static_cast<long long>(rawRows), qPrintable(oursTotal.ToText(2)),
                qPrintable(rawTotal.ToText(2)));
    if (!same)
        BenchTiming::Result(QStringLiteral("Balances and month reads agree with the engine"), QStringLiteral("differ"),
                            QString(), QString(), QStringLiteral("same rows"), false);
    imDB::db->Close();
    // Depends on the data alone: a missed goal or differing statements go to BenchTiming and don't
    // change this value.
    return same ? 0 : 1;
}
