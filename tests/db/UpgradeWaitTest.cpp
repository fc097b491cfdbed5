// The upgrade of books on a PostgreSQL server while another user's write to the parked lines is
// open: it waits in words, holds nobody up, and either ends once that write ends or, its note
// closed, leaves the books as they were.
#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"
#include "support/InChild.h"
#include "support/PgSession.h"

#include "app/CommonStartup.h"
#include "controls/LockWaitNote.h"
#include "core/Common.h"
#include "core/JSONIn.h"
#include "db/LockWait.h"
#include "db/imDB.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

namespace {

// The note of the wait, when the window shows it.
QProgressDialog* ShownNote()
{
    // A dialog is a window of its own, so the note is among the top-level widgets even when no
    // main window exists. The label is compared too, since another progress dialog may be open;
    // nullptr means that the note is not on screen at this moment.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* note = qobject_cast<QProgressDialog*>(widget);
        if (note && note->isVisible() && note->labelText() == LockWaitNote::kWords)
            return note;
    }
    return nullptr;
}

// The %1 is the line's FITID. Different ids let the final checks tell whose line survived.
const QString kLine = QStringLiteral("INSERT INTO ImpTrans (AcctID, DtPosted, FITID, Payee, TrnAmt, PostTo) "
                                     "VALUES ('BANK', '2024-03-01', '%1', 'SHOP', -1, '')");

// Between the upgrade's tries: the note the application installs, and the test's turn once it shows.
class NoteWatched final : public LockWait::Watcher
{
public:
    using Turn = std::function<bool(qint64 waitedMs, QProgressDialog* shown)>;
    // Takes over the real note; the wrapper owns it for the length of one wait.
    NoteWatched(std::unique_ptr<LockWait::Watcher> note, Turn turn) : m_note(std::move(note)), m_turn(std::move(turn)) {}
    // The real note goes first, so that it can show itself before the test's turn looks for it. A
    // false from either ends the wait. The note is then asked a second time with the same waiting
    // time, so a cancel made during the turn takes effect at once and not at the next try.
    bool Waiting(qint64 waitedMs) override
    {
        if (!m_note->Waiting(waitedMs) || !m_turn(waitedMs, ShownNote()))
            return false;
        // A note closed in the test's turn ends the wait itself.
        return m_note->Waiting(waitedMs);
    }
    // Passed on, so that the code that waits sees the same answer as it would from the note alone.
    bool Closable() const override { return m_note->Closable(); }

    // The application's note for every wait, each with the test's turn.
    static void Install(Turn turn)
    {
        // The order matters: the application's note is installed first, its factory is read back,
        // and the wrapping factory then replaces it. The factory is captured by value because it
        // is called long after this function has returned; reading it back after the replacement
        // would make it wrap itself.
        LockWaitNote::Install();
        const LockWait::Watchers note = LockWait::CurrentWatchers();
        LockWait::SetWatchers([note, turn] { return std::make_unique<NoteWatched>(note(), turn); });
    }

private:
    std::unique_ptr<LockWait::Watcher> m_note;
    Turn m_turn;
};

// Keeps the process-wide state in order between tests: the installed watchers and the open books
// in imDB::db are shared by all of them.
class UpgradeWaitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.IsValid());
        KELVORA_PG_SETTINGS_OR_SKIP(pg);
        // Taken before a test installs its own watchers, so that the test and TearDown can put
        // these back.
        previous = LockWait::CurrentWatchers();
    }

    void TearDown() override
    {
        // Needed even though the tests restore the watchers themselves: a failed ASSERT leaves the
        // test early, and the installed turn would still refer to local variables that are gone.
        LockWait::SetWatchers(previous);
        if (imDB::db)
            imDB::db->Close();
        imDB::db.reset();
    }

    bool Open(const QString& name)
    {
        return imDB::OpenDatabase(2, name, pg.host, pg.port, pg.user, pg.password);
    }

    TestFolders folders;
    DialogRecorder dialogs;
    PgSettings pg;
    LockWait::Watchers previous;
};

// Four parties work on the same books: the upgrade on this thread, a holder with an open write, a
// third user on a thread of its own, and a session that only looks. The upgrade must wait for the
// holder without making the third user wait for it, and the note's turn ends the wait once both
// the note and the third user's line have been seen.
TEST_F(UpgradeWaitTest, AnotherUsersOpenWriteOfTheParkedLinesIsWaitedForInWordsAndHeldUpByNothing)
{
    const struct
    {
        int level;
        bool closed;   // the user closes the note; else the other user commits
    } cases[] = {{10, false}, {11, false}, {10, true}, {11, true}};
    for (const auto& [level, closed] : cases) {
        SCOPED_TRACE(testing::Message() << "from level " << level << (closed ? ", the note closed" : ", the write committed"));
        PgScratchDatabase scratch(pg);
        ASSERT_TRUE(scratch.IsValid()) << scratch.Error().toStdString();
        QString why;
        ASSERT_TRUE(MakeBooksAtLevel(folders, 2, scratch.Name(), pg, level, &why)) << why.toStdString();
        PgSession look(pg, scratch.Name());
        ASSERT_EQ(UpgradeShape(look), UpgradeShapeAt(level));

        // Another user's import, its transaction open on a line it parked.
        std::mutex holding;
        // Used from this thread and from the third user's thread, so once that thread runs, the
        // session and the held flag are touched only under the mutex.
        PgSession holder(pg, scratch.Name());
        ASSERT_EQ(holder.Exec("BEGIN"), "");
        ASSERT_EQ(holder.Exec(kLine.arg("HELD")), "");
        bool held = true;
        // Can be called from the note's turn, from the third thread's emergency exit and once more
        // after the opening. The flag sees to it that the COMMIT is sent once.
        const auto endHolding = [&] {
            const std::lock_guard<std::mutex> lock(holding);
            if (held) {
                EXPECT_EQ(holder.Exec("COMMIT"), "");
            }
            held = false;
        };

        // A third user parks a line while the upgrade waits for its lock, behind which it queues.
        std::atomic<bool> parked{false};
        std::atomic<bool> opening{true};
        // Neither this nor the failure text is atomic: the thread writes both before it sets
        // parked, and they are read after the join.
        qint64 parkedMs = -1;
        std::string parkedFailure;
        std::thread third([&] {
            PgSession session(pg, scratch.Name());
            const QString waiting = QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                                   "AND wait_event_type = 'Lock'");
            QElapsedTimer clock;
            clock.start();
            // The one session waiting for a lock is the upgrade, so the insert below arrives while
            // that request is pending. After 30 seconds the thread goes on anyway, so that a
            // missing wait ends in failed checks and not in a hang.
            while (session.Value(waiting) != "1" && clock.elapsed() < 30000)
                QThread::msleep(2);
            // If the insert is held up behind the upgrade's lock request, the server ends it after
            // two seconds, and the error lands in parkedFailure.
            session.Exec("SET statement_timeout = '2s'");
            // Restarted so that the time measured is that of the insert alone, without the polling
            // before it.
            clock.restart();
            parkedFailure = session.Exec(kLine.arg("MEANWHILE"));
            parkedMs = clock.elapsed();
            parked = true;
            // An upgrade that never gives the test its turn is let go, so that the case ends.
            clock.restart();
            while (opening && clock.elapsed() < 10000)
                QThread::msleep(10);
            // Reached with opening still true only when the upgrade has not returned within ten
            // seconds; committing the holder's write then lets it go on.
            if (opening)
                endHolding();
        });

        qint64 shownAfterMs = -1;
        // Acts only when the note is visible and the third user's insert is over; until then it
        // asks for more waiting. It returns true after cancel() as well, because the closed note
        // itself ends the wait when the wrapper asks it again.
        NoteWatched::Install([&](qint64 waitedMs, QProgressDialog* shown) {
            if (shown && shownAfterMs < 0)
                shownAfterMs = waitedMs;
            if (!shown || !parked)
                return true;
            if (!closed)
                endHolding();
            else
                shown->cancel();
            return true;
        });
        dialogs.messages.clear();
        const bool opened = Open(scratch.Name());
        opening = false;
        // The installed turn refers to variables of this round, so it is taken out before they go
        // and before the books are opened again below.
        LockWait::SetWatchers(previous);
        if (imDB::db)
            imDB::db->Close();
        imDB::db.reset();

        // Does nothing when the write was already committed. When the note was closed, the
        // holder's transaction is still open and ends here, which the later reopening depends on.
        endHolding();
        // Joined before the results are read: the join makes the thread's plain variables visible
        // here.
        third.join();
        std::printf("from level %d: the note shown after %lld ms of waiting; another user's line parked in %lld ms\n", level,
                    static_cast<long long>(shownAfterMs), static_cast<long long>(parkedMs));

        EXPECT_TRUE(parked);
        EXPECT_EQ(parkedFailure, "") << "held up by the upgrade";
        EXPECT_LT(parkedMs, 1000);
        // It starts at -1 and is set at the first turn that finds the note visible, so a negative
        // value means that the note was not seen.
        EXPECT_GE(shownAfterMs, 0) << "no note";
        EXPECT_LT(shownAfterMs, 1000);
        EXPECT_EQ(ShownNote(), nullptr) << "the note outlives the wait";
        if (!closed) {
            EXPECT_TRUE(opened) << dialogs.messages.join(" | ").toStdString();
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
            EXPECT_EQ(UpgradeShape(look), UpgradeShapeAt(12));
            // Both lines must come through the upgrade: the one whose commit it waited for and the
            // one parked during the wait.
            EXPECT_EQ(look.Value("SELECT string_agg(FITID, ',' ORDER BY FITID) FROM ImpTrans"), "HELD,MEANWHILE");
        } else {
            EXPECT_FALSE(opened);
            // The message names the next level and not the last one: books at 10 are told about
            // 11, books at 11 about 12.
            const QString told = QStringLiteral("The books were left as they are, at level %1: bringing them to level %2 "
                                                "waits for another user's work on them to end, and the wait ended before "
                                                "that work did. Open them again once it is done.")
                                     .arg(level)
                                     .arg(level + 1);
            // Joining the recorded messages also catches a second one, which would show up after
            // the separator.
            EXPECT_EQ(dialogs.messages.join(" | ").toStdString(), told.toStdString());
            EXPECT_EQ(imDB::FailureReason().toStdString(), told.toStdString());
            EXPECT_EQ(UpgradeShape(look), UpgradeShapeAt(level));
        }
        if (closed) {
            // Once the other user is done, the books open at the new level.
            dialogs.messages.clear();
            // With the holder's write committed, nothing is in the way: books left at 10 pass
            // through both levels in this one opening.
            EXPECT_TRUE(Open(scratch.Name())) << dialogs.messages.join(" | ").toStdString();
            EXPECT_EQ(UpgradeShape(look), UpgradeShapeAt(12));
            imDB::db->Close();
            imDB::db.reset();
        }
    }
}

// The first copy is played by hand in a plain session that holds the level's row; the second is
// the real opening, run in a child process because imDB::db is one per process. The second has to
// wait, find level 11 done, and run level 12 alone.
TEST_F(UpgradeWaitTest, TwoCopiesUpgradingTheSameBooksAtOnceRunEachLevelOnce)
{
    PgScratchDatabase scratch(pg);
    ASSERT_TRUE(scratch.IsValid()) << scratch.Error().toStdString();
    QString why;
    ASSERT_TRUE(MakeBooksAtLevel(folders, 2, scratch.Name(), pg, 10, &why)) << why.toStdString();
    {
        PgSession look(pg, scratch.Name());
        ASSERT_EQ(UpgradeShape(look), UpgradeShapeAt(10));
    }
    QString script;
    {
        QFile file(QDir(folders.SQLFolder()).filePath("UpdatePG11.sql"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        script = QString::fromUtf8(file.readAll());
    }

    // One copy is in the middle of level 11, the level read and held; the other starts meanwhile.
    PgSession first(pg, scratch.Name());
    // The row lock lasts until this transaction ends, so the script, the new level number and the
    // lock's release reach the second copy together at COMMIT.
    ASSERT_EQ(first.Exec("BEGIN"), "");
    ASSERT_EQ(first.Value("SELECT GNumber FROM DBInfo WHERE mKey = 1 FOR UPDATE"), "10");
    std::string firstFailure = "not run";
    std::thread firstEnds([&] {
        // Once the second copy waits for the level, the first runs the level's script and ends.
        PgSession look(pg, scratch.Name());
        QElapsedTimer clock;
        clock.start();
        // Waits until the program's own session, known by its application name, is stopped at a
        // lock. Running the script earlier could finish level 11 before the second copy had
        // started, and nothing would be tested.
        while (look.Value("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                          "AND application_name = 'Kelvora' AND wait_event_type = 'Lock'") != "1"
               && clock.elapsed() < 30000)
            QThread::msleep(2);
        firstFailure = first.Exec(script);
        // The failures are strung together, so the empty text expected below means that the
        // script, the level update and the commit all succeeded.
        firstFailure += first.Exec("UPDATE DBInfo SET GNumber = 11 WHERE mKey = 1");
        firstFailure += first.Exec("COMMIT");
    });
    const ChildEnd second = InChild([&] {
        const bool opened = imDB::OpenDatabase(2, scratch.Name(), pg.host, pg.port, pg.user, pg.password);
        // The child's memory is not shared with the test, so the outcome travels back as bytes:
        // "opened", or the reason for the failure.
        return opened ? QByteArray("opened") : imDB::FailureReason().toUtf8();
    });
    firstEnds.join();
    EXPECT_EQ(firstFailure, "");
    EXPECT_TRUE(second.Normal()) << second.Described().toStdString();
    EXPECT_EQ(second.told.toStdString(), "opened");
    PgSession look(pg, scratch.Name());
    EXPECT_EQ(UpgradeShape(look), UpgradeShapeAt(12));
}

// Goes through the program's own start, from the settings file to the failure dialog, while
// another user holds a parked line. The note has to appear without a parent window, and cancelling
// it must end the start with the reason told and the books still at level 11.
TEST_F(UpgradeWaitTest, AtStartTheNoteShowsBeforeAnyWindowAndClosedEndsTheStartInWords)
{
    PgScratchDatabase scratch(pg);
    ASSERT_TRUE(scratch.IsValid()) << scratch.Error().toStdString();
    QString why;
    ASSERT_TRUE(MakeBooksAtLevel(folders, 2, scratch.Name(), pg, 11, &why)) << why.toStdString();
    PgSession holder(pg, scratch.Name());
    ASSERT_EQ(holder.Exec("BEGIN"), "");
    ASSERT_EQ(holder.Exec(kLine.arg("HELD")), "");

    // The settings file of a user whose books are on the server.
    Common::folderJSON = QDir(folders.Path()).filePath("json");
    QDir().mkpath(Common::folderJSON);
    nlohmann::ordered_json file;
    file["FileInfo"] = {{"FileName", "DBHandling"}, {"Copyright", JSONIn::CopyrightNotice(2025).toStdString()}};
    // The braces decide the JSON's shape: a list of name and value pairs becomes an object, and
    // the extra pair of braces around the login makes Logins an array with one entry.
    file["Body"] = {{"DBType", "postgres"},
                    {"Logins", {{{"Type", "postgres"}, {"DBName", scratch.Name().toStdString()}, {"Host", pg.host.toStdString()},
                                 {"Port", pg.port}, {"UserName", pg.user.toStdString()}, {"Password", pg.password.toStdString()}}}}};
    QFile settings(QDir(Common::folderJSON).filePath("DBHandling.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(QByteArray::fromStdString(file.dump(2)));
    // Closed before the start reads it, since buffered text might not be in the file yet.
    settings.close();

    // No window of the program's is open yet: the note is a window of its own.
    QStringList windowsBeside;
    bool shownOnce = false;
    // Cancels at the first turn that finds the note visible, after noting the class of each other
    // visible window. The class names make a failure tell which window was in the way.
    NoteWatched::Install([&](qint64, QProgressDialog* shown) {
        if (!shown)
            return true;
        shownOnce = true;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget != shown)
                windowsBeside << widget->metaObject()->className();
        shown->cancel();
        return true;
    });
    dialogs.messages.clear();
    dialogs.explanations.clear();
    Common::OpenTheDatabase();
    LockWait::SetWatchers(previous);

    EXPECT_TRUE(shownOnce);
    EXPECT_EQ(windowsBeside.join(", ").toStdString(), "");
    EXPECT_FALSE(Common::DatabaseIsOpen());
    // The dialog has two parts: the message names the books and the server, and the explanation,
    // checked next, holds the reason and the notice that the program quits.
    EXPECT_EQ(dialogs.messages.join(" | ").toStdString(),
              QStringLiteral("The books \"%1\" on the PostgreSQL server %2:%3 could not be opened.")
                  .arg(scratch.Name(), pg.host)
                  .arg(pg.port)
                  .toStdString());
    EXPECT_EQ(dialogs.explanations.join(" | ").toStdString(),
              "The books were left as they are, at level 11: bringing them to level 12 waits for another user's work on "
              "them to end, and the wait ended before that work did. Open them again once it is done.\n\nKelvora will quit.");
    PgSession look(pg, scratch.Name());
    EXPECT_EQ(UpgradeShape(look), UpgradeShapeAt(11));
    // Ended only after the shape was checked, so the books are seen at level 11 while the other
    // write is still open.
    EXPECT_EQ(holder.Exec("COMMIT"), "");
    imDB::db.reset();
    // This folder is a process-wide setting that TearDown does not touch; left set, it would point
    // later tests at this test's settings file.
    Common::folderJSON.clear();
}

} // namespace
