/*
 * Sets up a small set of books on the engine given by the test parameter and offers the means to
 * fill and read them. `SetUp` fixes the date, the shared settings in `Common` and the chart of
 * accounts; `TearDown` takes most of them back. Entries go in through `Post`, which saves a header
 * with balanced legs, or through `AddMovement`, which stores one leg without a header. `Query`
 * runs a named report query and hands its result to `Rows`, while `LedgerClosing` and
 * `MovementSum` give figures to check it against. Debits are positive and credits negative
 * throughout.
 */
#include "ReportsBook.h"

#include "support/TestAccounts.h"
#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/kvExtendsDate.h"
#include "db/DBAccounts.h"
#include "db/DBAcMov.h"
#include "db/DBModule.h"
#include "db/DBTransactions.h"
#include "db/LedgerRows.h"
#include "db/imDB.h"
#include "posting/EntryWriter.h"

#include <QDir>

// GoogleTest prints the rows of a failed comparison with this.
std::ostream& operator<<(std::ostream& out, const ReportRow& r)
{
    return out << r.acName.toStdString() << "|" << r.acctID.toStdString() << "|" << r.AType.toStdString() << "|"
               << r.amount.ToText().toStdString();
}

void ReportsBook::SetUp()
{
    AppTestEnv::SetUp();
    // Made before the book is opened, which takes the pointer.
    dialogs = std::make_unique<DialogRecorder>();
    kvExtendsDate::SetToday(QDate(2018, 6, 15));
    Common::Prefs = new AldricPrefs;
    Common::folderSQL = QDir(BuiltResources()).filePath("SQL");
    Common::YearStart = QDate(2018, 4, 1);
    Common::AccruedProfitLossAccount = "ACCRUEDPL";
    Common::ProfitLossAccount = "PANDL";

    ASSERT_NO_FATAL_FAILURE(book.Open(GetParam(), QStringLiteral("Reports"), dialogs.get()));
    // A skip inside `Open` returns only from `Open`, so it has to be looked for here, before
    // accounts are added to a book that is not there.
    if (IsSkipped())
        return;

    // The opening balances add up to 700.00, so a balance sheet of closed years totals 700.00 and
    // not zero.
    AddAccount("BANK", "Business Current Account", "B", "1000.00");
    AddAccount("CASH", "Cash in hand", "A", "200.00");
    AddAccount("LOAN", "Bank loan", "L", "-500.00");
    AddAccount("VAT", "VAT Control Account", "L");
    AddAccount("ACCRUEDPL", "Accrued Profit and Loss", "L");
    AddAccount("PANDL", "Profit and Loss for the Year", "R");
    AddAccount("SALES", "Sales", "R");
    AddAccount("RENT", "Rent", "E");
    AddAccount("PURCH", "Purchases", "E");
}

void ReportsBook::TearDown()
{
    // The book goes first, while the dialogs and preferences it was opened with still exist.
    book.Close();
    Common::folderSQL.clear();
    Common::AccruedProfitLossAccount.clear();
    Common::ProfitLossAccount.clear();
    delete Common::Prefs;
    Common::Prefs = nullptr;
    dialogs.reset();
    kvExtendsDate::SetToday(QDate());
    AppTestEnv::TearDown();
}

void ReportsBook::AddAccount(const QString& id, const QString& name, const QString& type, const char* opBal)
{
    AddTestAccount(id, name, type, opBal);
}

// The first leg gives the header its account and amount, so the order of the legs matters to tests
// that read headers. `legs` must not be empty. Without an originator the movements carry the
// origin in its place.
void ReportsBook::Post(const QDate& date, const QString& origin,
                       const std::vector<std::pair<QString, const char*>>& legs, const QString& originator)
{
    DBTransactions header;
    header.DtPosted = date;
    header.AcctID = legs.front().first;
    header.TrnAmount = Money(legs.front().second);
    header.Posted = "Y";
    header.Origin = origin;
    std::vector<DBAcMov> movements;
    for (const auto& [account, amount] : legs) {
        DBAcMov m;
        m.Originator = originator.isEmpty() ? origin : originator;
        m.AcctID = account;
        m.DtPosted = date;
        m.TrnType = origin;
        m.Payee = "Entry";
        m.TrnAmt = Money(amount);
        movements.push_back(m);
    }
    // A failed ASSERT returns from this function only; the test that called it goes on.
    ASSERT_TRUE(EntryWriter::Sum(movements).IsZero());
    ASSERT_TRUE(EntryWriter::SaveEntry(header, movements)) << dialogs->messages.join("\n").toStdString();
}

void ReportsBook::AddMovement(const QString& acctID, const QDateTime& posted, const char* amount,
                              const QString& originator)
{
    // Written straight to the table so that the time of day and the decimals reach it as given.
    // `TranID` 0 ties the movement to no header, and nothing checks that it balances.
    imDB::db->SQLExecute("insert into AcMov(Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, "
                         "RefNum, Payee, TrnAmt) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         {originator, QString(), qint64(0), acctID, posted.toString("yyyy-MM-dd HH:mm:ss"),
                          QString(), QString("TRANSFER"), QString(), QString("Moved"),
                          QVariant::fromValue(Money(amount))});
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
}

void ReportsBook::AddMovement(const QString& acctID, const QDate& posted, const char* amount,
                              const QString& originator)
{
    DBAcMov m;
    m.Originator = originator;
    m.AcctID = acctID;
    m.DtPosted = posted;
    m.TrnType = "TRANSFER";
    m.Payee = "Moved";
    m.TrnAmt = Money(amount);
    ASSERT_TRUE(m.SaveData());
}

// After the three year ends BANK stands at 1,420.00, 1,160.00 and 1,160.00, and CASH at 150.00,
// 150.00 and 250.00. Many expected figures in the tests rest on these entries, so a change here
// changes them too.
void ReportsBook::Build()
{
    // 2016 - 2017: profit 500.00 - 200.00 - 30.00 = 270.00, then finalised.
    Post(QDate(2016, 5, 10), "SDB", {{"BANK", "600.00"}, {"SALES", "-500.00"}, {"VAT", "-100.00"}});
    Post(QDate(2016, 8, 1), "EDB", {{"RENT", "200.00"}, {"BANK", "-200.00"}});
    AddMovement("CASH", QDate(2016, 9, 1), "-50.00");
    AddMovement("BANK", QDate(2016, 9, 1), "50.00");
    Post(QDate(2017, 3, 31), "BNK", {{"BANK", "-30.00"}, {"PURCH", "30.00"}}, "IMPORT");
    Post(QDate(2017, 3, 31), "PANDL", {{"ACCRUEDPL", "-270.00"}, {"PANDL", "270.00"}});
    // 2017 - 2018: a loss of 200.00 - 500.00 = -300.00.
    Post(QDate(2017, 4, 1), "SDB", {{"BANK", "240.00"}, {"SALES", "-200.00"}, {"VAT", "-40.00"}});
    Post(QDate(2017, 12, 1), "EDB", {{"PURCH", "500.00"}, {"BANK", "-500.00"}});
    // 2018 - 2019: a profit of 100.00 so far.
    Post(QDate(2018, 5, 1), "SDB", {{"CASH", "100.00"}, {"SALES", "-100.00"}});
}

std::vector<ReportRow> ReportsBook::Rows(RecordSetPtr rs, const QString& amountColumn)
{
    std::vector<ReportRow> rows;
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. A
    // failed query is reported and gives no rows.
    EXPECT_TRUE(rs) << (imDB::db ? imDB::db->ErrorMessage().toStdString() : std::string());
    for (; rs && !rs->AtEnd(); rs->MoveNext())
        rows.push_back({rs->Field("acName").StringValue(), rs->Field("acctID").StringValue(),
                        rs->Field("AType").StringValue(), rs->Field(amountColumn).CurrencyValue()});
    return rows;
}

std::vector<ReportRow> ReportsBook::Query(const QString& name, const QDate& from, const QDate& to)
{
    const QString sql = DBModule::GetSQL(name);
    // The name decides the parameters: one containing "Bal" takes a single day and ignores `from`;
    // the others take both ends of a period.
    if (name.contains("Bal"))
        return Rows(DBModule::SQLSelect(sql, {{"[d]", to}}), "Bal");
    return Rows(DBModule::SQLSelect(sql, {{"[d2]", to}, {"[d1]", from}}), "Amt");
}

qint64 ReportsBook::Count(const QString& table)
{
    // The text is appended as it stands, so a caller may add a WHERE to the table name. A failed
    // count gives -1, which cannot pass for an empty table.
    const RecordSetPtr rs = imDB::db->SQLSelect("SELECT COUNT(*) FROM " + table);
    return rs && !rs->AtEnd() ? rs->IdxField(1).IntegerValue() : -1;
}

Currency ReportsBook::LedgerClosing(const QString& acctID, const QDate& day)
{
    // The ledger's balance brought forward to the next day is the closing one of this day.
    return DBModule::BalanceAsAt(acctID, day.addDays(1));
}

Currency ReportsBook::MovementSum(const QString& acctID, const QDate& from, const QDate& to)
{
    // Leaves the opening balance out and keeps the ledger's sign, so a sale of 500.00 counts as
    // -500.00.
    Currency sum;
    for (const LedgerMovement& m : LedgerRows::AccountMovements(acctID, from, to))
        sum += m.TrnAmt;
    return sum;
}
