// Imports a 100,000-line statement into a fresh SQLite book through the import page
// (offscreen, dialogs recorded): about 40 % of the lines posted by type, 40 % by payee
// rules and 20 % left parked. Then imports the same file again (every line known).
// Goals: the first import at 25,000 lines per second or more, the again at 50,000, and the
// database work of the first within 1.15x the engine alone.
// The engine alone writes the same rows into another fresh book straight through the
// library (on its own handle, each statement prepared once, the lines already read and
// their text already converted), running the statements our run sends as a trace of it
// shows them, as many times each: a first process checks that on traced runs of both.
// Ours and the engine's run in processes of their own, taking turns, each into a fresh
// book, and the medians of their runs are compared.
#include "core/MemoryRoom.h"
#include "BenchBook.h"
#include "BenchTiming.h"
#include "SourcePaths.h"
#include "core/Common.h"
#include "core/KVUtils.h"
#include "core/mavaFolders.h"
#include "db/DBAccounts.h"
#include "db/DBImpFilters.h"
#include "db/DBModule.h"
#include "db/SQLText.h"
#include "db/imDB.h"
#include "import/ImportRun.h"
#include "import/TOFXIn.h"
#include "controls/list/TypedListGrid.h"
#include "ui/import/ccImportOFX.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <map>
#include <sqlite3.h>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int kLines = 100000;
constexpr int kRounds = 7;
constexpr double kFirstGoal = 25000;
constexpr double kAgainGoal = 50000;
constexpr double kDatabaseGoal = 1.15;
using BenchBook::kRules;
using BenchBook::QuietDialogs;


// One import through the page: its whole time, and the time its database work took (the
// whole less the reading of the file into the run's lines and the rebuild of the page), in
// milliseconds. The engine alone is given its lines read and converted before its clock
// starts; the reading taken away here is the same work of ours: the file read, its records
// made the run's lines, and those let go again, as the page does.
struct Timed
{
    double whole;
    double database;
};

Timed Run(ccImportOFX& page, const QString& file, const char* label)
{
    QElapsedTimer clock;
    // The file is read once unmeasured, so that the reading taken away is as warm as the page's.
    for (int pass = 0; pass < 2; ++pass) {
        clock.start();
        ImportRun::Lines lines;
        QStringList messages;
        if (!ImportRun::ReadStatements({file}, false, QString(), lines, messages, {}))
            std::printf("the statement could not be read: %s\n", qPrintable(messages.join(u' ')));
    }
    const double reading = clock.nsecsElapsed() / 1e6;
    clock.restart();
    page.ImportOFX({file});
    const double whole = clock.nsecsElapsed() / 1e6;
    clock.restart();
    page.Update();
    const double rebuild = clock.nsecsElapsed() / 1e6;
    const double rate = kLines / (whole / 1000);
    std::printf("%-8s reading %7.1f ms  database %8.1f ms  page rebuild %7.1f ms  whole import %8.1f ms  "
                "%8.0f lines/s\n",
                label, reading, whole - reading - rebuild, rebuild, whole, rate);
    return {whole, whole - reading - rebuild};
}

// The rows of the tables an import writes, as "headers/movements/parked".
QString RowCounts(const QString& file)
{
    sqlite3* db = nullptr;
    QStringList counts;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        for (const char* table : {"Transactions", "AcMov", "ImpTrans"}) {
            sqlite3_stmt* count = nullptr;
            sqlite3_prepare_v2(db, QByteArray("SELECT COUNT(*) FROM ") + table, -1, &count, nullptr);
            counts.append(sqlite3_step(count) == SQLITE_ROW ? QString::number(sqlite3_column_int64(count, 0))
                                                            : QStringLiteral("?"));
            sqlite3_finalize(count);
        }
    }
    sqlite3_close(db);
    return counts.join(u'/');
}

// Texts of the run's statements that are not the record classes' own (the trace checks each).
const char* const kChartSQL = "Select Accounts.acctID FROM Accounts ORDER BY Accounts.acctID";
const char* const kRuleSQL = "UPDATE ImpTrans SET PostTo = ? WHERE AcctID = ? AND "
                             "UPPER(Payee COLLATE \"BINARY\") LIKE '%' || UPPER(? COLLATE \"BINARY\") || '%' ESCAPE '\\'";

// The statements of the import run on the library's own handle, each prepared once. The
// texts are those our connection prepares (a trace shows them: the id folds that the NOCASE
// columns make needless are left out, as our connection leaves them out).
class EngineRun
{
public:
    // A line of the statement as the engine is given it: every text already UTF-8, and whether
    // the transaction types post it at once, to which account.
    struct Line
    {
        QByteArray account, bankOrCredit, date, fitid, payee, reference, type, postTo;
        double amount;
    };

    explicit EngineRun(const QString& file)
    {
        if (sqlite3_open(QFile::encodeName(file).constData(), &m_db) != SQLITE_OK)
            return;
        // The settings every connection of ours makes.
        Exec(imDB_SQLITE::kConnectionSettings);
        m_begin = Prepare("BEGIN TRANSACTION");
        m_commit = Prepare("COMMIT");
        m_chart = Prepare(kChartSQL);
        {
            // The look-up of a known line as our connection prepares it, for an account and
            // a FITID given alternately; which of the two each kept marker takes.
            const QString sql = DBModule::TransactionExistsSQL();
            QVariantList values;
            for (int i = 0; i < 8; ++i)
                values.append(i % 2 ? QStringLiteral("F") : QStringLiteral("A"));
            SQLText::WithoutFolds text = SQLText::ImpliedFoldsLeftOut(sql);
            if (!text.Holds(values)) {
                text = SQLText::WithoutFolds();
                text.sql = sql;
            }
            const qsizetype markers = text.changed ? text.values.size() : values.size();
            for (qsizetype i = 0; i < markers; ++i)
                m_knownFitid.push_back((text.changed ? text.values.at(i) : i) % 2 == 1);
            m_known = Prepare(text.sql.toUtf8());
        }
        m_header = Prepare("insert into Transactions(DtPosted, JSONRef, AcctID, TrnAmount, Posted, VATBasis, Origin) "
                           "values (?, ?, ?, ?, ?, ?, ?)");
        m_movement = Prepare("insert into AcMov(Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, RefNum, "
                             "Payee, TrnAmt) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        m_park = Prepare("insert into ImpTrans(AcctID, BankOrCredit, DtPosted, FITID, Payee, RefNum, TrnAmt, TrnType, "
                         "PostTo) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        m_rules = Prepare("Select mkey FROM ImpFilters ORDER BY mkey");
        m_loadRule = Prepare("Select * from ImpFilters Where mKey = ?");
        m_rule = Prepare(kRuleSQL);
        m_ruled = Prepare("Select mKey FROM ImpTrans WHERE ImpTrans.PostTo = ?");
        m_load = Prepare("Select * from ImpTrans Where mKey = ?");
        m_remove = Prepare("delete from ImpTrans where mKey = ?");
        for (int level = 1; level <= 2; ++level) {
            const QByteArray name = "kelvora_step" + QByteArray::number(level);
            m_savepoint.push_back(Prepare("SAVEPOINT " + name));
            m_release.push_back(Prepare("RELEASE SAVEPOINT " + name));
        }
    }
    ~EngineRun()
    {
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;

    sqlite3* Handle() const { return m_db; }

    // The run of one statement file, then the rules one transaction each; false when a statement failed.
    bool Import(const std::vector<Line>& lines)
    {
        ReadChart();
        Run(m_begin);
        for (const Line& line : lines) {
            for (size_t i = 0; i < m_knownFitid.size(); ++i)
                Text(m_known, int(i) + 1, m_knownFitid[i] ? line.fitid : line.account);
            if (Run(m_known) == SQLITE_ROW)
                continue;
            if (!line.postTo.isEmpty()) {
                Post(line.date, line.account, line.amount, line.fitid, line.type, line.reference, line.payee,
                     line.postTo, "IMPORT", 1);
                continue;
            }
            Text(m_park, 1, line.account);
            Text(m_park, 2, line.bankOrCredit);
            Text(m_park, 3, line.date);
            Text(m_park, 4, line.fitid);
            Text(m_park, 5, line.payee);
            Text(m_park, 6, line.reference);
            sqlite3_bind_double(m_park, 7, line.amount);
            Text(m_park, 8, line.type);
            Text(m_park, 9, QByteArray());
            Run(m_park);
        }
        Run(m_commit);
        // The rules, in the order they were made, each read whole and applied in a transaction of its own.
        std::vector<qint64> rules;
        while (sqlite3_step(m_rules) == SQLITE_ROW)
            rules.push_back(sqlite3_column_int64(m_rules, 0));
        sqlite3_reset(m_rules);
        std::vector<qint64> keys;
        for (qint64 rule : rules) {
            sqlite3_bind_int64(m_loadRule, 1, rule);
            if (sqlite3_step(m_loadRule) != SQLITE_ROW) {
                sqlite3_reset(m_loadRule);
                continue;
            }
            // The columns of ImpFilters after its key: OriginAcct, FilterText, PostTo.
            Column(m_loadRule, 1, m_origin);
            Column(m_loadRule, 2, m_filter);
            Column(m_loadRule, 3, m_postTo);
            sqlite3_reset(m_loadRule);
            ReadChart();
            Run(m_begin);
            Text(m_rule, 1, m_postTo);
            Text(m_rule, 2, m_origin);
            Text(m_rule, 3, m_filter);
            Run(m_rule);
            keys.clear();
            Text(m_ruled, 1, m_postTo);
            while (sqlite3_step(m_ruled) == SQLITE_ROW)
                keys.push_back(sqlite3_column_int64(m_ruled, 0));
            sqlite3_reset(m_ruled);
            for (qint64 key : keys) {
                sqlite3_bind_int64(m_load, 1, key);
                if (sqlite3_step(m_load) != SQLITE_ROW) {
                    sqlite3_reset(m_load);
                    continue;
                }
                // The columns of ImpTrans in the table's order, after its key: AcctID, BankOrCredit,
                // DtPosted, FITID, Payee, RefNum, TrnAmt, TrnType, PostTo; every one read, as a load reads them.
                Column(m_load, 1, m_account);
                Column(m_load, 2, m_bankOrCredit);
                Column(m_load, 3, m_date);
                Column(m_load, 4, m_fitid);
                Column(m_load, 5, m_payee);
                Column(m_load, 6, m_reference);
                const double amount = sqlite3_column_double(m_load, 7);
                Column(m_load, 8, m_type);
                Column(m_load, 9, m_linePostTo);
                sqlite3_reset(m_load);
                Run(m_savepoint[0]);
                Post(m_date, m_account, amount, m_fitid, m_type, m_reference, m_payee, m_linePostTo, "BNK", 2);
                sqlite3_bind_int64(m_remove, 1, key);
                Run(m_remove);
                Run(m_release[0]);
            }
            Run(m_commit);
        }
        return !m_failed;
    }

private:
    sqlite3_stmt* Prepare(const QByteArray& sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sqlite3_errmsg(m_db), sql.constData());
            m_failed = true;
        }
        m_statements.push_back(statement);
        return statement;
    }
    void Exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            m_failed = true;
    }
    static void Text(sqlite3_stmt* statement, int position, const QByteArray& text)
    {
        sqlite3_bind_text(statement, position, text.constData(), int(text.size()), SQLITE_STATIC);
    }
    // A column's text into a buffer kept for it.
    static void Column(sqlite3_stmt* statement, int column, QByteArray& into)
    {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const int size = text ? sqlite3_column_bytes(statement, column) : 0;
        into.resize(size);   // the room is kept from row to row
        if (size > 0)
            std::memcpy(into.data(), text, size_t(size));
    }
    int Run(sqlite3_stmt* statement)
    {
        const int rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            m_failed = true;
        sqlite3_reset(statement);
        return rc;
    }
    // The chart of accounts, read whole as each step of the run reads it.
    void ReadChart()
    {
        volatile qint64 seen = 0;
        while (sqlite3_step(m_chart) == SQLITE_ROW)
            seen = seen + sqlite3_column_bytes(m_chart, 0);
        sqlite3_reset(m_chart);
    }
    // A header and its two movements in a savepoint of their own, as one posting is written.
    void Post(const QByteArray& date, const QByteArray& account, double amount, const QByteArray& fitid,
              const QByteArray& type, const QByteArray& reference, const QByteArray& payee, const QByteArray& postTo,
              const QByteArray& originator, int level)
    {
        Run(m_savepoint[level - 1]);
        Text(m_header, 1, date);
        Text(m_header, 2, QByteArray());
        Text(m_header, 3, account);
        sqlite3_bind_double(m_header, 4, amount);
        Text(m_header, 5, "Y");
        Text(m_header, 6, QByteArray());
        Text(m_header, 7, "BNK");
        Run(m_header);
        const qint64 header = sqlite3_last_insert_rowid(m_db);
        for (int i = 0; i < 2; ++i) {
            Text(m_movement, 1, originator);
            Text(m_movement, 2, QByteArray());
            sqlite3_bind_int64(m_movement, 3, header);
            Text(m_movement, 4, i == 0 ? account : postTo);
            Text(m_movement, 5, date);
            Text(m_movement, 6, fitid);
            Text(m_movement, 7, type);
            Text(m_movement, 8, reference);
            Text(m_movement, 9, payee);
            sqlite3_bind_double(m_movement, 10, i == 0 ? amount : -amount);
            Run(m_movement);
        }
        Run(m_release[level - 1]);
    }

    sqlite3* m_db = nullptr;
    bool m_failed = false;
    std::vector<sqlite3_stmt*> m_statements;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_chart = nullptr;
    sqlite3_stmt* m_known = nullptr;
    std::vector<bool> m_knownFitid;   // for each marker of m_known: the FITID, else the account
    sqlite3_stmt* m_header = nullptr;
    sqlite3_stmt* m_movement = nullptr;
    sqlite3_stmt* m_park = nullptr;
    sqlite3_stmt* m_rules = nullptr;
    sqlite3_stmt* m_loadRule = nullptr;
    sqlite3_stmt* m_rule = nullptr;
    sqlite3_stmt* m_ruled = nullptr;
    sqlite3_stmt* m_load = nullptr;
    sqlite3_stmt* m_remove = nullptr;
    std::vector<sqlite3_stmt*> m_savepoint;
    std::vector<sqlite3_stmt*> m_release;
    // The values of the row read last, in buffers kept from row to row.
    QByteArray m_filter, m_origin, m_postTo;
    QByteArray m_account, m_bankOrCredit, m_date, m_fitid, m_payee, m_reference, m_type, m_linePostTo;
};

// A book of our own with the chart and the rules the statement needs; its file, or empty.
QString OurBook(const QString& name)
{
    const QString book = BenchBook::OpenBook(name);
    if (book.isEmpty())
        return book;
    for (const char* id : {"BANK", "CHARGES", "INTEREST", "GROCERIES", "MOTOR", "HEAT", "RATES"}) {
        DBAccounts account;
        account.acctID = QString::fromLatin1(id);
        account.acName = account.acctID;
        account.acType = QString::fromLatin1(id) == u"BANK" ? QStringLiteral("B") : QStringLiteral("E");
        account.SaveData();
    }
    for (const auto& r : kRules) {
        DBImpFilters rule;
        rule.OriginAcct = QStringLiteral("BANK");
        rule.FilterText = QString::fromLatin1(r[0]);
        rule.PostTo = QString::fromLatin1(r[1]);
        rule.SaveData();
    }
    return book;
}

QString StatementFile(const BenchBook::Home& home) { return QDir(home.path()).filePath(QStringLiteral("statement.ofx")); }

// The lines as the engine alone is given them: read, converted and sorted into posted or
// parked before its clock starts.
std::vector<EngineRun::Line> EngineLines(const QString& file)
{
    TOFXIn reader;
    reader.Filename(file);
    std::vector<EngineRun::Line> lines;
    lines.reserve(size_t(reader.FinancialTransactions.size()));
    for (const OFXModule::TFinTran& t : reader.FinancialTransactions) {
        const QByteArray postTo = t.TRNTYPE.compare(u"FEE", Qt::CaseInsensitive) == 0   ? QByteArray("CHARGES")
                                  : t.TRNTYPE.compare(u"INT", Qt::CaseInsensitive) == 0 ? QByteArray("INTEREST")
                                                                                         : QByteArray();
        lines.push_back({t.ACCTID.toUtf8(), t.BankOrCredit.toUtf8(), t.DTPOSTED.toString(Qt::ISODate).toUtf8(),
                         t.FITID.toUtf8(), t.PAYEE.toUtf8(), t.REFNUM.toUtf8(), t.TRNTYPE.toUtf8(), postTo,
                         t.TRNAMT.RoundedToCents().ToDouble()});
    }
    return lines;
}

// The engine's book: made as ours is, with the same chart and rules, then closed for the engine to open.
QString EngineBook(const QString& name)
{
    const QString book = OurBook(name);
    if (!book.isEmpty())
        imDB::db->Close();
    return book;
}

// Our import into a fresh book: the figures of the first and the again, and the rows written.
int OursProcess(const BenchBook::Home& home, const QString& round, QuietDialogs& dialogs)
{
    const QString book = OurBook(QStringLiteral("ImportBench") + round);
    if (book.isEmpty())
        return 1;
    {
        ccImportOFX page;
        const Timed first = Run(page, StatementFile(home), "first");
        const Timed again = Run(page, StatementFile(home), "again");
        std::printf("parked lines: %d, messages: %d\n", page.lbI1->rowCount() + page.lbI->rowCount(), dialogs.messages);
        BenchBook::Sample("first", first.whole);
        BenchBook::Sample("database", first.database);
        BenchBook::Sample("again", again.whole);
    }
    imDB::db->Close();
    std::printf("rows %s\n", qPrintable(RowCounts(book)));
    return 0;
}

int EngineProcess(const BenchBook::Home& home, const QString& round)
{
    const QString book = EngineBook(QStringLiteral("EngineBench") + round);
    if (book.isEmpty())
        return 1;
    const std::vector<EngineRun::Line> lines = EngineLines(StatementFile(home));
    {
        EngineRun run(book);
        QElapsedTimer clock;
        clock.start();
        if (!run.Import(lines)) {
            std::fprintf(stderr, "the engine's own run failed\n");
            return 1;
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        std::printf("engine   database %8.1f ms  %8.0f lines/s\n", ms, kLines / (ms / 1000));
        BenchBook::Sample("engine", ms);
    }
    std::printf("rows %s\n", qPrintable(RowCounts(book)));
    return 0;
}

// Our first import and the engine's run, each traced: the statements and their counts must be the same.
int TraceProcess(const BenchBook::Home& home)
{
    std::map<std::string, qint64> ours;
    const QString book = OurBook(QStringLiteral("TraceOurs"));
    if (book.isEmpty())
        return 1;
    {
        ccImportOFX page;
        std::map<std::string, qint64> rebuild;
        {
            const BenchBook::Trace trace(BenchBook::OurHandle());
            page.ImportOFX({StatementFile(home)});
            ours = trace.counts;
        }
        {
            // The import ends with the page's own rebuild, which is not the run's work.
            const BenchBook::Trace trace(BenchBook::OurHandle());
            page.Update();
            rebuild = trace.counts;
        }
        for (const auto& [sql, n] : rebuild)
            if ((ours[sql] -= n) == 0)
                ours.erase(sql);
    }
    imDB::db->Close();
    const QString oursRows = RowCounts(book);
    const QString engineBook = EngineBook(QStringLiteral("TraceEngine"));
    if (engineBook.isEmpty())
        return 1;
    std::map<std::string, qint64> theirs;
    {
        EngineRun run(engineBook);
        const BenchBook::Trace trace(run.Handle());
        if (!run.Import(EngineLines(StatementFile(home))))
            return 1;
        theirs = trace.counts;
    }
    const QStringList differ = BenchBook::Trace::Differences(ours, theirs);
    for (const QString& line : differ)
        std::printf("statement run by ours / the engine's: %s\n", qPrintable(line));
    const QString engineRows = RowCounts(engineBook);
    if (oursRows != engineRows)
        std::printf("the books differ: ours %s, the engine's %s\n", qPrintable(oursRows), qPrintable(engineRows));
    std::printf("%zu statements traced; rows written %s\n", ours.size(), qPrintable(oursRows));
    BenchBook::Sample("same", differ.isEmpty() && oursRows == engineRows ? 1 : 0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    MemoryRoom::SetUpProcess();   // as the program's process is set up
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchBook::Home home;
    Common::folderJSON = QDir(home.path()).filePath(QStringLiteral("json"));
    QuietDialogs dialogs;
    KVUtils::SetDialogHandler(&dialogs);
    const QStringList arguments = app.arguments().mid(1);
    if (!arguments.isEmpty()) {
        const QString round = arguments.value(1);
        const int status = arguments[0] == u"--ours"     ? OursProcess(home, round, dialogs)
                           : arguments[0] == u"--engine" ? EngineProcess(home, round)
                           : arguments[0] == u"--trace"  ? TraceProcess(home)
                                                         : 2;
        KVUtils::SetDialogHandler(nullptr);
        return status;
    }

    QDir().mkpath(Common::folderJSON);
    {
        QFile map(QDir(Common::folderJSON).filePath(QStringLiteral("TransTypes.json")));
        if (map.open(QIODevice::WriteOnly))
            map.write(R"({"FileInfo": {"FileName": "TransTypes", "Copyright": "Copyright © Aldric Software 2025"},
                "Body": {"Transfers": [{"TranType": "FEE", "ToAccount": "CHARGES"}, {"TranType": "INT", "ToAccount": "INTEREST"}]}})");
    }
    BenchBook::WriteStatement(QDir(home.path()), kLines);

    std::printf("Import of a %d-line statement into a fresh SQLite book; %d rounds, ours and the engine alone\n"
                "in processes of their own, taking turns, each round into fresh books\n", kLines, kRounds);
    const auto traced = BenchBook::RunSelf({QStringLiteral("--trace")});
    const bool same = traced.count("same") && traced.at("same") == 1;
    std::vector<double> first, again, database, engine;
    for (int round = 0; round < kRounds; ++round) {
        // The order alternates too: neither always runs first.
        for (int which = 0; which < 2; ++which) {
            const bool ours = (which == 0) == (round % 2 == 0);
            const auto figures = BenchBook::RunSelf({ours ? QStringLiteral("--ours") : QStringLiteral("--engine"),
                                                     QString::number(round)});
            if (figures.empty())
                return 1;
            if (ours) {
                first.push_back(figures.at("first"));
                database.push_back(figures.at("database"));
                again.push_back(figures.at("again"));
            } else {
                engine.push_back(figures.at("engine"));
            }
        }
    }
    for (const auto& [label, samples, goal] :
         {std::tuple{"first", first, kFirstGoal}, std::tuple{"again", again, kAgainGoal}}) {
        const double rate = kLines / (BenchTiming::Median(samples) / 1000);
        BenchTiming::Rate(QStringLiteral("Import run of 100,000 lines (%1), whole").arg(QLatin1String(label)), rate,
                          QStringLiteral("lines/s"), goal);
    }
    const double engineDatabase = BenchTiming::Median(engine);
    BenchTiming::Ratio(QStringLiteral("Import run of 100,000 lines (first), database work"), BenchTiming::Median(database),
                       engineDatabase, kDatabaseGoal,
                       QStringLiteral("engine alone (%1 lines/s)").arg(kLines / (engineDatabase / 1000), 0, 'f', 0));
    if (!same)
        BenchTiming::Result(QStringLiteral("Import run: the engine alone runs the statements traced from ours"),
                            QStringLiteral("differ"), QString(), QString(), QStringLiteral("same statements and rows"),
                            false);
    KVUtils::SetDialogHandler(nullptr);
    return 0;
}
