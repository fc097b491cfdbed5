#include "export/ExcelOutput.h"

#include "app/OutputRecorder.h"

// The workbooks are not written yet; the buttons that start them already call here.
namespace ExcelOutput {

void ExcelAccount(const QString&, qint64, qint64) {}
void ExcelDaybook(qint64, qint64, const QString&) {}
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
