// Imports a 100,000-line statement into a fresh SQLite book through the import page
// (offscreen, dialogs recorded): about 40 % of the lines posted by type, 40 % by payee
// rules and 20 % left parked. Then imports the same file again (every line known).
// Goal: a whole import at 50,000 lines per second or more.
// Beside it, the same rows are written into another fresh book straight through the engine
// (prepared statements on the library's own handle, the same statements, transactions and
// savepoints as the import), so that the distance between our layers and the engine shows.
// Both are run several times in alternation, each into fresh books, and the medians compared.
#include "BenchBook.h"
#include "BenchTiming.h"
#include "SourcePaths.h"
#include "core/Common.h"
#include "core/KVUtils.h"
#include "core/mavaFolders.h"
#include "db/DBAccounts.h"
#include "db/DBImpFilters.h"
#include "db/DBModule.h"
#include "db/imDB.h"
#include "import/TOFXIn.h"
#include "controls/TypedListGrid.h"
#include "ui/import/ccImportOFX.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace {

constexpr int kLines = 100000;
constexpr int kRounds = 3;
const char* const kRules[][2] = {{"TESCO", "GROCERIES"}, {"SHELL", "MOTOR"}, {"BRITISH GAS", "HEAT"}, {"COUNCIL", "RATES"}};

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

QString WriteStatement(const QDir& dir)
{
    const char* ruled[] = {"TESCO STORES", "SHELL GARAGE", "BRITISH GAS", "COUNCIL TAX"};
    QByteArray text = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:1252\r\n\r\n<OFX>\r\n<BANKMSGSRSV1>\r\n"
                      "<STMTTRNRS>\r\n<STMTRS>\r\n<CURDEF>GBP\r\n<BANKACCTFROM>\r\n<BANKID>\r\n<ACCTID>BANK\r\n"
                      "</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n";
    for (int i = 0; i < kLines; ++i) {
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

// One import through the page: its whole time, and the time its database work took (the
// whole less the reading of the file and the rebuild of the page), in milliseconds.
struct Timed
{
    double whole;
    double database;
};

Timed Run(ccImportOFX& page, const QString& file, const char* label)
{
    QElapsedTimer clock;
    clock.start();
    TOFXIn reader;
    reader.Filename(file);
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

// The statements of the import run on the library's own handle, prepared once.
class EngineRun
{
public:
    explicit EngineRun(const QString& file)
    {
        if (sqlite3_open(QFile::encodeName(file).constData(), &m_db) != SQLITE_OK)
            return;
        // The settings every connection of ours makes.
        Exec(imDB_SQLITE::kConnectionSettings);
        m_known = Prepare(DBModule::TransactionExistsSQL().toUtf8());
        m_header = Prepare("insert into Transactions(DtPosted, JSONRef, AcctID, TrnAmount, Posted, VATBasis, Origin) "
                           "values (?, ?, ?, ?, ?, ?, ?)");
        m_movement = Prepare("insert into AcMov(Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, RefNum, "
                             "Payee, TrnAmt) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        m_park = Prepare("insert into ImpTrans(AcctID, BankOrCredit, DtPosted, FITID, Payee, RefNum, TrnAmt, TrnType, "
                         "PostTo) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        m_rule = Prepare("UPDATE ImpTrans SET PostTo = ? WHERE AcctID = ? AND "
                         "lower(AcctID COLLATE \"BINARY\") = lower(? COLLATE \"BINARY\") AND "
                         "UPPER(Payee COLLATE \"BINARY\") LIKE '%' || UPPER(? COLLATE \"BINARY\") || '%'");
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

    // The run of one statement file, then the rules one transaction each; false when a statement failed.
    bool Import(const QList<OFXModule::TFinTran>& lines, const QList<QPair<QString, QString>>& map,
                const QList<QPair<QString, QString>>& rules)
    {
        Exec("BEGIN TRANSACTION");
        for (const OFXModule::TFinTran& line : lines) {
            const QByteArray account = line.ACCTID.toUtf8();
            const QByteArray fitid = line.FITID.toUtf8();
            for (int i = 0; i < 8; i += 2) {
                Text(m_known, i + 1, account);
                Text(m_known, i + 2, fitid);
            }
            if (Run(m_known) == SQLITE_ROW)
                continue;
            QString postTo;
            for (const auto& [type, to] : map)
                if (type.compare(line.TRNTYPE, Qt::CaseInsensitive) == 0)
                    postTo = to;
            const Line row{account, line.BankOrCredit.toUtf8(), line.DTPOSTED.toString(Qt::ISODate).toUtf8(), fitid,
                           line.PAYEE.toUtf8(), line.REFNUM.toUtf8(), line.TRNAMT.RoundedToCents().ToDouble(),
                           line.TRNTYPE.toUtf8()};
            if (!postTo.isEmpty()) {
                Post(row, postTo.toUtf8(), "IMPORT", 1);
                continue;
            }
            Text(m_park, 1, row.account);
            Text(m_park, 2, row.bankOrCredit);
            Text(m_park, 3, row.date);
            Text(m_park, 4, row.fitid);
            Text(m_park, 5, row.payee);
            Text(m_park, 6, row.reference);
            sqlite3_bind_double(m_park, 7, row.amount);
            Text(m_park, 8, row.type);
            Text(m_park, 9, QByteArray());
            Run(m_park);
        }
        Exec("COMMIT");
        for (const auto& [filter, to] : rules) {
            Exec("BEGIN TRANSACTION");
            const QByteArray postTo = to.toUtf8();
            Text(m_rule, 1, postTo);
            Text(m_rule, 2, "BANK");
            Text(m_rule, 3, "BANK");
            Text(m_rule, 4, filter.toUtf8());
            Run(m_rule);
            QList<qint64> keys;
            Text(m_ruled, 1, postTo);
            while (sqlite3_step(m_ruled) == SQLITE_ROW)
                keys.append(sqlite3_column_int64(m_ruled, 0));
            sqlite3_reset(m_ruled);
            for (qint64 key : keys) {
                sqlite3_bind_int64(m_load, 1, key);
                if (sqlite3_step(m_load) != SQLITE_ROW) {
                    sqlite3_reset(m_load);
                    continue;
                }
                auto column = [this](int c) {
                    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(m_load, c)),
                                      sqlite3_column_bytes(m_load, c));
                };
                // The columns of ImpTrans in the table's order, after its key.
                const Line row{column(1), column(2), column(3), column(4), column(5), column(6),
                               sqlite3_column_double(m_load, 7), column(8)};
                sqlite3_reset(m_load);
                Run(m_savepoint[0]);
                Post(row, postTo, "BNK", 2);
                sqlite3_bind_int64(m_remove, 1, key);
                Run(m_remove);
                Run(m_release[0]);
            }
            Exec("COMMIT");
        }
        return !m_failed;
    }

private:
    struct Line
    {
        QByteArray account, bankOrCredit, date, fitid, payee, reference;
        double amount;
        QByteArray type;
    };

    sqlite3_stmt* Prepare(const QByteArray& sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            m_failed = true;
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
        sqlite3_bind_text(statement, position, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    int Run(sqlite3_stmt* statement)
    {
        const int rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            m_failed = true;
        sqlite3_reset(statement);
        return rc;
    }
    // A header and its two movements in a savepoint of their own, as one posting is written.
    void Post(const Line& row, const QByteArray& postTo, const QByteArray& originator, int level)
    {
        Run(m_savepoint[level - 1]);
        Text(m_header, 1, row.date);
        Text(m_header, 2, QByteArray());
        Text(m_header, 3, row.account);
        sqlite3_bind_double(m_header, 4, row.amount);
        Text(m_header, 5, "Y");
        Text(m_header, 6, QByteArray());
        Text(m_header, 7, "BNK");
        Run(m_header);
        const qint64 header = sqlite3_last_insert_rowid(m_db);
        for (int i = 0; i < 2; ++i) {
            Text(m_movement, 1, originator);
            Text(m_movement, 2, QByteArray());
            sqlite3_bind_int64(m_movement, 3, header);
            Text(m_movement, 4, i == 0 ? row.account : postTo);
            Text(m_movement, 5, row.date);
            Text(m_movement, 6, row.fitid);
            Text(m_movement, 7, row.type);
            Text(m_movement, 8, row.reference);
            Text(m_movement, 9, row.payee);
            sqlite3_bind_double(m_movement, 10, i == 0 ? row.amount : -row.amount);
            Run(m_movement);
        }
        Run(m_release[level - 1]);
    }

    sqlite3* m_db = nullptr;
    bool m_failed = false;
    std::vector<sqlite3_stmt*> m_statements;
    sqlite3_stmt* m_known = nullptr;
    sqlite3_stmt* m_header = nullptr;
    sqlite3_stmt* m_movement = nullptr;
    sqlite3_stmt* m_park = nullptr;
    sqlite3_stmt* m_rule = nullptr;
    sqlite3_stmt* m_ruled = nullptr;
    sqlite3_stmt* m_load = nullptr;
    sqlite3_stmt* m_remove = nullptr;
    std::vector<sqlite3_stmt*> m_savepoint;
    std::vector<sqlite3_stmt*> m_release;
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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchBook::Home home;
    Common::folderJSON = QDir(home.path()).filePath(QStringLiteral("json"));
    QDir().mkpath(Common::folderJSON);
    QuietDialogs dialogs;
    KVUtils::SetDialogHandler(&dialogs);
    {
        QFile map(QDir(Common::folderJSON).filePath(QStringLiteral("TransTypes.json")));
        if (map.open(QIODevice::WriteOnly))
            map.write(R"({"FileInfo": {"FileName": "TransTypes", "Copyright": "Copyright © Aldric Software 2025"},
                "Body": {"Transfers": [{"TranType": "FEE", "ToAccount": "CHARGES"}, {"TranType": "INT", "ToAccount": "INTEREST"}]}})");
    }
    const QString file = WriteStatement(QDir(home.path()));
    // The engine alone is given the lines already read, as our run reads them itself.
    QList<OFXModule::TFinTran> read;
    {
        TOFXIn reader;
        reader.Filename(file);
        read = reader.FinancialTransactions;
    }
    const QList<QPair<QString, QString>> map{{QStringLiteral("FEE"), QStringLiteral("CHARGES")},
                                             {QStringLiteral("INT"), QStringLiteral("INTEREST")}};
    QList<QPair<QString, QString>> filters;
    for (const auto& r : kRules)
        filters.append({QString::fromLatin1(r[0]), QString::fromLatin1(r[1])});

    std::printf("Import of a %d-line statement into a fresh SQLite book; %d rounds, ours and the engine alone\n"
                "in alternation, each round into fresh books\n", kLines, kRounds);
    std::vector<double> first, again, database, engine;
    QString ours;
    QString alone;
    for (int round = 0; round < kRounds; ++round) {
        // The order alternates too: neither always runs on the other's warm caches.
        for (int which = 0; which < 2; ++which) {
            if ((which == 0) == (round % 2 == 0)) {
                const QString book = OurBook(QStringLiteral("ImportBench%1").arg(round));
                if (book.isEmpty())
                    return 1;
                {
                    ccImportOFX page;
                    const Timed run = Run(page, file, "first");
                    first.push_back(run.whole);
                    database.push_back(run.database);
                    again.push_back(Run(page, file, "again").whole);
                    if (round == 0)
                        std::printf("parked lines: %d, messages: %d\n", page.lbI1->rowCount() + page.lbI->rowCount(),
                                    dialogs.messages);
                }
                imDB::db->Close();
                ours = RowCounts(book);
            } else {
                const QString engineBook = BenchBook::OpenBook(QStringLiteral("EngineBench%1").arg(round));
                if (engineBook.isEmpty())
                    return 1;
                imDB::db->Close();
                EngineRun run(engineBook);
                QElapsedTimer clock;
                clock.start();
                if (!run.Import(read, map, filters)) {
                    std::fprintf(stderr, "the engine's own run failed\n");
                    return 1;
                }
                engine.push_back(clock.nsecsElapsed() / 1e6);
                std::printf("engine   the same rows, statements, transactions and savepoints on the engine alone: "
                            "database %8.1f ms  %8.0f lines/s\n",
                            engine.back(), kLines / (engine.back() / 1000));
                alone = RowCounts(engineBook);
            }
        }
    }
    // Both books must hold the same rows for the rates to be compared.
    if (ours != alone)
        std::printf("the books differ: ours %s, the engine's %s\n", qPrintable(ours), qPrintable(alone));
    for (const auto& [label, samples] : {std::pair{"first", first}, std::pair{"again", again}}) {
        const double rate = kLines / (BenchTiming::Median(samples) / 1000);
        BenchTiming::Result(QStringLiteral("Import run of 100,000 lines (%1), whole").arg(QLatin1String(label)),
                            QStringLiteral("%1 lines/s").arg(rate, 0, 'f', 0), QString(), QString(),
                            QStringLiteral(">= 50,000 lines/s"), rate >= 50000);
    }
    const double ourDatabase = BenchTiming::Median(database);
    const double engineDatabase = BenchTiming::Median(engine);
    BenchTiming::Info(QStringLiteral("Import run of 100,000 lines, database work"), BenchTiming::Ms(ourDatabase),
                      BenchTiming::Ms(engineDatabase) + QStringLiteral(" engine alone (%1 lines/s)")
                          .arg(kLines / (engineDatabase / 1000), 0, 'f', 0),
                      QString::number(ourDatabase / engineDatabase, 'f', 2) + u'x');
    if (ours != alone)
        BenchTiming::Result(QStringLiteral("Import run agrees with the engine"), QStringLiteral("differ"), QString(),
                            QString(), QStringLiteral("same rows"), false);
    KVUtils::SetDialogHandler(nullptr);
    return 0;
}
