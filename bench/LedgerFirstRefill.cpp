// The first refill of a page of the Ledger work area shown afresh, in a process of its own, on a
// SQLite book that the process has not read: the page is shown, and then refilled as the work
// area refills it (its chooser's names read, and the widest movements any account listed can
// show read from the book and fitted). Prints "FIRST <ms>", the refill's time by the wall, and
// "CPU <ms>", the processor time of the process's own thread during it.
// Run by kelvora_ledger_fill_bench, against the same program built at an earlier commit where
// asked: it uses nothing the program did not have then, and builds there as it is (two lines in
// bench/CMakeLists.txt: add_executable and target_link_libraries with kelvora_lib).
// Arguments: the book's name in the benchmark's home (KELVORA_BENCH_HOME), the page: "A"
// (assets and liabilities) or "E" (expenses and revenue), and maybe "kept": the book's movements
// read for the ledgers before the clock starts, as another page would have read them, so that
// the refill measures what it reads, not the reading.
#include "BenchBook.h"
#include "controls/list/TypedListGrid.h"
#include "core/Common.h"
#include "core/KVUtils.h"
#include "core/MemoryRoom.h"
#include "db/imDB.h"
#include "ui/main/WidestLedger.h"
#include "ui/main/ccAllAccountsDisplay.h"
#include "ui/main/ccLedgerAssets.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>

namespace {

double ThreadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    MemoryRoom::SetUpProcess();   // as the program's process is set up
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2 || arguments.size() > 3 || (arguments[1] != u"A" && arguments[1] != u"E")
        || (arguments.size() == 3 && arguments[2] != u"kept"))
        return 2;
    const BenchBook::Home home;
    BenchBook::QuietDialogs dialogs;
    KVUtils::SetDialogHandler(&dialogs);
    Common::YearStart = QDate(2024, 1, 1);
    if (BenchBook::OpenBook(arguments[0]).isEmpty())
        return 1;
    // As the Ledger work area sets its pages up: the sheet type first, the view at each refill.
    ccLedgerAssets page;
    page.SheetType = arguments[1];
    page.resize(1000, 700);
    page.show();
    QApplication::processEvents();
    QApplication::processEvents();
    if (arguments.size() == 3)
        WidestLedger::Read(arguments[1] == u"A" ? QStringList{"A", "L", "B"} : QStringList{"E", "R"});
    QElapsedTimer clock;
    clock.start();
    const double cpu = ThreadMs();
    page.DisplayType = arguments[1];
    page.Update();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("FIRST %.3f\nCPU %.3f\n", ms, ThreadMs() - cpu);
    // The page refilled lists the accounts of its view, and the widest movements were read.
    const int listed = page.AllAccountsDisplay()->lbAc()->ListCount();
    imDB::db->Close();
    return dialogs.messages == 0 && listed > 0 ? 0 : 1;
}
