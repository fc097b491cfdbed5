// Times the ledger and daybook workbook exports on a large SQLite book against a baseline
// from the same run: the same rows read by one raw SQL statement and the same cells
// written straight through libxlsxwriter.
#include "core/MemoryRoom.h"
#include "SourcePaths.h"
#include "BenchBook.h"
#include "BenchTiming.h"
#include "core/Common.h"
#include "core/KVUtils.h"
#include "core/mavaFolders.h"
#include "db/imDB.h"
#include "export/ExcelOutput.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <xlsxwriter.h>

namespace {

// Builds a book through a plain SQLite connection, then times two exports of the program against
// RawExport, which reads comparable rows with one statement and writes them straight to a
// workbook. BuildBook fills the accounts, one long ledger and a month of sales entries before any
// clock starts. SaveTo stands in for the dialogs, so the exports run unattended and a message they
// raise ends up in the exit code. Both measurements share one engine connection, one pair of
// output paths and one row count, so each result is reported before the next measurement begins.
constexpr int kLedgerMovements = 100000;
constexpr int kDaybookEntries = 10000;

// Answers every save dialog with one path; a message means the export failed.
class SaveTo final : public KVUtils::DialogHandler
{
public:
    explicit SaveTo(QString path) : m_path(std::move(path)) {}
    void Message(const QString& message, const QString& explanation) override
    {
        std::fprintf(stderr, "message: %s %s\n", qPrintable(message), qPrintable(explanation));
        // Stays set once raised, so a message in any round still turns the exit code to 1 at the
        // end of main.
        failed = true;
    }
    QString YesNo(const QString&, const QString&) override { return QStringLiteral("N"); }
    QString SaveFile(const QString&, const QString&, const QString&, const QString&, const QString&) override
    {
        // The same path is given for each request, so repeated rounds do not pile up workbooks
        // under new names.
        return m_path;
    }
    QStringList OpenFiles(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    bool failed = false;

private:
    QString m_path;
};

bool BuildBook(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        return false;
    // The transaction opened here stays open until the COMMIT at the end of BuildBook. Without it
    // SQLite would commit each insert on its own, which is far slower.
    sqlite3_exec(db,
                 "BEGIN;"
                 "INSERT INTO Accounts(acctID, acName, acType, opBal) VALUES ('LEDG', 'Ledger Bank', 'B', 100);"
                 "INSERT INTO Accounts(acctID, acName, acType, opBal) VALUES ('SALES', 'Sales', 'R', 0);"
                 "INSERT INTO Accounts(acctID, acName, acType, opBal) VALUES ('VAT', 'VAT Control', 'L', 0);"
                 "INSERT INTO Accounts(acctID, acName, acType, opBal) VALUES ('CUST', 'Customers', 'A', 0);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* move = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO AcMov(Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, RefNum, Payee, TrnAmt) "
                       "VALUES (?, 'J', ?, ?, ?, '', 'BANK', 'REF', 'A payee of some length', ?)",
                       -1, &move, nullptr);
    // Reads move when called, so the statement must be prepared before the first call and
    // finalized after the last.
    auto addMove = [&](const char* originator, qint64 tran, const char* account, const QByteArray& date, double amount) {
        sqlite3_bind_text(move, 1, originator, -1, SQLITE_STATIC);
        sqlite3_bind_int64(move, 2, tran);
        sqlite3_bind_text(move, 3, account, -1, SQLITE_STATIC);
        // The date comes from a temporary or a loop variable, so SQLite takes its own copy; the
        // originator and account are literals that outlive the statement.
        sqlite3_bind_text(move, 4, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(move, 5, amount);
        sqlite3_step(move);
        // A stepped statement must be reset before its values can be bound again for the next row.
        sqlite3_reset(move);
    };
    const QDate start(2020, 1, 1);
    // Dates run from 2020-01-01 to 2024-02-08 and then start over, so they stay inside the
    // exported range and many movements share a day. Amounts cycle from -10.00 (i = 0) through
    // 0.00 (i = 1000) to 10.00 (i = 2000).
    for (int i = 0; i < kLedgerMovements; ++i)
        addMove("BNK", 0, "LEDG", start.addDays(i % 1500).toString(Qt::ISODate).toUtf8(), ((i % 2001) - 1000) / 100.0);
    sqlite3_stmt* header = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Transactions(DtPosted, AcctID, TrnAmount, Origin) VALUES (?, 'CUST', 120, 'SDB')",
                       -1, &header, nullptr);
    for (int i = 0; i < kDaybookEntries; ++i) {
        // March has 31 days, so the date is always valid: i = 30 gives the 31st and i = 31 the 1st
        // again.
        const QByteArray date = QDate(2024, 3, 1 + i % 31).toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(header, 1, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(header);
        sqlite3_reset(header);
        // Read before the legs are added, because each insert into AcMov changes the last row id.
        // The legs carry it as TranID, on which the daybook baseline joins.
        const qint64 tran = sqlite3_last_insert_rowid(db);
        // The three legs balance: 120 - 100 - 20 = 0.
        addMove("SDB", tran, "CUST", date, 120);
        addMove("SDB", tran, "SALES", date, -100);
        addMove("SDB", tran, "VAT", date, -20);
    }
    // Both statements are finalized before the close, since sqlite3_close refuses a connection
    // that still has prepared statements.
    sqlite3_finalize(header);
    sqlite3_finalize(move);
    // ANALYZE runs after the commit so that the query planner has statistics on the full tables.
    // sqlite3_exec stops at the first error, so ok covers both steps.
    const bool ok = sqlite3_exec(db, "COMMIT; ANALYZE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The baseline: one statement's rows written as cells with the same kinds of formats.
int RawExport(sqlite3* db, const char* sql, const QString& file, const QVector<int>& dateColumns,
              const QVector<int>& amountColumns)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* text = workbook_add_format(book);
    format_set_text_wrap(text);
    lxw_format* money = workbook_add_format(book);
    // The sections cover positive, negative and zero amounts: negatives appear red in brackets,
    // and a zero shows as blank.
    format_set_num_format(money, "#,###,###,##0.00 ;[Red] (#,###,###,##0.00); ");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd-mmm-yyyy");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    // Rows count from zero, so the first data row is the fourth of the sheet; the return value
    // takes these three off again.
    int row = 3;
    double balance = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            if (dateColumns.contains(c)) {
                // Only the first ten characters are parsed, so a time after the date would not
                // matter.
                const QDate d = QDate::fromString(QString::fromLatin1(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))).left(10), Qt::ISODate);
                lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, row, c, &when, date);
            } else if (amountColumns.contains(c)) {
                balance += sqlite3_column_double(stmt, c);
                worksheet_write_number(sheet, row, c, sqlite3_column_double(stmt, c), money);
                // The running balance takes the column after the amount, which must be free. In
                // the ledger the amount is column 7, the last one selected, so the balance goes to
                // column 8.
                worksheet_write_number(sheet, row, c + 1, balance, money);
            } else {
                worksheet_write_string(sheet, row, c, reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), text);
            }
        }
        ++row;
    }
    sqlite3_finalize(stmt);
    // Closing writes the file and frees the workbook with its sheet and formats, so the baseline's
    // time includes the saving.
    workbook_close(book);
    return row - 3;
}

} // namespace

int main(int argc, char** argv)
{
    MemoryRoom::SetUpProcess();   // as the program's process is set up
    // No display is needed: the workbooks are written without a window shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchBook::Home home;
    const auto book = BenchBook::MakeBook(QStringLiteral("ExportBench"), BuildBook);
    if (!book)
        return 1;
    const QString& file = book->file;
    std::printf("Book: %d ledger movements on one account, %d sales entries (%d legs) in March 2024\n",
                kLedgerMovements, kDaybookEntries, 3 * kDaybookEntries);

    const QString ours = QDir(home.path()).filePath(QStringLiteral("ours.xlsx"));
    const QString baseline = QDir(home.path()).filePath(QStringLiteral("baseline.xlsx"));
    // The handler is registered by address, so dialogs must outlive the exports; it is
    // unregistered before main returns.
    SaveTo dialogs(ours);
    KVUtils::SetDialogHandler(&dialogs);
    const BenchBook::Engine engine(file);
    sqlite3* raw = engine.Handle();

    int rows = 0;
    const auto [ledger, ledgerRaw] = BenchTiming::MedianOfBoth(
        [] { ExcelOutput::ExcelLedger(QStringLiteral("LEDG"), QDate(2020, 1, 1), QDate(2024, 12, 31)); },
        [&] {
            // The upper bound is exclusive, which matches the export's inclusive last day of
            // 2024-12-31; mKey settles the order within a day.
            rows = RawExport(raw,
                             "SELECT AcctID, Originator, JSONRef, TrnType, DtPosted, RefNum, Payee, TrnAmt FROM AcMov "
                             "WHERE AcctID = 'LEDG' AND DtPosted >= '2020-01-01' AND DtPosted < '2025-01-01' "
                             "ORDER BY DtPosted, mKey",
                             baseline, {4}, {7});
        },
        3);
    BenchTiming::Ratio(QStringLiteral("Ledger workbook, %1 movements").arg(rows), ledger, ledgerRaw, 1.5,
                       QStringLiteral("engine + libxlsxwriter"));

    const auto [daybook, daybookRaw] = BenchTiming::MedianOfBoth(
        [] { ExcelOutput::ExcelDaybook(3, 2024, QStringLiteral("Sales")); },
        [&] {
            // The join yields one row per leg, so 10,000 entries give 30,000 rows. With no amount
            // columns named, no running balance is written.
            rows = RawExport(raw,
                             "SELECT Transactions.DtPosted, Transactions.TrnAmount, AcMov.DtPosted, AcMov.AcctID, "
                             "Accounts.acName, AcMov.TrnType, AcMov.RefNum, AcMov.Payee, AcMov.TrnAmt "
                             "FROM Transactions JOIN AcMov ON AcMov.TranID = Transactions.mKey "
                             "LEFT JOIN Accounts ON Accounts.acctID = AcMov.AcctID "
                             "WHERE Transactions.Origin = 'SDB' AND Transactions.DtPosted >= '2024-03-01' "
                             "AND Transactions.DtPosted < '2024-04-01' "
                             "ORDER BY Transactions.DtPosted, Transactions.mKey, AcMov.mKey",
                             baseline, {0, 2}, {});
        },
        3);
    BenchTiming::Ratio(QStringLiteral("Daybook workbook, %1 legs").arg(rows), daybook, daybookRaw, 2.0,
                       QStringLiteral("engine + libxlsxwriter"));
    KVUtils::SetDialogHandler(nullptr);
    imDB::db->Close();
    return dialogs.failed ? 1 : 0;
}
