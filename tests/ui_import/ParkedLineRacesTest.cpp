// A parked line is posted once, however many users post, remove or import it at the same moment:
// another user's write open when the page's work begins and committed while it runs, two presses
// of Process Known on the same lines, two imports of one statement. Each side is handed its turn
// by the other (a LockWait watcher, a line through a pipe), never by a timing.
#include "support/ChildBook.h"
#include "support/ChildProgram.h"
#include "support/ImportBook.h"

#include "controls/list/TypedListGrid.h"
#include "db/DBModule.h"
#include "db/LockWait.h"
#include "db/imDB.h"
#include "import/ImportRun.h"
#include "ui/import/ccImportOFX.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>

#include <functional>
#include <memory>

namespace {

using Turns = ChildProgram::Turns;

// Installs a watcher of every wait for another user's lock while it lives: `waiting` is told the
// number of the wait (from 0) and of the try within it (from 0), and answers whether to go on.
class Watching
{
public:
    explicit Watching(std::function<bool(int wait, int call)> waiting)
        : m_before(LockWait::CurrentWatchers()), m_waiting(std::move(waiting))
    {
        LockWait::SetWatchers([this] { return std::make_unique<Watcher>(*this, m_waits++); });
    }
    ~Watching() { LockWait::SetWatchers(m_before); }
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

    int Waits() const { return m_waits; }

private:
    class Watcher final : public LockWait::Watcher
    {
    public:
        Watcher(Watching& watching, int wait) : m_watching(watching), m_wait(wait) {}
        bool Waiting(qint64) override { return m_watching.m_waiting(m_wait, m_calls++); }

    private:
        Watching& m_watching;
        int m_wait;
        int m_calls = 0;
    };

    LockWait::Watchers m_before;
    std::function<bool(int, int)> m_waiting;
    int m_waits = 0;
};

class ParkedLineRaces : public ImportBook
{
protected:
    void SetUp() override
    {
        ImportBook::SetUp();
        if (IsSkipped())
            return;
        ParkLines(20);
    }

    // The book as a case starts again on it: the twenty lines parked alone, no movement, rule or
    // message kept.
    void Afresh()
    {
        imDB::db->SQLExecute("DELETE FROM ImpTrans");
        imDB::db->SQLExecute("DELETE FROM AcMov");
        imDB::db->SQLExecute("DELETE FROM ImpFilters");
        ParkLines(20);
        dialogs->messages.clear();
    }

    // Both counts and every cell of both lists, with each row's key and Posting choices, as a page
    // opened afresh on the book shows them.
    static void ExpectAsAFreshPage(ccImportOFX& page)
    {
        ccImportOFX fresh;
        fresh.Update();
        EXPECT_EQ(page.lblNum1->text(), fresh.lblNum1->text()) << "the Unknown count";
        EXPECT_EQ(page.lblNum2->text(), fresh.lblNum2->text()) << "the Known count";
        const SpecialListbox* ours[] = {page.lbI, page.lbI1};
        const SpecialListbox* theirs[] = {fresh.lbI, fresh.lbI1};
        for (int l = 0; l < 2; ++l) {
            ASSERT_EQ(ours[l]->ListCount(), theirs[l]->ListCount()) << "rows of list " << l;
            for (int row = 0; row < ours[l]->ListCount(); ++row) {
                QStringList shown{ours[l]->RowTag(row).toString()};
                QStringList expected{theirs[l]->RowTag(row).toString()};
                for (int column = 0; column < ours[l]->ColumnCount(); ++column) {
                    shown << ours[l]->CellValueAsString(row, column);
                    expected << theirs[l]->CellValueAsString(row, column);
                }
                EXPECT_EQ(shown.join(" | ").toStdString(), expected.join(" | ").toStdString())
                    << "list " << l << ", row " << row;
            }
        }
    }

    static void Pick(ccImportOFX& page, int row, const QString& account)
    {
        const QString was = page.lbI1->CellValueAsString(row, 8);
        page.lbI1->CellPopupValue(row, 8, account);
        page.lbI1_CellPopUpChanged(row, 8, account, was);
    }

    qint64 KeyOf(const QString& fitid) { return Count(QStringLiteral("SELECT mKey FROM ImpTrans WHERE FITID = '%1'").arg(fitid)); }
    qint64 MovementsOf(const QString& fitid)
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM AcMov WHERE FITID = '%1'").arg(fitid));
    }

    // The page as the user sees it, on its Known list.
    static void ShowKnown(ccImportOFX& page)
    {
        Show(page);
        page.TabPanel1->setCurrentIndex(1);
    }

    // The row of the Known list that shows the line of that FITID.
    static int RowOf(const ccImportOFX& page, const QString& fitid)
    {
        for (int row = 0; row < page.lbI1->ListCount(); ++row)
            if (page.lbI1->CellValueAsString(row, 2) == fitid)
                return row;
        return -1;
    }

    // Another user's program, in a child of its own: writes the line of `key` (its two movements
    // and its removal, or its removal alone) in a transaction held open until the test says
    // "commit", or, on a server, until a statement of the test's waits for its lock (the server
    // tells who waits for whom). Says "open" once the writes are made, "committed" at the end.
    static QByteArray AnotherUsersWrite(const Turns& turns, bool posts, qint64 key)
    {
        LockWait::SetWatchers({});
        if (!OpenTheBookInChild())
            return "the book did not open";
        imDBInterface& db = *imDB::db;
        db.SQLExecute(QStringLiteral("BEGIN TRANSACTION"));
        QStringList writes;
        if (posts)
            writes << QStringLiteral("INSERT INTO AcMov (AcctID, DtPosted, FITID, Originator, Payee, TrnAmt) SELECT "
                                     "AcctID, DtPosted, FITID, 'OTHER', Payee, TrnAmt FROM ImpTrans WHERE mKey = ?")
                   << QStringLiteral("INSERT INTO AcMov (AcctID, DtPosted, FITID, Originator, Payee, TrnAmt) SELECT "
                                     "'RENT', DtPosted, FITID, 'OTHER', Payee, -TrnAmt FROM ImpTrans WHERE mKey = ?");
        writes << QStringLiteral("DELETE FROM ImpTrans WHERE mKey = ?");
        for (const QString& write : writes) {
            db.SQLExecute(write, {key});
            if (db.Error())
                return db.ErrorMessage().toUtf8();
        }
        turns.Say("open");
        const bool server = db.GetTypeName() == QLatin1String("P");
        for (int tries = 0; tries < 3000; ++tries) {
            if (turns.Waiting(20)) {
                turns.Hear();
                break;
            }
            bool blocking = false;
            if (server)
                db.SQLEach(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pg_backend_pid() = ANY(pg_blocking_pids(pid))"),
                           {}, [&blocking](const RowValues&) {
                               blocking = true;
                               return false;
                           });
            if (blocking)
                break;
        }
        db.SQLExecute(QStringLiteral("COMMIT"));
        turns.Say("committed");
        return db.Error() ? db.ErrorMessage().toUtf8() : QByteArray();
    }
};

enum class Work { Press, Rules, Pick };

const char* Named(Work work)
{
    return work == Work::Press ? "press" : work == Work::Rules ? "rules" : "pick";
}
enum class Write { Posts, Removes };

} // namespace

// The user picks two lines, or a payee rule names a few; another user posts (or removes) one of
// them in a transaction still open when the page's work begins, and commits while it runs. That
// line is in the book once, as the other user left it; the others are posted once; the lists are
// those of a fresh page.
TEST_P(ParkedLineRaces, AnotherUsersWriteOpenAtThePageWorkIsNeverDoneAgain)
{
    for (const Work work : {Work::Press, Work::Rules, Work::Pick}) {
        for (const Write write : {Write::Posts, Write::Removes}) {
            SCOPED_TRACE(testing::Message() << Named(work)
                                            << ", the other user " << (write == Write::Posts ? "posts" : "removes"));
            Afresh();
            ccImportOFX page;
            ShowKnown(page);
            const QString theirs = QStringLiteral("F3");
            const QString ours = QStringLiteral("F7");
            if (work == Work::Press) {
                Pick(page, RowOf(page, theirs), QStringLiteral("SALES"));
                Pick(page, RowOf(page, ours), QStringLiteral("CHARGES"));
            } else if (work == Work::Rules) {
                // Payees "PAYEE 0000001" to "PAYEE 0000009".
                AddRule(QStringLiteral("BANK"), QStringLiteral("PAYEE 000000"), QStringLiteral("SALES"));
            }
            const qint64 key = KeyOf(theirs);
            ChildProgram other([&](const Turns& turns) { return AnotherUsersWrite(turns, write == Write::Posts, key); });
            ASSERT_TRUE(other.Started());
            ASSERT_EQ(other.Hear(), "open");
            bool committed = false;
            const Watching watching([&](int, int call) {
                if (call == 0 && !committed) {
                    other.Say("commit");
                    EXPECT_EQ(other.Hear(), "committed");
                    committed = true;
                }
                return true;
            });
            if (work == Work::Press)
                page.btnProcessKnown_Action();
            else if (work == Work::Rules)
                page.btnProcess_Action();
            else
                Pick(page, RowOf(page, theirs), QStringLiteral("SALES"));
            const ChildEnd end = other.End();
            EXPECT_TRUE(end.Normal()) << end.Described().toStdString();
            EXPECT_EQ(end.told, "");
            EXPECT_GT(watching.Waits(), 0) << "the work did not wait for the other user";
            // The other user's line: their movements alone, and gone from the lists.
            EXPECT_EQ(MovementsOf(theirs), write == Write::Posts ? 2 : 0) << Movements(theirs).toStdString();
            EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov WHERE Originator = 'OTHER'"), write == Write::Posts ? 2 : 0);
            EXPECT_EQ(KeyOf(theirs), -1);
            if (work == Work::Press) {
                EXPECT_EQ(Movements(ours), "BANK -999.93 BNK, CHARGES 999.93 BNK");
                EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
            } else if (work == Work::Rules) {
                // The rule's other lines, each once.
                EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov WHERE Originator = 'BNK'"), 8 * 2);
                EXPECT_EQ(Count("SELECT COUNT(*) FROM (SELECT FITID FROM AcMov GROUP BY FITID HAVING COUNT(*) <> 2) AS x"), 0);
                EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
            } else {
                // Nothing stored, and the user told.
                EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE PostTo <> ''"), 0);
                ASSERT_EQ(dialogs->messages.size(), 1);
                EXPECT_TRUE(dialogs->messages[0].startsWith("Another user posted or removed that line"))
                    << dialogs->messages[0].toStdString();
            }
            ExpectAsAFreshPage(page);
        }
    }
}

// The user ends the wait (closes the note) while another user's posting of a line is still open:
// the page's work leaves that line as the other user leaves it, says so, and does the rest.
TEST_P(ParkedLineRaces, AWaitEndedByTheUserLeavesTheLineToTheOtherUser)
{
    for (const Work work : {Work::Press, Work::Rules, Work::Pick}) {
        SCOPED_TRACE(Named(work));
        Afresh();
        ccImportOFX page;
        ShowKnown(page);
        if (work == Work::Press) {
            Pick(page, RowOf(page, "F3"), QStringLiteral("SALES"));
            Pick(page, RowOf(page, "F7"), QStringLiteral("CHARGES"));
        } else if (work == Work::Rules) {
            AddRule(QStringLiteral("BANK"), QStringLiteral("PAYEE 000000"), QStringLiteral("SALES"));
        }
        const qint64 key = KeyOf("F3");
        ChildProgram other([&](const Turns& turns) { return AnotherUsersWrite(turns, true, key); });
        ASSERT_TRUE(other.Started());
        ASSERT_EQ(other.Hear(), "open");
        {
            const Watching closed([](int, int) { return false; });
            if (work == Work::Press)
                page.btnProcessKnown_Action();
            else if (work == Work::Rules)
                page.btnProcess_Action();
            else
                Pick(page, RowOf(page, "F3"), QStringLiteral("SALES"));
            EXPECT_GT(closed.Waits(), 0);
        }
        ASSERT_EQ(dialogs->messages.size(), 1) << dialogs->messages.join("\n").toStdString();
        const QString told = dialogs->messages[0];
        if (work == Work::Pick) {
            EXPECT_EQ(told, ccImportOFX::kPickNotStored);
            EXPECT_EQ(page.lbI1->CellValueAsString(RowOf(page, "F3"), 8), "");
        } else if (work == Work::Rules) {
            // On a server the rule posts the lines nobody holds; a file waits for the whole book.
            EXPECT_TRUE(told.startsWith(GetParam() == 2 ? "Another user is posting or changing one of these lines"
                                                        : "Another user is writing to the book"))
                << told.toStdString();
            EXPECT_TRUE(told.contains("Process on the Filters tab again")) << told.toStdString();
            EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov WHERE Originator = 'BNK'"), GetParam() == 2 ? 8 * 2 : 0);
        } else if (GetParam() == 2) {
            // The server's rows are taken one by one: the rest of the press goes on.
            EXPECT_TRUE(told.startsWith("Another user is posting or changing one of these lines")) << told.toStdString();
            EXPECT_EQ(Movements("F7"), "BANK -999.93 BNK, CHARGES 999.93 BNK");
        } else {
            // A file is written by one user at a time: the press waited for the whole book.
            EXPECT_TRUE(told.startsWith("Another user is writing to the book")) << told.toStdString();
            EXPECT_EQ(MovementsOf("F7"), 0);
        }
        EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov WHERE Originator = 'BNK' AND FITID = 'F3'"), 0);
        ExpectAsAFreshPage(page);
        other.Say("commit");
        EXPECT_EQ(other.Hear(), "committed");
        EXPECT_EQ(other.End().told, "");
        EXPECT_EQ(Movements("F3"), "BANK -999.97 OTHER, RENT 999.97 OTHER");
    }
}

// Two copies of the program press Process Known on the same lines at the same moment, each in its
// turn the one that waits: each line is posted once, and both pages end as a fresh page.
TEST_P(ParkedLineRaces, TwoPressesOnTheSameLinesPostEachOnce)
{
    for (const bool childFirst : {true, false}) {
        SCOPED_TRACE(childFirst ? "the other program's press ends first" : "this program's press ends first");
        Afresh();
        ccImportOFX page;
        ShowKnown(page);
        const QStringList fitids{"F2", "F5", "F9", "F14"};
        for (const QString& fitid : fitids)
            Pick(page, RowOf(page, fitid), QStringLiteral("SALES"));
        // The other program: presses when told; at each wait it says so and waits to be told to go on.
        // Started before the test holds anything: a child takes over its parent's view of who
        // holds a SQLite file.
        ChildProgram other([&](const Turns& turns) {
            LockWait::SetWatchers({});
            if (!OpenTheBookInChild())
                return QByteArray("the book did not open");
            dialogs->messages.clear();
            const Watching watching([&turns](int, int call) {
                if (call == 0) {
                    turns.Say("waiting");
                    turns.Hear();
                }
                return true;
            });
            ccImportOFX theirs;
            ShowKnown(theirs);
            turns.Say("shown");
            turns.Hear();
            theirs.btnProcessKnown_Action();
            turns.Say("pressed");
            return dialogs->messages.join('\n').toUtf8();
        });
        ASSERT_TRUE(other.Started());
        ASSERT_EQ(other.Hear(), "shown");
        // A gate the test holds: the highest of the lines on a server, the whole file on SQLite.
        const std::unique_ptr<imDBInterface> gate = book.AnotherProgram();
        ASSERT_TRUE(gate);
        if (GetParam() == 2) {
            gate->SQLExecute("BEGIN TRANSACTION");
            gate->SQLExecute("UPDATE ImpTrans SET PostTo = PostTo WHERE FITID = 'F9'");
        } else {
            gate->SQLExecute("BEGIN IMMEDIATE TRANSACTION");
        }
        ASSERT_FALSE(gate->Error()) << gate->ErrorMessage().toStdString();
        if (childFirst) {
            other.Say("press");
            ASSERT_EQ(other.Hear(), "waiting");
        }
        bool handed = false;
        const Watching watching([&](int, int call) {
            if (call != 0 || handed)
                return true;
            handed = true;
            if (childFirst) {
                // This press waits for the other's: the gate opens, and the other ends first.
                gate->SQLExecute("COMMIT");
                other.Say("go");
                EXPECT_EQ(other.Hear(), "pressed");
            } else {
                // This press waits at the gate: the other presses, and waits for this one.
                other.Say("press");
                EXPECT_EQ(other.Hear(), "waiting");
                gate->SQLExecute("COMMIT");
            }
            return true;
        });
        page.btnProcessKnown_Action();
        EXPECT_TRUE(handed) << "this press did not wait";
        if (!childFirst) {
            other.Say("go");
            EXPECT_EQ(other.Hear(), "pressed");
        }
        const ChildEnd end = other.End();
        EXPECT_TRUE(end.Normal()) << end.Described().toStdString();
        EXPECT_EQ(end.told, "");
        EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
        for (const QString& fitid : fitids) {
            EXPECT_EQ(MovementsOf(fitid), 2) << fitid.toStdString() << ": " << Movements(fitid).toStdString();
            EXPECT_EQ(KeyOf(fitid), -1) << fitid.toStdString();
        }
        EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov"), 2 * fitids.size());
        ExpectAsAFreshPage(page);
    }
}

// Two users import one statement at the same moment, each in its turn the one whose run waits:
// every line is parked once.
TEST_P(ParkedLineRaces, TwoImportsOfOneStatementParkEachLineOnce)
{
    QByteArray lines;
    for (int i = 1; i <= 30; ++i)
        lines += QStringLiteral("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>202402%1<TRNAMT>-%2.00<FITID>S%2<NAME>SHOP %2</STMTTRN>")
                     .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                     .arg(i)
                     .toUtf8();
    const auto write = [this](const QString& name, const QByteArray& text) {
        const QString path = QDir(home.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    };
    const QString statement = write(
        "bank.ofx", "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>GBP<BANKACCTFROM>"
                    "<BANKID><ACCTID>bank<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>"
                        + lines + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>");
    const QString transTypes = write("TransTypes.json", R"({"FileInfo": {"FileName": "TransTypes", "Copyright": )"
                                                        R"("Copyright © Aldric Software 2025"}, "Body": {"Transfers": []}})");
    const auto run = [&](const ImportRun::Progress& progress) {
        ImportRun::Lines read;
        QStringList messages;
        EXPECT_TRUE(ImportRun::ReadStatements({statement}, false, QString(), read, messages));
        ImportRun::Outcome outcome =
            ImportRun::Run(read, transTypes, DBModule::CaselessIDs(DBModule::AllAccounts()), progress);
        outcome.messages.prepend(QString::number(outcome.parked));
        return outcome.messages.join('\n').toUtf8();
    };
    for (const bool childFirst : {true, false}) {
        SCOPED_TRACE(childFirst ? "the other user's import ends first" : "this import ends first");
        imDB::db->SQLExecute("DELETE FROM ImpTrans");
        // The other user's run: at once (its last line written, it waits to be told to commit), or
        // when told; at each wait it says so and waits to be told to go on.
        ChildProgram other([&](const Turns& turns) {
            LockWait::SetWatchers({});
            if (!OpenTheBookInChild())
                return QByteArray("the book did not open");
            const Watching watching([&turns](int, int call) {
                if (call == 0) {
                    turns.Say("waiting");
                    turns.Hear();
                }
                return true;
            });
            if (!childFirst)
                turns.Hear();
            return run([&](qint64 done, qint64 total) {
                if (childFirst && done == total) {
                    turns.Say("written");
                    turns.Hear();
                }
                return true;
            });
        });
        ASSERT_TRUE(other.Started());
        QByteArray heard;
        if (childFirst) {
            ASSERT_EQ(other.Hear(), "written");
        }
        int waited = 0;
        const Watching watching([&](int, int call) {
            if (call == 0 && childFirst && ++waited == 1)
                other.Say("go");   // this run waits for the other's: it commits
            return true;
        });
        const QByteArray ours = run([&](qint64 done, qint64 total) {
            // This run's lines are written: the other user starts theirs, which waits for this one
            // (or, not waiting, writes them all again).
            if (!childFirst && done == total) {
                other.Say("import");
                heard = other.Hear();
            }
            return true;
        });
        if (!childFirst) {
            EXPECT_EQ(heard, "waiting") << "the other user's import did not wait for this one";
            if (heard == "waiting")
                other.Say("go");
        } else {
            EXPECT_EQ(waited, 1) << "this import did not wait for the other user's";
        }
        const ChildEnd end = other.End();
        EXPECT_TRUE(end.Normal()) << end.Described().toStdString();
        const QByteArray theirs = end.told;
        // One of the two parked every line, the other none, and neither was refused.
        EXPECT_EQ(QList<QByteArray>({ours, theirs}),
                  childFirst ? QList<QByteArray>({"0", "30"}) : QList<QByteArray>({"30", "0"}));
        EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 30);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM (SELECT FITID FROM ImpTrans GROUP BY FITID HAVING COUNT(*) > 1) AS x"), 0);
    }

    // The user ends the wait for the other user's import: nothing of this one is written, and
    // the user is told why; the other's lines are in the book once.
    imDB::db->SQLExecute("DELETE FROM ImpTrans");
    ChildProgram other([&](const Turns& turns) {
        LockWait::SetWatchers({});
        if (!OpenTheBookInChild())
            return QByteArray("the book did not open");
        return run([&](qint64 done, qint64 total) {
            if (done == total) {
                turns.Say("written");
                turns.Hear();
            }
            return true;
        });
    });
    ASSERT_TRUE(other.Started());
    ASSERT_EQ(other.Hear(), "written");
    QByteArray ours;
    {
        const Watching closed([](int, int) { return false; });
        ours = run({});
        EXPECT_GT(closed.Waits(), 0);
    }
    other.Say("go");
    EXPECT_EQ(other.End().told, "30");
    const QStringList told = QString::fromUtf8(ours).split('\n');
    ASSERT_EQ(told.size(), 2) << ours.toStdString();
    EXPECT_EQ(told[0], "0");
    EXPECT_TRUE(told[1].startsWith(GetParam() == 2 ? "bank.ofx: another user is importing statement lines of account BANK"
                                                   : "bank.ofx: the database did not store the lines (Another user's"))
        << told[1].toStdString();
    EXPECT_TRUE(told[1].endsWith("Nothing was imported.") || told[1].contains("Nothing was imported;")) << told[1].toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 30);
}

INSTANTIATE_TEST_SUITE_P(Engines, ParkedLineRaces, ::testing::Values(1, 2), EngineName);
