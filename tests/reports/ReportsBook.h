#pragma once

#include "support/AppTestEnv.h"
#include "support/DBTestSupport.h"
#include "support/EngineBook.h"
#include "support/DialogRecorder.h"

#include "core/Currency.h"
#include "db/RecordSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// One row of a report query, as the pages read it.
struct ReportRow
{
    QString acName, acctID, AType;
    Currency amount;
    bool operator==(const ReportRow&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ReportRow& r);

// Books on each engine (1 SQLite, 2 PostgreSQL) in a temporary home, with the year
// starting on 1 April 2018 and today fixed at 15 June 2018. The chart holds accounts
// of all five types; `Build` adds three years of trading.
class ReportsBook : public AppTestEnv, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override;
    void TearDown() override;

    void AddAccount(const QString& id, const QString& name, const QString& type, const char* opBal = "0");
    // One entry through the posting door: a header and its movements, which must sum to zero.
    void Post(const QDate& date, const QString& origin, const std::vector<std::pair<QString, const char*>>& legs,
              const QString& originator = QString());
    // A movement alone, as a transfer or an older writer stores it; a time of day is kept.
    void AddMovement(const QString& acctID, const QDateTime& posted, const char* amount,
                     const QString& originator = QStringLiteral("Transfer"));
    void AddMovement(const QString& acctID, const QDate& posted, const char* amount,
                     const QString& originator = QStringLiteral("Transfer"));
    // The three years 2016 - 2017 to 2018 - 2019: opening balances, sales, expenses, a
    // transfer, an imported line, and the first year finalised.
    void Build();

    std::vector<ReportRow> Rows(RecordSetPtr rs, const QString& amountColumn);
    std::vector<ReportRow> Query(const QString& name, const QDate& from, const QDate& to);
    qint64 Count(const QString& table);
    // The ledger's closing balance of an account at the end of a day.
    Currency LedgerClosing(const QString& acctID, const QDate& day);
    // The sum of an account's movements over whole days.
    Currency MovementSum(const QString& acctID, const QDate& from, const QDate& to);

    std::unique_ptr<DialogRecorder> dialogs;
    EngineBook book;
};
