#pragma once

#include <QDate>
#include <QString>

// The five workbook exports. Each asks for its file itself and tells its caller nothing.
namespace ExcelOutput {

void ExcelAccount(const QString& acctID, qint64 month, qint64 year);
void ExcelDaybook(qint64 month, qint64 year, const QString& type);
void ExcelLedger(const QString& acctID, const QDate& from, const QDate& to);
void ExcelBalSheet(const QDate& upTo);
void ExcelPandL(const QDate& from, const QDate& to);

} // namespace ExcelOutput
