// Times start-up to the painted main window on an empty book, on a book of 1,000,000
// movements, and on the empty book past a list of saves under way: of 1,000,000 junk lines, of
// 1,024 saves that a program gone left of the control files, and of 1,000 saves of names of about
// 4,000 bytes. Each sample is a fresh process (this program started again with "--start" and a
// home), the two books in alternation, and the empty book with and without each list in
// alternation; goal: start-up flat in the size of the book and of the list.
#include "core/MemoryRoom.h"
#include "BenchBook.h"
#include "BenchTiming.h"
#include "app/App.h"
#include "app/CommonStartup.h"
#include "core/Common.h"
#include "ui/main/Main.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QEvent>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

constexpr int kMovements = 1000000;
// Enough that the median is not a start a passing load fell on, on a machine shared with other work.
constexpr int kSamples = 15;
constexpr double kGoal = 1.1;
constexpr int kJunkLines = 1000000;
// As many saves as a list may hold and be read.
constexpr int kListedSaves = 1024;
constexpr int kLongNames = 1000;
constexpr int kLongNameBytes = 4000;

// Notes the first paint of the main window; once the event loop is idle again, the whole
// window has been painted.
class FirstPaint final : public QObject
{
public:
    explicit FirstPaint(const QElapsedTimer& clock) : m_clock(clock) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched == Main::Existing()) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [this] {
                std::printf("%.3f\n", m_clock.nsecsElapsed() / 1e6);
                std::fflush(stdout);
                QApplication::exit(0);
            });
        }
        return false;
    }

private:
    const QElapsedTimer& m_clock;
    bool m_seen = false;
};

// One start-up, as main() makes it, in the home given; prints the milliseconds.
int StartOnce(int argc, char** argv, const QString& homePath)
{
    QElapsedTimer clock;
    clock.start();
    qputenv("XDG_DATA_HOME", QDir(homePath).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(homePath).filePath(QStringLiteral("config")).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    mavaFolders::SetResourcesFolder(QStringLiteral(KELVORA_SOURCE_RESOURCES));
    FirstPaint paint(clock);
    application.installEventFilter(&paint);
    App app;
    app.Event_Open();
    if (!Common::DatabaseIsOpen())
        return 1;
    Main::Instance()->show();
    return application.exec();
}

// Fills a book made by a first start-up: entries of two movements over five years up to
// today, bank, sales and expenses alike, with their headers.
bool FillBook(const QString& file)
{
    BenchBook::RawWriter raw(file, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;");
    if (!raw.IsOpen())
        return false;
    sqlite3_stmt* account = raw.Prepare("insert into Accounts(acName, acDesc, acctID, acType, opBal, CreditLimit, Notes) "
                                        "values (?, '', ?, ?, 0, 0, '')");
    const char* types = "ALBER";
    for (int i = 0; i < 200; ++i) {
        const QByteArray id = "ACC" + QByteArray::number(i);
        const QByteArray name = "Account " + QByteArray::number(i);
        const char type[2] = {types[i % 5], 0};
        sqlite3_bind_text(account, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(account, 2, id.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(account, 3, type, -1, SQLITE_TRANSIENT);
        sqlite3_step(account);
        sqlite3_reset(account);
    }
    sqlite3_stmt* header = raw.Prepare(
        "insert into Transactions(mKey, DtPosted, JSONRef, AcctID, TrnAmount, Posted, VATBasis, Origin) "
        "values (?, ?, '', ?, ?, 'Y', '', ?)");
    sqlite3_stmt* leg = raw.Prepare(
        "insert into AcMov(Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, RefNum, Payee, TrnAmt) "
        "values (?, '', ?, ?, ?, '', 'BANK', 'REF', 'A payee of the bench', ?)");
    QRandomGenerator random(20261214);
    const QDate last = QDate::currentDate();
    const QDate first = last.addYears(-5);
    const int days = int(first.daysTo(last)) + 1;
    const char* origins[] = {"BNK", "SDB", "EDB"};
    for (int e = 0; e < kMovements / 2; ++e) {
        const QByteArray date = first.addDays(random.bounded(days)).toString(Qt::ISODate).toUtf8();
        const double amount = (static_cast<qint64>(random.bounded(200000)) - 100000) / 100.0;
        const QByteArray debit = "ACC" + QByteArray::number(random.bounded(200));
        const QByteArray credit = "ACC" + QByteArray::number(random.bounded(200));
        const char* origin = origins[e % 3];
        sqlite3_bind_int64(header, 1, e + 1);
        sqlite3_bind_text(header, 2, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(header, 3, debit.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(header, 4, amount);
        sqlite3_bind_text(header, 5, origin, -1, SQLITE_STATIC);
        sqlite3_step(header);
        sqlite3_reset(header);
        for (const auto& [id, value] : {std::pair{&debit, amount}, {&credit, -amount}}) {
            sqlite3_bind_text(leg, 1, origin, -1, SQLITE_STATIC);
            sqlite3_bind_int64(leg, 2, e + 1);
            sqlite3_bind_text(leg, 3, id->constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(leg, 4, date.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(leg, 5, value);
            sqlite3_step(leg);
            sqlite3_reset(leg);
        }
    }
    return raw.Commit();
}

// One start-up in a process of its own; its milliseconds, or a negative number.
double Sample(const QString& home)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start"), home});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
        std::fprintf(stderr, "a start-up failed: %s\n", child.readAllStandardError().constData());
        return -1;
    }
    return child.readAllStandardOutput().trimmed().split('\n').last().toDouble();
}

// The number of a program that has ended.
qint64 EndedProgram()
{
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    if (!ended.waitForStarted())
        return 0;
    const qint64 pid = ended.processId();
    ended.waitForFinished();
    return pid;
}

qsizetype FoldersOf(const QStringList& files)
{
    QSet<QString> folders;
    for (const QString& file : files)
        folders.insert(QFileInfo(file).path());
    return folders.size();
}

} // namespace

int main(int argc, char** argv)
{
    MemoryRoom::SetUpProcess();   // as the program's process is set up
    if (argc >= 3 && qstrcmp(argv[1], "--start") == 0)
        return StartOnce(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString empty = QDir(temp.path()).filePath(QStringLiteral("empty"));
    const QString big = QDir(temp.path()).filePath(QStringLiteral("big"));
    // A first start-up in each home makes its book and seeds its control files.
    if (Sample(empty) < 0 || Sample(big) < 0)
        return 1;
    const QString bigBook = QDir(big).filePath(QStringLiteral("data/Kelvora/Data/Kelvora.db"));
    QElapsedTimer clock;
    clock.start();
    if (!QFileInfo::exists(bigBook) || !FillBook(bigBook)) {
        std::fprintf(stderr, "the book of a million movements could not be made at %s\n", qPrintable(bigBook));
        return 1;
    }
    std::printf("Book of %d movements over five years up to today made in %.1f s\n", kMovements, clock.elapsed() / 1000.0);

    std::vector<double> emptyTimes;
    std::vector<double> bigTimes;
    for (int round = 0; round < kSamples; ++round) {
        for (int which = 0; which < 2; ++which) {
            const bool bigFirst = round % 2;
            const bool isBig = bigFirst ? which == 0 : which == 1;
            const double ms = Sample(isBig ? big : empty);
            if (ms < 0)
                return 1;
            (isBig ? bigTimes : emptyTimes).push_back(ms);
        }
    }
    const double emptyMs = BenchTiming::Median(emptyTimes);
    const double bigMs = BenchTiming::Median(bigTimes);
    std::printf("Start-up to the painted main window: empty book %.1f ms, 1,000,000 movements %.1f ms (medians of %d)\n",
                emptyMs, bigMs, kSamples);
    BenchTiming::Ratio(QStringLiteral("Start-up to the painted main window, 1,000,000 movements"), bigMs, emptyMs, kGoal,
                       QStringLiteral("empty book"));

    // A list of saves under way, on the disk as an earlier run would have left it, with what it
    // names: the start with it in alternation with the start without it, so that a passing load
    // falls on both alike, and each begun with the disk done with what came before (the list
    // written, what the last start left to the file system). Goal: it takes no longer.
    const QString dataFolder = QDir(empty).filePath(QStringLiteral("data/Kelvora"));
    const QString listPath = QDir(dataFolder).filePath(QStringLiteral(".SavesUnderWay"));
    const auto listRow = [&](const QString& what, const QByteArray& list, const QString& measurement) {
        std::vector<double> withTimes;
        std::vector<double> plainTimes;
        for (int round = 0; round < kSamples; ++round) {
            for (int which = 0; which < 2; ++which) {
                const bool withList = (round % 2) ? which == 0 : which == 1;
                QFile out(listPath);
                if (withList && (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(list) != list.size()
                                 || !out.flush() || ::fsync(out.handle()) != 0)) {
                    std::fprintf(stderr, "the list could not be written at %s\n", qPrintable(listPath));
                    return false;
                }
                out.close();
                const int folder = ::open(QFile::encodeName(empty).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (folder >= 0) {
                    ::syncfs(folder);
                    ::close(folder);
                }
                const double ms = Sample(empty);
                if (ms < 0)
                    return false;
                // Every line was dealt with: none of a save under way, none of a folder the user chose.
                if (QFileInfo::exists(listPath)) {
                    std::fprintf(stderr, "the start left the list at %s\n", qPrintable(listPath));
                    return false;
                }
                (withList ? withTimes : plainTimes).push_back(ms);
            }
        }
        const double withMs = BenchTiming::Median(withTimes);
        const double plainMs = BenchTiming::Median(plainTimes);
        std::printf("Start-up past a list of %s: %.1f ms, without it %.1f ms (medians of %d)\n", qPrintable(what), withMs,
                    plainMs, kSamples);
        BenchTiming::Ratio(measurement, withMs, plainMs, kGoal, QStringLiteral("empty book"));
        return true;
    };

    // A million lines that no save left.
    QByteArray junk;
    for (int line = 0; line < kJunkLines; ++line)
        junk += "1 " + QFile::encodeName(QDir(empty).filePath(QStringLiteral("data/Kelvora/Data/JSON/VATRates.json.")))
                + QByteArray::number(100000000000LL + line) + '\n';
    if (!listRow(QStringLiteral("%1 junk lines").arg(kJunkLines), junk,
                 QStringLiteral("Start-up to the painted main window, a junk list of saves under way")))
        return 1;

    // The saves of a program gone, each of a control file of the start's folders, whose files had
    // taken their places when the kill came, before their lines went.
    const qint64 ended = EndedProgram();
    if (ended <= 0) {
        std::fprintf(stderr, "no program could be started to take the number of one gone\n");
        return 1;
    }
    const QByteArray gone = QByteArray::number(ended);
    QStringList controlFiles;
    QDirIterator found(QDir(dataFolder).filePath(QStringLiteral("Data/JSON")), {QStringLiteral("*.json")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (found.hasNext())
        controlFiles << found.next();
    controlFiles.sort();
    if (controlFiles.isEmpty()) {
        std::fprintf(stderr, "no control file was seeded under %s\n", qPrintable(dataFolder));
        return 1;
    }
    QByteArray saves;
    QStringList temporaries;
    for (int save = 0; save < kListedSaves; ++save) {
        temporaries << controlFiles.at(save % controlFiles.size()) + u'.' + QString::number(100000000000LL + save);
        saves += gone + ' ' + QFile::encodeName(temporaries.constLast()) + '\n';
    }
    if (!listRow(QStringLiteral("%1 saves of a program gone in %2 folders").arg(kListedSaves).arg(FoldersOf(temporaries)),
                 saves, QStringLiteral("Start-up to the painted main window, 1,024 saves of a program gone listed")))
        return 1;

    // Saves of names of about 4,000 bytes, each in folders of its own below the control files'
    // that no longer stand, as a list may name them.
    QByteArray longNames;
    for (int save = 0; save < kLongNames; ++save) {
        QByteArray name = QFile::encodeName(QDir(dataFolder).filePath(QStringLiteral("Data/JSON/s"))) + QByteArray::number(save);
        while (name.size() < kLongNameBytes - 32)
            name += "/f";
        name += "/VATRates.json." + QByteArray::number(100000000000LL + save);
        longNames += gone + ' ' + name + '\n';
    }
    if (!listRow(QStringLiteral("%1 saves of names of %2 bytes").arg(kLongNames).arg(kLongNameBytes), longNames,
                 QStringLiteral("Start-up to the painted main window, 1,000 listed names of 4,000 bytes")))
        return 1;
    return 0;
}
