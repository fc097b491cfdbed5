#pragma once

#include "support/AppTestEnv.h"
#include "support/DBTestSupport.h"
#include "support/EngineBook.h"
#include "support/DialogRecorder.h"

#include "core/Currency.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

class ccImportOFX;

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Books on each engine (1 SQLite, 2 PostgreSQL) in a temporary home, with a small chart:
// BANK and CARD (the statements' accounts), CHARGES, SALES and RENT.
class ImportBook : public AppTestEnv, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override;
    void TearDown() override;

    void AddAccount(const QString& id, const QString& type);
    // Stores a payee rule as written; its key.
    qint64 AddRule(const QString& origin, const QString& text, const QString& postTo);
    qint64 Count(const QString& sql);
    // The movements of one imported line in key order: "ACCOUNT amount Originator, …".
    QString Movements(const QString& fitid);
    // The import page shown as a user sees it, its lists read, the QIF run's account BANK.
    static void Show(ccImportOFX& page);
    // Parks `lines` lines on BANK, numbered from `first`, each with a payee of its own ("PAYEE"
    // and its number in seven digits), dated over a year, in one statement of the engine's: a
    // page over them is what is measured, not the writing.
    void ParkLines(qint64 lines, qint64 first = 1);

    std::unique_ptr<DialogRecorder> dialogs;
    EngineBook book;
};
