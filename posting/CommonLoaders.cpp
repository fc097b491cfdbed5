#include "posting/CommonLoaders.h"

#include "core/Common.h"
#include "core/KVUtils.h"
#include "core/ShownText.h"
#include "core/kvExtendsDate.h"
#include "db/DBAccounts.h"
#include "db/DBModule.h"
#include "db/imDB.h"
#include "posting/ChangedAccounts.h"
#include "posting/DayBookFolder.h"
#include "posting/DefaultAccounts.h"
#include "posting/V_Rates.h"
#include "posting/YearInfo.h"

#include <QDir>
#include <QFileInfo>

// Control-file loaders of the start-up sequence.
namespace {

QString JSONFile(const QString& name)
{
    return QDir(Common::folderJSON).absoluteFilePath(name);
}

QStringList DayBookNames(const QString& folderName)
{
    const QString folder = JSONFile(folderName);
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    return DayBookFolder::Names(folder);
}

} // namespace

namespace Common {

void loadVATRates()
{
    V_Rates reader;
    reader.InFile(JSONFile(QStringLiteral("VATRates.json")));
    VATAccount = reader.VatAccount;
    VATRates = reader.v_Rates;
    // A rate whose value is damaged is unknown to the daybooks rather than a rate of 0 %.
    for (qsizetype i = reader.DamagedRates.size() - 1; i >= 0; --i)
        VATRates.removeAt(reader.DamagedRates.at(i));
}

void loadSDBJSON()
{
    SDBJson = DayBookNames(QStringLiteral("SalesDayBook"));
}

void loadEDBJSON()
{
    EDBJson = DayBookNames(QStringLiteral("ExpensesDayBook"));
}

void SetYearStart()
{
    YearInfo reader;
    reader.InFile(JSONFile(QStringLiteral("YearStart.json")));
    // A year start that could not be read leaves the calendar year, never no date.
    YearStart = reader.Start.isValid() ? reader.Start : QDate(kvExtendsDate::Today().year(), 1, 1);
    AccruedProfitLossAccount = reader.AccPL;
    ProfitLossAccount = reader.YearPL;
}

void loadDefaultAccounts()
{
    if (!imDB::IsOpen())
        return;
    DefaultAccounts reader;
    reader.InFile(JSONFile(QStringLiteral("DefaultAccounts.json")));
    for (const struct_def_act& entry : reader.Account) {
        // Blanks around an id are no part of it, however the id reaches the chart.
        const QString id = entry.acctid.trimmed();
        if (DBModule::AccountIDTaken(id))
            continue;
        DBAccounts account;
        account.acctID = id;
        account.acType = entry.type;
        account.acName = entry.desc;
        account.acDesc = entry.desc;
        account.SaveData();   // a failure is shown by the record; the next entry goes on
    }
}

void doChangedAccounts()
{
    const QString path = JSONFile(QStringLiteral("AccountChanges.json"));
    if (!QFileInfo::exists(path) || !imDB::IsOpen())
        return;
    ChangedAccounts reader;
    reader.InFile(path);

    for (const struct_del& entry : reader.DeleteList) {
        const QString id = entry.AcctID.trimmed();
        if (!DBModule::AccountIDExists(id))
            continue;
        // An account with movements keeps them in the books, whatever its type or balance.
        if (!DBModule::CurrentBalance(id).IsZero() || !DBModule::TransactionsForAccountID(id).isEmpty()) {
            KVUtils::MsgBox(QStringLiteral("Could not delete ") + ShownText::Name(id)
                            + QStringLiteral("\n\nThere is a balance associated."));
            continue;
        }
        const qint64 key = DBModule::AccountKeyFromID(id);
        if (key <= 0)
            continue;
        DBAccounts account;
        if (account.mKey(key))
            account.Delete();
    }

    for (const struct_add& entry : reader.AddList) {
        const QString id = entry.AcctID.trimmed();
        if (DBModule::AccountIDTaken(id))
            continue;
        // A crafted number is damaged input: the account waits for a corrected file.
        if (!entry.OpBal.InRange() || !entry.CreditLimit.InRange()) {
            KVUtils::MsgBox(QStringLiteral("Could not add ") + ShownText::Name(id)
                            + QStringLiteral("\n\nIts opening balance or credit limit is too large."));
            continue;
        }
        DBAccounts account;
        account.acctID = id;
        account.acType = entry.AcctType;
        account.acName = entry.AcName;
        account.acDesc = entry.AcDesc;
        account.opBal = entry.OpBal;
        account.CreditLimit = entry.CreditLimit;
        account.Notes = entry.Notes;
        account.SaveData();
    }
}

} // namespace Common
