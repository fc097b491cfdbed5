#include "export/ExcelOutput.h"

#include "core/Common.h"
#include "core/KVUtils.h"
#include "core/OutputRecorder.h"
#include "core/kvExtendsDate.h"
#include "db/DBModule.h"
#include "db/LedgerRows.h"
#include "db/imDB.h"
#include "export/ExcelDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace ExcelOutput {

namespace {

using namespace ExcelDefaults;

const QString kFailed = QStringLiteral("The Excel file could not be written.");

QString SQLDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString DatabaseReason()
{
    const QString reason = imDB::db ? imDB::db->ErrorMessage() : QString();
    return reason.isEmpty() ? QStringLiteral("No database is open.") : reason;
}

// Whether a named query's file is missing or holds no statement; its reading has then
// said so, and an export adds no second message.
bool QueryUnreadable(const QString& name)
{
    QFile file(QDir(Common::folderSQL).filePath(name + QStringLiteral(".sql")));
    return Common::folderSQL.isEmpty() || !file.open(QIODevice::ReadOnly)
           || QString::fromUtf8(file.readAll()).trimmed().isEmpty();
}

// The chosen file, written through a temporary file beside it: the chosen name only
// ever receives a complete workbook, and a failed export leaves it as it was.
class ExportFile
{
public:
    // Asks for the file; false when the user cancels.
    bool Ask(const QString& suggestedName)
    {
        m_target = KVUtils::GetSaveTextDialog(QStringLiteral("xlsx"), QStringLiteral("Save Excel File"),
                                              QStringLiteral("Specify Excel file name"), suggestedName);
        if (m_target.isEmpty())
            return false;
        const QFileInfo target(m_target);
        // Said as it is: the writer would call a missing folder a permissions error.
        if (!target.dir().exists()) {
            Report(QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(target.absolutePath())));
            return false;
        }
        RemoveStaleParts(target);
        m_temp = target.dir().filePath(QStringLiteral(".%1.%2.part")
                                           .arg(target.fileName())
                                           .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        book = NewExcelDoc(m_temp);
        if (!book) {
            Report(QStringLiteral("The workbook could not be made."));
            return false;
        }
        return true;
    }

    // Ends a failed export: nothing reaches the chosen name, one message says why.
    void Fail(const QString& reason)
    {
        Abandon();
        Report(reason);
    }

    // Ends an export whose failure has already been told (a missing query file says so
    // itself): nothing reaches the chosen name, and no second message follows.
    void Abandon()
    {
        book.reset();
        QFile::remove(m_temp);
    }

    void Finish()
    {
        if (!book->Close()) {
            Fail(book->Error());
            return;
        }
        book.reset();
        if (std::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(m_temp);
            Report(reason);
        }
    }

    std::unique_ptr<ExcelWriterWorkbook> book;

private:
    // The half files that an export of this name left when it was killed: only this
    // program writes such names, and only one export runs at a time.
    static void RemoveStaleParts(const QFileInfo& target)
    {
        const QRegularExpression part(QStringLiteral("^\\.%1\\.[0-9a-f]{8}\\.part$")
                                          .arg(QRegularExpression::escape(target.fileName())));
        const QDir folder = target.dir();
        for (const QString& name : folder.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden)) {
            if (part.match(name).hasMatch())
                QFile::remove(folder.filePath(name));
        }
    }

    void Report(const QString& reason)
    {
        KVUtils::MsgBox(kFailed, QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(m_target), reason));
    }

    QString m_target;
    QString m_temp;
};

// The formats of the account and daybook exports, in the order they are made.
struct BlockFormats
{
    explicit BlockFormats(ExcelWriterWorkbook& book)
        : header(ExcelDefaults::header(book)), headerNumber(ExcelDefaults::headerNumber(book)),
          subHeader(ExcelDefaults::subHeader(book)), subHeaderText(ExcelDefaults::subHeaderText(book)),
          subHeaderNumber(ExcelDefaults::subHeaderNumber(book)), boldText(boldTextFormat(book)),
          currency(currencyFormat(book)), date(dateFormat(book))
    {
    }

    ExcelWriterFormat header, headerNumber, subHeader, subHeaderText, subHeaderNumber, boldText, currency, date;
};

void Amount(ExcelWriterWorksheet& sheet, int column, qint64 row, const ExcelWriterFormat& format, Currency value)
{
    // The one place where money becomes a double: the cell itself.
    sheet.CellNumericValue(column, row, format, value.ToDouble());
}

// The month's account or daybook sheet up to its first body row.
ExcelWriterWorksheet MonthSheet(ExcelWriterWorkbook& book, const ExcelWriterFormat& titleFormat,
                                const QString& title, qint64 month, qint64 year, int fourthWidth, int fifthWidth,
                                qint64& row)
{
    ExcelWriterWorksheet sheet = NewExcelSheetWithDefaults(book, true);
    sheet.ColumnWidth(0, 1, 15);
    sheet.ColumnWidth(2, 3, 30);
    sheet.ColumnWidth(4, fourthWidth);
    sheet.ColumnWidth(5, fifthWidth);
    sheet.ColumnWidth(6, 40);
    sheet.ColumnWidth(7, 15);
    row = 0;
    sheet.MergeCells(0, row, 7, row, title, titleFormat);
    KVUtils::Inc(row, 1);
    sheet.MergeCells(0, row, 7, row, QStringLiteral("%1, %2").arg(kvExtendsDate::MonthName(month)).arg(year), titleFormat);
    KVUtils::Inc(row, 2);
    return sheet;
}

// One transaction: its date and amount, then every one of its movements in saved order.
// False (and the reason) when the movements could not be read.
bool WriteBlock(ExcelWriterWorksheet& sheet, const BlockFormats& f, const RecordSet& header, qint64& row,
                QString& reason)
{
    sheet.CellText(0, row, QStringLiteral("Date Posted"), f.header);
    sheet.CellText(1, row, QStringLiteral("Amount"), f.headerNumber);
    KVUtils::Inc(row, 1);
    sheet.CellDateValue(0, row, f.date, header.Field(QStringLiteral("DtPosted")).DateValue());
    Amount(sheet, 1, row, f.currency, header.Field(QStringLiteral("TrnAmount")).CurrencyValue());
    KVUtils::Inc(row, 1);

    // Every leg is listed, also one whose account has since gone (its name is then empty),
    // so that the legs shown always add up to the transaction.
    const RecordSetPtr legs = imDB::db->SQLSelect(
        QStringLiteral("SELECT AcMov.DtPosted, AcMov.AcctID, Accounts.acName, AcMov.TrnType, AcMov.RefNum, "
                       "AcMov.Payee, AcMov.TrnAmt FROM AcMov LEFT JOIN Accounts ON (Accounts.acctID = AcMov.AcctID "
                       "AND lower(Accounts.acctID COLLATE \"BINARY\") = lower(AcMov.AcctID COLLATE \"BINARY\")) "
                       "WHERE AcMov.TranID = ? ORDER BY AcMov.DtPosted, AcMov.mKey"),
        {header.Field(QStringLiteral("mKey")).IntegerValue()});
    if (!legs) {
        reason = DatabaseReason();
        return false;
    }
    sheet.CellText(1, row, QStringLiteral("Date Posted"), f.subHeader);
    const char* const titles[] = {"Account ID", "Account", "Type", "Reference", "Payee"};
    for (int c = 0; c < 5; ++c)
        sheet.CellText(2 + c, row, QString::fromLatin1(titles[c]), f.subHeaderText);
    sheet.CellText(7, row, QStringLiteral("Amount"), f.subHeaderNumber);
    KVUtils::Inc(row, 1);
    for (; !legs->AtEnd(); legs->MoveNext()) {
        sheet.CellDateValue(1, row, f.date, legs->Field(QStringLiteral("DtPosted")).DateValue());
        sheet.CellText(2, row, legs->Field(QStringLiteral("AcctID")).StringValue());
        sheet.CellText(3, row, legs->Field(QStringLiteral("acName")).StringValue());
        sheet.CellText(4, row, legs->Field(QStringLiteral("TrnType")).StringValue());
        sheet.CellText(5, row, legs->Field(QStringLiteral("RefNum")).StringValue());
        sheet.CellText(6, row, legs->Field(QStringLiteral("Payee")).StringValue());
        Amount(sheet, 7, row, f.currency, legs->Field(QStringLiteral("TrnAmt")).CurrencyValue());
        KVUtils::Inc(row, 1);
    }
    return true;
}

bool WriteBlocks(ExcelWriterWorksheet& sheet, const BlockFormats& f, RecordSet& headers, qint64& row,
                 QString& reason)
{
    for (; !headers.AtEnd(); headers.MoveNext()) {
        if (!WriteBlock(sheet, f, headers, row, reason))
            return false;
    }
    return true;
}

// The month's first day and the day after its last, in SQL form; none when the month and
// year name no calendar month. The period ends before the day after the last one, so a
// movement stored with a time of day on the last day is listed, as the screen's ledger lists it.
std::optional<std::pair<QString, QString>> MonthPeriod(qint64 month, qint64 year)
{
    const QDate first = LedgerRows::MonthFirstDay(static_cast<int>(month), static_cast<int>(year));
    const QDate last = LedgerRows::MonthLastDay(static_cast<int>(month), static_cast<int>(year));
    if (!first.isValid() || !last.isValid() || month != first.month() || year != first.year())
        return std::nullopt;
    return std::make_pair(SQLDate(first), SQLDate(last.addDays(1)));
}

// Runs a query of transaction headers and writes one block per header; false once the
// file has been told why it failed.
bool WriteBlocksOf(ExcelWriterWorksheet& sheet, const BlockFormats& f, ExportFile& file, const QString& sql,
                   const QVariantList& values, qint64& row)
{
    const RecordSetPtr headers = imDB::db ? imDB::db->SQLSelect(sql, values) : nullptr;
    if (!headers) {
        file.Fail(DatabaseReason());
        return false;
    }
    QString reason;
    if (!WriteBlocks(sheet, f, *headers, row, reason)) {
        file.Fail(reason);
        return false;
    }
    return true;
}

QString MonthFileName(const QString& prefix, qint64 month, qint64 year)
{
    return QStringLiteral("%1%2-%3.xlsx").arg(prefix).arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

QString OriginOf(const QString& type)
{
    if (type.compare(QStringLiteral("Sales"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("SDB");
    if (type.compare(QStringLiteral("Expenses"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("EDB");
    if (type.compare(QStringLiteral("Bank"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("BNK");
    return QString();
}

// The rows of the balance sheet and of the profit and loss account: one layout, two readings.
struct ReportLayout
{
    QString query;
    DBModule::Placeholders values;
    QString amountColumn;
    QString title0, title1;
    QString belowZeroHeading, zeroOrAboveHeading;
    int belowZeroColumn = 3;
    double nameWidth = 30, idWidth = 40;
    QString closingLabel;
};

void WriteReport(const QString& suggestedName, const ReportLayout& layout)
{
    ExportFile file;
    if (!file.Ask(suggestedName))
        return;
    ExcelWriterWorkbook& book = *file.book;
    ExcelWriterFormat headText = headerText(book);
    ExcelWriterFormat headCentre = headerText(book);
    ExcelWriterFormat headRight = headerText(book);
    ExcelWriterFormat text = textFormat(book);
    ExcelWriterFormat textCentre = textFormat(book);
    ExcelWriterFormat title = boldTextFormat(book);
    ExcelWriterFormat currency = currencyFormat(book);
    ExcelWriterFormat boldCurrency = currencyFormat(book);
    MakeTitleFormat(title);
    headCentre.HorizontalAlignment(2);
    textCentre.HorizontalAlignment(2);
    headRight.HorizontalAlignment(3);
    boldCurrency.Bold();

    ExcelWriterWorksheet sheet = NewExcelSheetWithDefaults(book, true);
    sheet.ColumnWidth(0, layout.nameWidth);
    sheet.ColumnWidth(1, layout.idWidth);
    sheet.ColumnWidth(2, 4, 15);
    qint64 row = 0;
    sheet.MergeCells(0, row, 4, row, layout.title0, title);
    KVUtils::Inc(row, 1);
    sheet.MergeCells(0, row, 4, row, layout.title1, title);
    KVUtils::Inc(row, 2);

    const QString sql = DBModule::GetSQL(layout.query);
    if (sql.isEmpty()) {
        file.Abandon();
        return;
    }
    const RecordSetPtr rs = imDB::db ? DBModule::SQLSelect(sql, layout.values) : nullptr;
    if (!rs) {
        file.Fail(DatabaseReason());
        return;
    }

    const int zeroOrAboveColumn = layout.belowZeroColumn == 3 ? 4 : 3;
    sheet.CellText(0, row, QStringLiteral("Account Name"), headText);
    sheet.CellText(1, row, QStringLiteral("Account ID"), headText);
    sheet.CellText(2, row, QStringLiteral("Account Type"), headCentre);
    sheet.CellText(layout.belowZeroColumn, row, layout.belowZeroHeading, headRight);
    sheet.CellText(zeroOrAboveColumn, row, layout.zeroOrAboveHeading, headRight);
    KVUtils::Inc(row, 1);

    Currency belowZero;
    Currency zeroOrAbove;
    for (; !rs->AtEnd(); rs->MoveNext()) {
        sheet.CellText(0, row, rs->Field(QStringLiteral("acName")).StringValue(), text);
        sheet.CellText(1, row, rs->Field(QStringLiteral("acctID")).StringValue(), text);
        sheet.CellText(2, row, rs->Field(QStringLiteral("AType")).StringValue(), textCentre);
        const Currency amount = rs->Field(layout.amountColumn).CurrencyValue();
        if (amount.IsNegative()) {
            belowZero += amount;
            Amount(sheet, layout.belowZeroColumn, row, currency, -amount);
        } else {
            zeroOrAbove += amount;
            Amount(sheet, zeroOrAboveColumn, row, currency, amount);
        }
        KVUtils::Inc(row, 1);
    }
    KVUtils::Inc(row, 2);
    sheet.CellText(2, row, QStringLiteral("Totals"), title);
    Amount(sheet, layout.belowZeroColumn, row, boldCurrency, -belowZero);
    Amount(sheet, zeroOrAboveColumn, row, boldCurrency, zeroOrAbove);
    KVUtils::Inc(row, 2);
    sheet.CellText(1, row, layout.closingLabel, title);
    Amount(sheet, 2, row, boldCurrency, zeroOrAbove + belowZero);
    KVUtils::Inc(row, 1);
    file.Finish();
}

} // namespace

void ExcelAccount(const QString& acctID, qint64 month, qint64 year)
{
    if (OutputRecorder::Take(QStringLiteral("ExcelAccount"), {acctID, month, year}))
        return;
    // A month and year that name no calendar month ask for no file.
    const auto period = MonthPeriod(month, year);
    if (!period)
        return;
    ExportFile file;
    if (!file.Ask(MonthFileName(acctID + QLatin1Char(' '), month, year)))
        return;
    ExcelWriterWorkbook& book = *file.book;
    const BlockFormats f(book);
    qint64 row = 0;
    ExcelWriterWorksheet sheet = MonthSheet(book, f.boldText, QStringLiteral("Output for ") + acctID, month, year,
                                            15, 25, row);
    // One block per movement of the account that belongs to a transaction, in ledger order.
    if (!WriteBlocksOf(sheet, f, file,
                       QStringLiteral("SELECT Transactions.mKey, Transactions.DtPosted, Transactions.TrnAmount, "
                                      "Transactions.Origin FROM AcMov INNER JOIN Transactions "
                                      "ON (Transactions.mKey = AcMov.TranID) "
                                      "WHERE AcMov.AcctID = ? "
                                      "AND lower(AcMov.AcctID COLLATE \"BINARY\") = lower(? COLLATE \"BINARY\") "
                                      "AND AcMov.DtPosted >= ? AND AcMov.DtPosted < ? "
                                      "ORDER BY AcMov.DtPosted, AcMov.mKey"),
                       {acctID, acctID, period->first, period->second}, row))
        return;
    file.Finish();
}

void ExcelDaybook(qint64 month, qint64 year, const QString& type)
{
    if (OutputRecorder::Take(QStringLiteral("ExcelDaybook"), {month, year, type}))
        return;
    const auto dates = MonthPeriod(month, year);
    if (!dates)
        return;
    ExportFile file;
    if (!file.Ask(MonthFileName(type + QStringLiteral("Daybook "), month, year)))
        return;
    const QString origin = OriginOf(type);
    ExcelWriterWorkbook& book = *file.book;
    BlockFormats f(book);
    ExcelWriterFormat title = f.boldText;
    MakeTitleFormat(title);
    qint64 row = 0;
    ExcelWriterWorksheet sheet = MonthSheet(book, title, type + QStringLiteral(" Daybook"), month, year, 11, 20, row);
    const QVariantList period{origin, dates->first, dates->second};
    if (!WriteBlocksOf(sheet, f, file,
                       QStringLiteral("SELECT Transactions.mKey, Transactions.DtPosted, Transactions.TrnAmount, "
                                      "Transactions.Origin FROM Transactions WHERE Transactions.Origin = ? "
                                      "AND Transactions.DtPosted >= ? AND Transactions.DtPosted < ? "
                                      "ORDER BY Transactions.DtPosted, Transactions.mKey"),
                       period, row))
        return;

    KVUtils::Inc(row, 1);
    sheet.MergeCells(0, row, 1, row, QStringLiteral("Daybook Summary"), title);
    KVUtils::Inc(row, 1);
    sheet.CellText(0, row, QStringLiteral("Account ID"), f.subHeaderText);
    sheet.CellText(1, row, QStringLiteral("Total Amount"), f.subHeaderNumber);
    KVUtils::Inc(row, 1);
    // Each total is read back to whole cents: the stored amounts are cents, so the sum is exact.
    const RecordSetPtr totals = imDB::db->SQLSelect(
        QStringLiteral("SELECT AcMov.AcctID, COALESCE(SUM(AcMov.TrnAmt), 0) AS TotAmt FROM AcMov "
                       "WHERE AcMov.Originator = ? AND AcMov.DtPosted >= ? AND AcMov.DtPosted < ? "
                       "GROUP BY AcMov.AcctID ORDER BY AcMov.AcctID"),
        period);
    if (!totals) {
        file.Fail(DatabaseReason());
        return;
    }
    for (; !totals->AtEnd(); totals->MoveNext()) {
        sheet.CellText(0, row, totals->Field(QStringLiteral("AcctID")).StringValue());
        Amount(sheet, 1, row, f.currency, totals->Field(QStringLiteral("TotAmt")).CurrencyValue().RoundedToCents());
        KVUtils::Inc(row, 1);
    }
    file.Finish();
}

void ExcelLedger(const QString& acctID, const QDate& from, const QDate& to)
{
    if (OutputRecorder::Take(QStringLiteral("ExcelLedger"), {acctID, from, to}))
        return;
    if (!from.isValid() || !to.isValid())
        return;
    ExportFile file;
    if (!file.Ask(QStringLiteral("Ledger, %1 %2-%3.xlsx").arg(acctID, SQLDate(from), SQLDate(to))))
        return;
    ExcelWriterWorkbook& book = *file.book;
    const ExcelWriterFormat head = header(book);
    const ExcelWriterFormat headText = headerText(book);
    const ExcelWriterFormat headNumber = headerNumber(book);
    const ExcelWriterFormat text = textFormat(book);
    ExcelWriterFormat title = boldTextFormat(book);
    const ExcelWriterFormat currency = currencyFormat(book);
    const ExcelWriterFormat date = dateFormat(book);
    MakeTitleFormat(title);

    ExcelWriterWorksheet sheet = NewExcelSheetWithDefaults(book, true);
    sheet.ColumnWidth(0, 30);
    sheet.ColumnWidth(1, 15);
    sheet.ColumnWidth(2, 20);
    sheet.ColumnWidth(3, 4, 15);
    sheet.ColumnWidth(5, 24);
    sheet.ColumnWidth(6, 40);
    sheet.ColumnWidth(7, 9, 15);
    qint64 row = 0;
    sheet.MergeCells(0, row, 9, row, QStringLiteral("Ledger Entries for ") + acctID, title);
    KVUtils::Inc(row, 1);
    sheet.MergeCells(0, row, 9, row, QStringLiteral("From %1 to %2").arg(SQLDate(from), SQLDate(to)), title);
    KVUtils::Inc(row, 2);

    // The same opening balance, movements, order and running balance as the movements panel.
    const std::optional<Currency> opening = DBModule::ReadBalanceAsAt(acctID, from);
    if (!opening) {
        // A query file missing or empty has been reported by the reading of it already.
        if (QueryUnreadable(QStringLiteral("BalAt1")) || QueryUnreadable(QStringLiteral("BalAt2")))
            file.Abandon();
        else
            file.Fail(QStringLiteral("The opening balance of %1 could not be read: %2").arg(acctID, DatabaseReason()));
        return;
    }
    const std::optional<QVector<LedgerMovement>> movements = LedgerRows::ReadAccountMovements(acctID, from, to);
    if (!movements) {
        file.Fail(DatabaseReason());
        return;
    }

    const char* const headings[] = {"Account ID", "Originator", "JSON Ref", "Type", "Post Date",
                                    "Reference", "Payee", "Debit", "Credit", "Balance"};
    for (int c = 0; c < 10; ++c)
        sheet.CellText(c, row, QString::fromLatin1(headings[c]), c == 4 ? head : c >= 7 ? headNumber : headText);
    KVUtils::Inc(row, 1);

    for (const LedgerRow& r : LedgerRows::RangeRows(from, *opening, false, *movements)) {
        const LedgerMovement& m = r.movement;
        sheet.CellText(0, row, m.AcctID, text);
        sheet.CellText(1, row, m.Originator, text);
        sheet.CellText(2, row, m.JSONRef, text);
        sheet.CellText(3, row, m.TrnType, text);
        sheet.CellDateValue(4, row, date, m.DtPosted);
        sheet.CellText(5, row, m.RefNum, text);
        sheet.CellText(6, row, m.Payee, text);
        if (m.TrnAmt.IsNegative())
            Amount(sheet, 7, row, currency, r.debit);
        else
            Amount(sheet, 8, row, currency, r.credit);
        Amount(sheet, 9, row, currency, r.balance);
        KVUtils::Inc(row, 1);
    }
    file.Finish();
}

void ExcelBalSheet(const QDate& upTo)
{
    if (OutputRecorder::Take(QStringLiteral("ExcelBalSheet"), {upTo}))
        return;
    if (!upTo.isValid())
        return;
    ReportLayout layout;
    layout.query = QStringLiteral("PrintBalSheet");
    layout.values = {{QStringLiteral("[d]"), SQLDate(upTo)}};
    layout.amountColumn = QStringLiteral("Bal");
    layout.title0 = QStringLiteral("Balance Sheet");
    layout.title1 = QStringLiteral("Up To ") + SQLDate(upTo);
    layout.belowZeroHeading = QStringLiteral("Debit");
    layout.zeroOrAboveHeading = QStringLiteral("Credit");
    layout.belowZeroColumn = 3;
    layout.closingLabel = QStringLiteral("Balance");
    WriteReport(QStringLiteral("Balance Sheet, up to %1.xlsx").arg(SQLDate(upTo)), layout);
}

void ExcelPandL(const QDate& from, const QDate& to)
{
    if (OutputRecorder::Take(QStringLiteral("ExcelPandL"), {from, to}))
        return;
    if (!from.isValid() || !to.isValid())
        return;
    ReportLayout layout;
    layout.query = QStringLiteral("PrintPL");
    layout.values = {{QStringLiteral("[d2]"), SQLDate(to)}, {QStringLiteral("[d1]"), SQLDate(from)}};
    layout.amountColumn = QStringLiteral("Amt");
    layout.title0 = QStringLiteral("Profit & Loss");
    layout.title1 = QStringLiteral("Year %1-%2").arg(SQLDate(from), SQLDate(to));
    layout.belowZeroHeading = QStringLiteral("Expense");
    layout.zeroOrAboveHeading = QStringLiteral("Revenue");
    layout.belowZeroColumn = 4;
    layout.nameWidth = 25;
    layout.idWidth = 30;
    layout.closingLabel = QStringLiteral("Profit(Loss)");
    WriteReport(QStringLiteral("Profit and Loss - %1-%2.xlsx").arg(SQLDate(from), SQLDate(to)), layout);
}

} // namespace ExcelOutput
