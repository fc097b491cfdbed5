// The states of the PostgreSQL statement cache and the move each event makes, with no server:
// the engine's tests drive the same moves against a real one.
#include "db/PreparedStatements.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using State = PreparedStatements::State;
using Step = PreparedStatements::Step;

const auto kMayKeep = [] { return true; };
const auto kNeverKeep = [] { return false; };

// Runs a text the way the engine does: prepared when asked to. The step taken.
Step RunOnce(PreparedStatements& cache, const QByteArray& text)
{
    const PreparedStatements::Next next = cache.Run(text, kMayKeep);
    if (next.step == Step::Prepare)
        cache.Prepared(text, cache.NewName());
    return next.step;
}

// Runs a text until the cache keeps it, as its first three runs do; the name it is kept under.
QByteArray Keep(PreparedStatements& cache, const QByteArray& text)
{
    RunOnce(cache, text);
    RunOnce(cache, text);
    return cache.Run(text, kMayKeep).name;
}

TEST(PreparedStatements, ATextIsPreparedAtItsSecondRunAndRunByNameAfter)
{
    PreparedStatements cache;
    const QByteArray text = "SELECT acName FROM Accounts WHERE acctID = $1";
    EXPECT_EQ(cache.StateOf(text), State::Unknown);
    EXPECT_EQ(RunOnce(cache, text), Step::Unprepared);
    EXPECT_EQ(cache.StateOf(text), State::SeenOnce);
    EXPECT_EQ(RunOnce(cache, text), Step::Prepare);
    EXPECT_EQ(cache.StateOf(text), State::Prepared);
    const PreparedStatements::Next next = cache.Run(text, kMayKeep);
    EXPECT_EQ(next.step, Step::ByName);
    EXPECT_TRUE(next.name.startsWith("kelvora_"));
    EXPECT_EQ(cache.Run(text, kMayKeep).name, next.name);
    EXPECT_EQ(cache.PreparedCount(), 1);

    // A prepare that failed is no event: the text asks again at its next run.
    const QByteArray broken = "SELECT nothing FROM nowhere";
    cache.Run(broken, kMayKeep);
    EXPECT_EQ(cache.Run(broken, kMayKeep).step, Step::Prepare);
    EXPECT_EQ(cache.StateOf(broken), State::SeenOnce);
    EXPECT_EQ(cache.Run(broken, kMayKeep).step, Step::Prepare);
}

TEST(PreparedStatements, ATextThatMayNotBeKeptStaysUnknownAndIsAskedOnlyWhileUnknown)
{
    PreparedStatements cache;
    const QByteArray star = "Select * from Accounts Where mKey = $1";
    int asked = 0;
    for (int run = 0; run < 4; ++run) {
        EXPECT_EQ(cache.Run(star, [&] { ++asked; return false; }).step, Step::Unprepared);
        EXPECT_EQ(cache.StateOf(star), State::Unknown);
    }
    EXPECT_EQ(asked, 4);
    // A text already known is not asked again.
    const QByteArray named = "SELECT acName FROM Accounts WHERE mKey = $1";
    Keep(cache, named);
    cache.Run(named, [&] { ++asked; return false; });
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(cache.StateOf(named), State::Prepared);
}

TEST(PreparedStatements, ALongReadIsPlannedForItsValuesFromThenOn)
{
    PreparedStatements cache;
    const QByteArray ledger = "SELECT TrnAmt FROM AcMov WHERE AcctID = $1";
    const QByteArray name = Keep(cache, ledger);
    EXPECT_TRUE(cache.RowsRead(ledger, PreparedStatements::kLongRead - 1).isEmpty());
    EXPECT_EQ(cache.StateOf(ledger), State::Prepared);
    // Its server copy is handed back to be let go.
    EXPECT_EQ(cache.RowsRead(ledger, PreparedStatements::kLongRead), name);
    EXPECT_EQ(cache.StateOf(ledger), State::PlannedEach);
    EXPECT_EQ(cache.PreparedCount(), 0);
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(cache.Run(ledger, kMayKeep).step, Step::Unprepared);
    EXPECT_TRUE(cache.RowsRead(ledger, 50000).isEmpty());

    // Long at its first run: planned each time from the second on, never prepared.
    const QByteArray page = "SELECT Payee FROM AcMov WHERE AcctID = $1";
    cache.Run(page, kMayKeep);
    EXPECT_TRUE(cache.RowsRead(page, 5000).isEmpty());
    EXPECT_EQ(cache.StateOf(page), State::PlannedEach);
    EXPECT_EQ(cache.Run(page, kMayKeep).step, Step::Unprepared);
    // A text never learnt is not moved by its rows.
    EXPECT_TRUE(cache.RowsRead("SELECT * FROM AcMov", 5000).isEmpty());
    EXPECT_EQ(cache.StateOf("SELECT * FROM AcMov"), State::Unknown);
}

TEST(PreparedStatements, TheLeastRecentlyRunIsLetGoPastTheBound)
{
    PreparedStatements cache;
    QList<QByteArray> names;
    for (int i = 0; i <= PreparedStatements::kKept; ++i) {
        names.append(Keep(cache, "SELECT " + QByteArray::number(i)));
    }
    // The first is run again: the second is now the oldest.
    cache.Run("SELECT 0", kMayKeep);
    EXPECT_EQ(cache.PreparedCount(), PreparedStatements::kKept + 1);
    EXPECT_EQ(cache.LetGoOldest(), names.at(1));
    EXPECT_EQ(cache.StateOf("SELECT 1"), State::Unknown);
    EXPECT_EQ(cache.PreparedCount(), PreparedStatements::kKept);
    EXPECT_TRUE(cache.LetGoOldest().isEmpty());
}

TEST(PreparedStatements, ForgettingAllRunsEveryTextUnpreparedUntilTheServerHasForgottenToo)
{
    PreparedStatements cache;
    const QByteArray kept = "SELECT acName FROM Accounts WHERE mKey = $1";
    const QByteArray seen = "SELECT opBal FROM Accounts WHERE mKey = $1";
    const QByteArray planned = "SELECT TrnAmt FROM AcMov WHERE AcctID = $1";
    Keep(cache, kept);
    RunOnce(cache, seen);
    RunOnce(cache, planned);
    cache.RowsRead(planned, 2000);

    cache.ForgetAll();
    EXPECT_TRUE(cache.ToBeForgotten());
    EXPECT_EQ(cache.PreparedCount(), 0);
    EXPECT_EQ(cache.StateOf(kept), State::Unknown);
    EXPECT_EQ(cache.StateOf(seen), State::Unknown);
    EXPECT_EQ(cache.StateOf(planned), State::PlannedEach);
    // Nothing is learnt meanwhile, nor asked.
    for (int run = 0; run < 3; ++run) {
        EXPECT_EQ(cache.Run(kept, [] {
            ADD_FAILURE() << "asked while to be forgotten";
            return true;
        }).step, Step::Unprepared);
    }
    EXPECT_EQ(cache.StateOf(kept), State::Unknown);

    cache.AllForgotten();
    EXPECT_FALSE(cache.ToBeForgotten());
    EXPECT_EQ(RunOnce(cache, kept), Step::Unprepared);
    EXPECT_EQ(RunOnce(cache, kept), Step::Prepare);
    // A text prepared afresh straight after a fault goes from Unknown to Prepared.
    cache.Prepared(seen, cache.NewName());
    EXPECT_EQ(cache.StateOf(seen), State::Prepared);
    EXPECT_EQ(cache.PreparedCount(), 2);
}

TEST(PreparedStatements, AResetForgetsEverythingAndNamesAreNeverGivenTwice)
{
    PreparedStatements cache;
    const QByteArray text = "SELECT acName FROM Accounts WHERE mKey = $1";
    const QByteArray before = Keep(cache, text);
    cache.ForgetAll();
    cache.Reset();
    EXPECT_FALSE(cache.ToBeForgotten());
    EXPECT_EQ(cache.StateOf(text), State::Unknown);
    EXPECT_EQ(cache.PreparedCount(), 0);
    EXPECT_NE(Keep(cache, text), before);
}

TEST(PreparedStatements, NamesOfTwoCachesNeverMeetNorTakeAFormAUserWouldGive)
{
    // Two connections, or a user on ours who prepares "kelvora_3" by hand.
    PreparedStatements one;
    PreparedStatements two;
    const QRegularExpression byHand(QStringLiteral("^kelvora_[0-9]+$"));
    // Usable unquoted in "DEALLOCATE name", within the server's 63 bytes of a name.
    const QRegularExpression plainName(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    QSet<QByteArray> given;
    for (int i = 0; i < 100; ++i) {
        for (PreparedStatements* cache : {&one, &two}) {
            const QByteArray name = cache->NewName();
            EXPECT_TRUE(name.startsWith("kelvora_")) << name.constData();
            EXPECT_FALSE(byHand.match(QString::fromLatin1(name)).hasMatch()) << name.constData();
            EXPECT_TRUE(plainName.match(QString::fromLatin1(name)).hasMatch()) << name.constData();
            EXPECT_FALSE(given.contains(name)) << name.constData();
            given.insert(name);
        }
    }
}

TEST(PreparedStatements, TheMemoryOfTextsSeenOnceStartsAgainWhenFull)
{
    PreparedStatements cache;
    const QByteArray kept = "SELECT acName FROM Accounts WHERE mKey = $1";
    Keep(cache, kept);
    for (int i = 0; i < PreparedStatements::kRemembered; ++i)
        cache.Run("SELECT " + QByteArray::number(i), kNeverKeep);   // not learnt: no room taken
    for (int i = 0; i < PreparedStatements::kRemembered; ++i)
        cache.Run("SELECT " + QByteArray::number(i), kMayKeep);
    EXPECT_EQ(cache.StateOf("SELECT 0"), State::SeenOnce);
    cache.Run("SELECT one more", kMayKeep);
    EXPECT_EQ(cache.StateOf("SELECT 0"), State::Unknown);
    EXPECT_EQ(cache.StateOf("SELECT one more"), State::SeenOnce);
    // What is prepared stays: its server copy must be let go by name.
    EXPECT_EQ(cache.StateOf(kept), State::Prepared);
}

} // namespace
