/*
 * Opens a book on the engine the test parameter picks, gives it five accounts, and lets tests
 * store rules, park statement lines and read back what an import posted. SetUp has to finish
 * before the helpers are of use, since they query through the shared imDB::db connection.
 */
#include "support/ImportBook.h"

#include "core/Common.h"
#include "db/DBAccounts.h"
#include "db/DBImpFilters.h"
#include "db/imDB.h"
#include "ui/import/ccImportOFX.h"

#include <QApplication>
#include <QDir>

void ImportBook::SetUp()
{
    AppTestEnv::SetUp();
    dialogs = std::make_unique<DialogRecorder>();
    Common::folderSQL = QDir(BuiltResources()).filePath("SQL");
    ASSERT_NO_FATAL_FAILURE(book.Open(GetParam(), QStringLiteral("Import"), dialogs.get()));
    // A skip raised inside Open returns from Open alone, so SetUp has to stop here itself before
    // it saves accounts.
    if (IsSkipped())
        return;
    AddAccount("BANK", "B");
    AddAccount("CARD", "L");
    AddAccount("CHARGES", "E");
    AddAccount("SALES", "R");
    AddAccount("RENT", "E");
}

void ImportBook::TearDown()
{
    // The book was handed a bare pointer to the recorder, so it closes before the recorder is
    // destroyed.
    book.Close();
    Common::folderSQL.clear();
    dialogs.reset();
    AppTestEnv::TearDown();
}

void ImportBook::AddAccount(const QString& id, const QString& type)
{
    DBAccounts account;
    account.acName = id;
    account.acDesc = id;
    account.acctID = id;
    account.acType = type;
    ASSERT_TRUE(account.SaveData()) << id.toStdString();
}

qint64 ImportBook::AddRule(const QString& origin, const QString& text, const QString& postTo)
{
    DBImpFilters rule;
    rule.OriginAcct = origin;
    rule.FilterText = text;
    rule.PostTo = postTo;
    // An ASSERT cannot stand in a function that returns a value, so the key is returned even after
    // a failed save.
    EXPECT_TRUE(rule.SaveData()) << text.toStdString();
    return rule.mKey();
}

qint64 ImportBook::Count(const QString& sql)
{
    RecordSetPtr rs = imDB::db->SQLSelect(sql);
    // -1 marks a failed or empty query, which a true count of 0 cannot be mistaken for.
    return rs && !rs->AtEnd() ? rs->IdxField(1).IntegerValue() : -1;
}

QString ImportBook::Movements(const QString& fitid)
{
    RecordSetPtr rs =
        imDB::db->SQLSelect("SELECT AcctID, TrnAmt, Originator FROM AcMov WHERE FITID = ? ORDER BY mKey", {fitid});
    QStringList out;
    for (; rs && !rs->AtEnd(); rs->MoveNext())
        out << rs->Field("AcctID").StringValue() + " " + rs->Field("TrnAmt").CurrencyValue().ToText(2) + " "
                   + rs->Field("Originator").StringValue();
    return out.join(", ");
}

void ImportBook::ParkLines(qint64 lines, qint64 first)
{
    const QString values =
        QStringLiteral("'BANK', 'B', %1, 'F' || %2, 'PAYEE ' || %3, 'REF' || %2, %4, 'DEBIT', ''")
            .arg(GetParam() == 1 ? QStringLiteral("date('2024-01-01', '+' || (n % 366) || ' days')")
                                 : QStringLiteral("to_char(date '2024-01-01' + (n % 366), 'YYYY-MM-DD')"),
                 GetParam() == 1 ? QStringLiteral("n") : QStringLiteral("n::text"),
                 GetParam() == 1 ? QStringLiteral("printf('%07d', n)") : QStringLiteral("lpad(n::text, 7, '0')"),
                 QStringLiteral("((n % 200000) - 100000) / 100.0"));
    const QString insert = QStringLiteral("INSERT INTO ImpTrans (AcctID, BankOrCredit, DtPosted, FITID, Payee, "
                                          "RefNum, TrnAmt, TrnType, PostTo) ");
    // The chained args fill %1, %2, then %3. The '%07' that SQLite's values bring in reads as
    // marker 7, so it outlasts them.
    if (GetParam() == 1)
        imDB::db->SQLExecute(insert + QStringLiteral("WITH RECURSIVE Numbers(n) AS (SELECT %3 UNION ALL SELECT n + 1 "
                                                     "FROM Numbers WHERE n < %1) SELECT %2 FROM Numbers")
                                          .arg(first + lines - 1).arg(values).arg(first));
    else
        imDB::db->SQLExecute(insert + QStringLiteral("SELECT %2 FROM generate_series(%3, %1) AS n")
                                          .arg(first + lines - 1).arg(values).arg(first));
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
}

void ImportBook::Show(ccImportOFX& page)
{
    page.resize(1000, 700);
    page.show();
    page.Update();
    QApplication::processEvents();
    page.ChooseAccount = [](QWidget*) { return QStringLiteral("BANK"); };
}
