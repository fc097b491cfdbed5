// Times the fill of the shown ledger lists on a 1,000,000-movement SQLite book against the
// engine alone reading the same rows, in alternation: the movements list of one account
// over a range of 100,000 movements, and a month of 3,000 movements in the month ledger.
// The memory is the peak during the 100,000-row fill.
#include "BenchBook.h"
#include "BenchTiming.h"
#include "SourcePaths.h"
#include "core/Common.h"
#include "core/mavaFolders.h"
#include "controls/TypedListGrid.h"
#include "db/DBAccounts.h"
#include "db/DBModule.h"
#include "db/imDB.h"
#include "ui/main/ccActData.h"
#include "ui/main/ccMovements.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMovements = 1000000;
constexpr int kRangeMovements = 100000;   // of the account "BIG" in 2024
constexpr int kMonthMovements = 3000;     // of the account "MONTH" in June 2024
constexpr int kOtherAccounts = 198;
constexpr double kGoal = 2.0;
constexpr double kMemoryGoalMB = 100.0;
const QDate kRangeFirst(2024, 1, 1);
const QDate kRangeLast(2024, 12, 31);
const QDate kMonthFirst(2024, 6, 1);
const QDate kMonthLast(2024, 6, 30);

QString OtherID(int i) { return QStringLiteral("ACC%1").arg(i, 3, 10, QLatin1Char('0')); }

struct Planned
{
    QDate date;
    int account;   // -1 BIG, -2 MONTH, else an other account
};

QByteArray AccountText(int account)
{
    if (account == -1)
        return "BIG";
    if (account == -2)
        return "MONTH";
    return OtherID(account).toUtf8();
}

bool BuildBook(const QString& file)
{
    const auto add = [](const QString& id, const QString& name, const char* type) {
        DBAccounts a;
        a.acctID = id;
        a.acName = name;
        a.acType = QString::fromLatin1(type);
        a.opBal = Currency::FromUnits(1000);
        return a.SaveData();
    };
    if (!add(QStringLiteral("BIG"), QStringLiteral("Business Current Account"), "B")
        || !add(QStringLiteral("MONTH"), QStringLiteral("Sales of Goods to Trade Customers"), "R"))
        return false;
    for (int i = 0; i < kOtherAccounts; ++i)
        if (!add(OtherID(i), QStringLiteral("Account %1").arg(i), i % 2 ? "B" : "E"))
            return false;

    // The two measured accounts get their movements in and around their periods; the rest
    // is spread over six years and many accounts. Rows go in in date order, as books grow.
    QRandomGenerator random(20241213);
    std::vector<Planned> plan;
    plan.reserve(kMovements);
    const auto day = [&](const QDate& from, const QDate& to) {
        return from.addDays(random.bounded(static_cast<int>(from.daysTo(to)) + 1));
    };
    for (int i = 0; i < kRangeMovements; ++i)
        plan.push_back({day(kRangeFirst, kRangeLast), -1});
    for (int i = 0; i < 20000; ++i)
        plan.push_back({day(QDate(2023, 1, 1), QDate(2023, 12, 31)), -1});
    for (int i = 0; i < kMonthMovements; ++i)
        plan.push_back({day(kMonthFirst, kMonthLast), -2});
    for (int i = 0; i < 9000; ++i) {
        QDate d = day(QDate(2023, 1, 1), QDate(2025, 12, 31));
        if (d >= kMonthFirst && d <= kMonthLast)
            d = d.addMonths(2);
        plan.push_back({d, -2});
    }
    while (plan.size() < static_cast<size_t>(kMovements))
        plan.push_back({day(QDate(2020, 1, 1), QDate(2025, 12, 31)), static_cast<int>(random.bounded(kOtherAccounts))});
    std::stable_sort(plan.begin(), plan.end(), [](const Planned& a, const Planned& b) { return a.date < b.date; });

    BenchBook::RawWriter raw(file);
    if (!raw.IsOpen())
        return false;
    sqlite3_stmt* insert = raw.Prepare(
        "insert into AcMov(Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, RefNum, Payee, TrnAmt) "
        "values ('BNK', '', ?, ?, ?, '', ?, ?, ?, ?)");
    const char* types[] = {"DEBIT", "CREDIT", "DIRECTDEBIT", "TRANSFER"};
    for (size_t m = 0; m < plan.size(); ++m) {
        const QByteArray account = AccountText(plan[m].account);
        const QByteArray date = plan[m].date.toString(Qt::ISODate).toUtf8();
        const QByteArray reference = QStringLiteral("INV-%1").arg(m, 7, 10, QLatin1Char('0')).toUtf8();
        const QByteArray payee = QStringLiteral("Northern Wholesale Supplier %1").arg(random.bounded(400)).toUtf8();
        const double amount = (static_cast<qint64>(random.bounded(2000000)) - 1000000) / 100.0;
        sqlite3_bind_int64(insert, 1, static_cast<qint64>(m / 2 + 1));
        sqlite3_bind_text(insert, 2, account.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, types[m % 4], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, reference.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 6, payee.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 7, amount);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    return raw.Commit();
}

// What a fill reads, stepped by the engine alone: the balance brought forward and the
// period's movements, every column of every row. Gives the rows and the closing balance.
std::pair<qint64, Currency> EngineRead(const BenchBook::Engine& engine, const QString& account, const QDate& from,
                                       const QDate& to)
{
    const QByteArray a = account.toUtf8();
    const QByteArray f = from.toString(Qt::ISODate).toUtf8();
    const QByteArray t = to.addDays(1).toString(Qt::ISODate).toUtf8();
    Currency balance;
    engine.Read("SELECT Accounts.opBal + (SELECT Total(AcMov.TrnAmt) FROM AcMov WHERE AcMov.AcctID = ? "
                "AND AcMov.DtPosted < ?) FROM Accounts WHERE Accounts.acctID = ?",
                {a, f, a}, [&](sqlite3_stmt* stmt) { balance = Currency::FromDouble(sqlite3_column_double(stmt, 0)); });
    const qint64 rows = engine.Read("Select * FROM AcMov WHERE AcMov.AcctID = ? AND AcMov.DtPosted >= ? AND "
                                    "AcMov.DtPosted < ? ORDER BY AcMov.DtPosted, AcMov.mKey",
                                    {a, f, t}, [&](sqlite3_stmt* stmt) {
                                        balance += Currency::FromDouble(sqlite3_column_double(stmt, 10));
                                    });
    return {rows, balance};
}

void Settle()
{
    QApplication::processEvents();   // the rows reach the view and the repaint the user waits for
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchBook::Home home;
    Common::YearStart = QDate(2024, 1, 1);

    const auto book = BenchBook::MakeBook(QStringLiteral("LedgerBench"), BuildBook);
    if (!book)
        return 1;
    const QString& file = book->file;
    std::printf("Book of %d movements built in %.1f s\n", kMovements, book->seconds);
    const BenchBook::Engine engine(file);

    // The movements list of one account over a year of 100,000 movements.
    ccMovements movements;
    movements.SheetType = QStringLiteral("A");
    movements.resize(1000, 700);
    movements.show();
    Settle();
    movements.fromDate()->setDate(kRangeFirst);
    movements.toDate()->setDate(kRangeLast);
    Settle();
    const auto fillRange = [&] {
        movements.SetAccountID(QStringLiteral("BIG"));
        Settle();
    };
    const auto emptyRange = [&] {
        movements.SetAccountID(QString());
        Settle();
        malloc_trim(0);
    };
    fillRange();
    emptyRange();
    const double rangePeak = BenchTiming::PeakAddedMB(fillRange);
    std::pair<qint64, Currency> rangeRead;
    const auto [rangeFill, rangeEngine] = BenchTiming::MedianOfBoth(
        fillRange, [&] { rangeRead = EngineRead(engine, QStringLiteral("BIG"), kRangeFirst, kRangeLast); }, 5);
    SpecialListbox* list = movements.lbM();
    const int rangeRows = list->ListCount();
    const Currency rangeClosing = rangeRows > 0 ? list->CellValueAsCurrency(rangeRows - 1, 8) : Currency();
    std::printf("Movements list: %d rows shown (with the brought-forward row), %lld read by the engine alone; "
                "closing balance %s / %s\n",
                rangeRows, static_cast<long long>(rangeRead.first), qPrintable(rangeClosing.ToText(2)),
                qPrintable(rangeRead.second.ToText(2)));
    BenchTiming::Ratio(QStringLiteral("Ledger page, 100,000 movements"), rangeFill, rangeEngine, kGoal);
    BenchTiming::Result(QStringLiteral("Ledger page, 100,000 movements: peak memory"),
                        QStringLiteral("%1 MB").arg(rangePeak, 0, 'f', 1), QString(), QString(),
                        QStringLiteral("< %1 MB").arg(kMemoryGoalMB), rangePeak < kMemoryGoalMB);

    // A month of 3,000 movements in the month ledger.
    ccActData month;
    month.resize(1000, 700);
    month.show();
    Settle();
    month.txtYear()->setText(QString::number(kMonthFirst.year()));
    month.puMonth()->setCurrentIndex(kMonthFirst.month() - 1);
    Settle();
    std::pair<qint64, Currency> monthRead;
    const auto [monthFill, monthEngine] = BenchTiming::MedianOfBoth(
        [&] {
            month.Update(QStringLiteral("MONTH"));
            Settle();
        },
        [&] { monthRead = EngineRead(engine, QStringLiteral("MONTH"), kMonthFirst, kMonthLast); });
    const int monthRows = month.lbDat()->ListCount();
    const Currency monthClosing = monthRows > 0 ? month.lbDat()->CellValueAsCurrency(monthRows - 1, 5) : Currency();
    std::printf("Month ledger: %d rows shown (with the opening and closing rows), %lld read by the engine alone\n",
                monthRows, static_cast<long long>(monthRead.first));
    BenchTiming::Ratio(QStringLiteral("Month ledger, 3,000 movements"), monthFill, monthEngine, kGoal);

    imDB::db->Close();
    const bool whole = rangeRows == kRangeMovements + 1 && rangeRead.first == kRangeMovements
                       && rangeClosing == rangeRead.second && monthRead.first == kMonthMovements
                       && monthRows == kMonthMovements + 2 && monthClosing == monthRead.second;
    if (!whole)
        BenchTiming::Result(QStringLiteral("Ledger lists agree with the engine"), QStringLiteral("differ"), QString(),
                            QString(), QStringLiteral("same rows"), false);
    return whole ? 0 : 1;
}
