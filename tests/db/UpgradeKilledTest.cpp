// The program killed while it upgrades books on a PostgreSQL server, at points inside a level's
// transaction where another user's work holds it up: each level is whole or not there at all,
// and the next opening brings the books to the current level.
#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"
#include "support/InChild.h"
#include "support/PgSession.h"

#include "db/imDB.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs `work` in a child process and kills it (SIGKILL) once `reached` is true, looked at every
// few milliseconds. True when the child was killed there; false when it ended first or the point
// was not reached within a minute.
bool KilledWhen(const std::function<void()>& work, const std::function<bool()>& reached)
{
    ReadyToFork();
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    if (child < 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    bool there = false;
    int status = 0;
    while (!there && clock.elapsed() < 60000) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return false;   // it ended by itself
        there = reached();
        if (!there)
            QThread::msleep(2);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return there && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class UpgradeKilledTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.IsValid());
        KELVORA_PG_SETTINGS_OR_SKIP(pg);
    }

    TestFolders folders;
    DialogRecorder dialogs;
    PgSettings pg;
};

TEST_F(UpgradeKilledTest, KilledAtFivePointsOfItsLevelsTheBooksAreAtTheOldLevelOrTheNewWhole)
{
    // Each point: the level the books start at; what another user holds open; what the upgrading
    // program's server session waits for then (a lock it asks, in the statement it runs); and the
    // level the kill leaves.
    const struct
    {
        const char* point;
        int from;
        QStringList held;
        const char* waits;   // a condition on the session's row of pg_locks joined with pg_stat_activity
        int left;
    } points[] = {
        {"reading the level, which another copy holds", 10,
         {"BEGIN", "SELECT GNumber FROM DBInfo WHERE mKey = 1 FOR UPDATE"},
         "Held.locktype = 'transactionid' AND Session.query LIKE '%FOR UPDATE'", 10},
        {"in level 11, its trigger waiting for the parked lines", 10,
         {"BEGIN", "INSERT INTO ImpTrans (AcctID, FITID) VALUES ('BANK', 'HELD')"},
         "Held.relation = 'imptrans'::regclass AND Session.query LIKE '-- Level 11:%'", 10},
        {"in level 12, waiting for the parked lines", 11,
         {"BEGIN", "INSERT INTO ImpTrans (AcctID, FITID) VALUES ('BANK', 'HELD')"},
         "Held.relation = 'imptrans'::regclass AND Session.query LIKE '-- Level 12:%'", 11},
        {"in level 12, the parked lines held, waiting for the writers' note", 11,
         {"BEGIN", "SELECT COUNT(*) FROM ImpTransWriters"},
         "Held.relation = 'imptranswriters'::regclass AND Session.query LIKE '-- Level 12:%'", 11},
        {"in level 12 after level 11 was written, the note changed, waiting for a function of the counts", 10,
         {"BEGIN", "ALTER FUNCTION AcMovFold() SET work_mem = '4MB'"},
         "Held.locktype = 'transactionid' AND Session.query LIKE '-- Level 12:%'", 11},
    };
    for (const auto& [point, from, held, waits, left] : points) {
        SCOPED_TRACE(point);
        PgScratchDatabase scratch(pg);
        ASSERT_TRUE(scratch.IsValid()) << scratch.Error().toStdString();
        QString why;
        ASSERT_TRUE(MakeBooksAtLevel(folders, 2, scratch.Name(), pg, from, &why)) << why.toStdString();
        PgSession look(pg, scratch.Name());
        ASSERT_EQ(look.Exec("INSERT INTO ImpTrans (AcctID, FITID) VALUES ('BANK', 'PARKED'); "
                            "INSERT INTO AcMov (AcctID, DtPosted, TrnAmt) VALUES ('BANK', '2024-04-01', 1)"),
                  "");
        ASSERT_EQ(UpgradeShape(look), UpgradeShapeAt(from));

        PgSession other(pg, scratch.Name());
        for (const QString& sql : held)
            ASSERT_EQ(other.Exec(sql), "") << sql.toStdString();
        const QString reached = QStringLiteral(
            "SELECT COUNT(*) FROM pg_locks AS Held JOIN pg_stat_activity AS Session ON Session.pid = Held.pid "
            "WHERE NOT Held.granted AND Session.application_name = 'Kelvora' AND Session.datname = current_database() AND %1")
                                    .arg(QLatin1StringView(waits));
        // The child opens the books as the program does; no wait of it ends before the kill.
        const bool killed = KilledWhen([&] { imDB::OpenDatabase(2, scratch.Name(), pg.host, pg.port, pg.user, pg.password); },
                                       [&] { return look.Value(reached) == "1"; });
        EXPECT_TRUE(killed) << "the point was not reached: " << look.Failure();
        // The server ends the killed program's session, and its transaction with it.
        QElapsedTimer clock;
        clock.start();
        while (look.Value("SELECT COUNT(*) FROM pg_stat_activity WHERE application_name = 'Kelvora' "
                          "AND datname = current_database()") != "0"
               && clock.elapsed() < 30000)
            QThread::msleep(5);
        EXPECT_EQ(UpgradeShape(look), UpgradeShapeAt(left));

        // The other user done, the books open at the current level, with what they held.
        EXPECT_EQ(other.Exec("ROLLBACK"), "");
        dialogs.messages.clear();
        EXPECT_TRUE(imDB::OpenDatabase(2, scratch.Name(), pg.host, pg.port, pg.user, pg.password))
            << dialogs.messages.join(" | ").toStdString();
        imDB::db->Close();
        imDB::db.reset();
        EXPECT_EQ(UpgradeShape(look), UpgradeShapeAt(12));
        EXPECT_EQ(look.Value("SELECT string_agg(FITID, ',') FROM ImpTrans"), "PARKED");
        EXPECT_EQ(look.Value("SELECT (SELECT Movements FROM AcMovCounts) || ' counted, ' || COUNT(*) || ' held' FROM AcMov"),
                  "1 counted, 1 held");
    }
}

} // namespace
