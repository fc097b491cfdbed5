#include "export/ExcelOutput.h"

#include "core/Common.h"
#include "core/FileSave.h"
#include "core/KVUtils.h"
#include "core/OutputRecorder.h"
#include "core/PlainFile.h"
#include "core/kvExtendsDate.h"
#include "db/DBModule.h"
#include "db/LedgerRows.h"
#include "db/imDB.h"
#include "export/ExcelDefaults.h"

#include <QDir>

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
    const std::optional<QByteArray> text = PlainFile::Read(QDir(Common::folderSQL).filePath(name + QStringLiteral(".sql")));
    return Common::folderSQL.isEmpty() || !text || QString::fromUtf8(*text).trimmed().isEmpty();
}

// The chosen file, saved as every file is: the workbook fills the listed temporary file by
// name, which takes the chosen name only once it is complete; a failed export leaves the chosen
// name as it was.
class ExportFile
{
public:
    // The workbook is dropped before its temporary file: dropping it writes the file by name.
    ~ExportFile() { book.reset(); }

    // Asks for the file; false when the user cancels.
    bool Ask(const QString& suggestedName)
    {
        m_target = KVUtils::GetSaveTextDialog(QStringLiteral("xlsx"), QStringLiteral("Save Excel File"),
                                              QStringLiteral("Specify Excel file name"), suggestedName);
        if (m_target.isEmpty())
            return false;
        m_save.emplace(m_target);
        if (!m_save->Begin()) {
            Report(m_save->Error());
            return false;
        }
        book = NewExcelDoc(m_save->Temporary());
        if (!book) {
            m_save->Abandon();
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
        m_save->Abandon();
    }

    // Begins the workbook again, empty, on the same temporary file.
    bool Restart()
    {
        book.reset();
        book = NewExcelDoc(m_save->Temporary());
        if (!book) {
            Fail(QStringLiteral("The workbook could not be made."));
            return false;
        }
        return true;
    }

    void Finish()
    {
        if (!book->Close()) {
            Fail(book->Error());
            return;
        }
        book.reset();
        if (!m_save->Commit())
            Report(m_save->Error());
    }

    std::unique_ptr<ExcelWriterWorkbook> book;

private:
    void Report(const QString& reason)
    {
        KVUtils::MsgBox(kFailed, QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(m_target), reason));
    }

    QString m_target;
    std::optional<FileSave> m_save;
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
    // Beyond the range it is its words, as every list shows it: as a number it would read as some figure.
    if (!value.InRange()) {
        sheet.CellText(column, row, value.ToText(), format);
        return;
    }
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

// A cell's text as the database row holds it (UTF-8), or as a text already decoded.
void Text(ExcelWriterWorksheet& sheet, int column, qint64 row, QByteArrayView utf8, const ExcelWriterFormat& format)
{
    sheet.CellUtf8Text(column, row, utf8, format);
}

void Text(ExcelWriterWorksheet& sheet, int column, qint64 row, const QString& text, const ExcelWriterFormat& format)
{
    sheet.CellText(column, row, text, format);
}

// The columns of a block statement, found by name once on its first row.
struct BlockColumns
{
    explicit BlockColumns(const RowValues& r)
        : block(r.ColumnIndex(QLatin1StringView("BlockKey"))), tranDate(r.ColumnIndex(QLatin1StringView("TranDate"))),
          tranAmount(r.ColumnIndex(QLatin1StringView("TranAmount"))), leg(r.ColumnIndex(QLatin1StringView("LegKey"))),
          dtPosted(r.ColumnIndex(QLatin1StringView("LegDate"))), acctID(r.ColumnIndex(QLatin1StringView("LegAcctID"))),
          acName(r.ColumnIndex(QLatin1StringView("LegAcName"))), trnType(r.ColumnIndex(QLatin1StringView("LegTrnType"))),
          refNum(r.ColumnIndex(QLatin1StringView("LegRefNum"))), payee(r.ColumnIndex(QLatin1StringView("LegPayee"))),
          trnAmt(r.ColumnIndex(QLatin1StringView("LegTrnAmt")))
    {
    }

    int block, tranDate, tranAmount, leg, dtPosted, acctID, acName, trnType, refNum, payee, trnAmt;
};

// A transaction's date and amount under their titles, then the titles of its movements.
void BlockHeading(ExcelWriterWorksheet& sheet, const BlockFormats& f, const QDate& posted, Currency amount, qint64& row)
{
    sheet.CellText(0, row, QStringLiteral("Date Posted"), f.header);
    sheet.CellText(1, row, QStringLiteral("Amount"), f.headerNumber);
    KVUtils::Inc(row, 1);
    sheet.CellDateValue(0, row, f.date, posted);
    Amount(sheet, 1, row, f.currency, amount);
    KVUtils::Inc(row, 1);
    sheet.CellText(1, row, QStringLiteral("Date Posted"), f.subHeader);
    const char* const titles[] = {"Account ID", "Account", "Type", "Reference", "Payee"};
    for (int c = 0; c < 5; ++c)
        sheet.CellText(2 + c, row, QString::fromLatin1(titles[c]), f.subHeaderText);
    sheet.CellText(7, row, QStringLiteral("Amount"), f.subHeaderNumber);
    KVUtils::Inc(row, 1);
}

// Runs a statement that gives every transaction header with each of its movements, one row
// per movement (a header with none gives one row whose LegKey is empty), a block's rows
// together and its movements in saved order; writes one block per header. False once the
// file has been told why it failed.
bool WriteBlocksOf(ExcelWriterWorksheet& sheet, const BlockFormats& f, ExportFile& file, const QString& sql,
                   const QVariantList& values, qint64& row)
{
    std::optional<BlockColumns> at;
    std::optional<qint64> block;
    const bool read = imDB::db && imDB::db->SQLEach(sql, values, [&](const RowValues& r) {
        if (!at)
            at.emplace(r);
        const qint64 key = r.Integer(at->block);
        if (block != key) {
            BlockHeading(sheet, f, r.Date(at->tranDate), r.Amount(at->tranAmount), row);
            block = key;
        }
        // A header with no movement has its block all the same, with no leg rows.
        if (r.IsNull(at->leg))
            return true;
        sheet.CellDateValue(1, row, f.date, r.Date(at->dtPosted));
        const ExcelWriterFormat plain;
        sheet.CellUtf8Text(2, row, r.Utf8(at->acctID), plain);
        sheet.CellUtf8Text(3, row, r.Utf8(at->acName), plain);
        sheet.CellUtf8Text(4, row, r.Utf8(at->trnType), plain);
        sheet.CellUtf8Text(5, row, r.Utf8(at->refNum), plain);
        sheet.CellUtf8Text(6, row, r.Utf8(at->payee), plain);
        Amount(sheet, 7, row, f.currency, r.Amount(at->trnAmt));
        KVUtils::Inc(row, 1);
        return true;
    });
    if (!read) {
        file.Fail(DatabaseReason());
        return false;
    }
    return true;
}

// The leg columns of a block statement, from the movements named Legs, with each leg's
// account name. Every leg is listed, also one whose account has since gone (its name is
// then empty), so that the legs shown always add up to the transaction.
const QString kLegColumns = QStringLiteral(
    "Legs.mKey AS LegKey, Legs.DtPosted AS LegDate, Legs.AcctID AS LegAcctID, Accounts.acName AS LegAcName, "
    "Legs.TrnType AS LegTrnType, Legs.RefNum AS LegRefNum, Legs.Payee AS LegPayee, Legs.TrnAmt AS LegTrnAmt ");
const QString kLegJoins = QStringLiteral(
    "LEFT JOIN AcMov AS Legs ON (Legs.TranID = Transactions.mKey) "
    "LEFT JOIN Accounts ON (Accounts.acctID = Legs.AcctID "
    "AND lower(Accounts.acctID COLLATE \"BINARY\") = lower(Legs.AcctID COLLATE \"BINARY\")) ");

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
        const SignedAmount amount = rs->Field(layout.amountColumn).SignedAmountValue();
        if (amount.BelowZero()) {
            belowZero += amount.Value();
            Amount(sheet, layout.belowZeroColumn, row, currency, amount.Below());
        } else {
            zeroOrAbove += amount.Value();
            Amount(sheet, zeroOrAboveColumn, row, currency, amount.ZeroOrAbove());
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

// The ledger workbook's one sheet: titles and column headings, then a row per movement
// with the running balance.
class LedgerSheet
{
public:
    LedgerSheet(ExcelWriterWorkbook& book, const QString& acctID, const QDate& from, const QDate& to, Currency opening)
        : m_head(header(book)), m_headText(headerText(book)), m_headNumber(headerNumber(book)), m_text(textFormat(book)),
          m_title(boldTextFormat(book)), m_currency(currencyFormat(book)), m_date(dateFormat(book)),
          m_balance(opening)
    {
        MakeTitleFormat(m_title);
        m_sheet = NewExcelSheetWithDefaults(book, true);
        m_sheet.ColumnWidth(0, 30);
        m_sheet.ColumnWidth(1, 15);
        m_sheet.ColumnWidth(2, 20);
        m_sheet.ColumnWidth(3, 4, 15);
        m_sheet.ColumnWidth(5, 24);
        m_sheet.ColumnWidth(6, 40);
        m_sheet.ColumnWidth(7, 9, 15);
        m_sheet.MergeCells(0, m_row, 9, m_row, QStringLiteral("Ledger Entries for ") + acctID, m_title);
        KVUtils::Inc(m_row, 1);
        m_sheet.MergeCells(0, m_row, 9, m_row, QStringLiteral("From %1 to %2").arg(SQLDate(from), SQLDate(to)), m_title);
        KVUtils::Inc(m_row, 2);
        const char* const headings[] = {"Account ID", "Originator", "JSON Ref", "Type", "Post Date",
                                        "Reference", "Payee", "Debit", "Credit", "Balance"};
        for (int c = 0; c < 10; ++c)
            m_sheet.CellText(c, m_row, QString::fromLatin1(headings[c]),
                             c == 4 ? m_head : c >= 7 ? m_headNumber : m_headText);
        KVUtils::Inc(m_row, 1);
    }

    // One movement: a negative amount is a debit, any other a credit, as on the movements panel.
    template <typename TextValue>
    void Movement(const TextValue& acctID, const TextValue& originator, const TextValue& jsonRef,
                  const TextValue& trnType, const QDate& posted, const TextValue& refNum, const TextValue& payee,
                  SignedAmount amount)
    {
        m_balance += amount.Value();
        Text(m_sheet, 0, m_row, acctID, m_text);
        Text(m_sheet, 1, m_row, originator, m_text);
        Text(m_sheet, 2, m_row, jsonRef, m_text);
        Text(m_sheet, 3, m_row, trnType, m_text);
        m_sheet.CellDateValue(4, m_row, m_date, posted);
        Text(m_sheet, 5, m_row, refNum, m_text);
        Text(m_sheet, 6, m_row, payee, m_text);
        if (amount.BelowZero())
            Amount(m_sheet, 7, m_row, m_currency, amount.Below());
        else
            Amount(m_sheet, 8, m_row, m_currency, amount.ZeroOrAbove());
        Amount(m_sheet, 9, m_row, m_currency, m_balance);
        KVUtils::Inc(m_row, 1);
    }

private:
    ExcelWriterFormat m_head, m_headText, m_headNumber, m_text, m_title, m_currency, m_date;
    ExcelWriterWorksheet m_sheet;
    qint64 m_row = 0;
    Currency m_balance;
};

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
    // One block per movement of the account that belongs to a transaction, in ledger order,
    // holding every movement of that transaction.
    if (!WriteBlocksOf(sheet, f, file,
                       QStringLiteral("SELECT AcMov.mKey AS BlockKey, Transactions.DtPosted AS TranDate, "
                                      "Transactions.TrnAmount AS TranAmount, ")
                           + kLegColumns
                           + QStringLiteral("FROM AcMov INNER JOIN Transactions ON (Transactions.mKey = AcMov.TranID) ")
                           + kLegJoins
                           + QStringLiteral("WHERE AcMov.AcctID = ? "
                                            "AND lower(AcMov.AcctID COLLATE \"BINARY\") = lower(? COLLATE \"BINARY\") "
                                            "AND AcMov.DtPosted >= ? AND AcMov.DtPosted < ? "
                                            "ORDER BY AcMov.DtPosted, AcMov.mKey, Legs.DtPosted, Legs.mKey"),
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
                       QStringLiteral("SELECT Transactions.mKey AS BlockKey, Transactions.DtPosted AS TranDate, "
                                      "Transactions.TrnAmount AS TranAmount, ")
                           + kLegColumns + QStringLiteral("FROM Transactions ") + kLegJoins
                           + QStringLiteral("WHERE Transactions.Origin = ? "
                                            "AND Transactions.DtPosted >= ? AND Transactions.DtPosted < ? "
                                            "ORDER BY Transactions.DtPosted, Transactions.mKey, Legs.DtPosted, Legs.mKey"),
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

    // Each movement goes from the engine straight into its row.
    std::optional<LedgerSheet> sheet;
    sheet.emplace(*file.book, acctID, from, to, *opening);
    const LedgerRows::Streamed read = LedgerRows::EachAccountMovement(
        acctID, from, to, [&](const RowValues& r, const LedgerRows::Columns& at, const QDate& date, SignedAmount amount) {
            const auto text = [&r](int column) { return column < 0 ? QByteArrayView() : r.Utf8(column); };
            sheet->Movement(text(at.acctID), text(at.originator), text(at.jsonRef), text(at.trnType), date,
                            text(at.refNum), text(at.payee), amount);
            return true;
        });
    if (read == LedgerRows::Streamed::Failed) {
        file.Fail(DatabaseReason());
        return;
    }
    if (read == LedgerRows::Streamed::OutOfOrder) {
        // Movements stored with a time of day: read whole and put in ledger order first, on
        // a workbook begun again, as rows already written cannot be taken back.
        std::optional<QVector<LedgerMovement>> movements = LedgerRows::ReadAccountMovements(acctID, from, to);
        if (!movements) {
            file.Fail(DatabaseReason());
            return;
        }
        sheet.reset();
        if (!file.Restart())
            return;
        sheet.emplace(*file.book, acctID, from, to, *opening);
        LedgerRows::EachRangeRow(from, *opening, false, std::move(*movements), [&](const LedgerRow& r) {
            const LedgerMovement& m = r.movement;
            sheet->Movement(m.AcctID, m.Originator, m.JSONRef, m.TrnType, m.DtPosted, m.RefNum, m.Payee, m.Amount());
            return true;
        });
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
