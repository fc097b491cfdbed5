// The first refill of a Banking ledger page shown afresh, in a process of its own, on a book on a
// PostgreSQL server that the process has not read: the page is shown (it reads what its widest
// month needs), and then refilled as the work area refills it. Prints "FIRST <ms>", the refill's
// time by the wall, and "CPU <ms>", the processor time of the process's own thread during it.
// Run by kelvora_pg_bench, against the same program built at an earlier commit where asked: it
// uses nothing the program did not have then, and builds there as it is (two lines in
// bench/CMakeLists.txt: add_executable and target_link_libraries with kelvora_lib).
// Arguments: host port user password database.
#include "BenchBook.h"
#include "core/Common.h"
#include "core/KVUtils.h"
#include "core/MemoryRoom.h"
#include "db/imDB.h"
#include "ui/main/ccBankLedger.h"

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
    if (arguments.size() != 5)
        return 2;
    const BenchBook::Home home;
    BenchBook::QuietDialogs dialogs;
    KVUtils::SetDialogHandler(&dialogs);
    Common::YearStart = QDate(2024, 1, 1);
    if (!imDB::OpenDatabase(2, arguments[4], arguments[0], arguments[1].toInt(), arguments[2], arguments[3]))
        return 1;
    ccBankLedger page;
    page.resize(1000, 700);
    page.show();
    QApplication::processEvents();
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    const double cpu = ThreadMs();
    page.Update();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("FIRST %.3f\nCPU %.3f\n", ms, ThreadMs() - cpu);
    imDB::db->Close();
    return dialogs.messages == 0 ? 0 : 1;
}
