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
    EXPECT_TRUE(rule.SaveData()) << text.toStdString();
    return rule.mKey();
}

qint64 ImportBook::Count(const QString& sql)
{
    RecordSetPtr rs = imDB::db->SQLSelect(sql);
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

void ImportBook::Show(ccImportOFX& page)
{
    page.resize(1000, 700);
    page.show();
    page.Update();
    QApplication::processEvents();
    page.ChooseAccount = [](QWidget*) { return QStringLiteral("BANK"); };
}
