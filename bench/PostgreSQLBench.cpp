// Times the PostgreSQL path on a server of its own, started with the server's default
// durability (every commit written through): the import of a 20,000-line statement, 10,000
// entries posted in one transaction, the balances of 200 accounts, the month ledger and the
// ledger page. Each is measured against a separate libpq program (kelvora_pg_replay) that runs
// the very statements ours sent to the server, recorded by the server's own statement log
// during one unmeasured run, with each text prepared once on one connection. The writes are
// replayed into a book whose counting of movements is switched off (its triggers disabled):
// the baseline is the writes alone, and the ratio shows what the counting costs them. Ours and the replay take turns, both on one
// processor, with the server on another: left to the system, the same read swung between
// 70 and 125 ms from one turn to the next, as client and server landed on one or apart. A
// page's time runs until its rows are in the list and laid out; the repaint that follows is
// timed apart, as the replay paints nothing. Last, a shared book after another user's import
// of 1,000,000 movements: the Banking ledger's refill, to the page repainted, against libpq
// reading what was added, and the first refill of that page shown afresh in a process of its
// own, against the build before.
#include "core/MemoryRoom.h"
#include "BenchBook.h"
#include "BenchTiming.h"
#include "core/Common.h"
#include "core/KVUtils.h"
#include "db/DBAccounts.h"
#include "db/DBAcMov.h"
#include "db/DBImpFilters.h"
#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/DBTransactions.h"
#include "db/imDB.h"
#include "db/KeptBook.h"
#include "db/WidestReader.h"
#include "db/imDB_PostgreSQLDatabase.h"
#include "posting/EntryWriter.h"
#include "ui/import/ccImportOFX.h"
#include "ui/main/ccActData.h"
#include "ui/main/ccBankLedger.h"
#include "ui/main/WidestLedger.h"
#include "ui/main/ccMovements.h"
#include "controls/list/TypedListGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <libpq-fe.h>
#include <limits>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLines = 20000;
constexpr int kImportRounds = 3;
constexpr int kEntries = 10000;
constexpr int kEntriesRounds = 5;
constexpr double kImportGoal = 1.15;
constexpr double kEntriesGoal = 1.2;
constexpr int kReadRounds = 11;
// Runs of a read in each side's turn: the first warms, the median of the others counts.
constexpr int kRunsInTurn = 4;
constexpr double kReadGoal = 1.3;
constexpr int kOtherAccounts = 198;
using BenchBook::kRules;
using BenchBook::QuietDialogs;

// Runs a server program, as the postgres user when we are root (the server refuses root),
// on the server's processor: what it starts (the server's processes) stays there.
bool RunServerProgram(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    const cpu_set_t server = BenchBook::BesidePinnedProcessor();
    process.setChildProcessModifier([server] { BenchBook::RunOnProcessors(server); });
    if (geteuid() == 0)
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                             QStringLiteral("--"), program} + arguments);
    else
        process.start(program, arguments);
    process.waitForFinished(180000);
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A private server in a temporary folder, on a loopback port of its own, with the server's
// default settings but for a statement log written as JSON lines (empty until switched on).
class Server
{
public:
    bool Start()
    {
        const QString bin = qEnvironmentVariable("PG_BIN", QStringLiteral("/usr/lib/postgresql/15/bin"));
        if (!m_dir.isValid())
            return false;
        QDir(m_dir.path()).mkpath(QStringLiteral("socket"));
        QDir(m_dir.path()).mkpath(QStringLiteral("log"));
        QFile pw(Path(QStringLiteral("pwfile")));
        password = QString::number(QRandomGenerator::system()->generate64(), 36);
        if (!pw.open(QIODevice::WriteOnly))
            return false;
        pw.write(password.toUtf8() + '\n');
        pw.close();
        if (geteuid() == 0)
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("postgres:postgres"), m_dir.path()});
        QString out;
        if (!RunServerProgram(bin + QStringLiteral("/initdb"),
                              {QStringLiteral("-D"), Path(QStringLiteral("data")), QStringLiteral("-U"), user,
                               QStringLiteral("--pwfile=") + Path(QStringLiteral("pwfile")),
                               QStringLiteral("--auth=scram-sha-256"), QStringLiteral("--encoding=UTF8"),
                               QStringLiteral("--locale=C.UTF-8")},
                              &out)) {
            std::fprintf(stderr, "initdb failed: %s\n", qPrintable(out));
            return false;
        }
        for (int attempt = 0; attempt < 20 && !m_running; ++attempt) {
            port = 20000 + int(QRandomGenerator::global()->bounded(20000));
            const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c logging_collector=on "
                                                   "-c log_destination=jsonlog -c log_directory=%3 "
                                                   "-c log_filename=server.log")
                                        .arg(port)
                                        .arg(Path(QStringLiteral("socket")), Path(QStringLiteral("log")));
            m_running = RunServerProgram(bin + QStringLiteral("/pg_ctl"),
                                         {QStringLiteral("-D"), Path(QStringLiteral("data")), QStringLiteral("-l"),
                                          Path(QStringLiteral("start.log")), QStringLiteral("-w"), QStringLiteral("-t"),
                                          QStringLiteral("60"), QStringLiteral("-o"), options, QStringLiteral("start")},
                                         &out);
        }
        m_bin = bin;
        if (!m_running)
            std::fprintf(stderr, "the server did not start: %s\n", qPrintable(out));
        return m_running;
    }
    ~Server()
    {
        if (m_running)
            RunServerProgram(m_bin + QStringLiteral("/pg_ctl"),
                             {QStringLiteral("-D"), Path(QStringLiteral("data")), QStringLiteral("-m"),
                              QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
    }
    QString LogFile() const { return Path(QStringLiteral("log/server.json")); }

    QString user = QStringLiteral("kelvora");
    QString password;
    int port = 0;

private:
    QString Path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    QTemporaryDir m_dir{QStringLiteral("/tmp/kelvora-pg-bench-XXXXXX")};
    QString m_bin;
    bool m_running = false;
};

// A connection of the benchmark's own, for making databases and switching the log.
class Admin
{
public:
    explicit Admin(const Server& server, const QString& database = QStringLiteral("postgres"))
    {
        const QByteArray port = QByteArray::number(server.port);
        const QByteArray user = server.user.toUtf8();
        const QByteArray password = server.password.toUtf8();
        const QByteArray dbname = database.toUtf8();
        const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
        const char* values[] = {"127.0.0.1", port.constData(), user.constData(), password.constData(), dbname.constData(), nullptr};
        m_conn = PQconnectdbParams(keys, values, 0);
    }
    ~Admin() { PQfinish(m_conn); }
    bool Exec(const QString& sql)
    {
        PGresult* r = PQexec(m_conn, sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok)
            std::fprintf(stderr, "%s: %s\n", qPrintable(sql), PQresultErrorMessage(r));
        PQclear(r);
        return ok;
    }
    // The first column of the first row, as text.
    QString Value(const QString& sql)
    {
        PGresult* r = PQexec(m_conn, sql.toUtf8().constData());
        const QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                                                                                    : QString();
        PQclear(r);
        return v;
    }

private:
    PGconn* m_conn = nullptr;
};

// A connection of the benchmark's own to one of the server's databases.
PGconn* Connect(const Server& server, const QString& database)
{
    const QByteArray port = QByteArray::number(server.port);
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray db = database.toUtf8();
    const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
    const char* values[] = {"127.0.0.1", port.constData(), user.constData(), password.constData(), db.constData(), nullptr};
    return PQconnectdbParams(keys, values, 0);
}

// The writes alone, for a baseline: the book's counting of movements switched off.
bool CountingOff(const Server& server, const QString& database)
{
    PGconn* c = Connect(server, database);
    PGresult* r = PQexec(c, "ALTER TABLE AcMov DISABLE TRIGGER USER");
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        std::fprintf(stderr, "the counting could not be switched off: %s\n", PQresultErrorMessage(r));
    PQclear(r);
    PQfinish(c);
    return ok;
}

// Each timed run of writes begins with the server's pages on disk: a checkpoint that the
// copy of a book or the run before set going would otherwise land in some runs and not others.
void StartClean(Admin& admin)
{
    admin.Exec(QStringLiteral("CHECKPOINT"));
}

bool Open(const Server& server, const QString& name)
{
    if (imDB::OpenDatabase(2, name, QStringLiteral("127.0.0.1"), server.port, server.user, server.password))
        return true;
    std::fprintf(stderr, "the book %s could not be opened\n", qPrintable(name));
    return false;
}

// The values of a logged execution: "$1 = 'text', $2 = NULL", quotes doubled inside.
std::optional<QList<std::optional<QByteArray>>> LoggedValues(const QString& detail)
{
    QList<std::optional<QByteArray>> values;
    const QString prefix = QStringLiteral("parameters: ");
    if (!detail.startsWith(prefix))
        return values;
    qsizetype i = prefix.size();
    const qsizetype n = detail.size();
    while (i < n) {
        if (detail.at(i) != u'$')
            return std::nullopt;
        const qsizetype equals = detail.indexOf(QStringLiteral(" = "), i);
        if (equals < 0)
            return std::nullopt;
        i = equals + 3;
        if (detail.mid(i, 4) == QStringLiteral("NULL")) {
            values.append(std::nullopt);
            i += 4;
        } else if (i < n && detail.at(i) == u'\'') {
            QString v;
            ++i;
            while (i < n) {
                if (detail.at(i) == u'\'') {
                    if (i + 1 < n && detail.at(i + 1) == u'\'') {
                        v += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += detail.at(i++);
            }
            values.append(v.toUtf8());
        } else {
            return std::nullopt;
        }
        if (detail.mid(i, 2) == QStringLiteral(", "))
            i += 2;
    }
    return values;
}

// Runs `work` once with the server's statement log on, and writes what our connection sent to
// that database into a recording for the replay; the number of statements, -1 when it failed.
int Record(Admin& admin, const Server& server, const QString& database, const std::function<void()>& work,
           const QString& recording)
{
    const qint64 start = QFileInfo(server.LogFile()).size();
    admin.Exec(QStringLiteral("ALTER SYSTEM SET log_statement = 'all'"));
    admin.Exec(QStringLiteral("SELECT pg_reload_conf()"));
    QThread::msleep(500);
    work();
    admin.Exec(QStringLiteral("ALTER SYSTEM RESET log_statement"));
    admin.Exec(QStringLiteral("SELECT pg_reload_conf()"));
    QThread::msleep(500);
    QFile log(server.LogFile());
    QFile out(recording);
    if (!log.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    log.seek(start);
    int statements = 0;
    static const QRegularExpression execute(QStringLiteral("^execute [^:]+: "));
    while (!log.atEnd()) {
        const QJsonObject entry = QJsonDocument::fromJson(log.readLine()).object();
        if (entry.value(QStringLiteral("dbname")).toString() != database
            || entry.value(QStringLiteral("application_name")).toString() != QStringLiteral("Kelvora")
            || entry.value(QStringLiteral("error_severity")).toString() != QStringLiteral("LOG"))
            continue;
        const QString message = entry.value(QStringLiteral("message")).toString();
        if (message.startsWith(QStringLiteral("statement: "))) {
            const QByteArray text = message.mid(11).toUtf8();
            out.write("S " + QByteArray::number(text.size()) + '\n' + text + '\n');
            ++statements;
            continue;
        }
        const QRegularExpressionMatch m = execute.match(message);
        if (!m.hasMatch())
            continue;
        const QByteArray text = message.mid(m.capturedLength()).toUtf8();
        const auto values = LoggedValues(entry.value(QStringLiteral("detail")).toString());
        if (!values) {
            std::fprintf(stderr, "a logged statement's values could not be read\n");
            return -1;
        }
        out.write("E " + QByteArray::number(text.size()) + ' ' + QByteArray::number(values->size()) + '\n' + text + '\n');
        for (const auto& v : *values) {
            if (!v)
                out.write("-1\n\n");
            else
                out.write(QByteArray::number(v->size()) + '\n' + *v + '\n');
        }
        ++statements;
    }
    return statements;
}

// The replay of a recording in a process of its own: the time it reports, in milliseconds.
// A series that only reads is run several times on the one connection: the first warms it,
// as our connection has run the page's statements before, and the median of the rest counts.
double Replay(const Server& server, const QString& database, const QString& recording, int runs = 1)
{
    QProcess process;
    process.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kelvora_pg_replay")),
                  {QStringLiteral("127.0.0.1"), QString::number(server.port), server.user, server.password, database,
                   recording, QString::number(runs)});
    process.waitForFinished(600000);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression time(QStringLiteral("^REPLAY ([0-9.]+) ms"));
    const QRegularExpressionMatch m = time.match(out);
    if (process.exitCode() != 0 || !m.hasMatch()) {
        std::fprintf(stderr, "the replay failed: %s %s\n", qPrintable(out), process.readAllStandardError().constData());
        return -1;
    }
    std::printf("  replay: %s", qPrintable(out));
    return m.captured(1).toDouble();
}

double Elapsed(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

// What a read costs on the processors, in milliseconds: this thread's time and that of the
// server's process serving the connection, from the system's record of it (the server runs on
// this machine). A neighbour's work makes a read wait; it adds little to these.
struct Processors
{
    double program = 0;
    double server = 0;
};

double ThreadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double ServerMs(qint64 process)
{
    QFile stat(QStringLiteral("/proc/%1/schedstat").arg(process));
    return stat.open(QIODevice::ReadOnly) ? stat.readAll().split(' ').value(0).toDouble() / 1e6 : 0;
}

// Runs `work`, adding its processor times to `costs`; its milliseconds by the wall.
double Costed(const std::function<void()>& work, qint64 serverProcess, std::vector<Processors>& costs)
{
    const double program = ThreadMs();
    const double server = ServerMs(serverProcess);
    const double ms = Elapsed(work);
    costs.push_back({ThreadMs() - program, ServerMs(serverProcess) - server});
    return ms;
}

// The medians of each side of some costs, as a text.
QString Shown(const std::vector<Processors>& costs)
{
    std::vector<double> program;
    std::vector<double> server;
    for (const Processors& cost : costs) {
        program.push_back(cost.program);
        server.push_back(cost.server);
    }
    return QStringLiteral("%1 ms + server %2 ms").arg(BenchTiming::Median(program), 0, 'f', 1).arg(BenchTiming::Median(server), 0, 'f', 1);
}


bool AddAccount(const QString& id, const QString& type)
{
    DBAccounts a;
    a.acctID = id;
    a.acName = id;
    a.acType = type;
    a.opBal = Currency::FromUnits(1000);
    return a.SaveData();
}

void Settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

// The paints of any widget while it stands: a timing that is to include the repaint can tell
// that one came.
class PaintCount : public QObject
{
public:
    PaintCount() { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
    int count = 0;
};


// A shared book of 200 accounts after another user's import of 1,000,000 movements in one
// transaction: the Banking ledger page's refill, a bank account's month shown, until it is
// repainted, against a plain libpq connection reading the highest key, one row of counts and
// what was added; then ten refills of the page after one posting each, with 5,000 payees in
// the book, against the same reads of what each added. No vacuum runs meanwhile. The import's
// one statement adds one record of the counts: the refill finds nothing to fold.
bool SharedBook(const Server& server)
{
    // The room one read's rows took serves the next, as in the replay and in a program that keeps
    // running: given back to the system after every read, it would be taken and cleared again, a
    // page at a time, in one read and not the next, and that would be timed as the reading.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    constexpr int kAccounts = 200;
    const QStringList pageTypes = {QStringLiteral("B")};
    Admin admin(server);
    const QString shared = QStringLiteral("sharedbook");
    if (!admin.Exec(QStringLiteral("CREATE DATABASE sharedbook")) || !Open(server, shared))
        return false;
    bool agree = true;
    // Every tenth a bank account; the others assets, expenses, revenue and liabilities in turn.
    const auto account = [](int i) { return QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0')); };
    for (int i = 0; i < kAccounts; ++i)
        agree = AddAccount(account(i), i % 10 == 0 ? QStringLiteral("B") : QStringList{"A", "E", "R", "L"}[i % 4]) && agree;
    const auto postOne = [&](int i) {
        DBTransactions header;
        header.DtPosted = QDate(2024, 3, 1).addDays(i);
        header.AcctID = account(0);
        header.TrnAmount = Currency::FromUnits(12 + i);
        header.Origin = QStringLiteral("BNK");
        std::vector<DBAcMov> lines(2);
        for (int m = 0; m < 2; ++m) {
            lines[m].Originator = QStringLiteral("BNK");
            lines[m].AcctID = account(m ? 1 : 0);
            lines[m].DtPosted = header.DtPosted;
            lines[m].TrnType = QStringLiteral("DEBIT");
            lines[m].RefNum = QStringLiteral("AFTER-%1").arg(i);
            lines[m].Payee = QStringLiteral("Counter payee %1").arg(i);
            lines[m].TrnAmt = m ? -header.TrnAmount : header.TrnAmount;
        }
        return EntryWriter::SaveEntry(header, lines);
    };
    agree = postOne(0) && agree;
    // The Banking ledger page as a user sees it, the first bank account's month shown.
    ccBankLedger page;
    page.resize(1000, 700);
    page.show();
    Settle();
    page.Update();
    page.lbBank()->selectRow(0);
    Settle();
    agree = page.ActData()->intAct == account(0) && agree;

    PGconn* other = Connect(server, shared);
    const auto otherValue = [other](const char* sql) {
        PGresult* r = PQexec(other, sql);
        const qint64 v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong()
                                                                                  : -1;
        PQclear(r);
        return v;
    };
    const auto otherExec = [other](const char* sql) {
        PGresult* r = PQexec(other, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            std::fprintf(stderr, "%s: %s\n", sql, PQresultErrorMessage(r));
        PQclear(r);
        return ok;
    };
    // Nor on the movements: a vacuum would be the first to read the import's rows.
    agree = otherExec("ALTER TABLE AcMov SET (autovacuum_enabled = false);"
                      "ALTER TABLE AcMovChanges SET (autovacuum_enabled = false);"
                      "ALTER TABLE AcMovFolded SET (autovacuum_enabled = false)") && agree;
    qint64 last = otherValue("SELECT MAX(mKey) FROM AcMov");
    const qint64 records = otherValue("SELECT COUNT(*) FROM AcMovChanges");
    const double imported = Elapsed([&] {
        agree = otherExec("INSERT INTO AcMov (Originator, AcctID, DtPosted, TrnType, RefNum, Payee, TrnAmt) "
                          "SELECT 'IMPORT', 'A' || lpad((i % 200)::text, 3, '0'), "
                          "to_char(DATE '2020-01-01' + (i % 1460), 'YYYY-MM-DD'), 'DEBIT', 'BIG-' || i, "
                          "'Payee ' || (i % 5000), (i % 2000 - 1000) * 1.25 FROM generate_series(1, 1000000) AS n(i)")
                && agree;
    });
    BenchTiming::Info(QStringLiteral("PostgreSQL: another user's import of 1,000,000 movements, one statement"),
                      BenchTiming::Ms(imported));
    // The engine alone: the rows read and dropped.
    const auto aloneRead = [](PGconn* conn, qint64 after) {
        PGresult* r = PQexec(conn, "SELECT MAX(mKey) FROM AcMov");
        const qint64 highest = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong()
                                                                                        : after;
        PQclear(r);
        PQclear(PQexec(conn, "SELECT Movements FROM AcMovFolded WHERE mKey = 1"));
        const QByteArray sql = "SELECT AcctID, DtPosted, TrnAmt, TrnType, RefNum, Originator, Payee FROM AcMov WHERE mKey > "
                               + QByteArray::number(after) + " AND mKey <= " + QByteArray::number(highest);
        PQclear(PQexec(conn, sql.constData()));
    };
    const qint64 otherServer = otherValue("SELECT pg_backend_pid()");
    std::vector<Processors> aloneCosts;
    const auto engineAlone = [&](qint64 after) { return Costed([&] { aloneRead(other, after); }, otherServer, aloneCosts); };
    // Nothing reads the rows before the page does: it is their first reader, as a user's page
    // would be, and it pays for what a first reader pays (the server marks each row's import as
    // committed, and its process touches each of their pages in the server's shared memory for
    // the first time). The engine alone reads them after it, each time on a new connection whose
    // server process has read none of them (its catalogue read first, untimed, on a statement
    // that finds no row): it pays the first touch as the page's did, not the marking, so the
    // ratio errs against the page, never for it. Timed to the page painted, as the user waits.
    const RecordSetPtr ours = imDB::db->SQLSelect(QStringLiteral("SELECT pg_backend_pid() AS Process"));
    const qint64 ourServer = ours && !ours->AtEnd() ? ours->Field(QStringLiteral("Process")).IntegerValue() : 0;
    const quint64 keeping = imDB::db->Kept().Ledgers().Epoch();
    PaintCount paints;
    std::vector<Processors> refillCosts;
    const double refill = Costed([&] {
        page.Update();
        Settle();
    }, ourServer, refillCosts);
    agree = paints.count > 0 && agree;   // the repaint was timed
    agree = !dynamic_cast<imDB_PostgreSQLDatabase&>(*imDB::db).BesideOwed() && agree;
    std::vector<double> alone;
    std::vector<Processors> freshCosts;
    for (int round = 0; round < 3; ++round) {
        PGconn* fresh = Connect(server, shared);
        PGresult* r = PQexec(fresh, "SELECT pg_backend_pid()");
        const qint64 process = PQresultStatus(r) == PGRES_TUPLES_OK ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong() : 0;
        PQclear(r);
        aloneRead(fresh, std::numeric_limits<int>::max());   // none found: its plan and catalogue read
        alone.push_back(Costed([&] { aloneRead(fresh, last); }, process, freshCosts));
        PQfinish(fresh);
    }
    const double aloneMs = BenchTiming::Median(alone);
    agree = otherValue("SELECT COUNT(*) FROM AcMovChanges") == records + 1 && agree;
    agree = imDB::db->Kept().Ledgers().Epoch() == keeping && agree;   // what was added, not the book whole
    BenchTiming::Ratio(QStringLiteral("PostgreSQL: the Banking ledger's refill after another user's 1,000,000 movements, "
                                      "repainted"),
                       refill, aloneMs, 1.3, QStringLiteral("libpq, the same rows read once, a new connection"));
    BenchTiming::Info(QStringLiteral("PostgreSQL: the Banking ledger's refill after another user's 1,000,000 movements, "
                                     "processor time"),
                      Shown(refillCosts), Shown(freshCosts) + QStringLiteral(" libpq, the same rows read once"));
    // Then a posting at a time: what the page keeps is brought up to the book (the signature
    // and the two movements added, read once for its balances and ledgers, and its widest
    // month taken), as the page's refill brings it up before it reads its names and its month.
    WidestLedger kept;
    kept.Reread(pageTypes);
    std::vector<double> refills, plain, pages;
    last = otherValue("SELECT MAX(mKey) FROM AcMov");
    for (int round = 1; round <= 10; ++round) {
        agree = postOne(round) && agree;
        if (round % 2)
            plain.push_back(engineAlone(last));
        refills.push_back(Elapsed([&] { kept.Reread(pageTypes); }));
        if (!(round % 2))
            plain.push_back(engineAlone(last));
        pages.push_back(Elapsed([&] { page.Update(); }));
        last = otherValue("SELECT MAX(mKey) FROM AcMov");
        Settle();
    }
    agree = imDB::db->Kept().Ledgers().Epoch() == keeping && agree;
    const double refillMs = BenchTiming::Median(refills);
    const double plainMs = BenchTiming::Median(plain);
    BenchTiming::Result(QStringLiteral("PostgreSQL: each of ten refills of what the Banking ledger keeps after it, one posting "
                                       "each, 200 accounts, 5,000 payees"),
                        BenchTiming::Ms(refillMs), BenchTiming::Ms(plainMs) + QStringLiteral(" libpq, same rows"),
                        QString::number(plainMs > 0 ? refillMs / plainMs : 0, 'f', 2) + u'x',
                        QStringLiteral("<= 1.25x + 2 ms"), refillMs <= 1.25 * plainMs + 2);
    BenchTiming::Info(QStringLiteral("PostgreSQL: the rest of the Banking ledger's refill after each: its names and its "
                                     "month read anew"),
                      BenchTiming::Ms(BenchTiming::Median(pages)));
    PQfinish(other);
    imDB::db->Close();
    return agree;
}

// The first refill of a Banking ledger page shown afresh, each in a process of its own on a copy
// of the shared book of 1,000,000 movements that it has not read: ours against the same page of
// the build whose build folder KELVORA_BENCH_BEFORE names (kelvora_banking_first_refill built
// there), the two in turns; without it, ours alone.
bool FirstRefills(const Server& server, Admin& admin)
{
    constexpr int kProcesses = 5;
    const QString before = qEnvironmentVariable("KELVORA_BENCH_BEFORE");
    const QString page = QStringLiteral("kelvora_banking_first_refill");
    int copies = 0;
    bool agree = true;
    // The refill's milliseconds by the wall; -1 where it did not run.
    const auto run = [&](const QString& program, bool before) {
        const QString name = QStringLiteral("firstrefill%1").arg(++copies);
        if (!admin.Exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE sharedbook").arg(name)))
            return -1.0;
        // The build before reads books up to level 10: its copy is taken back to it. Level 11
        // only notes who wrote the parked lines, which no ledger reads.
        if (before) {
            Admin copy(server, name);
            for (const char* step : {"DROP TRIGGER ImpTransWritten ON ImpTrans", "DROP FUNCTION ImpTransWritten()",
                                     "DROP TABLE ImpTransWriters", "UPDATE DBInfo SET GNumber = 10 WHERE mKey = 1"})
                if (!copy.Exec(QLatin1StringView(step)))
                    return -1.0;
        }
        QProcess process;
        process.start(program, {QStringLiteral("127.0.0.1"), QString::number(server.port), server.user, server.password, name});
        process.waitForFinished(600000);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        static const QRegularExpression first(QStringLiteral("^FIRST ([0-9.]+)$"), QRegularExpression::MultilineOption);
        static const QRegularExpression cpu(QStringLiteral("^CPU ([0-9.]+)$"), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = first.match(out);
        admin.Exec(QStringLiteral("DROP DATABASE %1").arg(name));
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !m.hasMatch()) {
            std::fprintf(stderr, "%s did not run (exit %d): %s %s\n", qPrintable(program), process.exitCode(), qPrintable(out),
                         qPrintable(QString::fromUtf8(process.readAllStandardError()).right(2000)));
            agree = false;
            return -1.0;
        }
        std::printf("  %s: first refill %s ms, processor %s ms\n", qPrintable(program), qPrintable(m.captured(1)),
                    qPrintable(cpu.match(out).captured(1)));
        return m.captured(1).toDouble();
    };
    const QString ours = QDir(QCoreApplication::applicationDirPath()).filePath(page);
    const QString theirs = before.isEmpty() ? QString() : QDir(before).filePath(QStringLiteral("bench/") + page);
    std::vector<double> oursMs, theirsMs;
    for (int round = 0; round < kProcesses; ++round) {
        for (int which = 0; which < 2; ++which) {
            if ((which == 0) == (round % 2 == 0))
                oursMs.push_back(run(ours, false));
            else if (!theirs.isEmpty())
                theirsMs.push_back(run(theirs, true));
        }
    }
    const QString name = QStringLiteral("PostgreSQL: the first refill of a Banking ledger page shown afresh, 1,000,000 movements");
    BenchTiming::AgainstBefore(name, oursMs, theirsMs, !theirs.isEmpty());
    return agree;
}

} // namespace

int main(int argc, char** argv)
{
    MemoryRoom::SetUpProcess();   // as the program's process is set up
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const BenchBook::Home home;
    Common::folderJSON = QDir(home.path()).filePath(QStringLiteral("json"));
    QDir().mkpath(Common::folderJSON);
    QuietDialogs dialogs;
    KVUtils::SetDialogHandler(&dialogs);
    Common::YearStart = QDate(2024, 1, 1);
    // Ours, and each replay started from here, on the client's processor.
    BenchBook::RunOnPinnedProcessor(BenchBook::PinnedProcessor());

    Server server;
    if (!server.Start())
        return 1;
    Admin admin(server);
    std::printf("A PostgreSQL server of its own on 127.0.0.1:%d, default durability: fsync %s, synchronous_commit %s\n",
                server.port, qPrintable(admin.Value(QStringLiteral("SHOW fsync"))),
                qPrintable(admin.Value(QStringLiteral("SHOW synchronous_commit"))));
    // With "--shared", the shared book's rows alone: the rest takes many minutes.
    if (app.arguments().contains(QStringLiteral("--shared"))) {
        const bool shared = SharedBook(server);
        return FirstRefills(server, admin) && shared ? 0 : 1;
    }
    QTemporaryDir work;
    const QDir dir(work.path());
    bool agree = true;

    // ---- The import: a template book with the accounts and rules, copied fresh for each run.
    {
        QFile map(QDir(Common::folderJSON).filePath(QStringLiteral("TransTypes.json")));
        if (map.open(QIODevice::WriteOnly))
            map.write(R"({"FileInfo": {"FileName": "TransTypes", "Copyright": "Copyright © Aldric Software 2025"},
                "Body": {"Transfers": [{"TranType": "FEE", "ToAccount": "CHARGES"}, {"TranType": "INT", "ToAccount": "INTEREST"}]}})");
    }
    const QString file = BenchBook::WriteStatement(dir, kLines);
    if (!admin.Exec(QStringLiteral("CREATE DATABASE importbook")) || !Open(server, QStringLiteral("importbook")))
        return 1;
    for (const char* id : {"BANK", "CHARGES", "INTEREST", "GROCERIES", "MOTOR", "HEAT", "RATES"})
        AddAccount(QString::fromLatin1(id), QString::fromLatin1(id) == u"BANK" ? QStringLiteral("B") : QStringLiteral("E"));
    for (const auto& r : kRules) {
        DBImpFilters rule;
        rule.OriginAcct = QStringLiteral("BANK");
        rule.FilterText = QString::fromLatin1(r[0]);
        rule.PostTo = QString::fromLatin1(r[1]);
        rule.SaveData();
    }
    imDB::db->Close();
    int copies = 0;
    const auto freshCopy = [&](const QString& book) {
        const QString name = QStringLiteral("copy%1").arg(++copies);
        admin.Exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, book));
        return name;
    };
    const auto counts = [&](const QString& database) {
        PGconn* c = Connect(server, database);
        PGresult* r = PQexec(c, "SELECT (SELECT COUNT(*) FROM Transactions) || '/' || (SELECT COUNT(*) FROM AcMov) || '/' "
                                "|| (SELECT COUNT(*) FROM ImpTrans) || '/' || (SELECT COALESCE(SUM(TrnAmt), 0) FROM AcMov "
                                "WHERE AcctID = 'BANK')");
        const QString v = PQresultStatus(r) == PGRES_TUPLES_OK ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        PQclear(r);
        PQfinish(c);
        return v;
    };
    // Ours: the import page on a fresh copy, from the file to the rows stored.
    const auto ourImport = [&](const QString& database) {
        if (!Open(server, database))
            return -1.0;
        double ms = 0;
        {
            ccImportOFX page;
            ms = Elapsed([&] { page.ImportOFX({file}); });
        }
        imDB::db->Close();
        return ms;
    };
    const QString importRecording = dir.filePath(QStringLiteral("import.rec"));
    const QString traced = freshCopy(QStringLiteral("importbook"));
    double tracedMs = 0;
    const int importStatements = Record(admin, server, traced, [&] { tracedMs = ourImport(traced); }, importRecording);
    const QString oursRows = counts(traced);
    std::printf("Import of %d lines, recorded: %d statements (%.0f ms with the log on); rows %s\n", kLines,
                importStatements, tracedMs, qPrintable(oursRows));
    std::vector<double> oursImport, replayImport;
    QString replayRows;
    for (int round = 0; round < kImportRounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            const QString name = freshCopy(QStringLiteral("importbook"));
            StartClean(admin);
            if ((which == 0) == (round % 2 == 0)) {
                oursImport.push_back(ourImport(name));
                std::printf("  ours:   %.1f ms, %.0f lines/s\n", oursImport.back(), kLines / (oursImport.back() / 1000));
            } else {
                agree = CountingOff(server, name) && agree;
                replayImport.push_back(Replay(server, name, importRecording));
                replayRows = counts(name);
            }
        }
    }
    const double importOurs = BenchTiming::Median(oursImport);
    const double importReplay = BenchTiming::Median(replayImport);
    agree = agree && importStatements > 0 && oursRows == replayRows && !oursRows.isEmpty();
    std::printf("Rows stored: ours %s, replay %s\n", qPrintable(oursRows), qPrintable(replayRows));
    BenchTiming::Ratio(QStringLiteral("PostgreSQL: import of 20,000 lines (default durability)"), importOurs,
                       importReplay, kImportGoal, QStringLiteral("libpq, same writes, not counted"));
    BenchTiming::Info(QStringLiteral("PostgreSQL: import speed"),
                      QStringLiteral("%1 lines/s").arg(kLines / (importOurs / 1000), 0, 'f', 0),
                      QStringLiteral("%1 lines/s libpq").arg(kLines / (importReplay / 1000), 0, 'f', 0));

    // ---- 10,000 entries of two movements posted in one transaction, as an import posts them:
    // through the posting code on a fresh copy of a book with its accounts.
    if (!admin.Exec(QStringLiteral("CREATE DATABASE postbook")) || !Open(server, QStringLiteral("postbook")))
        return 1;
    for (const char* id : {"CASH", "SALES", "RENT"})
        AddAccount(QString::fromLatin1(id), QString::fromLatin1(id) == u"SALES" ? QStringLiteral("R") : QStringLiteral("A"));
    imDB::db->Close();
    const QSet<QString> chart = {QStringLiteral("CASH"), QStringLiteral("SALES"), QStringLiteral("RENT")};
    const auto ourEntries = [&](const QString& database) {
        if (!Open(server, database))
            return -1.0;
        bool written = false;
        const double ms = Elapsed([&] {
            DBTransaction run;
            for (int i = 0; i < kEntries && run.IsOpen(); ++i) {
                DBTransactions header;
                header.DtPosted = QDate(2023, 1, 1).addDays(i % 400);
                header.AcctID = i % 3 ? QStringLiteral("CASH") : QStringLiteral("RENT");
                header.TrnAmount = Currency::FromUnits(1 + i % 997);
                header.Origin = QStringLiteral("BNK");
                header.Posted = QStringLiteral("Y");
                std::vector<DBAcMov> movements(2);
                for (int m = 0; m < 2; ++m) {
                    movements[m].Originator = QStringLiteral("IMPORT");
                    movements[m].AcctID = m ? QStringLiteral("SALES") : header.AcctID;
                    movements[m].DtPosted = header.DtPosted;
                    movements[m].TrnType = QStringLiteral("DEBIT");
                    movements[m].RefNum = QStringLiteral("IMP-%1").arg(i);
                    movements[m].Payee = QStringLiteral("Northern Counties Office Supplies");
                    movements[m].TrnAmt = m ? -header.TrnAmount : header.TrnAmount;
                }
                if (!EntryWriter::SaveNewEntry(std::move(header), std::move(movements), chart))
                    return;
            }
            written = run.Commit();
        });
        imDB::db->Close();
        return written ? ms : -1.0;
    };
    const QString entriesRecording = dir.filePath(QStringLiteral("entries.rec"));
    const QString tracedEntries = freshCopy(QStringLiteral("postbook"));
    const int entryStatements = Record(admin, server, tracedEntries, [&] { ourEntries(tracedEntries); }, entriesRecording);
    const QString oursEntryRows = counts(tracedEntries);
    std::printf("%d entries in one transaction, recorded: %d statements; rows %s\n", kEntries, entryStatements,
                qPrintable(oursEntryRows));
    std::vector<double> oursEntries, replayEntries;
    QString replayEntryRows;
    for (int round = 0; round < kEntriesRounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            const QString name = freshCopy(QStringLiteral("postbook"));
            StartClean(admin);
            if ((which == 0) == (round % 2 == 0)) {
                oursEntries.push_back(ourEntries(name));
                std::printf("  ours:   %.1f ms\n", oursEntries.back());
            } else {
                agree = CountingOff(server, name) && agree;
                replayEntries.push_back(Replay(server, name, entriesRecording));
                replayEntryRows = counts(name);
            }
        }
    }
    agree = agree && entryStatements > 0 && oursEntryRows == replayEntryRows && !oursEntryRows.isEmpty()
            && *std::min_element(oursEntries.begin(), oursEntries.end()) > 0;
    BenchTiming::Ratio(QStringLiteral("PostgreSQL: 10,000 entries posted in one transaction"), BenchTiming::Median(oursEntries),
                       BenchTiming::Median(replayEntries), kEntriesGoal, QStringLiteral("libpq, same writes, not counted"));

    // ---- The reads: one book of 362,000 movements.
    const QString reads = QStringLiteral("readbook");
    if (!admin.Exec(QStringLiteral("CREATE DATABASE readbook")) || !Open(server, reads))
        return 1;
    AddAccount(QStringLiteral("BIG"), QStringLiteral("B"));
    AddAccount(QStringLiteral("MONTH"), QStringLiteral("R"));
    for (int i = 0; i < kOtherAccounts; ++i)
        AddAccount(QStringLiteral("ACC%1").arg(i, 3, 10, QLatin1Char('0')), i % 2 ? QStringLiteral("B") : QStringLiteral("E"));
    imDB::db->Close();
    {
        PGconn* c = Connect(server, reads);
        const char* fill =
            "SELECT setseed(0.25);"
            "INSERT INTO AcMov(Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, RefNum, Payee, TrnAmt) "
            "SELECT 'BNK', '', g / 2 + 1, a, to_char(d, 'YYYY-MM-DD'), '', (ARRAY['DEBIT','CREDIT','DIRECTDEBIT','TRANSFER'])[g % 4 + 1], "
            "'INV-' || lpad(g::text, 7, '0'), 'Northern Wholesale Supplier ' || (g % 400), round((random() * 20000 - 10000)::numeric, 2) "
            "FROM (SELECT g, CASE WHEN g <= 50000 THEN 'BIG' WHEN g <= 53000 THEN 'MONTH' WHEN g <= 62000 THEN 'MONTH' "
            "ELSE 'ACC' || lpad((g % 198)::text, 3, '0') END AS a, "
            "CASE WHEN g <= 50000 THEN date '2024-01-01' + (random() * 365)::int "
            "WHEN g <= 53000 THEN date '2024-06-01' + (random() * 29)::int "
            "WHEN g <= 62000 THEN date '2023-01-01' + (random() * 150)::int "
            "ELSE date '2020-01-01' + (random() * 2190)::int END AS d FROM generate_series(1, 362000) g) s ORDER BY d";
        // A settled book: its statistics and visibility known, as after the server's own upkeep.
        for (const char* sql : {fill, "VACUUM ANALYZE"}) {
            PGresult* r = PQexec(c, sql);
            if (PQresultStatus(r) != PGRES_COMMAND_OK) {
                std::fprintf(stderr, "the read book could not be filled: %s\n", PQresultErrorMessage(r));
                return 1;
            }
            PQclear(r);
        }
        PQfinish(c);
    }
    if (!Open(server, reads))
        return 1;

    struct Read
    {
        QString name;
        std::function<void()> prepare;   // unmeasured, before each of our runs
        std::function<void()> work;
        std::function<QString()> answer;   // what ours read, to set beside the replay's rows
        std::function<void()> shown;      // after each of our runs: the page's first repaint, timed apart
    };
    QVector<Currency> balances(kOtherAccounts);
    ccActData month;
    month.resize(1000, 700);
    month.show();
    Settle();
    month.txtYear()->setText(QStringLiteral("2024"));
    month.puMonth()->setCurrentIndex(5);
    Settle();
    ccMovements movements;
    movements.SheetType = QStringLiteral("A");
    movements.resize(1000, 700);
    movements.show();
    Settle();
    movements.fromDate()->setDate(QDate(2024, 1, 1));
    movements.toDate()->setDate(QDate(2024, 12, 31));
    Settle();
    const std::vector<Read> readsToTime = {
        {QStringLiteral("PostgreSQL: balances of 200 accounts"), [] {},
         [&] {
             for (int i = 0; i < kOtherAccounts; ++i)
                 balances[i] = DBModule::CurrentBalance(QStringLiteral("ACC%1").arg(i, 3, 10, QLatin1Char('0')));
             DBModule::CurrentBalance(QStringLiteral("BIG"));
             DBModule::CurrentBalance(QStringLiteral("MONTH"));
         },
         [&] { return QString::number(balances.size()); }, [] {}},
        {QStringLiteral("PostgreSQL: month ledger, 3,000 movements"), [] {},
         [&] {
             month.Update(QStringLiteral("MONTH"));
         },
         [&] { return QStringLiteral("%1 rows shown").arg(month.lbDat()->ListCount()); }, Settle},
        {QStringLiteral("PostgreSQL: ledger page, 50,000 movements"),
         [&] {
             movements.SetAccountID(QString());
             Settle();
         },
         [&] {
             movements.SetAccountID(QStringLiteral("BIG"));
         },
         [&] { return QStringLiteral("%1 rows shown").arg(movements.lbM()->ListCount()); }, Settle},
    };
    int recorded = 0;
    for (const Read& read : readsToTime) {
        const QString recording = dir.filePath(QStringLiteral("read%1.rec").arg(++recorded));
        read.prepare();
        read.work();   // once unrecorded, as a page that has been shown before
        read.shown();
        read.prepare();
        const int statements = Record(admin, server, reads, read.work, recording);
        std::printf("%s: %d statements recorded; ours: %s\n", qPrintable(read.name), statements, qPrintable(read.answer()));
        agree = agree && statements > 0;
        read.shown();
        std::vector<double> ours, replay, shown;
        for (int round = 0; round < kReadRounds; ++round) {
            for (int which = 0; which < 2; ++which) {
                if ((which == 0) == (round % 2 == 0)) {
                    // Measured as the replay measures itself in its turn: runs one after
                    // the other, the first let go, the median of the others taken.
                    std::vector<double> runs;
                    for (int run = 0; run < kRunsInTurn; ++run) {
                        read.prepare();
                        const double ms = Elapsed(read.work);
                        const double repaint = Elapsed(read.shown);
                        if (run > 0) {
                            runs.push_back(ms);
                            shown.push_back(repaint);
                        }
                    }
                    ours.push_back(BenchTiming::Median(runs));
                } else {
                    replay.push_back(Replay(server, reads, recording, kRunsInTurn));
                }
            }
        }
        BenchTiming::Ratio(read.name, BenchTiming::Median(ours), BenchTiming::Median(replay), kReadGoal,
                           QStringLiteral("libpq, same statements"));
        if (BenchTiming::Median(shown) > 0.05)
            BenchTiming::Info(read.name + QStringLiteral(": first repaint after the fill"),
                              QStringLiteral("%1 ms").arg(BenchTiming::Median(shown), 0, 'f', 1),
                              QStringLiteral("not in the ratio: the replay shows nothing"));
    }
    imDB::db->Close();

    agree = SharedBook(server) && agree;
    agree = FirstRefills(server, admin) && agree;
    if (!agree)
        BenchTiming::Result(QStringLiteral("PostgreSQL: ours and the replay wrote and read the same"),
                            QStringLiteral("differ"), QString(), QString(), QStringLiteral("same rows"), false);
    return agree ? 0 : 1;
}
