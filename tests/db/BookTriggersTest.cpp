// The triggers of a book on a PostgreSQL server serve every writer of its movements and parked
// lines: psql restoring a data-only dump, a role granted those tables alone, a session that
// prepares its transaction, and a session of a process id an earlier one had.
#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"
#include "support/PgSession.h"

#include "db/imDB.h"
#include "db/imDB_PostgreSQLDatabase.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class BookTriggersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.IsValid());
        KELVORA_PG_SETTINGS_OR_SKIP(pg);
        scratch = std::make_unique<PgScratchDatabase>(pg);
        ASSERT_TRUE(scratch->IsValid()) << scratch->Error().toStdString();
        ASSERT_TRUE(Open(scratch->Name())) << imDB::FailureReason().toStdString();
        owner = std::make_unique<PgSession>(pg, scratch->Name());
        ASSERT_TRUE(owner->IsOpen()) << owner->Failure();
    }

    void TearDown() override
    {
        if (imDB::db)
            imDB::db->Close();
        imDB::db.reset();
        // A transaction left prepared would keep its database from being dropped.
        if (owner) {
            const QString left = QString::fromStdString(owner->Value(
                "SELECT string_agg(quote_literal(gid), ',') FROM pg_prepared_xacts WHERE database = current_database()"));
            for (const QString& gid : left.split(u',', Qt::SkipEmptyParts))
                owner->Exec(QStringLiteral("ROLLBACK PREPARED %1").arg(gid));
        }
        owner.reset();
        scratch.reset();
    }

    bool Open(const QString& database)
    {
        return imDB::OpenDatabase(2, database, pg.host, pg.port, pg.user, pg.password);
    }

    // Another program's connection to the open books.
    std::unique_ptr<imDBInterface> AnotherProgram()
    {
        auto other = std::make_unique<imDB_PostgreSQLDatabase>();
        EXPECT_TRUE(other->Connect()) << other->ErrorMessage().toStdString();
        return other;
    }

    // What the books keep of their movements, against what they hold.
    std::string CountsAgainstRows(PgSession& session)
    {
        return session.Value(
            "SELECT (SELECT Movements FROM AcMovCounts) || ' counted, ' || (SELECT COUNT(*) FROM AcMov) || ' held'");
    }

    TestFolders folders;
    DialogRecorder dialogs;
    PgSettings pg;
    std::unique_ptr<PgScratchDatabase> scratch;
    std::unique_ptr<PgSession> owner;
};

const QString kLine = QStringLiteral("INSERT INTO ImpTrans (AcctID, DtPosted, FITID, Payee, TrnAmt, PostTo) "
                                     "VALUES ('BANK', '2024-03-01', %1, 'SHOP', -1, '')");

TEST_F(BookTriggersTest, ADataOnlyDumpOfMovementsAndParkedLinesRestoredByPsqlRestoresEveryRow)
{
    // Texts COPY must carry as they are: quotes, a backslash, a tab, a line break, letters beyond ASCII.
    const QStringList payees = {"O'Brien & Sons", "back\\slash", "tab\there", "two\nlines", "Café Zoë"};
    for (int i = 0; i < payees.size(); ++i) {
        imDB::db->SQLExecute("INSERT INTO ImpTrans (AcctID, DtPosted, FITID, Payee, TrnAmt, PostTo) VALUES (?, ?, ?, ?, ?, ?)",
                             {"BANK", QDate(2024, 3, 1 + i), QStringLiteral("F%1").arg(i), payees[i], -1.25 * (i + 1),
                              i % 2 ? QStringLiteral("RENT") : QString()});
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        imDB::db->SQLExecute("INSERT INTO AcMov (Originator, AcctID, DtPosted, FITID, Payee, TrnAmt) VALUES (?, ?, ?, ?, ?, ?)",
                             {"BNK", "BANK", QDate(2024, 4, 1 + i), QStringLiteral("M%1").arg(i), payees[i], 10.5 * (i + 1)});
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    }
    imDB::db->Close();
    imDB::db.reset();

    // Dumped by pg_dump and restored by psql, as an administrator moves them to new books.
    const QString bin = qEnvironmentVariable("PG_BIN", QStringLiteral("/usr/lib/postgresql/15/bin"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("lines.sql"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), pg.password);
    const QStringList login = {QStringLiteral("-h"), pg.host, QStringLiteral("-p"), QString::number(pg.port),
                               QStringLiteral("-U"), pg.user};
    const auto run = [&](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QDir(bin).filePath(program), login + arguments);
        const bool ran = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
        return ran ? std::string() : (program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError())).toStdString();
    };
    ASSERT_EQ(run(QStringLiteral("pg_dump"), {QStringLiteral("--data-only"), QStringLiteral("-t"), QStringLiteral("imptrans"),
                                             QStringLiteral("-t"), QStringLiteral("acmov"), QStringLiteral("-f"), file,
                                             scratch->Name()}),
              "");
    // The dump sets an empty search path before it writes the rows.
    QFile dump(file);
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    ASSERT_TRUE(dump.readAll().contains("set_config('search_path', '', false)"));

    PgScratchDatabase target(pg);
    ASSERT_TRUE(target.IsValid()) << target.Error().toStdString();
    ASSERT_TRUE(Open(target.Name())) << imDB::FailureReason().toStdString();
    ASSERT_EQ(run(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                          QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), target.Name(),
                                          QStringLiteral("-f"), file}),
              "");

    PgSession restored(pg, target.Name());
    ASSERT_TRUE(restored.IsOpen()) << restored.Failure();
    for (const char* table : {"ImpTrans", "AcMov"}) {
        SCOPED_TRACE(table);
        const QString rows = QStringLiteral("SELECT COUNT(*) || ': ' || string_agg(t::text, '|' ORDER BY mKey) FROM %1 AS t").arg(table);
        const std::string before = owner->Value(rows);
        EXPECT_EQ(before.substr(0, 3), "5: ") << before;
        EXPECT_EQ(restored.Value(rows), before);
    }
    EXPECT_EQ(CountsAgainstRows(restored), "5 counted, 5 held");
    // The books go on as before: the program's next movement is counted with the restored ones.
    imDB::db->SQLExecute("INSERT INTO AcMov (AcctID, DtPosted, TrnAmt) VALUES ('BANK', '2024-05-01', 1)");
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(CountsAgainstRows(restored), "6 counted, 6 held");
    imDB::db->Close();
    imDB::db.reset();
}

TEST_F(BookTriggersTest, ARoleGrantedOnlyToWriteMovementsAndParkedLinesWritesThem)
{
    QByteArray mark;
    imDB::db->ParkedLinesWrittenElsewhere(mark);
    const QString clerk = QStringLiteral("clerk_") + scratch->Name();
    ASSERT_EQ(owner->Exec(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(clerk)), "");
    // Roles are the server's, not the books': this one goes with the case.
    const std::unique_ptr<PgSession, std::function<void(PgSession*)>> dropped(owner.get(), [clerk](PgSession* session) {
        session->Exec(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(clerk));
    });
    PgSession writer(pg, scratch->Name());
    ASSERT_EQ(writer.Exec(QStringLiteral("GRANT INSERT, UPDATE, DELETE ON ImpTrans, AcMov TO %1; SET ROLE %1").arg(clerk)),
              "");
    // Nothing else: the role cannot even read what it writes.
    EXPECT_NE(writer.Exec("SELECT COUNT(*) FROM ImpTrans"), "");
    EXPECT_NE(writer.Exec("SELECT COUNT(*) FROM ImpTransWriters"), "");

    // An UPDATE or DELETE with a WHERE reads the rows it compares, which needs the right to select
    // them: these compare nothing, and need only the right to write.
    const struct
    {
        const char* step;
        QString sql;
        bool parked;          // written to the parked lines: told to the program
        const char* counts;   // of the movements, after the step
    } steps[] = {
        {"a parked line added", kLine.arg("'CLERK1'"), true, "0 counted, 0 held"},
        {"the parked lines' posting account set", "UPDATE ImpTrans SET PostTo = 'RENT'", true, "0 counted, 0 held"},
        {"the parked lines removed", "DELETE FROM ImpTrans", true, "0 counted, 0 held"},
        {"two movements added", "INSERT INTO AcMov (AcctID, DtPosted, TrnAmt) VALUES ('BANK', '2024-04-01', 1), "
                                "('RENT', '2024-04-01', -1)", false, "2 counted, 2 held"},
        {"the movements' amounts changed", "UPDATE AcMov SET TrnAmt = 0", false, "2 counted, 2 held"},
        {"the movements removed", "DELETE FROM AcMov", false, "0 counted, 0 held"},
    };
    for (const auto& [step, sql, parked, counts] : steps) {
        SCOPED_TRACE(step);
        EXPECT_EQ(writer.Exec(sql), "");
        EXPECT_EQ(imDB::db->ParkedLinesWrittenElsewhere(mark), parked);
        EXPECT_EQ(CountsAgainstRows(*owner), counts);
    }
    EXPECT_EQ(owner->Value("SELECT Changed FROM AcMovCounts"), "4");
    writer.Exec("RESET ROLE");
}

TEST_F(BookTriggersTest, APreparedTransactionKeepsNoWriterOfTheParkedLinesWaiting)
{
    // The program keeps a mark of the parked lines it read; another program prepares a transaction
    // that wrote one, as a transaction manager does before it commits.
    QByteArray mark;
    EXPECT_TRUE(imDB::db->ParkedLinesWrittenElsewhere(mark));
    std::unique_ptr<imDBInterface> preparing = AnotherProgram();
    QByteArray itsMark;
    preparing->ParkedLinesWrittenElsewhere(itsMark);
    const QString gid = QStringLiteral("kelvora_") + scratch->Name();
    for (const QString& sql : {QStringLiteral("BEGIN TRANSACTION"), kLine.arg("'PREPARED'"),
                               QStringLiteral("PREPARE TRANSACTION '%1'").arg(gid)}) {
        preparing->SQLExecute(sql);
        ASSERT_FALSE(preparing->Error()) << sql.toStdString() << ": " << preparing->ErrorMessage().toStdString();
    }
    EXPECT_FALSE(imDB::db->ParkedLinesWrittenElsewhere(mark)) << "nothing is committed yet";

    // The session that prepared it, the program and a third session each write a parked line, none waiting.
    PgSession third(pg, scratch->Name());
    const struct
    {
        const char* who;
        std::function<std::string(const QString&)> run;
    } writers[] = {
        {"the session that prepared", [&](const QString& sql) {
             preparing->SQLExecute(sql);
             return preparing->Error() ? preparing->ErrorMessage().toStdString() : std::string();
         }},
        {"the program", [&](const QString& sql) {
             imDB::db->SQLExecute(sql);
             return imDB::db->Error() ? imDB::db->ErrorMessage().toStdString() : std::string();
         }},
        {"a third session", [&](const QString& sql) { return third.Exec(sql); }},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& [who, run] : writers) {
            SCOPED_TRACE(who);
            EXPECT_EQ(run("SET lock_timeout = '1s'"), "");
            EXPECT_EQ(run(kLine.arg(QStringLiteral("'%1 %2'").arg(who).arg(round))), "");
        }
    }
    EXPECT_TRUE(imDB::db->ParkedLinesWrittenElsewhere(mark)) << "the others' lines";
    EXPECT_FALSE(imDB::db->ParkedLinesWrittenElsewhere(mark));
    EXPECT_TRUE(preparing->ParkedLinesWrittenElsewhere(itsMark)) << "the program's and the third's lines";
    EXPECT_FALSE(preparing->ParkedLinesWrittenElsewhere(itsMark));

    // Committed at last, the prepared line is told to the program, and not to its own session.
    EXPECT_EQ(third.Exec(QStringLiteral("COMMIT PREPARED '%1'").arg(gid)), "");
    EXPECT_TRUE(imDB::db->ParkedLinesWrittenElsewhere(mark));
    EXPECT_FALSE(imDB::db->ParkedLinesWrittenElsewhere(mark));
    EXPECT_FALSE(preparing->ParkedLinesWrittenElsewhere(itsMark));
    EXPECT_EQ(owner->Value("SELECT COUNT(*) FROM ImpTrans"), "7");
    // A row for each transaction that was held at once, no more.
    EXPECT_EQ(owner->Value(QStringLiteral("SELECT COUNT(*) FROM ImpTransWriters")), "4");
    preparing->Close();
}

TEST_F(BookTriggersTest, ASessionIsToldOfAnEarlierSessionOfItsProcessIdCommittedSinceItsMark)
{
    // A transaction prepared by an earlier session of the program's process id is committed after
    // the program took its mark: its row names the program's process id, and another session.
    QByteArray mark;
    imDB::db->ParkedLinesWrittenElsewhere(mark);
    const RecordSetPtr rs = imDB::db->SQLSelect("SELECT pg_backend_pid()");
    ASSERT_TRUE(rs && !rs->AtEnd());
    const QString earlier = QStringLiteral("DELETE FROM ImpTransWriters; INSERT INTO ImpTransWriters (Backend, Session, Xact) "
                                           "VALUES (%1, pg_current_xact_id(), pg_current_xact_id())")
                                .arg(rs->IdxField(1).IntegerValue());
    ASSERT_EQ(owner->Exec(earlier), "");
    EXPECT_TRUE(imDB::db->ParkedLinesWrittenElsewhere(mark));
    EXPECT_FALSE(imDB::db->ParkedLinesWrittenElsewhere(mark));

    // Again, and the program writes a parked line before it looks: its note takes that row, the
    // one of its process id that nobody holds, and keeps what the row told.
    ASSERT_EQ(owner->Exec(earlier), "");
    imDB::db->SQLExecute(kLine.arg("'OWN'"));
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    EXPECT_EQ(owner->Value("SELECT COUNT(*) FROM ImpTransWriters"), "1");
    EXPECT_TRUE(imDB::db->ParkedLinesWrittenElsewhere(mark));
    EXPECT_FALSE(imDB::db->ParkedLinesWrittenElsewhere(mark));
    // Its own later writes are its own.
    imDB::db->SQLExecute(kLine.arg("'OWN2'"));
    EXPECT_FALSE(imDB::db->ParkedLinesWrittenElsewhere(mark));
}

} // namespace
