#pragma once

#include <QDate>
#include <QString>

// The five printed reports. Each goes through the printer dialog and tells its caller nothing.
namespace PrintOutput {

void PrintAccount(const QString& acctID, qint64 month, qint64 year);
void PrintDaybook(qint64 month, qint64 year, const QString& type);
void PrintLedger(const QString& acctID, const QDate& from, const QDate& to);
void PrintBalSheet(const QDate& upTo);
void PrintPandL(const QDate& from, const QDate& to);

} // namespace PrintOutput
