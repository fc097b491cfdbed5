/*
 * Prints the account month, the daybook, the ledger, the balance sheet and the profit and loss.
 * Each report first offers its call to OutputRecorder::Take and does nothing more when that
 * returns true. Otherwise it gets a kvPrinter with title and footer rows, from a JSON layout or,
 * for the daybook, from values set here, then reads the database and adds rows. Columns and font
 * are set on the printer before the rows that use them, and LastIndex names the row just added.
 * Print is the last step, so a rejected layout or a failed read returns earlier and nothing is
 * printed.
 */
#include "print/PrintOutput.h"

#include "core/Common.h"
#include "core/Currency.h"
#include "core/KVUtils.h"
#include "core/NumberFormat.h"
#include "core/OutputRecorder.h"
#include "core/ShownText.h"
#include "core/kvExtendsDate.h"
#include "db/DBModule.h"
#include "db/LedgerRows.h"
#include "db/SQLText.h"
#include "db/imDB.h"
#include "print/JSONPrint.h"
#include "print/kvLine.h"
#include "print/kvPrinter.h"

#include <QDir>

#include <algorithm>

namespace PrintOutput {

namespace {

const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kPaleYellow(0xFF, 0xFF, 0xC5);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kGreen(0x40, 0x80, 0x00);
const QColor kBlue(0x00, 0x00, 0xFF);
// The sections between the semicolons are for positive, negative and zero amounts: negative ones
// stand in brackets and zero shows as a blank. The space after a positive amount keeps its digits
// in line with those followed by a closing bracket.
const QString kMovementFormat = QStringLiteral("#,##0.00\\ ;(#,##0.00);\\ ");

QString SQLDate(const QDate& date)
{
    return SQLText::DateText(date);
}

QString MonthLine(qint64 month, qint64 year)
{
    return kvExtendsDate::MonthName(month) + QStringLiteral(", ") + QString::number(year);
}

QString PeriodLine(const QDate& from, const QDate& to)
{
    return QStringLiteral("From ") + SQLDate(from) + QStringLiteral(" to ") + SQLDate(to);
}

// The font comes by value, so the caller's base stays unchanged and can serve for several fonts.
// Bold, Italic and Underline are kept from the base; only name, size and colour are replaced.
kvFont MakeFont(kvFont font, const QString& name, qint64 size, const QColor& colour)
{
    font.TextFont = name;
    font.TextSize = size;
    font.TextColor = colour;
    return font;
}


// F2: the two title rows, framed together.
void TitleBlock(kvPrinter& p, const QString& columns, const kvFont& font, const QString& title, const QString& period)
{
    p.ColumnPercentages = columns;
    p.SetFont(font);
    p.AddHeaderRow();
    p.CellText(p.LastIndex, 0, title);
    p.CellAlignment(p.LastIndex, 0, QStringLiteral("C"));
    // The first flag is the line above and the second the line below. This row leaves out the
    // lower line and the next row the upper one, so the frame runs round both without a line
    // between them.
    p.CellBox(p.LastIndex, 0, kvBox{true, false, true, true});
    p.AddHeaderRow();
    p.CellText(p.LastIndex, 0, period);
    p.CellAlignment(p.LastIndex, 0, QStringLiteral("C"));
    p.CellBox(p.LastIndex, 0, kvBox{false, true, true, true});
}

// F3: the footer row with its title and the page number, a line above it.
void FooterRow(kvPrinter& p, const QString& columns, const kvFont& font, const QString& title)
{
    p.ColumnPercentages = columns;
    p.SetFont(font);
    p.AddFooterRow();
    p.CellText(p.LastIndex, 0, title);
    p.CellText(p.LastIndex, 2, QStringLiteral("Page %p."));
    p.CellAlignment(p.LastIndex, 2, QStringLiteral("R"));
    // Column 1 has no text but gets its line too, so that the line runs unbroken over the whole
    // row. This is why a footer list must give three columns.
    for (qint64 column = 0; column <= 2; ++column)
        p.CellBox(p.LastIndex, column, kvBox{true, false, false, false});
}

// Whether a column list gives at least `needed` columns, each with a width, as a row measures
// them: the last column takes what the others leave of the row.
bool ColumnsFit(const QString& columns, qint64 needed)
{
    // The row is measured 1000 wide, so a column of 1 percent gets about 10 and is well clear of
    // the limit of 1 below.
    const kvLine line(columns, 1000);
    // ColumnCount is one less than the number of columns. For a footer, which needs three, "50,50"
    // is refused here for having two, and "50,50,0" below, because its third column has no width.
    if (line.ColumnCount + 1 < needed)
        return false;
    // A column of no width is 0 pixels, or 1 from the pixel neighbours share.
    return std::all_of(line.ColumnWidth.cbegin(), line.ColumnWidth.cend(), [](qint64 width) { return width > 1; });
}

// F1 to F3: the report's layout from the print-control folder, then its title rows and its
// footer row; null when the layout is rejected (after its message), and nothing is printed.
// A column list that would leave some of the report's cells out is rejected too: the report
// would print without them, and no one would know.
std::shared_ptr<kvPrinter> LayoutReport(JSONPrint& layout, const QString& fileName, const QString& title,
                                        const QString& period, const QString& footer, qint64 mainColumns)
{
    // May give null, with the message already shown. The lists below are then built from whatever
    // the layout holds, but the test for a printer keeps them from being judged.
    std::shared_ptr<kvPrinter> printer = layout.ReadLayout(QDir(Common::folderPrintControl).filePath(fileName));
    // The numbers are the columns the report fills: one for the title, three for the footer, and
    // for the body as many as the caller says.
    const std::pair<const char*, std::pair<QString, qint64>> lists[] = {
        {"HeaderColumns", {layout.HeaderColumns, 1}},
        {"FooterColumns", {layout.FooterColumns, 3}},
        {"MainColumns", {layout.MainColumns, mainColumns}}};
    for (const auto& [key, list] : lists) {
        if (printer && !ColumnsFit(list.first, list.second)) {
            KVUtils::MsgBox(QStringLiteral("The print layout %1 cannot be used: its %2 \"%3\" do not give %4 columns "
                                           "that each have a width.")
                                .arg(ShownText::Name(fileName), QLatin1String(key), ShownText::Name(list.first))
                                .arg(list.second));
            // Dropping the printer also ends the checking of the lists that follow, so the user
            // sees one message even when several lists are wrong.
            printer.reset();
        }
    }
    // The rows are added only once all three lists have passed, so no cell is set in a column that
    // does not exist.
    if (printer) {
        TitleBlock(*printer, layout.HeaderColumns, layout.HeaderFont, title, period);
        FooterRow(*printer, layout.FooterColumns, layout.FooterFont, footer);
    }
    return printer;
}

// A row with the account's name, id and type, as the balance sheet and the profit and loss begin theirs.
qint64 AccountRow(kvPrinter& p, const RecordSet& rs)
{
    p.AddRow();
    const qint64 row = p.LastIndex;
    p.CellText(row, 0, rs.Field(QStringLiteral("acName")).StringValue());
    p.CellText(row, 1, rs.Field(QStringLiteral("acctID")).StringValue());
    p.CellText(row, 2, rs.Field(QStringLiteral("AType")).StringValue());
    p.CellAlignment(row, 2, QStringLiteral("c"));
    return row;
}

// An empty row and the closing row with its label in column 1, in the closing font: no
// name, size 13, blue.
qint64 ClosingRows(kvPrinter& p, const QString& label)
{
    kvFont closingFont;
    closingFont.TextSize = 13;
    closingFont.TextColor = kBlue;
    p.SetFont(closingFont);
    p.AddRow();
    p.AddRow();
    p.CellText(p.LastIndex, 1, label);
    return p.LastIndex;
}

// F5: one yellow row of column titles as the table header of every later row.
void ColumnTitles(kvPrinter& p, const JSONPrint& layout, const QStringList& titles, const QStringList& alignments)
{
    p.ColumnPercentages = layout.MainColumns;
    p.SetFont(layout.TableFont);
    p.AddTableHeader();
    p.AddRow();
    for (qsizetype column = 0; column < titles.size(); ++column) {
        p.CellText(p.LastIndex, column, titles.at(column));
        // value gives an empty text for a column beyond the end of the list, where at would fail,
        // so the list of alignments may be shorter than the titles.
        if (!alignments.value(column).isEmpty())
            p.CellAlignment(p.LastIndex, column, alignments.at(column));
    }
    for (qsizetype column = 0; column < titles.size(); ++column)
        p.CellBackColor(p.LastIndex, column, kYellow);
    p.StopTableHeader();
}

// A read the database refused ends the report with this message and nothing printed: a
// page missing what could not be read would show totals and balances that are not the books'.
// The reason is the database's last error only while it stands: a query file that is missing
// has already said so, and an older error's text would mislead.
void ReadFailed()
{
    const QString reason = imDB::db ? imDB::db->GetLastErrorMsg() : QStringLiteral("No database is open.");
    KVUtils::MsgBox(QStringLiteral("The report could not be read from the database; nothing was printed."), reason);
}

// A named query with its placeholders bound; none when the file is missing (after its message),
// and none with `failed` set when the database gives no record set (after ReadFailed's message).
RecordSetPtr NamedQuery(const QString& name, const DBModule::Placeholders& values, bool& failed)
{
    failed = false;
    const QString sql = DBModule::GetSQL(name);
    if (sql.trimmed().isEmpty())
        return nullptr;
    RecordSetPtr rs = DBModule::SQLSelect(sql, values);
    if (!rs) {
        failed = true;
        ReadFailed();
    }
    return rs;
}

// The fonts and columns of the transaction blocks of the account month and the daybook.
struct BlockStyle
{
    QString blockColumns;
    kvFont blockTitleFont;
    kvFont transactionFont;
    QString movementColumns;
    kvFont movementTitleFont;
    kvFont movementFont;
};

// One block per transaction header: its date and amount under their titles, then every
// movement of the transaction under the movement titles, ended by two empty rows. False
// when the movements of a transaction could not be read (after ReadFailed's message).
bool TransactionBlocks(kvPrinter& p, RecordSet& headers, const BlockStyle& style)
{
    // Every leg is listed, one whose account has gone with an empty name, in ledger order.
    static const QString movementsSQL = QStringLiteral(
        "Select AcMov.DtPosted, AcMov.AcctID, Accounts.acName, AcMov.TrnType, AcMov.RefNum, AcMov.Payee, AcMov.TrnAmt "
        "FROM AcMov LEFT JOIN Accounts ON (Accounts.acctID=AcMov.AcctID "
        "AND lower(Accounts.acctID COLLATE \"BINARY\") = lower(AcMov.AcctID COLLATE \"BINARY\")) WHERE AcMov.TranID = [t] "
        "ORDER BY AcMov.DtPosted, AcMov.mKey");
    // Titles and alignments are matched by index and must stay the same length. Column 0 is empty
    // in both and only indents the movements under their transaction, which is why the loops over
    // them begin at 1.
    static const QStringList titles = {QString(), QStringLiteral("Date"), QStringLiteral("Account ID"),
                                       QStringLiteral("Account"), QStringLiteral("Type"), QStringLiteral("Reference"),
                                       QStringLiteral("Payee"), QStringLiteral("Amount ")};
    static const QStringList alignments = {QString(), "c", "l", "l", "c", "l", "l", "r"};

    while (!headers.AtEnd()) {
        const qint64 key = headers.Field(QStringLiteral("mKey")).IntegerValue();
        const QDate posted = headers.Field(QStringLiteral("DtPosted")).DateValue();
        const Currency amount = headers.Field(QStringLiteral("TrnAmount")).CurrencyValue();

        // A transaction's rows stand on one page when they fit on one.
        p.StartBlock();
        // Each transaction sets up two table headers in turn, this one for its date and amount and
        // a second for its movements, because the two parts have different columns.
        p.ColumnPercentages = style.blockColumns;
        p.AddTableHeader();
        p.SetFont(style.blockTitleFont);
        p.AddRow();
        p.CellText(p.LastIndex, 0, QStringLiteral("Date Posted"));
        p.CellAlignment(p.LastIndex, 0, QStringLiteral("c"));
        p.CellBackColor(p.LastIndex, 0, kYellow);
        p.CellText(p.LastIndex, 1, QStringLiteral("Amount "));
        p.CellAlignment(p.LastIndex, 1, QStringLiteral("r"));
        p.CellBackColor(p.LastIndex, 1, kYellow);
        p.StopTableHeader();

        p.SetFont(style.transactionFont);
        p.AddRow();
        p.CellText(p.LastIndex, 0, kvExtendsDate::FormattedDate(posted, QStringLiteral("dd-mmm-yyyy")));
        p.CellAlignment(p.LastIndex, 0, QStringLiteral("c"));
        p.CellText(p.LastIndex, 1, NumberFormat::Format(amount, kMovementFormat));
        p.CellAlignment(p.LastIndex, 1, QStringLiteral("r"));

        p.ColumnPercentages = style.movementColumns;
        p.AddTableHeader();
        p.SetFont(style.movementTitleFont);
        // The first of these rows stays empty and separates the movements from the transaction
        // above; the titles go into the second. Both belong to the table header.
        p.AddRow();
        p.AddRow();
        for (qsizetype column = 1; column < titles.size(); ++column) {
            p.CellText(p.LastIndex, column, titles.at(column));
            p.CellAlignment(p.LastIndex, column, alignments.at(column));
            p.CellBackColor(p.LastIndex, column, kPaleYellow);
        }
        p.StopTableHeader();

        p.SetFont(style.movementFont);
        // Rows are added one ahead: the loop fills the row that is already there and then adds the
        // next. Two movements make four rows, two filled, one left over from the loop and one
        // added after it. A transaction without movements ends with the same two empty rows.
        p.AddRow();
        // The key goes in as a number, so its placeholder stands without quotes in the query.
        const RecordSetPtr movements = DBModule::SQLSelect(movementsSQL, {{QStringLiteral("[t]"), key}});
        if (!movements) {
            ReadFailed();
            return false;
        }
        while (!movements->AtEnd()) {
            // This refers to the record set itself, not to a copy of the record, so every field
            // has to be read before MoveNext.
            const RecordSet& m = *movements;
            const SignedAmount trnAmt = m.Field(QStringLiteral("TrnAmt")).SignedAmountValue();
            const qint64 row = p.LastIndex;
            p.CellText(row, 1, kvExtendsDate::FormattedDate(m.Field(QStringLiteral("DtPosted")).DateValue(),
                                                            QStringLiteral("dd-mmm")));
            p.CellText(row, 2, m.Field(QStringLiteral("AcctID")).StringValue());
            p.CellText(row, 3, m.Field(QStringLiteral("acName")).StringValue());
            p.CellText(row, 4, m.Field(QStringLiteral("TrnType")).StringValue());
            p.CellText(row, 5, m.Field(QStringLiteral("RefNum")).StringValue());
            p.CellText(row, 6, m.Field(QStringLiteral("Payee")).StringValue());
            // Zero counts as not below zero and gets green, though the format shows nothing for
            // it.
            p.CellTextColor(row, 7, trnAmt.BelowZero() ? kRed : kGreen);
            p.CellText(row, 7, NumberFormat::Format(trnAmt.Value(), kMovementFormat));
            // Aligns the cells as their titles are, so both follow the one list.
            for (qsizetype column = 1; column < alignments.size(); ++column)
                p.CellAlignment(row, column, alignments.at(column));
            p.AddRow();
            movements->MoveNext();
        }
        headers.MoveNext();
        p.AddRow();
        // Closed after the two empty rows, so they count as part of the transaction's block.
        p.EndBlock();
    }
    return true;
}

} // namespace

void PrintAccount(const QString& acctID, qint64 month, qint64 year)
{
    if (OutputRecorder::Take(QStringLiteral("PrintAccount"), {acctID, month, year}))
        return;
    JSONPrint layout;
    // Two columns are asked for because the layout's list serves only the date and amount at the
    // head of each transaction; the movements have their own list below.
    const std::shared_ptr<kvPrinter> printer = LayoutReport(
        layout, QStringLiteral("PrintAccount.json"), QStringLiteral("Output for ") + acctID, MonthLine(month, year), acctID, 2);
    if (!printer)
        return;
    kvPrinter& p = *printer;

    const QDate first = LedgerRows::MonthFirstDay(int(month), int(year));
    const QDate last = LedgerRows::MonthLastDay(int(month), int(year));
    RecordSetPtr headers;
    bool failed = false;
    // A month and year that give no valid dates skip the query. The report then goes on without a
    // failure and prints its titles and footer alone.
    if (first.isValid() && last.isValid()) {
        headers = NamedQuery(QStringLiteral("PrintAccount"),
                             {{QStringLiteral("[a]"), acctID}, {QStringLiteral("[a]"), acctID}, {QStringLiteral("[s]"), SQLDate(first)},
                              {QStringLiteral("[e]"), SQLDate(last)}},
                             failed);
    }
    if (failed)
        return;
    // Also null without a failure when the query's file is missing, and then no blocks are added.
    if (headers) {
        // A plain font as the base, so these three take nothing from the layout; only the block
        // titles use the layout's font.
        kvFont own;
        BlockStyle style;
        style.blockColumns = layout.MainColumns;
        style.blockTitleFont = layout.MainFont;
        style.transactionFont = MakeFont(own, QStringLiteral("Gill Sans"), 10, QColor(0, 0, 0));
        // The first seven add up to 87, and the last column takes what they leave, so the amounts
        // get 13 percent of the row and not the 7 written here.
        style.movementColumns = QStringLiteral("8,8,15,15,7,13,21,7");
        style.movementTitleFont = MakeFont(own, QStringLiteral("Gill Sans"), 10, kBlue);
        style.movementFont = MakeFont(own, QStringLiteral("Gill Sans"), 8, QColor(0, 0, 0));
        if (!TransactionBlocks(p, *headers, style))
            return;
    }
    p.Print(kvPrinterCommon::mPrinterSetup);
}

void PrintDaybook(qint64 month, qint64 year, const QString& type)
{
    if (OutputRecorder::Take(QStringLiteral("PrintDaybook"), {month, year, type}))
        return;
    QString origin;
    // Turns the daybook's name, in any case, into the code that the transactions keep in their
    // Origin field.
    if (type.compare(QStringLiteral("Sales"), Qt::CaseInsensitive) == 0)
        origin = QStringLiteral("SDB");
    else if (type.compare(QStringLiteral("Expenses"), Qt::CaseInsensitive) == 0)
        origin = QStringLiteral("EDB");
    else if (type.compare(QStringLiteral("Bank"), Qt::CaseInsensitive) == 0)
        origin = QStringLiteral("BNK");

    // Margins of 5 mm above and below and none at the sides. This report reads no layout file, so
    // its columns, fonts and orientation are all set here and pass none of the layout checks.
    kvPrinter p(5, 5, 0, 0);
    p.PageOrientation = QStringLiteral("L");
    const kvFont base = kvPrinterCommon::CreateBaseFont();
    const QString title = type + QStringLiteral(" Daybook");
    TitleBlock(p, QStringLiteral("100"), MakeFont(base, QStringLiteral("Verdana"), 16, kBlue), title, MonthLine(month, year));
    FooterRow(p, QStringLiteral("35,35,30"), MakeFont(base, QStringLiteral("Gill Sans"), 8, QColor(0x99, 0x99, 0x99)), title);

    // Both days belong to the month: for February 2024 they are the 1st and the 29th.
    const QDate first = LedgerRows::MonthFirstDay(int(month), int(year));
    const QDate last = LedgerRows::MonthLastDay(int(month), int(year));
    if (first.isValid() && last.isValid()) {
        // Both days whole, as on the daybook page: a header stored with a time of day on
        // the last day is listed ('~' sorts after any time written after a date).
        const RecordSetPtr headers = DBModule::SQLSelect(
            QStringLiteral("Select Transactions.mKey, Transactions.DtPosted, Transactions.TrnAmount, Transactions.Origin "
                           "FROM Transactions WHERE Transactions.Origin = '[t]' "
                           "AND Transactions.DtPosted >= '[s]' AND Transactions.DtPosted < '[e]~' "
                           "ORDER BY substr(Transactions.DtPosted, 1, 10), Transactions.mKey "),
            {{QStringLiteral("[t]"), origin}, {QStringLiteral("[s]"), SQLDate(first)}, {QStringLiteral("[e]"), SQLDate(last)}});
        // The query is written here and not read from a file, so a null record set can only mean
        // that the read failed.
        if (!headers) {
            ReadFailed();
            return;
        }
        BlockStyle style;
        style.blockColumns = QStringLiteral("20,20,60");
        style.blockTitleFont = MakeFont(base, QStringLiteral("Gill Sans"), 12, kBlue);
        style.transactionFont = MakeFont(base, QStringLiteral("Gill Sans"), 10, QColor(0, 0, 0));
        style.movementColumns = QStringLiteral("12,9,16,16,6,11,22,8");
        style.movementTitleFont = MakeFont(base, QStringLiteral("Gill Sans"), 10, kBlue);
        style.movementFont = MakeFont(base, QStringLiteral("Gill Sans"), 8, QColor(0, 0, 0));
        if (!TransactionBlocks(p, *headers, style))
            return;
    }
    p.Print(kvPrinterCommon::mPrinterSetup);
}

void PrintLedger(const QString& acctID, const QDate& from, const QDate& to)
{
    if (OutputRecorder::Take(QStringLiteral("PrintLedger"), {acctID, from, to}))
        return;
    JSONPrint layout;
    // Nine columns are asked for, one for each title below.
    const std::shared_ptr<kvPrinter> printer = LayoutReport(
        layout, QStringLiteral("PrintLedger.json"), QStringLiteral("Output for ") + acctID, PeriodLine(from, to), acctID, 9);
    if (!printer)
        return;
    kvPrinter& p = *printer;
    ColumnTitles(p, layout,
                 {"Account ID", "Originator", "Type", "Post Date", "Reference", "Payee", "Debit", "Credit", "Balance"},
                 {QString(), QString(), QString(), "c", QString(), QString(), "r", "r", "r"});
    p.SetFont(layout.MainFont);

    // The movements panel's own rows, so that every printed balance is the panel's.
    const std::optional<Currency> broughtForward = DBModule::ReadBalanceAsAt(acctID, from);
    // Starts as an empty list and not as no value, because no value means a failed read. A range
    // whose start lies after its end therefore skips the read and prints a ledger without rows.
    std::optional<QVector<LedgerMovement>> movements = QVector<LedgerMovement>();
    if (from <= to)
        movements = LedgerRows::ReadAccountMovements(acctID, from, to);
    // Both results are tested before either is used: without the balance brought forward, every
    // running balance below would be wrong.
    if (!broughtForward || !movements) {
        ReadFailed();
        return;
    }
    // The running balances are worked out here from the balance brought forward. Rows of other
    // kinds can be among them, and the loop passes over those.
    const QVector<LedgerRow> rows = LedgerRows::RangeRows(from, *broughtForward, false, *movements);
    // 0 is no calendar month, so the first movement never gets an empty row before it. Movements
    // in January, January and March give one empty row, before the March one.
    int currentMonth = 0;
    for (const LedgerRow& r : rows) {
        if (r.kind != LedgerRow::Kind::Movement)
            continue;
        const LedgerMovement& m = r.movement;
        const int month = m.DtPosted.month();
        if (currentMonth == 0) {
            currentMonth = month;
        } else if (currentMonth != month) {
            p.AddRow();
            currentMonth = month;
        }
        p.AddRow();
        const qint64 row = p.LastIndex;
        p.CellText(row, 0, m.AcctID);
        p.CellText(row, 1, m.Originator);
        p.CellText(row, 2, m.TrnType);
        p.CellText(row, 3, kvExtendsDate::FormattedDate(m.DtPosted, layout.DateFormat));
        p.CellText(row, 4, m.RefNum);
        p.CellText(row, 5, m.Payee);
        // The sign chooses the column: below zero goes to Debit in red, zero and above to Credit.
        // The other cell of the two stays without text.
        if (m.Amount().BelowZero()) {
            p.CellText(row, 6, NumberFormat::Format(r.debit, layout.CurrencyFormat));
            p.CellTextColor(row, 6, kRed);
        } else {
            p.CellText(row, 7, NumberFormat::Format(r.credit, layout.CurrencyFormat));
        }
        p.CellText(row, 8, NumberFormat::Format(r.balance, layout.CurrencyFormat));
        p.CellAlignment(row, 3, QStringLiteral("c"));
        if (r.balance.IsNegative())
            p.CellTextColor(row, 8, kRed);
        // Covers both amount columns and the balance whichever of them was filled, and matches the
        // alignment of their titles.
        for (qint64 column = 6; column <= 8; ++column)
            p.CellAlignment(row, column, QStringLiteral("r"));
    }
    p.Print(kvPrinterCommon::mPrinterSetup);
}

void PrintBalSheet(const QDate& upTo)
{
    if (OutputRecorder::Take(QStringLiteral("PrintBalSheet"), {upTo}))
        return;
    JSONPrint layout;
    const QString title = QStringLiteral("Balance Sheet");
    const std::shared_ptr<kvPrinter> printer =
        LayoutReport(layout, QStringLiteral("PrintBalSheet.json"), title, QStringLiteral("To ") + SQLDate(upTo), title, 4);
    if (!printer)
        return;
    kvPrinter& p = *printer;
    bool failed = false;
    // The read comes before any row is added. Null without a failure is allowed for by the loop's
    // test below, and the sheet then has only its titles and the closing rows.
    const RecordSetPtr rs = NamedQuery(QStringLiteral("PrintBalSheet"), {{QStringLiteral("[d]"), SQLDate(upTo)}}, failed);
    if (failed)
        return;
    ColumnTitles(p, layout, {"Account Name", "Account ID", "Account Type", "Balance"}, {QString(), QString(), "c", "r"});
    p.SetFont(layout.MainFont);

    Currency total;
    while (rs && !rs->AtEnd()) {
        const Currency balance = rs->Field(QStringLiteral("Bal")).CurrencyValue();
        const qint64 row = AccountRow(p, *rs);
        p.CellText(row, 3, NumberFormat::Format(balance, layout.CurrencyFormat));
        p.CellAlignment(row, 3, QStringLiteral("r"));
        if (balance.IsNegative())
            p.CellTextColor(row, 3, kRed);
        // Balances are added with their signs, so accounts of 250.00 and -100.00 close with
        // 150.00.
        total += balance;
        rs->MoveNext();
    }

    const qint64 totalRow = ClosingRows(p, title);
    p.CellText(totalRow, 3, NumberFormat::Format(total, layout.CurrencyFormat));
    p.CellAlignment(totalRow, 3, QStringLiteral("r"));
    // Overrides the closing font's blue for this one cell; the label beside it stays blue.
    if (total.IsNegative())
        p.CellTextColor(totalRow, 3, kRed);
    p.Print(kvPrinterCommon::mPrinterSetup);
}

void PrintPandL(const QDate& from, const QDate& to)
{
    if (OutputRecorder::Take(QStringLiteral("PrintPandL"), {from, to}))
        return;
    JSONPrint layout;
    const QString title = QStringLiteral("Profit & Loss");
    const std::shared_ptr<kvPrinter> printer =
        LayoutReport(layout, QStringLiteral("PrintPandL.json"), title, PeriodLine(from, to), title, 5);
    if (!printer)
        return;
    kvPrinter& p = *printer;
    bool failed = false;
    // The query takes the end of the period as [d2] and the start as [d1].
    const RecordSetPtr rs = NamedQuery(
        QStringLiteral("PrintPL"), {{QStringLiteral("[d2]"), SQLDate(to)}, {QStringLiteral("[d1]"), SQLDate(from)}}, failed);
    if (failed)
        return;
    ColumnTitles(p, layout, {"Account Name", "Account ID", "Account Type", "Revenue", "Expense"},
                 {QString(), QString(), "c", "r", "r"});
    p.SetFont(layout.MainFont);

    // Summed from the signed amounts as the query gives them, not from the texts printed, in which
    // expenses have their sign turned.
    SignedAmount total;
    while (rs && !rs->AtEnd()) {
        const QString type = rs->Field(QStringLiteral("AType")).StringValue();
        const SignedAmount amount = rs->Field(QStringLiteral("Amt")).SignedAmountValue();
        const qint64 row = AccountRow(p, *rs);
        // Any type other than Revenue is treated as an expense and its sign is turned for
        // printing. A revenue of 300 shows as 300 in column 3, an expense of -80 as 80 in column
        // 4, and the total is 220.
        if (type.compare(QStringLiteral("Revenue"), Qt::CaseInsensitive) == 0)
            p.CellText(row, 3, NumberFormat::Format(amount.Value(), layout.CurrencyFormat));
        else
            p.CellText(row, 4, NumberFormat::Format(-amount.Value(), layout.CurrencyFormat));
        // Both columns are aligned in every row although only one has text, so it does not matter
        // which was filled.
        p.CellAlignment(row, 3, QStringLiteral("r"));
        p.CellAlignment(row, 4, QStringLiteral("r"));
        total += amount;
        rs->MoveNext();
    }

    const qint64 closingRow = ClosingRows(p, QStringLiteral("Profit/Loss"));
    // A loss closes in the Expense column and a profit in the Revenue column; a result of exactly
    // zero counts as a profit.
    if (total.BelowZero())
        p.CellText(closingRow, 4, NumberFormat::Format(total.Below(), layout.CurrencyFormat));
    else
        p.CellText(closingRow, 3, NumberFormat::Format(total.ZeroOrAbove(), layout.CurrencyFormat));
    p.CellAlignment(closingRow, 3, QStringLiteral("r"));
    p.CellAlignment(closingRow, 4, QStringLiteral("r"));
    p.Print(kvPrinterCommon::mPrinterSetup);
}

} // namespace PrintOutput
