#include "export/ExcelOutput.h"

#include "app/OutputRecorder.h"

// The workbooks are not written yet; the buttons that start them already call here.
namespace ExcelOutput {

void ExcelAccount(const QString&, qint64, qint64) {}
void ExcelDaybook(qint64 month, qint64 year, const QString& type)
{
    if (OutputRecorder::Take(QStringLiteral("ExcelDaybook"), {month, year, type}))
        return;
}
void ExcelLedger(const QString&, const QDate&, const QDate&) {}
void ExcelBalSheet(const QDate& upTo)
{
    if (OutputRecorder::Take(QStringLiteral("ExcelBalSheet"), {upTo}))
        return;
}
void ExcelPandL(const QDate& from, const QDate& to)
{
    if (OutputRecorder::Take(QStringLiteral("ExcelPandL"), {from, to}))
        return;
}

} // namespace ExcelOutput
