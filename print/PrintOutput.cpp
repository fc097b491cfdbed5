#include "print/PrintOutput.h"

#include "app/OutputRecorder.h"

// The reports are not printed yet; the buttons that start them already call here.
namespace PrintOutput {

void PrintAccount(const QString&, qint64, qint64) {}
void PrintDaybook(qint64 month, qint64 year, const QString& type)
{
    if (OutputRecorder::Take(QStringLiteral("PrintDaybook"), {month, year, type}))
        return;
}
void PrintLedger(const QString&, const QDate&, const QDate&) {}
void PrintBalSheet(const QDate& upTo)
{
    if (OutputRecorder::Take(QStringLiteral("PrintBalSheet"), {upTo}))
        return;
}
void PrintPandL(const QDate& from, const QDate& to)
{
    if (OutputRecorder::Take(QStringLiteral("PrintPandL"), {from, to}))
        return;
}

} // namespace PrintOutput
