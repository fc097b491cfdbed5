#pragma once

#include "support/DBTestSupport.h"
#include "support/EngineBook.h"
#include "support/DialogRecorder.h"
#include "support/SheetShown.h"

#include "core/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

class QDialog;

// A small book on each engine (1 SQLite, 2 PostgreSQL): a chart with a customer, a bank,
// VAT, two revenue and one expense account, the VAT table, and daybook folders of its
// own holding "Shop" (sales, 20 %, one share) and "Supplies" (expenses, 20 %, one share).
// Today is 15 February 2024.
class DaybookBooks : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override;
    void TearDown() override;

    void Account(const QString& id, const QString& name, const QString& type);
    // A definition: VAT basis and shares in percent.
    void Definition(const QString& name, const QString& basis, const std::vector<std::pair<std::string, double>>& shares,
                    bool expenses = false);
    // The key of the newest header.
    qint64 LastHeaderKey();
    qint64 Count(const QString& table);
    // "account amount" of every movement of a header, in saved order.
    QStringList MovementsOf(qint64 key);

    TestFolders folders;
    std::unique_ptr<DialogRecorder> dialogs;
    EngineBook book;
};
