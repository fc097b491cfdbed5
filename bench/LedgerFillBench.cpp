// Times the fill of the shown ledger lists on a 1,000,000-movement SQLite book against the
// engine alone reading the same rows, in alternation: the movements list of one account
// over a range of 100,000 movements, and a month of 3,000 movements in the month ledger.
// The memory is the peak during the 100,000-row fill. Then the widest month the Banking page
// judges its arrangement by, read as the page reads it after a refill of its names: the first
// read of a book just opened, against the engine alone running the same statements on a
// connection just opened, and a refill with the book unchanged, which asks the engine for the
// book's signature alone. Last, one bank entry posted and the open Banking page refilled (its
// widest month and the month shown, where the entry lands), against the engine alone reading
// what the page needs: the signature, the movements the entry added and the month shown.
// Ours and the engine alone run in processes of their own, taking turns on the one book, so
// that neither runs on a heap the other has warmed or fragmented; the engine alone runs the
// pages' statements as our connection prepares them (a trace of both checks it), each
// prepared once, with their values made before its clock starts.
// Last, the first refill of the Ledger work area's two pages (assets and liabilities, expenses
// and revenue), each shown afresh in a process of its own on the book (and again with the book's
// movements read before the clock starts), against the same page of the build whose build folder
// KELVORA_BENCH_BEFORE names. With "--first-refills", the book and that alone.
#include "core/MemoryRoom.h"
#include "BenchBook.h"
#include "BenchTiming.h"
#include "SourcePaths.h"
#include "core/Common.h"
#include "core/mavaFolders.h"
#include "controls/ColumnFitting.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBAccounts.h"
#include "db/DBAcMov.h"
#include "db/DBModule.h"
#include "db/DBTransactions.h"
#include "db/imDB.h"
#include "posting/EntryWriter.h"
#include "ui/main/WidestLedger.h"
#include "ui/main/ccActData.h"
#include "ui/main/ccMovements.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <map>
#include <sqlite3.h>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMovements = 1000000;
constexpr int kRangeMovements = 100000;   // of the account "BIG" in 2024
constexpr int kMonthMovements = 3000;     // of the account "MONTH" in June 2024
constexpr int kOtherAccounts = 198;
constexpr double kGoal = 1.25;
constexpr double kMemoryGoalMB = 100.0;
constexpr int kRounds = 4;       // processes of each kind
constexpr int kPerProcess = 3;   // fills of 100,000 rows timed in each, after one unmeasured
constexpr int kMonthPerProcess = 15;   // fills of a month, a few milliseconds each
constexpr int kWidestPerProcess = 2;   // first reads of the widest month, a book opened for each
constexpr int kRefillPerProcess = 15;  // refills with the book unchanged
constexpr int kPostedPerProcess = 9;   // entries posted, the page refilled after each
constexpr double kRefillGoalMs = 5.0;
const QStringList kWidestTypes = {QStringLiteral("B")};   // the Banking page's
const QDate kRangeFirst(2024, 1, 1);
const QDate kRangeLast(2024, 12, 31);
const QDate kMonthFirst(2024, 6, 1);
const QDate kMonthLast(2024, 6, 30);
const QDate kPostedOn(2024, 6, 14);   // in the month of "BIG" the Banking page shows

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

// The movements' statement as the pages prepare it, kept in the home by the tracing process.
QString MovementsFile(const BenchBook::Home& home) { return QDir(home.path()).filePath(QStringLiteral("movements.sql")); }

// What a fill reads, stepped by the engine alone through every column of every row. Gives
// the rows of movements and the closing balance.
std::pair<qint64, Currency> EngineRead(const BenchBook::Engine& engine, const std::vector<BenchBook::Statement>& statements)
{
    Currency balance;
    qint64 rows = 0;
    for (size_t k = 0; k < statements.size(); ++k) {
        const bool movements = k == 2;
        const qint64 read = engine.Read(statements[k].sql, statements[k].values, [&](sqlite3_stmt* stmt) {
            balance += Currency::FromDouble(sqlite3_column_double(stmt, movements ? 10 : 0));
        });
        if (movements)
            rows = read;
    }
    return {rows, balance};
}

void Settle()
{
    QApplication::processEvents();   // the rows reach the view and the repaint the user waits for
    QApplication::processEvents();
}

// A month panel shown as a page shows it, on the first month of the book.
void ShowFirstMonth(ccActData& month)
{
    month.resize(1000, 700);
    month.show();
    Settle();
    month.txtYear()->setText(QString::number(kMonthFirst.year()));
    month.puMonth()->setCurrentIndex(kMonthFirst.month() - 1);
    Settle();
}

// The two pages of ours, shown, with the fills that are timed.
struct Pages
{
    ccMovements movements;
    ccActData month;

    Pages()
    {
        movements.SheetType = QStringLiteral("A");
        movements.resize(1000, 700);
        movements.show();
        Settle();
        movements.fromDate()->setDate(kRangeFirst);
        movements.toDate()->setDate(kRangeLast);
        Settle();
        ShowFirstMonth(month);
    }
    void FillRange()
    {
        movements.SetAccountID(QStringLiteral("BIG"));
        Settle();
    }
    void EmptyRange()
    {
        movements.SetAccountID(QString());
        Settle();
        malloc_trim(0);
    }
    void FillMonth()
    {
        month.Update(QStringLiteral("MONTH"));
        Settle();
    }
};

double MedianInProcess(const std::function<void()>& work, int times = kPerProcess)
{
    work();
    return BenchTiming::MedianOf(work, times);
}

// What the page does for its widest month after a refill of its names.
void PageWidest(WidestLedger& widest, ccActData& month)
{
    if (widest.Reread(kWidestTypes))
        widest.FillMonth(month.lbDat());
}

// The highest key of the movements, as the engine alone reads it.
qint64 LastMovement(const BenchBook::Engine& engine)
{
    qint64 last = 0;
    engine.Read("SELECT MAX(mKey) FROM AcMov", {}, [&last](sqlite3_stmt* stmt) { last = sqlite3_column_int64(stmt, 0); });
    return last;
}

// A named query as our connection prepares it, its keys bound (and the year start, where it
// compares dates with it).
BenchBook::Statement Named(const char* name, const QList<qint64>& keys = {})
{
    DBModule::Placeholders placeholders = {{QStringLiteral("[d]"), Common::YearStart}};
    for (const qint64 key : keys)
        placeholders.append({QStringLiteral("[t]"), key});
    const auto bound = DBModule::BindPlaceholders(DBModule::GetSQL(QString::fromLatin1(name)), placeholders);
    return BenchBook::AsPrepared(bound.first, bound.second);
}

// The widest month's statements as our connection prepares them, in the order the page runs
// them, for a book whose highest key is `lastMovement`: the signature, then every movement.
std::vector<BenchBook::Statement> WidestStatements(qint64 lastMovement)
{
    return {Named("WidestOpenings"), Named("WidestMovements", {lastMovement})};
}

// What the page reads after an entry was posted: the signature, the movements keyed above
// `before` up to `after`, and the month shown.
std::vector<BenchBook::Statement> PostedStatements(qint64 before, qint64 after, const QByteArray& movements)
{
    std::vector<BenchBook::Statement> statements = {Named("WidestOpenings"), Named("WidestAdded", {before, after})};
    for (BenchBook::Statement& month : BenchBook::LedgerStatements(QStringLiteral("BIG"), kMonthFirst, kMonthLast, movements))
        statements.push_back(std::move(month));
    return statements;
}

// Steps every statement through every column of every row; the rows of the last, the month's movements.
qint64 ReadPosted(const BenchBook::Engine& engine, const std::vector<BenchBook::Statement>& statements)
{
    qint64 rows = 0;
    for (const BenchBook::Statement& statement : statements)
        rows = engine.Read(statement.sql, statement.values);
    return rows;
}

// Posts the `n`th bank entry of a process through our own code, as the Banking daybook does:
// the bank pays an expense in the month the page shows.
bool PostEntry(int n)
{
    const Currency amount = Currency::FromUnits(100 + n);
    DBTransactions header;
    header.DtPosted = kPostedOn;
    header.AcctID = QStringLiteral("BIG");
    header.TrnAmount = -amount;
    header.Origin = QStringLiteral("BNK");
    std::vector<DBAcMov> movements(2);
    for (int i = 0; i < 2; ++i) {
        movements[i].Originator = QStringLiteral("BNK");
        movements[i].AcctID = i ? OtherID(0) : QStringLiteral("BIG");
        movements[i].DtPosted = kPostedOn;
        movements[i].TrnType = QStringLiteral("BANK");
        movements[i].RefNum = QStringLiteral("PAID-%1").arg(n, 5, 10, QLatin1Char('0'));
        movements[i].Payee = QStringLiteral("Northern Wholesale Supplier 7");
        movements[i].TrnAmt = i ? amount : -amount;
    }
    return EntryWriter::SaveEntry(header, movements);
}

// Removes the entries posted, so that every process meets the book as it was built.
bool RemovePosted()
{
    imDB::db->SQLExecute(QStringLiteral("DELETE FROM AcMov WHERE TrnType = ?"), {QStringLiteral("BANK")});
    if (imDB::db->Error())
        return false;
    imDB::db->SQLExecute(QStringLiteral("DELETE FROM Transactions WHERE Origin = ?"), {QStringLiteral("BNK")});
    return !imDB::db->Error();
}

// The Banking page as it stands open: its widest month and the month of "BIG" it shows.
struct BankingPage
{
    ccActData month;
    ccActData widestMonth;
    WidestLedger widest;

    BankingPage()
    {
        ShowFirstMonth(month);
    }
    // The milliseconds the widest month took of it.
    double Refill()
    {
        QElapsedTimer clock;
        clock.start();
        PageWidest(widest, widestMonth);
        const double widestMs = clock.nsecsElapsed() / 1e6;
        month.Update(QStringLiteral("BIG"));
        Settle();
        return widestMs;
    }
};

// The page's first read of a book just opened, and its refills with the book unchanged; the
// width judged by both, which must agree.
void OursWidest()
{
    std::vector<double> first;
    int width = 0;
    for (int i = 0; i < kWidestPerProcess + 1; ++i) {
        if (BenchBook::OpenBook(QStringLiteral("LedgerBench")).isEmpty())
            return;
        ccActData month;
        WidestLedger widest;
        QElapsedTimer clock;
        clock.start();
        PageWidest(widest, month);
        if (i > 0)   // after one unmeasured
            first.push_back(clock.nsecsElapsed() / 1e6);
        width = ColumnFitting::ReadableWidth(month.lbDat());
    }
    BenchBook::Sample("widestFirst", BenchTiming::Median(first));
    ccActData month;
    WidestLedger widest;
    PageWidest(widest, month);
    BenchBook::Sample("widestRefill", MedianInProcess([&] { PageWidest(widest, month); }, kRefillPerProcess));
    BenchBook::Sample("widestSame", width > 0 && ColumnFitting::ReadableWidth(month.lbDat()) == width ? 1 : 0);
}

// The engine alone running the page's statements, every column of every row read: all three on a
// connection just opened, and the signature alone on one that has read them.
void EngineWidest(const QString& file)
{
    const auto read = [](const BenchBook::Engine& engine, const std::vector<BenchBook::Statement>& statements, size_t count) {
        for (size_t k = 0; k < count; ++k)
            engine.Read(statements[k].sql, statements[k].values);
    };
    std::vector<double> first;
    for (int i = 0; i < kWidestPerProcess + 1; ++i) {
        const BenchBook::Engine engine(file);
        const std::vector<BenchBook::Statement> statements = WidestStatements(LastMovement(engine));
        QElapsedTimer clock;
        clock.start();
        read(engine, statements, statements.size());
        if (i > 0)
            first.push_back(clock.nsecsElapsed() / 1e6);
    }
    BenchBook::Sample("widestFirst", BenchTiming::Median(first));
    const BenchBook::Engine engine(file);
    const std::vector<BenchBook::Statement> statements = WidestStatements(LastMovement(engine));
    read(engine, statements, statements.size());
    BenchBook::Sample("widestRefill", MedianInProcess([&] { read(engine, statements, 1); }, kRefillPerProcess));
}

// Entries posted one after another, the open Banking page refilled after each.
void OursPosted()
{
    if (BenchBook::OpenBook(QStringLiteral("LedgerBench")).isEmpty())
        return;
    BankingPage page;
    page.Refill();   // the book read whole, as the page opened
    std::vector<double> refills;
    std::vector<double> widest;
    for (int n = 0; n < kPostedPerProcess; ++n) {
        if (!PostEntry(n))
            return;
        QElapsedTimer clock;
        clock.start();
        widest.push_back(page.Refill());
        refills.push_back(clock.nsecsElapsed() / 1e6);
    }
    if (RemovePosted()) {
        BenchBook::Sample("posted", BenchTiming::Median(refills));
        BenchBook::Sample("postedWidest", BenchTiming::Median(widest));
    }
}

// The same entries posted through our code, and the engine alone reading what the page needs.
void EnginePosted(const QString& file, const QByteArray& movements)
{
    if (BenchBook::OpenBook(QStringLiteral("LedgerBench")).isEmpty())
        return;
    const BenchBook::Engine engine(file);
    std::vector<double> reads;
    for (int n = 0; n < kPostedPerProcess; ++n) {
        const qint64 before = LastMovement(engine);
        if (!PostEntry(n))
            return;
        const std::vector<BenchBook::Statement> statements = PostedStatements(before, LastMovement(engine), movements);
        QElapsedTimer clock;
        clock.start();
        ReadPosted(engine, statements);
        reads.push_back(clock.nsecsElapsed() / 1e6);
    }
    if (RemovePosted())
        BenchBook::Sample("posted", BenchTiming::Median(reads));
    imDB::db->Close();
}

int OursProcess()
{
    if (BenchBook::OpenBook(QStringLiteral("LedgerBench")).isEmpty())
        return 1;
    Pages pages;
    pages.FillRange();
    pages.EmptyRange();
    {
        // A page opened anew, once the book has been read: an emptied list keeps its room for
        // the next fill, so only a new one shows all the memory a list of these rows holds.
        Pages fresh;
        BenchBook::Sample("peak", BenchTiming::PeakAddedMB([&] { fresh.FillRange(); }));
    }
    BenchBook::Sample("range", MedianInProcess([&] { pages.FillRange(); }));
    SpecialListbox* list = pages.movements.lbM();
    const int rangeRows = list->ListCount();
    BenchBook::Sample("rangeRows", rangeRows);
    BenchBook::Sample("rangeClosing", rangeRows > 0 ? list->CellValueAsCurrency(rangeRows - 1, 8).ToDouble() : 0);
    BenchBook::Sample("month", MedianInProcess([&] { pages.FillMonth(); }, kMonthPerProcess));
    const int monthRows = pages.month.lbDat()->ListCount();
    BenchBook::Sample("monthRows", monthRows);
    BenchBook::Sample("monthClosing", monthRows > 0 ? pages.month.lbDat()->CellValueAsCurrency(monthRows - 1, 5).ToDouble() : 0);
    OursWidest();
    OursPosted();
    imDB::db->Close();
    return 0;
}

int EngineProcess(const BenchBook::Home& home)
{
    const QString file = BenchBook::OpenBook(QStringLiteral("LedgerBench"));
    if (file.isEmpty())
        return 1;
    imDB::db->Close();
    QFile traced(MovementsFile(home));
    if (!traced.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray movements = traced.readAll();
    const BenchBook::Engine engine(file);
    const auto range = BenchBook::LedgerStatements(QStringLiteral("BIG"), kRangeFirst, kRangeLast, movements);
    const auto month = BenchBook::LedgerStatements(QStringLiteral("MONTH"), kMonthFirst, kMonthLast, movements);
    std::pair<qint64, Currency> read;
    BenchBook::Sample("range", MedianInProcess([&] { read = EngineRead(engine, range); }));
    BenchBook::Sample("rangeRows", double(read.first + 1));   // and the brought-forward row ours shows
    BenchBook::Sample("rangeClosing", read.second.ToDouble());
    BenchBook::Sample("month", MedianInProcess([&] { read = EngineRead(engine, month); }, kMonthPerProcess));
    BenchBook::Sample("monthRows", double(read.first + 2));   // and the opening and closing rows
    BenchBook::Sample("monthClosing", read.second.ToDouble());
    EngineWidest(file);
    EnginePosted(file, movements);
    return 0;
}

// One fill of each page traced, and the engine's reads of the same: the baseline must run
// the statements the pages send. Leaves the movements' text for the engine's processes.
int TraceProcess(const BenchBook::Home& home)
{
    const QString file = BenchBook::OpenBook(QStringLiteral("LedgerBench"));
    if (file.isEmpty())
        return 1;
    Pages pages;
    std::map<std::string, qint64> range;
    std::map<std::string, qint64> month;
    {
        const BenchBook::Trace trace(BenchBook::OurHandle());
        pages.FillRange();
        range = trace.counts;
    }
    {
        const BenchBook::Trace trace(BenchBook::OurHandle());
        pages.FillMonth();
        month = trace.counts;
    }
    const QByteArray movements = BenchBook::TracedText(range, "Select * FROM AcMov");
    QFile out(MovementsFile(home));
    if (movements.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(movements) != movements.size())
        return 1;
    out.close();
    const BenchBook::Engine engine(file);
    bool same = true;
    for (const auto& [what, ours, account, from, to] :
         {std::tuple{"Ledger page", range, QStringLiteral("BIG"), kRangeFirst, kRangeLast},
          std::tuple{"Month ledger", month, QStringLiteral("MONTH"), kMonthFirst, kMonthLast}}) {
        const BenchBook::Trace trace(engine.Handle());
        EngineRead(engine, BenchBook::LedgerStatements(account, from, to, movements));
        same = BenchBook::RunsOurStatements(what, ours, trace.counts) && same;
    }
    // The widest month's first read, and a refill with the book unchanged.
    std::map<std::string, qint64> widestFirst;
    std::map<std::string, qint64> widestRefill;
    {
        ccActData widestMonth;
        WidestLedger widest;
        {
            const BenchBook::Trace trace(BenchBook::OurHandle(), true);
            PageWidest(widest, widestMonth);
            widestFirst = trace.counts;
        }
        const BenchBook::Trace trace(BenchBook::OurHandle(), true);
        PageWidest(widest, widestMonth);
        widestRefill = trace.counts;
    }
    const std::vector<BenchBook::Statement> widest = WidestStatements(LastMovement(engine));
    for (const auto& [what, ours, count] : {std::tuple{"Widest month, first read", widestFirst, widest.size()},
                                            std::tuple{"Widest month, refill", widestRefill, size_t(1)}}) {
        const BenchBook::Trace trace(engine.Handle(), true);
        for (size_t k = 0; k < count; ++k)
            engine.Read(widest[k].sql, widest[k].values);
        same = BenchBook::RunsOurStatements(what, ours, trace.counts) && same;
    }
    // The Banking page refilled after an entry was posted.
    {
        BankingPage page;
        page.Refill();
        const qint64 before = LastMovement(engine);
        std::map<std::string, qint64> posted;
        if (!PostEntry(0))
            return 1;
        {
            const BenchBook::Trace trace(BenchBook::OurHandle(), true);
            page.Refill();
            posted = trace.counts;
        }
        const std::vector<BenchBook::Statement> statements = PostedStatements(before, LastMovement(engine), movements);
        const BenchBook::Trace trace(engine.Handle(), true);
        const qint64 rows = ReadPosted(engine, statements);
        same = BenchBook::RunsOurStatements("Banking page refilled after a posting", posted, trace.counts) && same;
        // The month shown holds the entry, as the engine reads it: with its opening and closing rows.
        if (page.month.lbDat()->ListCount() != rows + 2) {
            std::printf("Banking page refilled after a posting: %d rows shown, %lld read by the engine alone\n",
                        page.month.lbDat()->ListCount(), static_cast<long long>(rows));
            same = false;
        }
        same = RemovePosted() && same;
    }
    BenchBook::Sample("same", same ? 1 : 0);
    imDB::db->Close();
    return 0;
}

// The first refill of each page of the Ledger work area shown afresh, each in a process of its
// own on the book built, that it has not read: ours against the same page of the build whose
// build folder KELVORA_BENCH_BEFORE names (kelvora_ledger_first_refill built there), the two in
// turns, on the processor every process of this benchmark runs on; without it, ours alone.
bool FirstRefills(const QString& file)
{
    constexpr int kProcesses = 9;
    const QString before = qEnvironmentVariable("KELVORA_BENCH_BEFORE");
    const QString program = QStringLiteral("kelvora_ledger_first_refill");
    const QString ours = QDir(QCoreApplication::applicationDirPath()).filePath(program);
    const QString theirs = before.isEmpty() ? QString() : QDir(before).filePath(QStringLiteral("bench/") + program);
    // The build before reads books up to level 10: it is given a copy taken back to it. Levels 11
    // and 12 ask nothing of a book in one file.
    const QString book = QStringLiteral("LedgerBench");
    const QString beforeBook = QStringLiteral("LedgerBenchBefore");
    if (!theirs.isEmpty()) {
        const QFileInfo info(file);
        const QString copy = info.dir().filePath(info.fileName().replace(book, beforeBook));
        QFile::remove(copy);
        sqlite3* db = nullptr;
        const bool copied = QFile::copy(file, copy) && sqlite3_open(QFile::encodeName(copy).constData(), &db) == SQLITE_OK
                            && sqlite3_exec(db, "UPDATE DBInfo SET GNumber = 10 WHERE mKey = 1", nullptr, nullptr, nullptr)
                                   == SQLITE_OK;
        sqlite3_close(db);
        if (!copied) {
            std::fprintf(stderr, "the book could not be taken back to level 10 for the build before\n");
            return false;
        }
    }
    bool agree = true;
    double processorMs = -1;   // of the last run: the processor time of the refill's own thread
    // The refill's milliseconds by the wall; -1 where it did not run.
    const auto run = [&](const QString& path, const QString& name, const QString& page, bool kept) {
        QProcess process;
        const int processor = BenchBook::PinnedProcessor();
        process.setChildProcessModifier([processor] { BenchBook::RunOnPinnedProcessor(processor); });
        process.start(path, kept ? QStringList{name, page, QStringLiteral("kept")} : QStringList{name, page});
        process.waitForFinished(600000);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        static const QRegularExpression first(QStringLiteral("^FIRST ([0-9.]+)$"), QRegularExpression::MultilineOption);
        static const QRegularExpression cpu(QStringLiteral("^CPU ([0-9.]+)$"), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = first.match(out);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !m.hasMatch()) {
            std::fprintf(stderr, "%s did not run (exit %d): %s %s\n", qPrintable(path), process.exitCode(), qPrintable(out),
                         qPrintable(QString::fromUtf8(process.readAllStandardError()).right(2000)));
            agree = false;
            return -1.0;
        }
        std::printf("  %s %s%s: first refill %s ms, processor %s ms\n", qPrintable(path), qPrintable(page),
                    kept ? " kept" : "", qPrintable(m.captured(1)), qPrintable(cpu.match(out).captured(1)));
        processorMs = cpu.match(out).captured(1).toDouble();
        return m.captured(1).toDouble();
    };
    // Each page on a book its process has not read, and then on one whose movements the process
    // read for the ledgers before the clock started (as another page would have): the refill's
    // own measuring of what was read, which the reading of a book that outgrows the engine's
    // cache hides on a busy machine.
    const QString assets = QStringLiteral("Ledger page (assets and liabilities): first refill");
    const QString expenses = QStringLiteral("Ledger page of expenses and revenue: first refill");
    const QString afresh = QStringLiteral(" shown afresh");
    const QString read = QStringLiteral(", the book's movements read");
    const std::tuple<QString, bool, QString> pages[] = {{QStringLiteral("A"), false, assets + afresh},
                                                        {QStringLiteral("E"), false, expenses + afresh},
                                                        {QStringLiteral("A"), true, assets + read},
                                                        {QStringLiteral("E"), true, expenses + read}};
    for (const auto& [page, kept, what] : pages) {
        std::vector<double> oursMs, theirsMs, oursProcessor, theirsProcessor;
        for (int round = 0; round < kProcesses; ++round) {
            for (int which = 0; which < 2; ++which) {
                if ((which == 0) == (round % 2 == 0)) {
                    oursMs.push_back(run(ours, book, page, kept));
                    oursProcessor.push_back(processorMs);
                } else if (!theirs.isEmpty()) {
                    theirsMs.push_back(run(theirs, beforeBook, page, kept));
                    theirsProcessor.push_back(processorMs);
                }
            }
        }
        const QString name = what + QStringLiteral(", 1,000,000 movements");
        BenchTiming::AgainstBefore(name, oursMs, theirsMs, !theirs.isEmpty());
        // On a machine others share the wall takes their turns too; the processor time is the
        // refill's own.
        const double oursCpu = BenchTiming::Median(oursProcessor);
        const double theirsCpu = BenchTiming::Median(theirsProcessor);
        BenchTiming::Info(name + QStringLiteral(": processor time"), BenchTiming::Ms(oursCpu),
                          theirs.isEmpty() ? QString() : BenchTiming::Ms(theirsCpu) + QStringLiteral(" the build before"),
                          theirs.isEmpty() || theirsCpu <= 0 ? QString()
                                                             : QString::number(oursCpu / theirsCpu, 'f', 2) + u'x');
    }
    return agree;
}

} // namespace

int main(int argc, char** argv)
{
    MemoryRoom::SetUpProcess();   // as the program's process is set up
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchBook::Home home;
    Common::YearStart = QDate(2024, 1, 1);
    const QStringList arguments = app.arguments().mid(1);
    if (!arguments.isEmpty() && arguments[0] != u"--first-refills") {
        return arguments[0] == u"--ours"     ? OursProcess()
               : arguments[0] == u"--engine" ? EngineProcess(home)
               : arguments[0] == u"--trace"  ? TraceProcess(home)
                                             : 2;
    }

    const auto book = BenchBook::MakeBook(QStringLiteral("LedgerBench"), BuildBook);
    if (!book)
        return 1;
    imDB::db->Close();
    if (arguments.contains(QStringLiteral("--first-refills")))
        return FirstRefills(book->file) ? 0 : 1;
    std::printf("Book of %d movements built in %.1f s; %d processes of ours and of the engine alone, taking turns,\n"
                "each the median of %d fills (of a month %d) after one unmeasured\n", kMovements, book->seconds, kRounds, kPerProcess,
                kMonthPerProcess);
    const auto traced = BenchBook::RunSelf({QStringLiteral("--trace")});
    const bool sameStatements = traced.count("same") && traced.at("same") == 1;
    std::map<std::string, std::vector<double>> ours;
    std::map<std::string, std::vector<double>> alone;
    for (int round = 0; round < kRounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            const bool isOurs = (which == 0) == (round % 2 == 0);
            const auto figures = BenchBook::RunSelf({isOurs ? QStringLiteral("--ours") : QStringLiteral("--engine")});
            if (figures.empty())
                return 1;
            for (const auto& [name, value] : figures)
                (isOurs ? ours : alone)[name].push_back(value);
        }
    }
    const auto median = [](std::map<std::string, std::vector<double>>& figures, const char* name) {
        return BenchTiming::Median(figures[name]);
    };
    std::printf("Movements list: %.0f rows shown (with the brought-forward row), %.0f by the engine alone; "
                "closing balance %.2f / %.2f\n", median(ours, "rangeRows"), median(alone, "rangeRows"),
                median(ours, "rangeClosing"), median(alone, "rangeClosing"));
    std::printf("Month ledger: %.0f rows shown (with the opening and closing rows), %.0f by the engine alone; "
                "closing balance %.2f / %.2f\n", median(ours, "monthRows"), median(alone, "monthRows"),
                median(ours, "monthClosing"), median(alone, "monthClosing"));
    BenchTiming::Ratio(QStringLiteral("Ledger page, 100,000 movements"), median(ours, "range"), median(alone, "range"),
                       kGoal, QStringLiteral("engine alone, own process"));
    const double peak = median(ours, "peak");
    BenchTiming::Result(QStringLiteral("Ledger page, 100,000 movements: peak memory"),
                        QStringLiteral("%1 MB").arg(peak, 0, 'f', 1), QString(), QString(),
                        QStringLiteral("< %1 MB").arg(kMemoryGoalMB), peak < kMemoryGoalMB);
    BenchTiming::Ratio(QStringLiteral("Month ledger, 3,000 movements"), median(ours, "month"), median(alone, "month"),
                       kGoal, QStringLiteral("engine alone, own process"));
    BenchTiming::Ratio(QStringLiteral("Widest month of a page, first read"), median(ours, "widestFirst"),
                       median(alone, "widestFirst"), kGoal, QStringLiteral("engine alone, own process"));
    BenchTiming::Ratio(QStringLiteral("Banking page refilled after one entry posted, 1,000,000 movements"),
                       median(ours, "posted"), median(alone, "posted"), kGoal,
                       QStringLiteral("engine alone: signature, movements added, month shown"));
    BenchTiming::Info(QStringLiteral("Banking page refilled after one entry posted: its widest month"),
                      BenchTiming::Ms(median(ours, "postedWidest")));
    const double refill = median(ours, "widestRefill");
    BenchTiming::Result(QStringLiteral("Widest month of a page, refill, book unchanged"), BenchTiming::Ms(refill),
                        BenchTiming::Ms(median(alone, "widestRefill")) + QStringLiteral(" engine alone, signature"),
                        QString(), QStringLiteral("< %1 ms").arg(kRefillGoalMs), refill < kRefillGoalMs);
    const bool whole = ours["rangeRows"] == std::vector<double>(kRounds, kRangeMovements + 1)
                       && alone["rangeRows"] == ours["rangeRows"] && ours["rangeClosing"] == alone["rangeClosing"]
                       && ours["monthRows"] == std::vector<double>(kRounds, kMonthMovements + 2)
                       && alone["monthRows"] == ours["monthRows"] && ours["monthClosing"] == alone["monthClosing"]
                       && ours["widestSame"] == std::vector<double>(kRounds, 1);
    if (!whole)
        BenchTiming::Result(QStringLiteral("Ledger lists agree with the engine"), QStringLiteral("differ"), QString(),
                            QString(), QStringLiteral("same rows"), false);
    if (!sameStatements)
        BenchTiming::Result(QStringLiteral("Ledger lists: the baseline runs the pages' statements"), QStringLiteral("differ"),
                            QString(), QString(), QStringLiteral("same statements"), false);
    const bool refilled = FirstRefills(book->file);
    return whole && sameStatements && refilled ? 0 : 1;
}
