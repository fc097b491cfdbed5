// Times the balance and ledger reads of a large SQLite book against the same result
// computed by one raw SQL statement on the same file in the same run.
#include "BenchBook.h"
#include "BenchTiming.h"
#include "SourcePaths.h"
#include "core/Common.h"
#include "core/mavaFolders.h"
#include "db/DBAccounts.h"
#include "db/DBModule.h"
#include "db/imDB.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

constexpr int kAccounts = 200;
constexpr int kMovements = 1000000;
constexpr double kGoal = 1.5;

QString AccountID(int i) { return QStringLiteral("ACC%1").arg(i, 3, 10, QLatin1Char('0')); }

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
    QRandomGenerator random(20240101);
    const QDate first(2020, 1, 1);
    for (int m = 0; m < kMovements; ++m) {
        const QByteArray account = AccountID(static_cast<int>(random.bounded(kAccounts))).toUtf8();
        const QByteArray date = first.addDays(random.bounded(5 * 365)).toString(Qt::ISODate).toUtf8();
        const double amount = (static_cast<qint64>(random.bounded(200000)) - 100000) / 100.0;
        sqlite3_bind_int64(insert, 1, m / 2 + 1);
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
    QCoreApplication app(argc, argv);
    const BenchBook::Home home;

    const auto book = BenchBook::MakeBook(QStringLiteral("Bench"), BuildBook);
    if (!book)
        return 1;
    const QString& file = book->file;
    std::printf("Book of %d movements over %d accounts built in %.1f s (%s)\n", kMovements, kAccounts,
                book->seconds, qPrintable(file));

    sqlite3* raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);

    // Every account's current balance.
    QVector<Currency> ours(kAccounts);
    const double oursBalances = BenchTiming::BestOf([&] {
        for (int i = 0; i < kAccounts; ++i)
            ours[i] = DBModule::CurrentBalance(AccountID(i));
    });
    QVector<Currency> theirs(kAccounts);
    const double rawBalances = BenchTiming::BestOf([&] {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw,
                           "SELECT Accounts.acctID, Accounts.opBal + (SELECT Total(AcMov.TrnAmt) FROM AcMov "
                           "WHERE AcMov.AcctID = Accounts.acctID) FROM Accounts",
                           -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const int i = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))).mid(3).toInt();
            theirs[i] = Currency::FromDouble(sqlite3_column_double(stmt, 1));
        }
        sqlite3_finalize(stmt);
    });
    const bool sameBalances = ours == theirs;
    BenchTiming::Report("CurrentBalance of every account (200)", oursBalances, rawBalances, kGoal);

    // One month of one account's movements, for every account in turn.
    const QDate from(2022, 6, 1);
    const QDate to(2022, 6, 30);
    const QString ledger = QStringLiteral(
        "Select * FROM AllMovements WHERE AllMovements.AcctID = '[a]' AND AllMovements.DtPosted BETWEEN '[d1]' AND '[d2]'");
    qint64 oursRows = 0;
    const double oursMonth = BenchTiming::BestOf([&] {
        oursRows = 0;
        for (int i = 0; i < kAccounts; ++i) {
            RecordSetPtr rs = DBModule::SQLSelect(ledger, {{QStringLiteral("[a]"), AccountID(i)},
                                                          {QStringLiteral("[d1]"), from},
                                                          {QStringLiteral("[d2]"), to}});
            // The record set already holds every value of every row, as the raw loop reads them.
            oursRows += rs ? rs->RecordCount() : 0;
        }
    });
    qint64 rawRows = 0;
    const double rawMonth = BenchTiming::BestOf([&] {
        rawRows = 0;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw,
                           "Select * FROM AllMovements WHERE AllMovements.AcctID = ? AND AllMovements.DtPosted BETWEEN ? AND ?",
                           -1, &stmt, nullptr);
        for (int i = 0; i < kAccounts; ++i) {
            const QByteArray account = AccountID(i).toUtf8();
            sqlite3_bind_text(stmt, 1, account.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, "2022-06-01", -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 3, "2022-06-30", -1, SQLITE_STATIC);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    sqlite3_column_text(stmt, c);
                ++rawRows;
            }
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    });
    BenchTiming::Report("One month of one account's movements (x200)", oursMonth, rawMonth, kGoal);
    sqlite3_close(raw);

    std::printf("Results agree: balances %s, movement rows %lld / %lld\n", sameBalances ? "yes" : "NO",
                static_cast<long long>(oursRows), static_cast<long long>(rawRows));
    imDB::db->Close();
    return sameBalances && oursRows == rawRows ? 0 : 1;
}
