/*
 * Reads control files below Common::folderJSON into Common's globals and answers VAT questions
 * from the loaded rates. folderJSON must be set before a loader runs. VATPercent and VATDisplay
 * search the list that loadVATRates fills, so they need it to run first.
 */
#include "app/Common.h"

#include "app/kvExtendsDate.h"
#include "posting/DayBookFolder.h"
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

// A missing folder is created before its names are listed.
QStringList DayBookNames(const QString& folderName)
{
    const QString folder = JSONFile(folderName);
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    return DayBookFolder::Names(folder);
}

// The first match wins, ignoring case. The pointer leads into VATRates, so it holds only until
// loadVATRates replaces the list.
const struct_vat* FindRate(const QString& description)
{
    for (const struct_vat& rate : Common::VATRates) {
        if (rate.Desc.compare(description, Qt::CaseInsensitive) == 0)
            return &rate;
    }
    return nullptr;
}

} // namespace

namespace Common {

void loadVATRates()
{
    V_Rates reader;
    reader.InFile(JSONFile(QStringLiteral("VATRates.json")));
    VATAccount = reader.VatAccount;
    VATRates = reader.v_Rates;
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

double VATPercent(const QString& description)
{
    const struct_vat* rate = FindRate(description);
    // A percentage of 20 becomes 0.2. An unknown description gives 0.0, which a caller can't tell
    // from a zero rate.
    return rate ? rate->percentage / 100.0 : 0.0;
}

QString VATDisplay(const QString& description)
{
    const struct_vat* rate = FindRate(description);
    return rate ? rate->display : QString();
}

void loadDefaultAccounts() {}
void doChangedAccounts() {}

} // namespace Common
