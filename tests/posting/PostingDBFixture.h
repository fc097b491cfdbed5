/*
 * Opens a book for a posting test on the engine its parameter names, points the shared settings at
 * temporary folders and stores six accounts to post to. A test then writes a daybook definition,
 * posts from it, and reads the result back through Movements and Count. Messages to the user are
 * gathered in dialogs, so a refusal is checked by its wording as well as by the rows it left
 * unwritten. The settings are statics that outlive a test, which is why TearDown clears those that
 * point at this book's folders and VAT table.
 */
#pragma once

#include "ControlFileSupport.h"
#include "support/DBTestSupport.h"
#include "support/EngineBook.h"
#include "support/DialogRecorder.h"

#include "core/Common.h"
#include "core/kvExtendsDate.h"
#include "db/DBAccounts.h"
#include "db/DBAcMov.h"
#include "db/imDB.h"
#include "posting/DBModulePosting.h"
#include "posting/DayBookInOut.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

// One stored movement as the tests compare it.
struct Row
{
    // Dates and amounts are held as text, such as "2024-03-10" and "-20.00". Tests build a Row by
    // position, eight strings and then the key, so swapping two of these strings would still
    // compile and put values in the wrong fields.
    QString originator, jsonRef, accountID, date, trnType, refNum, payee, amount;
    qint64 tranID = 0;
    bool operator==(const Row&) const = default;
};

// GoogleTest uses this operator to print the rows when a comparison fails.
inline std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << r.originator.toStdString() << "|" << r.jsonRef.toStdString() << "|" << r.tranID << "|"
               << r.accountID.toStdString() << "|" << r.date.toStdString() << "|" << r.trnType.toStdString() << "|"
               << r.refNum.toStdString() << "|" << r.payee.toStdString() << "|" << r.amount.toStdString();
}

// Books on each engine (1 SQLite, 2 PostgreSQL), with a small chart of accounts,
// the VAT table and daybook folders of their own.
class PostingDB : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.IsValid());
        // A fatal failure inside Open returns from Open alone; this wrapper makes it end SetUp
        // too.
        ASSERT_NO_FATAL_FAILURE(book.Open(GetParam(), QStringLiteral("Books")));
        // A skip requested inside Open also returns from there only, so without this check the
        // accounts would be saved to a book that is not open.
        if (IsSkipped())
            return;

        Common::folderJSON = QDir(folders.Path()).filePath("JSON");
        Common::folderSalesDayBook = QDir(Common::folderJSON).filePath("SalesDayBook");
        Common::folderExpensesDayBook = QDir(Common::folderJSON).filePath("ExpensesDayBook");
        QDir().mkpath(Common::folderSalesDayBook);
        QDir().mkpath(Common::folderExpensesDayBook);
        Common::VATAccount = "VAT";
        // Each rate has a code, a description and a percentage. At -100 % the gross would be the
        // net times zero, so no net amount can be worked out from it; BROKEN is there to be
        // refused.
        Common::VATRates = {{"STANDARD", "Standard 20%", 20}, {"ZERO", "Zero", 0}, {"BROKEN", "Broken", -100}};
        Common::YearStart = QDate(2024, 4, 1);
        // A fixed today gives reversals a date the tests can predict, 15 June 2024.
        kvExtendsDate::SetToday(QDate(2024, 6, 15));

        for (const auto& [id, type, accountName] :
             std::vector<std::tuple<QString, QString, QString>>{{"BANK", "B", "Current account"},
                                                                {"VAT", "L", "VAT control"},
                                                                {"SALES1", "R", "Shop sales"},
                                                                {"SALES2", "R", "Web sales"},
                                                                {"SALES3", "R", "Other sales"},
                                                                {"PURCH", "E", "Purchases"}}) {
            DBAccounts account;
            account.acctID = id;
            account.acType = type;
            account.acName = accountName;
            ASSERT_TRUE(account.SaveData());
        }
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp failed or skipped, so the book may not have
        // been opened here.
        book.Close();
        kvExtendsDate::SetToday(QDate());
        Common::VATRates.clear();
        Common::VATAccount.clear();
        Common::folderJSON.clear();
        Common::folderSalesDayBook.clear();
        Common::folderExpensesDayBook.clear();
    }

    // A definition in the sales (or expenses) folder: basis and shares in percent.
    void Definition(const QString& name, const QString& basis, const std::vector<std::pair<std::string, double>>& shares,
                    bool expenses = false)
    {
        // Made an array at the start because a default JSON value is null, which is what an empty
        // list of shares would otherwise write. The order of the shares is kept and decides the
        // order of the posted lines.
        nlohmann::ordered_json postTo = nlohmann::ordered_json::array();
        for (const auto& [account, share] : shares)
            postTo.push_back({{"AccountID", account}, {"Percentage", share}});
        WriteControlFile(QDir(expenses ? Common::folderExpensesDayBook : Common::folderSalesDayBook)
                             .filePath(name + ".json"),
                         {{"VATBasis", basis.toStdString()}, {"PostTo", postTo}});
    }

    std::vector<Row> Movements(const QString& where = QString())
    {
        std::vector<Row> rows;
        // The where text goes into the statement as it stands, so it must be a whole clause with
        // its keyword. Ordering by mKey returns movements in the order they were stored, which
        // lets tests compare lists position by position.
        RecordSetPtr rs = imDB::db->SQLSelect(QStringLiteral("SELECT * FROM AcMov ") + where
                                              + QStringLiteral(" ORDER BY mKey"));
        while (rs && !rs->AtEnd()) {
            Row r;
            r.originator = rs->Field("Originator").StringValue();
            r.jsonRef = rs->Field("JSONRef").StringValue();
            r.tranID = rs->Field("TranID").IntegerValue();
            r.accountID = rs->Field("AcctID").StringValue();
            r.date = rs->Field("DtPosted").DateValue().toString("yyyy-MM-dd");
            r.trnType = rs->Field("TrnType").StringValue();
            r.refNum = rs->Field("RefNum").StringValue();
            r.payee = rs->Field("Payee").StringValue();
            r.amount = rs->Field("TrnAmt").CurrencyValue().ToText();
            // Row has no field for FITID, so it is checked here for each movement read.
            EXPECT_EQ(rs->Field("FITID").StringValue(), "");
            rows.push_back(r);
            rs->MoveNext();
        }
        return rows;
    }

    qint64 Count(const QString& table)
    {
        RecordSetPtr rs = imDB::db->SQLSelect(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        // Fields are counted from 1 here. A query that gives no row returns -1, which cannot be
        // mistaken for an empty table.
        return rs && !rs->AtEnd() ? rs->IdxField(1).IntegerValue() : -1;
    }

    qint64 LastHeaderKey()
    {
        // Meant to be called after a posting: on an empty table MAX still returns one row, holding
        // null.
        RecordSetPtr rs = imDB::db->SQLSelect(QStringLiteral("SELECT MAX(mKey) FROM Transactions"));
        return rs && !rs->AtEnd() ? rs->IdxField(1).IntegerValue() : -1;
    }

    // A sales daybook definition with a damaged value: every posting from it is refused and says
    // why, nothing is written; the editor says why once a run and never saves it; the file's
    // bytes stay as they were.
    void ExpectDefinitionRefused(const QString& definition, const QString& message)
    {
        const QString file = QDir(Common::folderSalesDayBook).filePath(definition + QStringLiteral(".json"));
        const QByteArray before = FileBytes(file);
        dialogs.messages.clear();
        EXPECT_FALSE(DBModule::PostSalesDaybook(definition, "BANK", Currency::FromRaw(1200000), QDate(2024, 5, 10),
                                                "Acme Ltd", "INV-7"));
        EXPECT_FALSE(DBModule::PostSalesDaybook(definition, "BANK", Currency::FromRaw(1200000), QDate(2024, 5, 10),
                                                "Acme Ltd", "INV-8"));
        EXPECT_EQ(dialogs.messages, QStringList({message, message}));
        // The counts are of whole tables, so call this before the test has posted anything.
        EXPECT_EQ(Count("Transactions"), 0);
        EXPECT_EQ(Count("AcMov"), 0);

        dialogs.messages.clear();
        for (int opened = 0; opened < 2; ++opened) {
            DayBookInOut editor;
            editor.InFile(file);
            EXPECT_TRUE(editor.Loaded());
            EXPECT_EQ(editor.Damage(), message);
            editor.outFile = file;
            EXPECT_FALSE(editor.SaveFile());
        }
        // The first editor gives the reason and then the not-saved message; the second gives the
        // not-saved message alone, which makes three.
        EXPECT_EQ(dialogs.messages, QStringList({message, DayBookInOut::NotSavedMessage(message),
                                                 DayBookInOut::NotSavedMessage(message)}));
        EXPECT_EQ(FileBytes(file), before);
    }

    // Makes every movement insert fail, as a database that refuses mid-way would.
    void BreakMovements() { imDB::db->SQLExecute(QStringLiteral("ALTER TABLE AcMov RENAME TO AcMovAway")); }
    // Call this before reading AcMov again, since Movements and Count use the table's usual name.
    void RepairMovements() { imDB::db->SQLExecute(QStringLiteral("ALTER TABLE AcMovAway RENAME TO AcMov")); }

    // Members are destroyed in reverse order, so the book goes before the recorder and the folders
    // it may still need.
    TestFolders folders;
    DialogRecorder dialogs;
    EngineBook book;
};
