/*
 * Builds a test book with its accounts, VAT table and daybook definitions. SetUp fills settings
 * that are global to the program, and TearDown empties the folders, VAT settings and definition
 * lists again, so that they don't reach the next test. The reading helpers query the open book
 * directly, which lets a test check what was written without going through a page.
 */
#include "DaybookFixture.h"

#include "../posting/ControlFileSupport.h"

#include "core/Common.h"
#include "core/kvExtendsDate.h"
#include "db/DBAccounts.h"
#include "db/imDB.h"

#include <QDialog>
#include <QDir>

void DaybookBooks::SetUp()
{
    ASSERT_TRUE(folders.IsValid());
    dialogs = std::make_unique<DialogRecorder>();
    ASSERT_NO_FATAL_FAILURE(book.Open(GetParam(), QStringLiteral("Daybooks"), dialogs.get()));
    // A skip raised while the book opens is not a failure, so the assertion above lets it pass;
    // without this check the set-up would go on.
    if (IsSkipped())
        return;

    Common::folderJSON = QDir(folders.Path()).filePath("JSON");
    Common::folderSalesDayBook = QDir(Common::folderJSON).filePath("SalesDayBook");
    Common::folderExpensesDayBook = QDir(Common::folderJSON).filePath("ExpensesDayBook");
    QDir().mkpath(Common::folderSalesDayBook);
    QDir().mkpath(Common::folderExpensesDayBook);
    Common::VATAccount = "VAT";
    Common::VATRates = {{"STANDARD", "Standard 20%", 20}, {"ZERO", "Zero", 0}};
    Common::YearStart = QDate(2023, 4, 1);
    // A fixed day keeps the month a page opens on, and the date of a reversal, independent of the
    // day of the run.
    kvExtendsDate::SetToday(QDate(2024, 2, 15));

    Account("CUST", "Acme Ltd", "A");
    Account("BANK", "Current account", "B");
    Account("SAVE", "Savings account", "B");
    Account("VAT", "VAT control", "L");
    Account("SALES1", "Shop sales", "R");
    Account("SALES2", "Web sales", "R");
    Account("PURCH", "Purchases", "E");
    // Needs the folders set above, since the definition is written into them.
    Definition("Shop", "STANDARD", {{"SALES1", 100}});
    Definition("Supplies", "STANDARD", {{"PURCH", 100}}, true);
    Common::SDBJson = {"Shop"};
    Common::EDBJson = {"Supplies"};
}

void DaybookBooks::TearDown()
{
    book.Close();
    kvExtendsDate::SetToday(QDate());
    Common::VATRates.clear();
    Common::VATAccount.clear();
    Common::SDBJson.clear();
    Common::EDBJson.clear();
    Common::folderJSON.clear();
    Common::folderSalesDayBook.clear();
    Common::folderExpensesDayBook.clear();
    dialogs.reset();
}

void DaybookBooks::Account(const QString& id, const QString& name, const QString& type)
{
    DBAccounts account;
    account.acctID = id;
    account.acType = type;
    account.acName = name;
    account.acDesc = name;
    // A failure here leaves only this function: the test is marked as failed, but SetUp goes on to
    // the next account.
    ASSERT_TRUE(account.SaveData());
}

void DaybookBooks::Definition(const QString& name, const QString& basis,
                              const std::vector<std::pair<std::string, double>>& shares, bool expenses)
{
    // Made an array from the start, so that no shares are written as [] and not as null.
    nlohmann::ordered_json postTo = nlohmann::ordered_json::array();
    for (const auto& [account, share] : shares)
        postTo.push_back({{"AccountID", account}, {"Percentage", share}});
    WriteControlFile(QDir(expenses ? Common::folderExpensesDayBook : Common::folderSalesDayBook).filePath(name + ".json"),
                     {{"VATBasis", basis.toStdString()}, {"PostTo", postTo}});
}

// Takes the highest key as the newest header, so a test reads it before it posts anything else. -1
// means that the query gave no record.
qint64 DaybookBooks::LastHeaderKey()
{
    const RecordSetPtr rs = imDB::db->SQLSelect(QStringLiteral("SELECT MAX(mKey) AS k FROM Transactions"));
    return rs && !rs->AtEnd() ? rs->Field("k").IntegerValue() : -1;
}

qint64 DaybookBooks::Count(const QString& table)
{
    // The table name comes from the tests themselves.
    const RecordSetPtr rs = imDB::db->SQLSelect(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table);
    return rs && !rs->AtEnd() ? rs->Field("n").IntegerValue() : -1;
}

// Each text also ends with the posting date, as in "VAT -205.75 2024-02-10". A failed query gives
// an empty list, just as a header without movements does.
QStringList DaybookBooks::MovementsOf(qint64 key)
{
    QStringList rows;
    const RecordSetPtr rs = imDB::db->SQLSelect(
        QStringLiteral("SELECT AcctID, TrnAmt, DtPosted FROM AcMov WHERE TranID = ? ORDER BY mKey"), {key});
    for (; rs && !rs->AtEnd(); rs->MoveNext())
        rows << rs->Field("AcctID").StringValue() + " " + rs->Field("TrnAmt").CurrencyValue().ToText() + " "
                    + rs->Field("DtPosted").DateValue().toString(Qt::ISODate);
    return rows;
}
