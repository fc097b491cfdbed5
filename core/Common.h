// Widget-free: needs no window and no database.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class AldricPrefs;

// One VAT rate. Texts are held to their field widths in UTF-8 bytes when stored.
struct struct_vat
{
    QString Desc;        // 60 bytes, the key of the look-ups
    QString display;     // 100 bytes
    double percentage = 0.0;  // the rate in percent
};

// The program's global state for the whole run, and the start-up sequence.
namespace Common {

inline AldricPrefs* Prefs = nullptr;      // owned by the application object
inline QString AppVersion;
inline QString folderSQL;                 // folders are absolute paths
inline QString folderJSON;
inline QVector<struct_vat> VATRates;
inline QString VATAccount;
inline QStringList SDBJson;
inline QString folderBase;
inline QString folderSalesDayBook;
inline QString folderExpensesDayBook;
inline QDate YearStart;
inline QStringList EDBJson;
inline QString AccruedProfitLossAccount;
inline QString folderPrintControl;
inline QString ProfitLossAccount;
inline bool UseCubeSQL = false;

// The start-up sequence and its loaders are defined in app/, the one folder that knows every layer.
void AppSetup();
// Called with each start-up loader's name just before AppSetup runs it (tests watch the order).
inline std::function<void(const QString&)> StartupTrace;

void GetPrefs();
void SetPrefs();

// Start-up loaders, called by AppSetup in this order.
void loadVATRates();
void loadSDBJSON();
void loadEDBJSON();
void SetYearStart();
void OpenTheDatabase();
// True when start-up left an open database; without one the program shows why and quits.
bool DatabaseIsOpen();
void loadDefaultAccounts();
void doChangedAccounts();

double VATPercent(const QString& description);
// True when a rate of that description is among the VAT rates (VATPercent gives 0 otherwise).
bool VATRateKnown(const QString& description);
QString VATDisplay(const QString& description);

} // namespace Common
