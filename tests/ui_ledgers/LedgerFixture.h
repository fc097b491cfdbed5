#pragma once

#include "core/Currency.h"
#include "support/AppTestEnv.h"
#include "support/DialogRecorder.h"
#include "support/TestMoney.h"

#include <QDate>
#include <QString>
#include <memory>

// A small SQLite book in a temporary folder: CASH (asset, opening 100.00), BANK (bank),
// and a few accounts of the other types. Today is fixed at 15 February 2024.
class LedgerFixture : public AppTestEnv
{
protected:
    void SetUp() override;
    void TearDown() override;

    void AddAccount(const QString& id, const QString& name, const QString& type, const char* opBal = "0");
    // A movement written as the program writes one; a date with a time of day keeps it.
    qint64 AddMovement(const QString& acctID, const QDateTime& posted, const char* amount,
                       const QString& payee = QString());
    qint64 AddMovement(const QString& acctID, const QDate& posted, const char* amount,
                       const QString& payee = QString());
    int CountRows(const QString& table);

    std::unique_ptr<DialogRecorder> dialogs;
};
