// The program's control files in a test home as a first start leaves them: the base files,
// daybook definitions (each a copy of the seed, under the names given) and print layouts,
// then read as the program reads them at start.
#pragma once

#include <QString>
#include <QStringList>

class SeededControlFiles
{
public:
    // Fails the running test (fatally) when a file cannot be set down.
    static void Seed(const QString& resources, const QString& home, const QStringList& salesDaybooks,
                     const QStringList& expensesDaybooks);
    // The folders Seed named, forgotten again: nothing after the test reads its home.
    static void Forget();
};
