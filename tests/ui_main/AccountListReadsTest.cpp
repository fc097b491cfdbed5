// What a refill of the account lists asks of the engine, counted in the engine's own steps (its
// virtual machine's, which grow with every row a statement visits, the rows a sum adds up
// included): a refill of an unchanged book, and one after a posting, do a small part of the
// work of visiting the book's movements once, however many it holds.
#include "UiMainTestEnv.h"

#include "posting/DBModulePosting.h"
#include "ui/main/ccAcounts.h"
#include "ui/main/ccBanks.h"
#include "ui/main/ccCategories.h"
#include "db/imDB_SQLITE.h"

#include <QLabel>

#include <functional>
#include <sqlite3.h>

namespace {

// The statements a connection ran and their steps, counted while it is watched.
class EngineWork
{
public:
    explicit EngineWork(sqlite3* handle) : m_handle(handle)
    {
        // Each statement's steps are taken, and set back to none, as it ends.
        sqlite3_trace_v2(
            m_handle, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE,
            [](unsigned type, void* self, void* statement, void*) {
                auto* work = static_cast<EngineWork*>(self);
                if (type == SQLITE_TRACE_STMT)
                    ++work->m_statements;
                else
                    work->m_steps += sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
                return 0;
            },
            this);
    }
    ~EngineWork() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    EngineWork(const EngineWork&) = delete;
    EngineWork& operator=(const EngineWork&) = delete;

    struct Counts
    {
        qint64 statements = 0;
        qint64 steps = 0;
    };
    Counts Of(const std::function<void()>& work)
    {
        const Counts before{m_statements, m_steps};
        work();
        return {m_statements - before.statements, m_steps - before.steps};
    }

private:
    sqlite3* m_handle;
    qint64 m_statements = 0;
    qint64 m_steps = 0;
};

} // namespace

TEST_F(UiMainTest, ARefillReadsWhatChangedAndNotTheWholeBook)
{
    auto* sqlite = dynamic_cast<imDB_SQLITE*>(imDB::db.get());
    ASSERT_NE(sqlite, nullptr);
    EngineWork engine(sqlite->Handle());

    AddAccount("CUST", "Acme Ltd", "A", Money("10"));
    AddAccount("SALES1", "Shop sales", "R", Money("0"));
    AddAccount("BANK", "Current account", "B", Money("-84.60"));
    AddAccount("SAVE", "Savings account", "B", Money("0"));
    AddAccount("VAT", "VAT control", "L", Money("0"));
    AddAccount("PURCH", "Purchases", "E", Money("0"));
    // 60,000 movements over the six accounts and four years.
    constexpr qint64 kMovements = 60000;
    imDB::db->SQLExecute(
        "INSERT INTO AcMov (Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, RefNum, Payee, TrnAmt) "
        "SELECT 'BNK', '', 0, CASE i % 6 WHEN 0 THEN 'CUST' WHEN 1 THEN 'SALES1' WHEN 2 THEN 'BANK' WHEN 3 THEN 'SAVE' "
        "WHEN 4 THEN 'VAT' ELSE 'PURCH' END, date('2023-01-01', '+' || (i % 1460) || ' days'), '', 'BANK', "
        "'REF-' || i, 'Payee ' || (i % 300), (i % 2000 - 1000) * 1.25 "
        "FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) SELECT i FROM n)",
        {kMovements});
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();

    // The work of visiting every movement once, next to which a refill is judged.
    const qint64 onceOver = engine.Of([] { imDB::db->SQLSelect("SELECT COUNT(AcMov.TrnAmt) AS n FROM AcMov"); }).steps;
    ASSERT_GT(onceOver, kMovements);

    ccAcounts accounts;
    ccCategories categories;
    ccBanks banks;
    const auto refill = [&] {
        accounts.Update();
        categories.Update();
        banks.Update();
    };
    refill();
    const QString bankTotal = banks.lblBal->text();

    const EngineWork::Counts unchanged = engine.Of(refill);
    EXPECT_LT(unchanged.steps * 20, onceOver)
        << "an unchanged book: " << unchanged.steps << " steps in " << unchanged.statements << " statements, "
        << onceOver << " to visit the movements once";
    EXPECT_EQ(banks.lblBal->text(), bankTotal);

    ASSERT_TRUE(DBModule::PostBankDaybook("BANK", "CUST", Money("1185.00"), QDate(2026, 12, 13), "Acme Ltd", ""));
    const EngineWork::Counts posted = engine.Of(refill);
    EXPECT_LT(posted.steps * 20, onceOver)
        << "after a posting: " << posted.steps << " steps in " << posted.statements << " statements, " << onceOver
        << " to visit the movements once";
    EXPECT_NE(banks.lblBal->text(), bankTotal);
    RecordProperty("OnceOverSteps", int(onceOver));
    RecordProperty("UnchangedSteps", int(unchanged.steps));
    RecordProperty("UnchangedStatements", int(unchanged.statements));
    RecordProperty("PostedSteps", int(posted.steps));
    RecordProperty("PostedStatements", int(posted.statements));
    EXPECT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
}
