// Times the rebuild of the import page with 800,000 parked statement lines (four in five on
// accounts of the chart, the rest on unknown ones), shown and painted, against the engine alone
// reading the chart and the parked lines in the page's order, in alternation; the peak memory
// of a rebuild; and the first fill of a page in a process of its own, as a user's first visit
// after a start, against the engine alone reading the same in a process of its own.
#include "core/MemoryRoom.h"
#include "BenchBook.h"
#include "BenchTiming.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBAccounts.h"
#include "ui/import/ccImportOFX.h"

#include <QApplication>
#include <QRandomGenerator>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <sqlite3.h>

namespace {

constexpr int kLines = 800000;
constexpr int kAccounts = 200;
constexpr double kGoal = 1.25;
constexpr double kMemoryGoalMB = 64.0;
constexpr int kFreshRounds = 5;

QString AccountID(int i) { return QStringLiteral("BANK%1").arg(i, 3, 10, QLatin1Char('0')); }

bool BuildBook(const QString& file)
{
    for (int i = 0; i < kAccounts; ++i) {
        DBAccounts a;
        a.acctID = AccountID(i);
        a.acName = QStringLiteral("Account %1").arg(i);
        a.acType = QStringLiteral("B");
        if (!a.SaveData())
            return false;
    }
    BenchBook::RawWriter raw(file, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;");
    if (!raw.IsOpen())
        return false;
    sqlite3_stmt* insert = raw.Prepare(
        "insert into ImpTrans(AcctID, BankOrCredit, DtPosted, FITID, Payee, RefNum, TrnAmt, TrnType, PostTo) "
        "values (?, 'B', ?, ?, ?, ?, ?, ?, '')");
    const char* types[] = {"DEBIT", "CREDIT", "POS", "DIRECTDEBIT"};
    QRandomGenerator random(20240301);
    const QDate first(2024, 1, 1);
    for (int i = 0; i < kLines; ++i) {
        // One line in five is on an account the chart does not hold.
        const QByteArray account = (i % 5 == 4 ? QStringLiteral("CARD%1").arg(i % 7) : AccountID(int(random.bounded(kAccounts))))
                                       .toUtf8();
        const QByteArray date = first.addDays(random.bounded(365)).toString(Qt::ISODate).toUtf8();
        const QByteArray fitid = QByteArray::number(70000000 + i);
        const QByteArray payee = "SUPPLIER NUMBER " + QByteArray::number(random.bounded(5000));
        const QByteArray reference = "REF" + QByteArray::number(i);
        sqlite3_bind_text(insert, 1, account.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, fitid.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, payee.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, reference.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 6, (static_cast<qint64>(random.bounded(200000)) - 100000) / 100.0);
        sqlite3_bind_text(insert, 7, types[i % 4], -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    return raw.Commit();
}

// The processor time this process has taken, in milliseconds: a fresh process does nothing else.
double ProcessMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A fresh process's work, by the processor and by the wall, with the pages the system had to
// give it meanwhile, printed as its samples.
class FreshClock
{
public:
    FreshClock() : m_faults(Faults()), m_processor(ProcessMs()) { m_wall.start(); }
    void Samples() const
    {
        BenchBook::Sample("fill", ProcessMs() - m_processor);
        BenchBook::Sample("wall", double(m_wall.nsecsElapsed()) / 1e6);
        BenchBook::Sample("faults", double(Faults() - m_faults));
    }

private:
    static long Faults()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }
    long m_faults;
    double m_processor;
    QElapsedTimer m_wall;
};

// What the engine alone reads for the page: the chart, then the parked lines in the page's order.
qint64 EngineRead(const BenchBook::Engine& engine, Currency& total)
{
    engine.Read("Select Accounts.acctID FROM Accounts ORDER BY Accounts.acctID", {});
    total = Currency();
    return engine.Read(ccImportOFX::kListQuery.toUtf8(), {}, [&](sqlite3_stmt* stmt) {
        total += Currency::FromDouble(sqlite3_column_double(stmt, 2));
    });
}

// A process of its own: the page shown on the book, then its first fill, painted.
int FreshPage()
{
    if (BenchBook::OpenBook(QStringLiteral("ImportPageBench")).isEmpty())
        return 1;
    ccImportOFX page;
    page.resize(1000, 700);
    page.show();
    QApplication::processEvents();
    const FreshClock clock;
    page.Update();
    QApplication::processEvents();
    clock.Samples();
    BenchBook::Sample("rows", page.lbI->ListCount() + page.lbI1->ListCount());
    imDB::db->Close();
    return 0;
}

// A process of its own: the engine alone reading what the page's fill reads.
int FreshEngine(const QString& file)
{
    const BenchBook::Engine engine(file);
    Currency total;
    const FreshClock clock;
    const qint64 rows = EngineRead(engine, total);
    clock.Samples();
    BenchBook::Sample("rows", double(rows));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    MemoryRoom::SetUpProcess();   // as the program's process is set up
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchBook::Home home;
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == u"--page")
        return FreshPage();
    if (arguments.value(0) == u"--engine")
        return arguments.size() == 2 ? FreshEngine(arguments[1]) : 2;
    const auto book = BenchBook::MakeBook(QStringLiteral("ImportPageBench"), BuildBook);
    if (!book)
        return 1;
    std::printf("Book of %d parked statement lines built in %.1f s\n", kLines, book->seconds);
    const BenchBook::Engine engine(book->file);

    ccImportOFX page;
    page.resize(1000, 700);
    page.show();
    QApplication::processEvents();
    const auto rebuild = [&] {
        page.Update();
        QApplication::processEvents();   // the repaint the user waits for
    };
    rebuild();
    page.lbI->DeleteAllRows();
    page.lbI1->DeleteAllRows();
    QApplication::processEvents();
    malloc_trim(0);
    // A page opened anew, once the book has been read: an emptied list keeps its room for the
    // next fill, so only a new one shows all the memory its lists hold.
    double peak = 0;
    {
        ccImportOFX fresh;
        fresh.resize(1000, 700);
        fresh.show();
        QApplication::processEvents();
        peak = BenchTiming::PeakAddedMB([&] {
            fresh.Update();
            QApplication::processEvents();
        });
    }

    qint64 engineRows = 0;
    Currency engineTotal;
    const auto [ours, alone] = BenchTiming::MedianOfBoth(rebuild, [&] {
        engineRows = EngineRead(engine, engineTotal);
    }, 5);

    // The same lines, split over the two lists.
    const int unknown = page.lbI->ListCount();
    const int known = page.lbI1->ListCount();
    Currency listed;
    for (SpecialListbox* list : {page.lbI, page.lbI1})
        for (int row = 0; row < list->ListCount(); ++row)
            listed += list->CellValueAsCurrency(row, 7);
    std::printf("Import page: %d unknown and %d known lines listed, %lld read by the engine alone; amounts %s / %s\n",
                unknown, known, static_cast<long long>(engineRows), qPrintable(listed.ToText(2)),
                qPrintable(engineTotal.ToText(2)));
    BenchTiming::Ratio(QStringLiteral("Import page, 800,000 parked lines"), ours, alone, kGoal);
    BenchTiming::Result(QStringLiteral("Import page, 800,000 parked lines: peak memory"),
                        QStringLiteral("%1 MB").arg(peak, 0, 'f', 1), QString(), QString(),
                        QStringLiteral("< %1 MB").arg(kMemoryGoalMB), peak < kMemoryGoalMB);
    const bool same = unknown + known == kLines && engineRows == kLines && listed == engineTotal && unknown == kLines / 5;
    if (!same)
        BenchTiming::Result(QStringLiteral("Import page lists agree with the engine"), QStringLiteral("differ"),
                            QString(), QString(), QStringLiteral("same rows"), false);
    imDB::db->Close();

    // A user's first visit after a start: each fill in a process of its own, ours and the
    // engine's taking turns.
    std::vector<double> fresh[2];
    std::vector<double> freshWall[2];
    std::vector<double> freshFaults[2];
    bool freshSame = true;
    for (int round = 0; round < kFreshRounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            const bool isOurs = (which == 0) == (round % 2 == 0);
            const auto figures = BenchBook::RunSelf(isOurs ? QStringList{QStringLiteral("--page")}
                                                           : QStringList{QStringLiteral("--engine"), book->file});
            if (figures.empty() || !figures.count("fill") || !figures.count("wall") || !figures.count("faults"))
                return 1;
            fresh[isOurs ? 0 : 1].push_back(figures.at("fill"));
            freshWall[isOurs ? 0 : 1].push_back(figures.at("wall"));
            freshFaults[isOurs ? 0 : 1].push_back(figures.at("faults"));
            freshSame = freshSame && figures.count("rows") && figures.at("rows") == kLines;
        }
    }
    BenchTiming::Ratio(QStringLiteral("Import page, 800,000 parked lines, first fill in a fresh process (processor time)"),
                       BenchTiming::Median(fresh[0]), BenchTiming::Median(fresh[1]), kGoal,
                       QStringLiteral("engine alone, own process"));
    BenchTiming::Ratio(QStringLiteral("Import page, 800,000 parked lines, first fill in a fresh process (wall)"),
                       BenchTiming::Median(freshWall[0]), BenchTiming::Median(freshWall[1]), kGoal,
                       QStringLiteral("engine alone, own process"));
    BenchTiming::Info(QStringLiteral("Import page, 800,000 parked lines, first fill in a fresh process (pages given)"),
                      QString::number(BenchTiming::Median(freshFaults[0]), 'f', 0),
                      QString::number(BenchTiming::Median(freshFaults[1]), 'f', 0) + QStringLiteral(" engine alone"));
    if (!freshSame)
        BenchTiming::Result(QStringLiteral("Import page in a fresh process lists what the engine reads"),
                            QStringLiteral("differ"), QString(), QString(), QStringLiteral("same rows"), false);
    return same && freshSame ? 0 : 1;
}
