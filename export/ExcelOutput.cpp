#include "export/ExcelOutput.h"

// The workbooks are not written yet; the buttons that start them already call here.
namespace ExcelOutput {

void ExcelAccount(const QString&, qint64, qint64) {}
void ExcelDaybook(qint64, qint64, const QString&) {}
void ExcelLedger(const QString&, const QDate&, const QDate&) {}
void ExcelBalSheet(const QDate&) {}
void ExcelPandL(const QDate&, const QDate&) {}

} // namespace ExcelOutput
