#pragma once

#include "SourcePaths.h"
#include "core/Common.h"
#include "core/KVUtils.h"
#include "core/mavaFolders.h"
#include "db/DBModule.h"
#include "db/SQLText.h"
#include "db/imDB.h"
#include "db/imDB_SQLITE.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <sched.h>
#include <sqlite3.h>
#include <string>
#include <vector>

// What every benchmark sets up alike: a private home with the source tree's resources,
// and a SQLite book of its own in it.
namespace BenchBook {

// Made after the application object, before any book is opened.
// A process started by another benchmark process is given its home in KELVORA_BENCH_HOME
// and shares it (the books made there), which the first process removes at its end.
class Home
{
public:
    Home()
    {
        const QString given = qEnvironmentVariable("KELVORA_BENCH_HOME");
        if (given.isEmpty()) {
            m_dir.emplace();
            m_path = m_dir->path();
            qputenv("KELVORA_BENCH_HOME", m_path.toUtf8());
        } else {
            m_path = given;
        }
        QCoreApplication::setApplicationName(QStringLiteral("Kelvora"));
        qputenv("XDG_DATA_HOME", m_path.toUtf8());
        mavaFolders::SetResourcesFolder(QStringLiteral(KELVORA_SOURCE_RESOURCES));
        Common::folderSQL = mavaFolders().folderSQL();
    }
    QString path() const { return m_path; }
    // True in the process that made the home.
    bool First() const { return m_dir.has_value(); }

private:
    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

// The processors this process may use, as they were at its first question: before any of
// its threads was pinned to one. Empty where the system does not say.
inline const cpu_set_t& AllowedProcessors()
{
    static const cpu_set_t allowed = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0)
            CPU_ZERO(&set);
        return set;
    }();
    return allowed;
}

// The one processor every process started by RunSelf runs on, as in a review that pins
// ours and the baseline alike: the last one this process may use. -1 where none is known.
inline int PinnedProcessor()
{
    static const int processor = [] {
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
            if (CPU_ISSET(cpu, &AllowedProcessors()))
                return cpu;
        }
        return -1;
    }();
    return processor;
}

// The processor a server that ours and the baseline both wait on runs on: the one this
// process may use before PinnedProcessor, so that the server never takes turns with its
// client, and lands on the same processor in every turn. Empty where there is no other.
inline cpu_set_t BesidePinnedProcessor()
{
    cpu_set_t others;
    CPU_ZERO(&others);
    for (int cpu = PinnedProcessor() - 1; cpu >= 0; --cpu) {
        if (CPU_ISSET(cpu, &AllowedProcessors())) {
            CPU_SET(cpu, &others);
            break;
        }
    }
    return others;
}

// Runs the calling thread, and what it starts from then on, on those processors; where the
// set is empty, where it ran. Safe between fork and exec.
inline void RunOnProcessors(const cpu_set_t& processors)
{
    if (CPU_COUNT(&processors) > 0)
        (void)sched_setaffinity(0, sizeof processors, &processors);
}

// Runs the calling thread, and what it starts from then on, on that one processor. Safe
// between fork and exec.
inline void RunOnPinnedProcessor(int processor)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    if (processor >= 0)
        CPU_SET(processor, &one);
    RunOnProcessors(one);
}

// Runs this benchmark's own program again with `arguments`, in a process of its own, and
// gives the figures it printed as "SAMPLE <name> <value>" lines; empty once said why.
inline std::map<std::string, double> RunSelf(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Ours and the baseline take turns on one processor: neither gains from moving between
    // processors, or from running on a quieter one, than the other.
    const int processor = PinnedProcessor();
    child.setChildProcessModifier([processor] { RunOnPinnedProcessor(processor); });
    child.start(QCoreApplication::applicationFilePath(), arguments);
    std::map<std::string, double> figures;
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the benchmark's own process (%s) failed\n", qPrintable(arguments.join(u' ')));
        return figures;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 3 && parts[0] == "SAMPLE")
            figures[parts[1].toStdString()] = parts[2].toDouble();
        else if (!line.trimmed().isEmpty())
            std::printf("  %s\n", line.constData());
    }
    return figures;
}

// One figure of a process started by RunSelf.
inline void Sample(const char* name, double value)
{
    std::printf("SAMPLE %s %.6f\n", name, value);
    std::fflush(stdout);
}

// The statements a connection runs, each by the text it prepared, with the number of times
// it ran: what our code really sends, which the baselines are checked to run alike.
class Trace
{
public:
    // `commented`: a statement whose text begins with a comment (a named query's) counts too,
    // a trigger's told apart as a text other than the running statement's own.
    explicit Trace(sqlite3* db, bool commented = false) : m_db(db), m_commented(commented)
    {
        if (m_db)
            sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &Trace::Seen, this);
    }
    ~Trace()
    {
        if (m_db)
            sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    }
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    std::map<std::string, qint64> counts;

    // The statements of both, each with both counts, where they differ; empty when the same.
    static QStringList Differences(const std::map<std::string, qint64>& ours, const std::map<std::string, qint64>& theirs)
    {
        QStringList differ;
        std::map<std::string, std::pair<qint64, qint64>> both;
        for (const auto& [sql, n] : ours)
            both[sql].first = n;
        for (const auto& [sql, n] : theirs)
            both[sql].second = n;
        for (const auto& [sql, n] : both)
            if (n.first != n.second)
                differ << QStringLiteral("%1 / %2: %3").arg(n.first).arg(n.second).arg(QString::fromStdString(sql));
        return differ;
    }

private:
    static int Seen(unsigned, void* self, void* statement, void* text)
    {
        auto* trace = static_cast<Trace*>(self);
        const char* sql = static_cast<const char*>(text);
        // A trigger's statements are shown as a comment naming it: they belong to the statement that fired it.
        const bool trigger = trace->m_commented ? sql && std::strcmp(sql, sqlite3_sql(static_cast<sqlite3_stmt*>(statement))) != 0
                                                : sql && sql[0] == '-' && sql[1] == '-';
        if (sql && !trigger)
            ++trace->counts[sql];
        return 0;
    }

    sqlite3* m_db;
    bool m_commented;
};

// One statement as our SQLite connection prepares it for these values: the folds that it
// leaves out are left out here too, and the values it then binds, in order, as text.
struct Statement
{
    QByteArray sql;
    std::vector<QByteArray> values;
};

inline Statement AsPrepared(const QString& sql, const QVariantList& values)
{
    SQLText::WithoutFolds text = SQLText::ImpliedFoldsLeftOut(sql);
    if (!text.Holds(values)) {
        text = SQLText::WithoutFolds();
        text.sql = sql;
    }
    Statement statement{text.sql.toUtf8(), {}};
    const qsizetype bound = text.changed ? text.values.size() : values.size();
    for (qsizetype i = 0; i < bound; ++i) {
        const QVariant& value = values.at(text.changed ? text.values.at(i) : i);
        statement.values.push_back(SQLText::Normalise(value).text.toUtf8());
    }
    return statement;
}

// The statements a baseline runs that ours does not run as often (each with both counts),
// once said: a baseline must run what our code sends. Ours may run more (shown, not counted).
inline bool RunsOurStatements(const char* what, const std::map<std::string, qint64>& ours,
                              const std::map<std::string, qint64>& theirs)
{
    bool same = true;
    for (const auto& [sql, n] : theirs) {
        const auto found = ours.find(sql);
        const qint64 mine = found == ours.end() ? 0 : found->second;
        if (mine != n) {
            same = false;
            std::printf("%s: the baseline runs %lld times what ours runs %lld times: %s\n", what,
                        static_cast<long long>(n), static_cast<long long>(mine), sql.c_str());
        }
    }
    for (const auto& [sql, n] : ours)
        if (!theirs.count(sql))
            std::printf("%s: ours also runs (%lld times): %s\n", what, static_cast<long long>(n), sql.c_str());
    return same;
}

// The text of a traced statement that begins so; empty when none does.
inline QByteArray TracedText(const std::map<std::string, qint64>& counts, const char* beginning)
{
    for (const auto& [sql, n] : counts)
        if (QByteArray::fromStdString(sql).startsWith(beginning))
            return QByteArray::fromStdString(sql);
    return {};
}

// What the ledger pages (the month ledger, the movements list) run for one account and
// period, as our connection prepares it: the balance brought forward in its two parts and
// the period's movements. `movements` is the movements' text as a trace of a page shows it
// (TracedText "Select * FROM AcMov"); its markers are the account, the first day and the day
// after the last.
inline std::vector<Statement> LedgerStatements(const QString& account, const QDate& from, const QDate& to,
                                               const QByteArray& movements)
{
    const DBModule::Placeholders twice{{QStringLiteral("[a]"), account}, {QStringLiteral("[a]"), account}};
    DBModule::Placeholders dated = twice;
    dated.append({QStringLiteral("[d]"), from});
    const auto opening = DBModule::BindPlaceholders(DBModule::GetSQL(QStringLiteral("BalAt1")), twice);
    const auto before = DBModule::BindPlaceholders(DBModule::GetSQL(QStringLiteral("BalAt2")), dated);
    return {AsPrepared(opening.first, opening.second), AsPrepared(before.first, before.second),
            {movements,
             {account.toUtf8(), from.toString(Qt::ISODate).toUtf8(), to.addDays(1).toString(Qt::ISODate).toUtf8()}}};
}

// The connection of the book open in this process.
inline sqlite3* OurHandle()
{
    const auto* sqlite = dynamic_cast<const imDB_SQLITE*>(imDB::db.get());
    return sqlite ? sqlite->Handle() : nullptr;
}

// Opens, creating it, the SQLite book of that name; its file, or empty once said why.
inline QString OpenBook(const QString& name)
{
    if (!imDB::OpenDatabase(1, name, QString(), 0, QString(), QString())) {
        std::fprintf(stderr, "the benchmark book could not be opened\n");
        return {};
    }
    return QDir(imDB::fData()).filePath(imDB::DBName);
}

// A book opened and filled, with the seconds its filling took.
struct Made
{
    QString file;
    double seconds = 0;
};

// Opens the book of that name and fills it with `fill`; none once said why.
inline std::optional<Made> MakeBook(const QString& name, const std::function<bool(const QString&)>& fill)
{
    Made made{OpenBook(name)};
    if (made.file.isEmpty())
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    if (!fill(made.file)) {
        std::fprintf(stderr, "the benchmark book could not be built\n");
        return std::nullopt;
    }
    made.seconds = clock.elapsed() / 1000.0;
    return made;
}

// Writes a book straight through the SQLite library, in one transaction, so that a million
// rows take seconds; `settings` are statements run first (a scratch book may skip syncing).
class RawWriter
{
public:
    explicit RawWriter(const QString& file, const char* settings = "")
    {
        if (sqlite3_open(QFile::encodeName(file).constData(), &m_db) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        sqlite3_exec(m_db, settings, nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    }
    ~RawWriter()
    {
        Finalize();
        sqlite3_close(m_db);
    }
    RawWriter(const RawWriter&) = delete;
    RawWriter& operator=(const RawWriter&) = delete;

    bool IsOpen() const { return m_db != nullptr; }
    // A statement that lives until the commit.
    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        m_statements.push_back(statement);
        return statement;
    }
    // Commits and analyses the book; true when all of it was written.
    bool Commit()
    {
        Finalize();
        return m_db && sqlite3_exec(m_db, "COMMIT; ANALYZE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    void Finalize()
    {
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        m_statements.clear();
    }

    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

// The engine alone on a book: a connection of its own with the settings every connection of
// ours makes (the same page cache), which reads each value in the type it is stored in.
class Engine
{
public:
    explicit Engine(const QString& file)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        sqlite3_exec(m_db, imDB_SQLITE::kConnectionSettings, nullptr, nullptr, nullptr);
    }
    ~Engine()
    {
        for (const auto& [sql, stmt] : m_prepared)
            sqlite3_finalize(stmt);
        sqlite3_close(m_db);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    sqlite3* Handle() const { return m_db; }

    // Steps one statement with the values bound as text, every column of every row read in
    // its stored type, each row then shown to `row`; the number of rows, or -1 when it failed.
    // Each text is prepared once, at its first use, and kept.
    qint64 Read(const QByteArray& sql, const std::vector<QByteArray>& values,
                const std::function<void(sqlite3_stmt*)>& row = {}) const
    {
        sqlite3_stmt* stmt = Prepared(sql);
        if (!stmt)
            return -1;
        for (size_t i = 0; i < values.size(); ++i)
            sqlite3_bind_text(stmt, int(i) + 1, values[i].constData(), int(values[i].size()), SQLITE_STATIC);
        qint64 rows = 0;
        const int columns = sqlite3_column_count(stmt);
        volatile qint64 seen = 0;   // the values are read, not optimised away
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    seen = seen + sqlite3_column_int64(stmt, c);
                    break;
                case SQLITE_FLOAT:
                    seen = seen + qint64(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_TEXT:
                    seen = seen + sqlite3_column_bytes(stmt, c) + (sqlite3_column_text(stmt, c) ? 1 : 0);
                    break;
                default:
                    break;
                }
            }
            if (row)
                row(stmt);
            ++rows;
        }
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE ? rows : -1;
    }

    // The statement of that text, prepared at its first use; nullptr when it cannot be.
    sqlite3_stmt* Prepared(const QByteArray& sql) const
    {
        const auto found = m_prepared.find(sql);
        if (found != m_prepared.end())
            return found->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            return nullptr;
        m_prepared[sql] = stmt;
        return stmt;
    }

private:
    sqlite3* m_db = nullptr;
    mutable std::map<QByteArray, sqlite3_stmt*> m_prepared;
};

// The filters the import benchmarks set up: payee beginnings and the accounts they post to,
// matching four of the payees of WriteStatement.
inline const char* const kRules[][2] = {{"TESCO", "GROCERIES"}, {"SHELL", "MOTOR"}, {"BRITISH GAS", "HEAT"}, {"COUNCIL", "RATES"}};

// Answers every dialog without showing it, and counts the messages.
class QuietDialogs final : public KVUtils::DialogHandler
{
public:
    void Message(const QString&, const QString&) override { ++messages; }
    QString YesNo(const QString&, const QString&) override { return QStringLiteral("N"); }
    QString SaveFile(const QString&, const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QStringList OpenFiles(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    int messages = 0;
};

// A bank statement of `lines` lines: four payees the filters know, fees, interest and shops
// of their own, over a year's dates.
inline QString WriteStatement(const QDir& dir, int lines)
{
    const char* ruled[] = {"TESCO STORES", "SHELL GARAGE", "BRITISH GAS", "COUNCIL TAX"};
    QByteArray text = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:1252\r\n\r\n<OFX>\r\n<BANKMSGSRSV1>\r\n"
                      "<STMTTRNRS>\r\n<STMTRS>\r\n<CURDEF>GBP\r\n<BANKACCTFROM>\r\n<BANKID>\r\n<ACCTID>BANK\r\n"
                      "</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n";
    for (int i = 0; i < lines; ++i) {
        const int kind = i % 5;
        const QByteArray type = kind == 0 ? "FEE" : kind == 1 ? "INT" : "DEBIT";
        const QByteArray payee = kind == 0 ? "BANK FEE" : kind == 1 ? "INTEREST"
                               : kind == 4 ? "SHOP " + QByteArray::number(i) : QByteArray(ruled[i % 4]);
        text += "<STMTTRN>\r\n<TRNTYPE>" + type + "\r\n<DTPOSTED>2024" + QByteArray::number(101 + (i / 28) % 12 * 100 + i % 28)
                    .rightJustified(4, '0') + "\r\n<TRNAMT>" + (kind == 1 ? "" : "-") + QByteArray::number(1 + i % 97)
                + ".25\r\n<FITID>" + QByteArray::number(50000000 + i) + "\r\n<NAME>" + payee + "\r\n</STMTTRN>\r\n";
    }
    text += "</BANKTRANLIST>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
    const QString path = dir.filePath(QStringLiteral("statement.ofx"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

} // namespace BenchBook
