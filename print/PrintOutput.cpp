#include "print/PrintOutput.h"

// The reports are not printed yet; the buttons that start them already call here.
namespace PrintOutput {

void PrintAccount(const QString&, qint64, qint64) {}
void PrintDaybook(qint64, qint64, const QString&) {}
void PrintLedger(const QString&, const QDate&, const QDate&) {}
void PrintBalSheet(const QDate&) {}
void PrintPandL(const QDate&, const QDate&) {}

} // namespace PrintOutput
