// Widget-free: needs no window and no database.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class AldricPrefs;

// One VAT rate. Texts are held to their field widths in UTF-8 bytes when stored.
struct struct_vat
{
    QString Desc;        // 60 bytes, the key of the look-ups
    QString display;     // 100 bytes
    double percentage = 0.0;  // the rate in percent
};

// The program's global state for the whole run. The start-up sequence and the control-file
// loaders that fill it are declared beside their code, in the folders that know the data.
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

} // namespace Common
