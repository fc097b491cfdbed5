// Times the refill of the shown Sales and Bank daybooks, 100,000 entries each in the month
// shown, on a SQLite book of 1,000,000 movements against the engine alone reading the
// page's statements, in alternation; and the peak memory of a refill. The engine alone runs
// the statements as our connection prepares them (a trace of both checks it), each prepared once.
#include "core/MemoryRoom.h"
#include "BenchBook.h"
#include "BenchTiming.h"
#include "SourcePaths.h"
#include "core/Common.h"
#include "core/mavaFolders.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBAccounts.h"
#include "db/DBModule.h"
#include "db/DaybookRows.h"
#include "db/imDB.h"
#include "ui/daybooks/ccBankDaybook.h"
#include "ui/daybooks/ccSalesDaybook.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kMovements = 1000000;
constexpr int kMonthEntries = 100000;   // of each daybook, in the month shown
constexpr double kGoal = 1.25;
constexpr double kMemoryGoalMB = 100.0;
const QDate kMonthFirst(2022, 6, 1);
const QDate kMonthLast(2022, 6, 30);

struct Writer
{
    sqlite3* db = nullptr;
    sqlite3_stmt* header = nullptr;
    sqlite3_stmt* movement = nullptr;
    qint64 key = 0;
    qint64 movements = 0;

    void Header(const QByteArray& date, const char* origin, const char* account, double amount, const char* json)
    {
        ++key;
        sqlite3_bind_int64(header, 1, key);
        sqlite3_bind_text(header, 2, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(header, 3, json, -1, SQLITE_STATIC);
        sqlite3_bind_text(header, 4, account, -1, SQLITE_STATIC);
        sqlite3_bind_double(header, 5, amount);
        sqlite3_bind_text(header, 6, json[0] ? "STANDARD" : "", -1, SQLITE_STATIC);
        sqlite3_bind_text(header, 7, origin, -1, SQLITE_STATIC);
        sqlite3_step(header);
        sqlite3_reset(header);
    }
    void Movement(const QByteArray& date, const char* origin, const char* account, double amount, const char* type)
    {
        ++movements;
        sqlite3_bind_text(movement, 1, origin, -1, SQLITE_STATIC);
        sqlite3_bind_int64(movement, 2, key);
        sqlite3_bind_text(movement, 3, account, -1, SQLITE_STATIC);
        sqlite3_bind_text(movement, 4, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(movement, 5, type, -1, SQLITE_STATIC);
        sqlite3_bind_double(movement, 6, amount);
        sqlite3_step(movement);
        sqlite3_reset(movement);
    }
    // A sale of 120.00 split 100 / 20, or a bank payment of 35.00.
    void Sale(const QByteArray& date)
    {
        Header(date, "SDB", "DEBTORS", 120.0, "Retail Sales");
        Movement(date, "SDB", "DEBTORS", 120.0, "SALES");
        Movement(date, "SDB", "VAT", -20.0, "SALES");
        Movement(date, "SDB", "SALES", -100.0, "SALES");
    }
    void Payment(const QByteArray& date)
    {
        Header(date, "BNK", "BANK", -35.0, "");
        Movement(date, "BNK", "BANK", -35.0, "BANK");
        Movement(date, "BNK", "BANKCHARGES", 35.0, "BANK");
    }
};

bool BuildBook(const QString& file)
{
    const std::vector<std::tuple<const char*, const char*, const char*>> accounts = {
        {"DEBTORS", "Trade Debtors", "A"}, {"BANK", "Business Current Account", "B"},
        {"VAT", "VAT Control Account", "L"}, {"SALES", "Sales", "R"}, {"BANKCHARGES", "Bank Charges", "E"}};
    for (const auto& [id, name, type] : accounts) {
        DBAccounts a;
        a.acctID = QString::fromLatin1(id);
        a.acName = QString::fromLatin1(name);
        a.acType = QString::fromLatin1(type);
        if (!a.SaveData())
            return false;
    }
    Writer w;
    if (sqlite3_open(QFile::encodeName(file).constData(), &w.db) != SQLITE_OK)
        return false;
    sqlite3_exec(w.db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(w.db,
                       "insert into Transactions(mKey, DtPosted, JSONRef, AcctID, TrnAmount, Posted, VATBasis, Origin) "
                       "values (?, ?, ?, ?, ?, 'Y', ?, ?)",
                       -1, &w.header, nullptr);
    sqlite3_prepare_v2(w.db,
                       "insert into AcMov(Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, RefNum, Payee, "
                       "TrnAmt) values (?1, '', ?2, ?3, ?4, '', ?5, 'REF', 'A payee of the bench', ?6)",
                       -1, &w.movement, nullptr);
    for (int i = 0; i < kMonthEntries; ++i) {
        const QByteArray day = kMonthFirst.addDays(i % 30).toString(Qt::ISODate).toUtf8();
        w.Sale(day);
        w.Payment(day);
    }
    // The rest of the book lies in other months of five years.
    QRandomGenerator random(20240101);
    const QDate first(2020, 1, 1);
    while (w.movements < kMovements) {
        QDate date = first.addDays(random.bounded(5 * 365));
        if (date >= kMonthFirst && date <= kMonthLast)
            date = date.addMonths(1);
        const QByteArray day = date.toString(Qt::ISODate).toUtf8();
        if (random.bounded(2) == 0)
            w.Sale(day);
        else
            w.Payment(day);
    }
    sqlite3_finalize(w.header);
    sqlite3_finalize(w.movement);
    const bool ok = sqlite3_exec(w.db, "COMMIT; ANALYZE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(w.db);
    return ok;
}

// The page's two statements as our connection prepares them (the folds it leaves out left
// out), with their values as text: made once, before any clock starts.
std::vector<BenchBook::Statement> PageStatements(const QString& query, const QString& origin)
{
    std::vector<BenchBook::Statement> page;
    const std::vector<std::pair<QString, DBModule::Placeholders>> statements = {
        {query, {{"[s]", kMonthFirst.toString(Qt::ISODate)}, {"[e]", kMonthLast.toString(Qt::ISODate)}}},
        {QStringLiteral("DaybookPostTo"),
         {{"[o]", origin}, {"[s]", kMonthFirst.toString(Qt::ISODate)}, {"[e]", kMonthLast.toString(Qt::ISODate)}}}};
    for (const auto& [name, values] : statements) {
        const auto bound = DBModule::BindPlaceholders(DBModule::GetSQL(name), values);
        page.push_back(BenchBook::AsPrepared(bound.first, bound.second));
    }
    return page;
}

// The page's statements stepped by the engine alone, each prepared once, through every column of every row.
qint64 EngineRead(const BenchBook::Engine& engine, const std::vector<BenchBook::Statement>& statements)
{
    qint64 rows = 0;
    for (const BenchBook::Statement& statement : statements) {
        const qint64 read = engine.Read(statement.sql, statement.values);
        rows = read < 0 || rows < 0 ? -1 : rows + read;
    }
    return rows;
}

// The page shown with the month of the benchmark.
void ShowMonth(ccDaybook& page)
{
    page.resize(1000, 700);
    page.show();
    QApplication::processEvents();
    page.puMonth()->setCurrentIndex(kMonthFirst.month() - 1);
    page.txtYear()->setText(QString::number(kMonthFirst.year()));
}

// `fresh` is a page of the same kind not shown before, for the memory: an emptied list
// keeps its room for the next fill, so only a new one shows all the memory its rows take.
bool Measure(const QString& what, ccDaybook& page, ccDaybook& fresh, const BenchBook::Engine& engine,
             const QString& query, const QString& origin)
{
    ShowMonth(page);
    const auto refill = [&] {
        page.Update();
        QApplication::processEvents();   // the repaint the user waits for
    };
    // One refill and one baseline read traced: the baseline must run the statements the page sends.
    const std::vector<BenchBook::Statement> statements = PageStatements(query, origin);
    std::map<std::string, qint64> oursRun;
    std::map<std::string, qint64> baselineRun;
    {
        const BenchBook::Trace trace(BenchBook::OurHandle());
        refill();
        oursRun = trace.counts;
    }
    {
        const BenchBook::Trace trace(engine.Handle());
        EngineRead(engine, statements);
        baselineRun = trace.counts;
    }
    const bool same = BenchBook::RunsOurStatements(qPrintable(what), oursRun, baselineRun);
    page.lbT()->DeleteAllRows();
    QApplication::processEvents();
    malloc_trim(0);
    const double peak = BenchTiming::PeakAddedMB([&] {
        ShowMonth(fresh);
        fresh.Update();
        QApplication::processEvents();
    });
    qint64 engineRows = 0;
    const auto [ours, alone] = BenchTiming::MedianOfBoth(refill, [&] { engineRows = EngineRead(engine, statements); }, 5);
    const int rows = page.lbT()->ListCount();
    std::printf("%s: %d rows listed; the engine alone read %lld rows of its two statements\n", qPrintable(what), rows,
                static_cast<long long>(engineRows));
    BenchTiming::Ratio(what + QStringLiteral(", 100,000 entries"), ours, alone, kGoal);
    BenchTiming::Result(what + QStringLiteral(", 100,000 entries: peak memory"), QStringLiteral("%1 MB").arg(peak, 0, 'f', 1),
                        QString(), QString(), QStringLiteral("< %1 MB").arg(kMemoryGoalMB), peak < kMemoryGoalMB);
    if (!same)
        BenchTiming::Result(what + QStringLiteral(": the baseline runs the page's statements"), QStringLiteral("differ"),
                            QString(), QString(), QStringLiteral("same statements"), false);
    return rows == kMonthEntries;
}

} // namespace

int main(int argc, char** argv)
{
    MemoryRoom::SetUpProcess();   // as the program's process is set up
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchBook::Home home;
    Common::VATAccount = QStringLiteral("VAT");
    Common::VATRates = {{"STANDARD", "Standard 20%", 20}};

    const auto book = BenchBook::MakeBook(QStringLiteral("DaybookBench"), BuildBook);
    if (!book)
        return 1;
    const QString& file = book->file;
    std::printf("Book of %d movements, %d sales and %d bank entries in June 2022, built in %.1f s\n", kMovements,
                kMonthEntries, kMonthEntries, book->seconds);

    const BenchBook::Engine engine(file);
    ccSalesDaybook sales;
    ccSalesDaybook salesFresh;
    ccBankDaybook bank;
    ccBankDaybook bankFresh;
    const bool salesWhole =
        Measure(QStringLiteral("Sales daybook"), sales, salesFresh, engine, QStringLiteral("ShowSDB"), QStringLiteral("SDB"));
    const bool bankWhole =
        Measure(QStringLiteral("Bank daybook"), bank, bankFresh, engine, QStringLiteral("ShowBDB"), QStringLiteral("BNK"));
    const bool ok = salesWhole && bankWhole;
    if (!ok)
        BenchTiming::Result(QStringLiteral("Daybooks list every entry of the month"), QStringLiteral("differ"), QString(),
                            QString(), QStringLiteral("same rows"), false);
    imDB::db->Close();
    return ok ? 0 : 1;
}
