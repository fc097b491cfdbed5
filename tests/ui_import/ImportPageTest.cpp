// The import page on real books, offscreen, with the dialogs recorded.
#include "support/ImportBook.h"

#include "core/Common.h"
#include "controls/list/TypedListGrid.h"
#include "controls/WorkProgress.h"
#include "db/DBImpTrans.h"
#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/imDB.h"
#include "import/ImportRun.h"
#include "ui/import/ccFilters.h"
#include "ui/import/ccImportOFX.h"
#include "support/ChildBook.h"
#include "support/InChild.h"
#include "support/LongStatement.h"
#include "support/MenuChoice.h"

#include "SourcePaths.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTest>
#include <array>
#include <functional>
#include <map>
#include <vector>
#include <sys/resource.h>

namespace {

// Six lines over five FITIDs, one for each fate a line can meet: Z1 has a zero amount, F1 a mapped
// type, and A1, P1 and P2 need a rule or a pick, with P1 sent twice. For an account of the chart
// with no payee rule, F1 is posted and three lines are parked; for an account outside the chart F1
// cannot be posted either, so four are. Several tests count on these figures, so a line added here
// changes them.
const QByteArray kLines =
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>0.00<FITID>Z1<NAME>NOTHING</STMTTRN>"
    "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240106<TRNAMT>-3.50<FITID>F1<NAME>BANK FEE</STMTTRN>"
    "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240107<TRNAMT>250.00<FITID>A1<NAME>acme ltd<MEMO>invoice 7</STMTTRN>"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240108<TRNAMT>-40.00<FITID>P1<NAME>TESCO</STMTTRN>"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240108<TRNAMT>-40.00<FITID>P1<NAME>TESCO AGAIN</STMTTRN>"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240109<TRNAMT>-12.00<FITID>P2<NAME>CORNER SHOP</STMTTRN>";

QByteArray Statement(const QByteArray& account, const QByteArray& lines)
{
    return "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>GBP<BANKACCTFROM><BANKID><ACCTID>"
           + account + "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>" + lines
           + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
}

// Fixture of the page tests, run once for each engine number given at the foot of the file: tests
// take 1 as the engine with SQLite's trigger syntax and 2 as PostgreSQL. It adds to the book of
// ImportBook a JSON folder with a type map, statement files written under the test's home, and two
// checks on the whole book.
class ImportPage : public ImportBook
{
protected:
    void SetUp() override
    {
        // The base goes first because the home folder used below is read from it. A skip inside
        // the base's SetUp returns only from that function, so it has to be asked about here, or
        // the rest would run without a book.
        ImportBook::SetUp();
        if (IsSkipped())
            return;
        Common::folderJSON = QDir(home.path()).filePath("json");
        QDir().mkpath(Common::folderJSON);
        // FEE is mapped in small letters while the tests expect movements on CHARGES, so each
        // posted fee also shows that the account is matched whatever its case. INT points outside
        // the chart, so that a mapped line that cannot be posted can be tried too.
        WriteFile(QDir(Common::folderJSON).filePath("TransTypes.json"),
                  R"({"FileInfo": {"FileName": "TransTypes", "Copyright": "Copyright © Aldric Software 2025"},
                      "Body": {"Transfers": [{"TranType": "FEE", "ToAccount": "charges"},
                                             {"TranType": "INT", "ToAccount": "NOT IN CHART"}]}})");
    }
    void TearDown() override
    {
        // The folder is a global that outlives the fixture, so it is cleared here to keep a later
        // test from reading a type map out of this test's home.
        Common::folderJSON.clear();
        ImportBook::TearDown();
    }

    // Returns the path so that a call can stand inside the list of files to import. An existing
    // file of that name is replaced, which the loops that reuse one name rely on. The open is
    // checked with EXPECT because gtest's ASSERT macros cannot be used in a function that returns
    // a value.
    QString WriteFile(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }
    QString File(const QString& name, const QByteArray& text) { return WriteFile(QDir(home.path()).filePath(name), text); }

    // A snapshot of the row count of each table an import may touch. Being a map, two snapshots
    // compare with one ==, and a failure prints the tables by name. It holds counts and not
    // contents, so tests that care which rows are there query them as well.
    std::map<QString, qint64> Counts()
    {
        std::map<QString, qint64> counts;
        for (const char* table : {"Transactions", "AcMov", "ImpTrans", "ImpFilters", "Accounts"})
            counts[table] = Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        return counts;
    }

    // Every posting sums to zero and names only accounts of the chart.
    void ExpectSoundBooks()
    {
        // The sum is rounded to cents before the comparison, so that a binary fraction left over
        // by adding amounts is not taken for an unbalanced posting. The subquery has an alias
        // because an engine may refuse one without a name.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM (SELECT TranID FROM AcMov GROUP BY TranID "
                        "HAVING ROUND(SUM(TrnAmt), 2) <> 0) AS unbalanced"), 0);
        // Both sides are put in capitals because account ids are matched without regard to case: a
        // movement on "charges" belongs to the account CHARGES.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov WHERE UPPER(AcctID) NOT IN (SELECT UPPER(acctID) FROM Accounts)"), 0);
    }
};

TEST_P(ImportPage, EachLineEndsInOneState)
{
    // The rule is made before the import because the page runs the payee rules by itself after a
    // written run. "ACME" has to find the payee "acme ltd", so the match must ignore the case of
    // plain letters.
    AddRule("BANK", "ACME", "SALES");
    AddRule("untitled", "new text", "post to account");   // the plus button's placeholder: skipped
    ccImportOFX page;
    const QString file = File("bank.ofx", Statement("BANK", kLines));
    page.ImportOFX({file});

    EXPECT_EQ(Movements("Z1"), "");                                        // zero: skipped
    EXPECT_EQ(Movements("F1"), "BANK -3.50 IMPORT, CHARGES 3.50 IMPORT");   // mapped by type
    EXPECT_EQ(Movements("A1"), "BANK 250.00 BNK, SALES -250.00 BNK");       // by a payee rule
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 2);                  // P1 once (repeat dropped), P2
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE FITID = 'P1' AND Payee = 'TESCO'"), 1);
    // The two are F1 and A1. Their movements are marked differently, IMPORT for the line posted by
    // its type and BNK for the one posted by a rule, yet both transaction headers carry the origin
    // BNK.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Transactions WHERE Origin = 'BNK' AND Posted = 'Y'"), 2);
    EXPECT_EQ(page.lbI1->ListCount(), 2);
    EXPECT_EQ(page.lblNum2->text(), "2");
    EXPECT_EQ(page.lblNum1->text(), "0");
    EXPECT_EQ(page.lbI1->CellValueAsString(0, 6), "CORNER SHOP");          // ordered by payee
    ExpectSoundBooks();

    const auto before = Counts();
    // F1 and A1 were posted and are no longer in ImpTrans, while P1 and P2 still wait there. For
    // the counts to stay equal, a repeat must be recognised among posted lines as well as among
    // parked ones.
    page.ImportOFX({file});
    EXPECT_EQ(Counts(), before);                                           // again: nothing new

    // A statement of an account not in the chart, with a line mapped to an account that is not either.
    page.ImportOFX({File("other.ofx", Statement("ELSEWHERE", "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240106<TRNAMT>-1<FITID>X1</STMTTRN>"
                                                            "<STMTTRN><TRNTYPE>INT<DTPOSTED>20240106<TRNAMT>1<FITID>X2</STMTTRN>"))});
    // X3 is the reverse of X1: its own account is in the chart but the account its type maps to is
    // not. All three are parked, yet X3 goes to the Known list, because the lists are divided by
    // the statement's account alone. That is why the Unknown list below holds only two.
    page.ImportOFX({File("int.ofx", Statement("BANK", "<STMTTRN><TRNTYPE>INT<DTPOSTED>20240106<TRNAMT>1<FITID>X3</STMTTRN>"))});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE FITID IN ('X1', 'X2', 'X3')"), 3);   // parked
    EXPECT_EQ(page.lbI->ListCount(), 2);
    EXPECT_EQ(page.lblNum1->text(), "2");
    ExpectSoundBooks();
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
}

TEST_P(ImportPage, FailuresLeaveTheBooksAsTheyWere)
{
    ccImportOFX page;
    // Fills the books first, with posted and parked lines both, so that "unchanged" is compared
    // with something more than empty tables.
    page.ImportOFX({File("first.ofx", Statement("BANK", kLines))});
    const auto before = Counts();
    struct Case { QStringList files; QString message; };
    // N1 is a new and valid line. In the first two cases its file comes before the bad one, so an
    // importer that wrote file by file would leave N1 behind and the counts would differ. One bad
    // file must hold back the whole choice.
    const QString good = File("good.ofx", Statement("BANK", "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240201<TRNAMT>-1<FITID>N1</STMTTRN>"));
    const Case cases[] = {
        {{good, QDir(home.path()).filePath("missing.ofx")}, "missing.ofx: the file cannot be opened. Nothing was imported."},
        {{good, QStringLiteral(KELVORA_TEST_FIXTURES "/import/cut_inside_line.ofx")},
         "cut_inside_line.ofx, line 11: a transaction line has no closing tag: the file is cut short. Nothing was imported."},
        {{File("undated.ofx", Statement("BANK", "<STMTTRN><TRNTYPE>DEBIT<TRNAMT>-1<FITID>U1</STMTTRN>"))},
         "undated.ofx, line 4: a line of -1.00 has no date. Nothing was imported."},
    };
    for (const Case& c : cases) {
        // The recorder keeps adding to its list, so it is emptied for each case; the comparison
        // then also proves that exactly one message was shown.
        dialogs->messages.clear();
        page.ImportOFX(c.files);
        EXPECT_EQ(dialogs->messages, QStringList{c.message});
        EXPECT_EQ(Counts(), before) << c.message.toStdString();
    }
    ExpectSoundBooks();
}

TEST_P(ImportPage, ARefusedMovementParksOnlyItsLine)
{
    // Each engine needs its own way to refuse a row: SQLite can raise the error in the trigger
    // body, PostgreSQL needs a function for the trigger to call. The payees are in capitals
    // because LIKE minds the case on PostgreSQL and, for plain letters, not on SQLite.
    if (GetParam() == 1) {
        imDB::db->SQLExecute("CREATE TRIGGER refuse BEFORE INSERT ON AcMov WHEN NEW.Payee LIKE '%REFUSE%' "
                             "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;");
    } else {
        imDB::db->SQLExecute("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF NEW.Payee LIKE '%REFUSE%' THEN "
                             "RAISE EXCEPTION 'refused by the test'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        imDB::db->SQLExecute("CREATE TRIGGER refuse BEFORE INSERT ON AcMov FOR EACH ROW EXECUTE FUNCTION refuse()");
    }
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    AddRule("BANK", "RULE", "RENT");
    ccImportOFX page;
    // M1 to M3 are posted by their type inside the run, with the refused one in the middle, so M3
    // shows that the run goes on after a refusal. M4 and M5 are parked by the run and then taken
    // by the payee rule, where the second is refused in the same way.
    page.ImportOFX({File("mixed.ofx", Statement("BANK",
        "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240106<TRNAMT>-1<FITID>M1<NAME>FEE ONE</STMTTRN>"
        "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240106<TRNAMT>-2<FITID>M2<NAME>REFUSE FEE</STMTTRN>"
        "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240106<TRNAMT>-3<FITID>M3<NAME>FEE THREE</STMTTRN>"
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240106<TRNAMT>-4<FITID>M4<NAME>RULE FOUR</STMTTRN>"
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240106<TRNAMT>-5<FITID>M5<NAME>RULE REFUSE</STMTTRN>"))});
    EXPECT_EQ(Movements("M1"), "BANK -1.00 IMPORT, CHARGES 1.00 IMPORT");
    EXPECT_EQ(Movements("M2"), "");
    EXPECT_EQ(Movements("M3"), "BANK -3.00 IMPORT, CHARGES 3.00 IMPORT");
    EXPECT_EQ(Movements("M4"), "BANK -4.00 BNK, RENT 4.00 BNK");
    EXPECT_EQ(Movements("M5"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE FITID IN ('M2', 'M5')"), 2);   // parked, or still parked
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 2);
    // The headers of M1, M3 and M4. Had the refusal undone only the movement, M2 and M5 would have
    // left headers without movements and the count would be five.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Transactions"), 3);
    // Shown once each transaction has ended: one for the run, one for the rule's bracket.
    EXPECT_EQ(dialogs->messages.size(), 2) << dialogs->messages.join("\n").toStdString();
    for (const QString& message : std::as_const(dialogs->messages))
        EXPECT_TRUE(message.contains("refused by the test")) << message.toStdString();
    ExpectSoundBooks();
}

TEST_P(ImportPage, KnownListPicksAndProcessKnown)
{
    ccImportOFX page;
    page.ImportOFX({File("bank.ofx", Statement("BANK", kLines))});
    ASSERT_EQ(page.lbI1->ListCount(), 3);   // no rules: acme, tesco and the corner shop parked
    // The row is looked up by its payee, in column 6, and not assumed, because the list is sorted.
    // Of the other columns, 8 is the Posting and 9 the Filter tick.
    int tesco = -1;
    for (int row = 0; row < page.lbI1->ListCount(); ++row) {
        if (page.lbI1->CellValueAsString(row, 6) == "TESCO")
            tesco = row;
    }
    ASSERT_GE(tesco, 0);
    // The handler is called directly with the line's own account in small letters. Posting a line
    // to the account it came from is refused whatever the case, with a message, and nothing is
    // stored in the cell or in ImpTrans.
    page.lbI1_CellPopUpChanged(tesco, 8, "bank", "");
    EXPECT_EQ(dialogs->messages, QStringList{ccImportOFX::kSameAccount});
    EXPECT_EQ(page.lbI1->CellValueAsString(tesco, 8), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE PostTo <> ''"), 0);

    // Two steps stand for one pick by the user: the first puts the value in the cell, the second
    // runs the handler that stores it in ImpTrans. The handler is needed, because processing works
    // from the stored Posting.
    page.lbI1->CellPopupValue(tesco, 8, "RENT");
    page.lbI1_CellPopUpChanged(tesco, 8, "RENT", "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE PostTo = 'RENT'"), 1);
    // The tick asks for a rule to be saved along with the posting: the line's account, its payee
    // as the filter text, and the picked account. The query on ImpFilters below looks for exactly
    // that row.
    page.lbI1->CellValue(tesco, 9, true);
    page.ProcessKnown();
    EXPECT_EQ(Movements("P1"), "BANK -40.00 BNK, RENT 40.00 BNK");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpFilters WHERE OriginAcct = 'BANK' AND FilterText = 'TESCO' AND PostTo = 'RENT'"), 1);
    EXPECT_EQ(page.lbI1->ListCount(), 2);
    ExpectSoundBooks();

    // Ticks are lost when the page is rebuilt.
    page.lbI1->CellValue(0, 9, true);
    // Calls the handler for the Unknown tab, which fills both lists again from the database. A
    // tick lives only in the grid, so it does not survive, while a Posting would, being stored
    // with its line.
    page.TabPanel1_Change(0);
    EXPECT_FALSE(page.lbI1->CellValueAsBoolean(0, 9));
}

TEST_P(ImportPage, QIFThroughTheChooser)
{
    ccImportOFX page;
    const QString file = QStringLiteral(KELVORA_TEST_FIXTURES "/import/cp1252.qif");
    // A QIF statement does not name its account, so the page asks through this hook, which the
    // test replaces to keep a dialog from opening. An empty answer means none was chosen: the
    // import stops with a message before a line is parked.
    page.ChooseAccount = [](QWidget*) { return QString(); };
    page.ImportQIF({file});
    EXPECT_EQ(dialogs->messages, QStringList{ccImportOFX::kNoQIFAccount});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 0);

    page.ChooseAccount = [](QWidget*) { return QStringLiteral("CARD"); };
    page.ImportQIF({file});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE AcctID = 'CARD'"), 3);
    const auto before = Counts();
    // QIF lines bring no bank id as OFX lines do with FITID, so this shows that a repeated
    // statement is still recognised when the file itself gives no id.
    page.ImportQIF({file});
    EXPECT_EQ(Counts(), before);
    ExpectSoundBooks();
}

// After an import the page shows the list its lines went to, with their count, whichever tab
// was shown; an import that parks nothing leaves the tab as it was.
TEST_P(ImportPage, AfterAnImportThePageShowsTheListItsLinesWentTo)
{
    ccImportOFX page;
    page.Update();
    const QString qif = QStringLiteral(KELVORA_TEST_FIXTURES "/import/cp1252.qif");
    // One import and what the page should show after it. The lambdas hold the page by reference
    // and the cases share one book, so each expected count includes the lines parked by the cases
    // before it, and their order matters.
    struct Case
    {
        const char* what;
        int shownBefore;
        std::function<void()> import;
        int shown;
        QString unknown;
        QString known;
    };
    // The QIF file parks 3 known lines. ELSEWHERE then parks 4 of kLines as unknown, with only the
    // zero line left out. BANK posts its fee and parks 3, making 6 known. Those carry the same
    // FITIDs as the ELSEWHERE lines and are still taken, so a repeat is a repeat only within one
    // account. The last case adds nothing and leaves the tab at 2.
    const Case cases[] = {
        {"a QIF statement of an account of the chart, from the Unknown tab", 0,
         [&] {
             page.ChooseAccount = [](QWidget*) { return QStringLiteral("CARD"); };
             page.ImportQIF({qif});
         },
         1, "0", "3"},
        {"an OFX statement of an account the chart lacks, from the Known tab", 1,
         [&] { page.ImportOFX({File("other.ofx", Statement("ELSEWHERE", kLines))}); }, 0, "4", "3"},
        {"an OFX statement of an account of the chart, from the Filters tab", 2,
         [&] { page.ImportOFX({File("bank.ofx", Statement("BANK", kLines))}); }, 1, "4", "6"},
        {"the same statement again, which parks nothing", 2,
         [&] { page.ImportOFX({File("bank.ofx", Statement("BANK", kLines))}); }, 2, "4", "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page.TabPanel1->setCurrentIndex(c.shownBefore);
        c.import();
        EXPECT_EQ(page.TabPanel1->currentIndex(), c.shown);
        EXPECT_EQ(page.lblNum1->text(), c.unknown);
        EXPECT_EQ(page.lblNum2->text(), c.known);
    }
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
}

TEST_P(ImportPage, ASavepointInsideATransactionUndoesOnlyItsOwnWork)
{
    {
        // The inner blocks open savepoints within this transaction. The first ends without a
        // Commit, so its destructor undoes "undone" alone; the second releases its savepoint, and
        // "released" then waits for the outer Commit together with "kept". Without that outer
        // Commit all three rows would be lost.
        DBTransaction outer;
        ASSERT_TRUE(outer.IsOpen());
        imDB::db->SQLExecute("INSERT INTO ImpFilters (OriginAcct, FilterText, PostTo) VALUES ('A', 'kept', 'B')");
        {
            DBTransaction inner;
            ASSERT_TRUE(inner.IsNested());
            imDB::db->SQLExecute("INSERT INTO ImpFilters (OriginAcct, FilterText, PostTo) VALUES ('A', 'undone', 'B')");
        }
        {
            DBTransaction inner;
            imDB::db->SQLExecute("INSERT INTO ImpFilters (OriginAcct, FilterText, PostTo) VALUES ('A', 'released', 'B')");
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_TRUE(outer.Commit());
    }
    // The depth is shared by all transactions, so a level left over here would make the next one
    // nested, and its Commit would then write nothing for good.
    EXPECT_EQ(DBTransaction::Depth(), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpFilters WHERE FilterText IN ('kept', 'released')"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpFilters WHERE FilterText = 'undone'"), 0);
}

TEST_P(ImportPage, PayeeRules)
{
    struct Case
    {
        const char* name;
        std::vector<std::array<const char*, 3>> rules;   // origin, text, post to
        QByteArray payee;
        QString pick;          // a Posting picked by hand before the rules run
        QString postedTo;      // empty: stays parked
        qint64 parked;         // lines of the statement left on the page
    };
    // A rule takes a line in two ways: by the line's account and payee, or by a Posting already on
    // the line that equals the rule's own. The rule for CARD and "NOTHING" fits neither the
    // account nor the payee "ANY", and still posts the line because CHARGES was picked. Where the
    // payee matches, the rule's account replaces the picked one.
    const Case cases[] = {
        {"a quote in the filter text", {{"BANK", "O'BRIEN", "RENT"}}, "MR O'BRIEN", "", "RENT", 0},
        {"a payee in lower case", {{"BANK", "TESCO", "RENT"}}, "tesco metro", "", "RENT", 0},
        {"two rules that both match: the first made wins", {{"BANK", "TESCO", "RENT"}, {"BANK", "METRO", "CHARGES"}},
         "TESCO METRO", "", "RENT", 0},
        {"a Posting picked by hand is re-pointed", {{"BANK", "TESCO", "RENT"}}, "TESCO", "CHARGES", "RENT", 0},
        {"a Posting picked by hand is posted by a rule of that account", {{"CARD", "NOTHING", "CHARGES"}}, "ANY", "CHARGES",
         "CHARGES", 0},
        {"an empty filter text matches every line", {{"BANK", "", "RENT"}}, "WHATEVER", "", "RENT", 0},
        {"a rule to an account outside the chart is skipped", {{"BANK", "TESCO", "GONE"}}, "TESCO", "", "", 1},
        {"no rule matches", {{"BANK", "SHELL", "RENT"}}, "TESCO", "", "", 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Only the rules are cleared between cases. The lines of cases that stay parked remain in
        // ImpTrans, so each case takes a new FITID, which also keeps its line from being dropped
        // as a repeat, and counts by that FITID alone.
        imDB::db->SQLExecute("DELETE FROM ImpFilters");
        ccImportOFX page;
        const QByteArray fitid = "R" + QByteArray::number(++n);
        page.ImportOFX({File("rules.ofx", Statement("BANK", "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240301<TRNAMT>-9<FITID>"
                                                                + fitid + "<NAME>" + c.payee + "</STMTTRN>"))});
        // The import runs while there are no rules, so the line must be waiting here. Made
        // earlier, the rules would have been applied by the import itself, leaving no parked line
        // on which to set a Posting by hand.
        ASSERT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE FITID = '" + fitid + "'"), 1) << c.name;
        if (!c.pick.isEmpty())
            imDB::db->SQLExecute("UPDATE ImpTrans SET PostTo = ? WHERE FITID = ?", {c.pick, QString::fromLatin1(fitid)});
        for (const auto& r : c.rules)
            AddRule(r[0], r[1], r[2]);
        page.UpdateFilters();
        // The statement's account takes the amount as it stands and the posting account the
        // opposite: -9 gives "BANK -9.00 BNK, RENT 9.00 BNK". An empty result means that no
        // movement was written for the line.
        const QString expected = c.postedTo.isEmpty() ? QString() : "BANK -9.00 BNK, " + c.postedTo + " 9.00 BNK";
        EXPECT_EQ(Movements(QString::fromLatin1(fitid)), expected) << c.name;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE FITID = '" + fitid + "'"), c.parked)
            << c.name;
        const auto before = Counts();
        page.UpdateFilters();   // a second run posts nothing
        EXPECT_EQ(Counts(), before) << c.name;
    }
    ExpectSoundBooks();
}

TEST_P(ImportPage, AnAccountPickedFromTheMenuAsShownIsPostedAsTheBookHoldsIt)
{
    // Account names that cannot be shown as they are: a line feed together with a right-to-left
    // override, and below it a zero width space, which makes a second account that would look
    // exactly like BANK. The menu has to show such characters as escapes, while the book must
    // receive the original characters.
    const QString lines = QStringLiteral("First line\nsecond") + QChar(0x202E);
    const QString zeroWidth = QStringLiteral("BANK") + QChar(0x200B);
    AddAccount(lines, "R");
    AddAccount("R&D", "E");
    AddAccount(zeroWidth, "E");
    ccImportOFX page;
    page.ImportOFX({File("bank.ofx", Statement("BANK", kLines))});
    ASSERT_EQ(page.lbI1->ListCount(), 3);   // no rules: acme, tesco and the corner shop parked
    // The list has to be really visible, since a mouse click is sent to a point of its viewport:
    // the window is made wide enough for the Posting column, shown, waited for, and turned to the
    // Known tab.
    page.resize(1400, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.TabPanel1->setCurrentWidget(page.lbI1->parentWidget());

    // Each account as the user reads it in the menu, and the movements of its line once posted.
    struct Case { const char* payee; const char* fitid; QString account; QString shown; QString movements; };
    const Case cases[] = {
        {"acme ltd invoice 7", "A1", lines, QStringLiteral("First line\\nsecond\\u202e"),
         "BANK 250.00 BNK, " + lines + " -250.00 BNK"},
        {"TESCO", "P1", QStringLiteral("R&D"), QStringLiteral("R&D"), QStringLiteral("BANK -40.00 BNK, R&D 40.00 BNK")},
        {"CORNER SHOP", "P2", zeroWidth, QStringLiteral("BANK\\u200b"), "BANK -12.00 BNK, " + zeroWidth + " 12.00 BNK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payee);
        int row = -1;
        for (int r = 0; r < page.lbI1->ListCount(); ++r) {
            if (page.lbI1->CellValueAsString(r, 6) == QLatin1String(c.payee))
                row = r;
        }
        ASSERT_GE(row, 0);
        QStringList shown;
        // Set up before the click, because the click is what opens the menu. The texts are read
        // with iconText, which drops mnemonic marks, so "R&D" is found only if the page doubled
        // its ampersand; left single, it would have been taken as a shortcut mark.
        ChooseFromNextMenu(c.shown, [&](QMenu* menu) {
            for (QAction* a : menu->actions())
                shown << a->iconText();
        });
        const QModelIndex cell = page.lbI1->model()->index(row, 8);
        page.lbI1->scrollTo(cell);
        QTest::mouseClick(page.lbI1->viewport(), Qt::LeftButton, {}, page.lbI1->visualRect(cell).center());
        EXPECT_TRUE(shown.contains(c.shown)) << shown.join(" | ").toStdString();
        EXPECT_EQ(page.lbI1->CellValueAsString(row, 8), c.account);
        // Reads back what the pick stored, apart from what the grid holds. It must be the
        // account's id and not the escaped text of the menu, or the posting below would name an
        // account that does not exist.
        const RecordSetPtr rs = imDB::db->SQLSelect("SELECT PostTo FROM ImpTrans WHERE FITID = ?", {QString::fromLatin1(c.fitid)});
        ASSERT_TRUE(rs && !rs->AtEnd());
        EXPECT_EQ(rs->Field("PostTo").StringValue(), c.account);
    }
    page.ProcessKnown();
    for (const Case& c : cases)
        EXPECT_EQ(Movements(c.fitid), c.movements) << c.payee;
    EXPECT_EQ(page.lbI1->ListCount(), 0);
    ExpectSoundBooks();
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
}

TEST_P(ImportPage, ProcessKnownLeavesALineWhosePostingIsNoAccount)
{
    ccImportOFX page;
    page.ImportOFX({File("bank.ofx", Statement("BANK", "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240301<TRNAMT>-9<FITID>K1"
                                                       "<NAME>SHOP</STMTTRN>"))});
    ASSERT_EQ(page.lbI1->ListCount(), 1);
    page.lbI1->CellPopupValue(0, 8, "RENT");
    page.lbI1_CellPopUpChanged(0, 8, "RENT", "");
    // Changes the stored Posting behind the page, whose cell still reads RENT. The message
    // expected below names the stored value, which shows that ProcessKnown goes by the database
    // and not by what the grid displays.
    imDB::db->SQLExecute("UPDATE ImpTrans SET PostTo = 'NO SUCH ACCOUNT'");
    dialogs->messages.clear();
    page.ProcessKnown();
    EXPECT_EQ(dialogs->messages, QStringList{"NO SUCH ACCOUNT is not an account: the line stays parked."});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov"), 0);

    // A row whose line is gone meanwhile stores and posts nothing, and the page is rebuilt.
    imDB::db->SQLExecute("DELETE FROM ImpTrans");
    // The grid still has row 0 although its line was deleted. The handler has to notice that there
    // is nothing to update, must not create a line again, and refills the page so that the stale
    // row goes.
    page.lbI1_CellPopUpChanged(0, 8, "RENT", "NO SUCH ACCOUNT");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 0);
    EXPECT_EQ(page.lbI1->ListCount(), 0);
}

TEST_P(ImportPage, CancelRollsTheRunBack)
{
    ccImportOFX page;
    QByteArray lines;
    // All fifty are fees and would be posted at once, so a run stopped half way would leave
    // Transactions and AcMov changed unless it is rolled back as a whole.
    for (int i = 0; i < 50; ++i)
        lines += "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240301<TRNAMT>-1<FITID>C" + QByteArray::number(i) + "</STMTTRN>";
    const QString file = File("long.ofx", Statement("BANK", lines));
    const auto before = Counts();
    qint64 now = 0;
    // A slow clock shows the dialog; Cancel is pressed once it shows the run's work.
    WorkProgress::SetClockForTests([&now] {
        now += 100;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(w);
            if (dialog && dialog->isVisible() && dialog->labelText().startsWith("Importing"))
                dialog->cancel();
        }
        return now;
    });
    page.ImportOFX({file});
    // The clock holds a reference to the local variable now, so it has to be taken out before the
    // test returns, or the next progress dialog would use a dead variable.
    WorkProgress::SetClockForTests({});
    EXPECT_EQ(Counts(), before);
    EXPECT_EQ(DBTransaction::Depth(), 0);
    EXPECT_FALSE(page.Busy());
}

TEST_P(ImportPage, AmountsBeyondCentsArePostedInWholeCents)
{
    AddRule("BANK", "ACME", "SALES");
    ccImportOFX page;
    // Three ways of posting are tried for the same rounding: D1 and D2 by their type, D3 by the
    // payee rule, D4 by hand. D4 also needs decimal arithmetic: as a double, 7.005 lies just below
    // the half cent and would round to 7.00 instead of 7.01.
    page.ImportOFX({File("fine.ofx", Statement("BANK",
        "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240106<TRNAMT>-3.125<FITID>D1<NAME>FEE</STMTTRN>"
        "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240106<TRNAMT>12.3456<FITID>D2<NAME>REFUND</STMTTRN>"
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240107<TRNAMT>-2.3349<FITID>D3<NAME>ACME</STMTTRN>"
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240108<TRNAMT>-7.005<FITID>D4<NAME>SHOP</STMTTRN>"))});
    ASSERT_EQ(page.lbI1->ListCount(), 1);
    page.lbI1->CellPopupValue(0, 8, "RENT");
    page.lbI1_CellPopUpChanged(0, 8, "RENT", "");
    page.ProcessKnown();

    const std::array<std::pair<const char*, const char*>, 4> expected = {{
        {"D1", "BANK -3.13 IMPORT, CHARGES 3.13 IMPORT"},   // half a cent goes away from zero
        {"D2", "BANK 12.35 IMPORT, CHARGES -12.35 IMPORT"},
        {"D3", "BANK -2.33 BNK, SALES 2.33 BNK"},           // by a payee rule
        {"D4", "BANK -7.01 BNK, RENT 7.01 BNK"},            // from the Known list
    }};
    for (const auto& [fitid, movements] : expected)
        EXPECT_EQ(Movements(fitid), movements) << fitid;
    QStringList headers;
    // The header amount is stored apart from the movements, so it is checked as well: the same
    // whole cents, with the sign of the statement line. The keys follow the order of posting, the
    // two fees first, then the rule, then the pick.
    for (RecordSetPtr rs = imDB::db->SQLSelect("SELECT TrnAmount FROM Transactions ORDER BY mKey"); rs && !rs->AtEnd();
         rs->MoveNext())
        headers << rs->Field("TrnAmount").CurrencyValue().ToText(2);
    EXPECT_EQ(headers, QStringList({"-3.13", "12.35", "-2.33", "-7.01"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 0);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
    ExpectSoundBooks();
}

TEST_P(ImportPage, ATypeMapThatCannotBeUsedParksEveryLine)
{
    struct Case
    {
        const char* name;
        QByteArray text;   // empty: no file at all
    };
    const Case cases[] = {
        {"rejected", R"({"FileInfo": {"FileName": "TransTypes", "Copyright": "Someone Else"},
                        "Body": {"Transfers": [{"TranType": "FEE", "ToAccount": "CHARGES"}]}})"},
        {"damaged", R"({"FileInfo": {"FileName": "TransTypes", "Copyright": "Copyright © Aldric Software 2025"},
                       "Body": {"Transfers": [{"TranType": "FEE", )"},
        {"missing", ""},
    };
    const QString map = QDir(Common::folderJSON).filePath("TransTypes.json");
    int n = 0;
    for (const Case& c : cases) {
        // Removes the usable map that SetUp wrote, or the one from the case before; the last case
        // depends on this, as it writes none.
        QFile::remove(map);
        if (!c.text.isEmpty())
            WriteFile(map, c.text);
        dialogs->messages.clear();
        ccImportOFX page;
        const QByteArray fitid = "Y" + QByteArray::number(++n);
        page.ImportOFX({File("fee.ofx", Statement("BANK", "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240106<TRNAMT>-3.50<FITID>"
                                                              + fitid + "<NAME>BANK FEE</STMTTRN>"))});
        EXPECT_EQ(dialogs->messages.size(), 1) << c.name << ": " << dialogs->messages.join("\n").toStdString();
        EXPECT_EQ(Movements(QString::fromLatin1(fitid)), "") << c.name;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE FITID = '" + fitid + "'"), 1) << c.name;
        // The lines stay parked from case to case, so the list grows by one each time: 1, 2, then
        // 3.
        EXPECT_EQ(page.lbI1->ListCount(), n) << c.name;
    }
    ExpectSoundBooks();
}

TEST_P(ImportPage, CountsAreShownGrouped)
{
    ccImportOFX page;
    page.Update();
    EXPECT_EQ(page.lblNum1->text(), "0");
    EXPECT_EQ(page.lblNum2->text(), "0");
    // A recursive query makes the lines U1 to U1234 in one statement that both engines accept.
    // More than 999 are needed for the thousands separator to appear, and the account lies outside
    // the chart so that all of them count as unknown.
    imDB::db->SQLExecute("INSERT INTO ImpTrans (AcctID, DtPosted, FITID, Payee, TrnAmt, PostTo) "
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1234) "
                         "SELECT 'ELSEWHERE', '2024-01-02', 'U' || i, 'PAYEE', -1, '' FROM n");
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    page.Update();
    EXPECT_EQ(page.lbI->ListCount(), 1234);
    EXPECT_EQ(page.lblNum1->text(), "1,234");
    EXPECT_EQ(page.lblNum2->text(), "0");
}

TEST_P(ImportPage, ListsAreOrderedByPayeeAccountAndDate)
{
    // Each string gives account, date, FITID and payee. The rows are chosen so that the three sort
    // keys disagree: O1 has the earliest date of the known lines but comes last, since CARD
    // follows BANK, and O7 has the earliest date and the first account of the unknown ones but
    // comes last by its payee.
    for (const char* values : {"'CARD', '2024-01-01', 'O1', 'SHOP'", "'BANK', '2024-01-05', 'O2', 'SHOP'",
                               "'BANK', '2024-01-02', 'O3', 'SHOP'", "'BANK', '2024-01-09', 'O4', 'ACME'",
                               "'XB', '2024-01-03', 'O5', 'SHOP'", "'XA', '2024-01-04', 'O6', 'SHOP'",
                               "'XA', '2024-01-01', 'O7', 'ZED'"})
        imDB::db->SQLExecute(QStringLiteral("INSERT INTO ImpTrans (AcctID, DtPosted, FITID, Payee, TrnAmt, PostTo) "
                                            "VALUES (%1, -1, '')").arg(values));
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    ccImportOFX page;
    page.Update();
    auto fitids = [](SpecialListbox* list) {
        QStringList out;
        for (int row = 0; row < list->ListCount(); ++row)
            out << list->CellValueAsString(row, 2);
        return out;
    };
    EXPECT_EQ(fitids(page.lbI1), QStringList({"O4", "O3", "O2", "O1"}));
    EXPECT_EQ(fitids(page.lbI), QStringList({"O6", "O5", "O7"}));
}

TEST_P(ImportPage, TabsRefreshWhatTheyShow)
{
    ccImportOFX page;
    page.ImportOFX({File("bank.ofx", Statement("BANK", kLines))});
    ASSERT_EQ(page.lbI1->ListCount(), 3);
    // The import shows the list its lines went to.
    ASSERT_EQ(page.TabPanel1->currentIndex(), 1);
    // Goes to the Unknown tab before the changes, since choosing that tab refills the lists; done
    // after them, it would already have shown the new line. It also makes the next choice of Known
    // a real change of tab.
    page.TabPanel1->setCurrentIndex(0);
    // Changes made behind the page's back.
    imDB::db->SQLExecute("INSERT INTO ImpTrans (AcctID, DtPosted, FITID, Payee, TrnAmt, PostTo) "
                         "VALUES ('BANK', '2024-02-01', 'T1', 'LATE', -1, '')");
    AddRule("BANK", "LATE", "RENT");
    page.lbI1->CellValue(0, 9, true);

    page.TabPanel1->setCurrentIndex(1);   // "Known": nothing is rebuilt
    EXPECT_EQ(page.lbI1->ListCount(), 3);
    EXPECT_TRUE(page.lbI1->CellValueAsBoolean(0, 9));
    EXPECT_EQ(page.lblNum2->text(), "3");
    EXPECT_EQ(page.Filters->lbF->ListCount(), 0);

    page.TabPanel1->setCurrentIndex(2);   // "Filters": only the rule list
    EXPECT_EQ(page.Filters->lbF->ListCount(), 1);
    EXPECT_EQ(page.lbI1->ListCount(), 3);

    page.TabPanel1->setCurrentIndex(0);   // "Unknown": both lists and counts
    EXPECT_EQ(page.lbI1->ListCount(), 4);
    EXPECT_EQ(page.lblNum2->text(), "4");
    page.TabPanel1->setCurrentIndex(1);
    for (int row = 0; row < page.lbI1->ListCount(); ++row)
        EXPECT_FALSE(page.lbI1->CellValueAsBoolean(row, 9)) << row;   // ticks lost with the rebuild
    // The rule for LATE fits T1, yet choosing tabs, even the Filters tab, only shows things. Rules
    // post lines after an import or when the user asks for it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE FITID = 'T1'"), 1);   // no rule was applied
    ExpectSoundBooks();
}

TEST_P(ImportPage, AnUnknownLineBecomesKnownWhenItsAccountIsAdded)
{
    ccImportOFX page;
    page.ImportOFX({File("new.ofx", Statement("NEWACCT", "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240301<TRNAMT>-9<FITID>N1"
                                                         "<NAME>SHOP</STMTTRN>"))});
    ASSERT_EQ(page.lbI->ListCount(), 1);
    EXPECT_EQ(page.lbI1->ListCount(), 0);
    EXPECT_EQ(page.lbI->CellValueAsString(0, 8), "");
    // A line of an account outside the chart cannot be posted, so its Posting cell offers no
    // choices and no column may be edited. The Known list further down offers both the Posting and
    // the tick.
    EXPECT_EQ(page.lbI->DropList(0, 8), "");   // plain text, and nothing editable
    for (int column = 0; column < page.lbI->ColumnCount(); ++column)
        EXPECT_NE(page.lbI->ColEdit().value(column), "Y") << column;

    // Only the chart changes; the parked line is not touched. Which list it belongs to is worked
    // out anew whenever the lists are filled, so the same N1 appears under Known once the Unknown
    // tab is chosen again.
    AddAccount("NEWACCT", "B");
    page.TabPanel1->setCurrentIndex(1);
    EXPECT_EQ(page.lbI->ListCount(), 1);      // not until the "Unknown" tab is chosen again
    page.TabPanel1->setCurrentIndex(0);
    EXPECT_EQ(page.lbI->ListCount(), 0);
    ASSERT_EQ(page.lbI1->ListCount(), 1);
    EXPECT_EQ(page.lbI1->CellValueAsString(0, 2), "N1");
    EXPECT_NE(page.lbI1->DropList(0, 8), "");
    EXPECT_EQ(page.lbI1->ColEdit().value(8), "Y");
    EXPECT_EQ(page.lbI1->ColEdit().value(9), "Y");
    EXPECT_EQ(page.lblNum1->text(), "0");
    EXPECT_EQ(page.lblNum2->text(), "1");
}

TEST_P(ImportPage, ProcessKnownCases)
{
    struct Case
    {
        const char* name;
        QString postTo;          // picked before the press
        bool tick;
        bool removeAccount;      // the line's account leaves the chart after the page was filled
        QString posted;          // the movements written; empty: stays parked
        qint64 parked;           // the line's rows left in ImpTrans
        qint64 rules;            // rules saved by the press
    };
    // The tick saves a rule only when the line is really posted. Without a Posting there is
    // nothing for the rule to point to, and when the line's own account has gone, the line stays
    // parked even with both a Posting and a tick. Neither case gives a message.
    const Case cases[] = {
        {"a Filter tick saves a rule", "RENT", true, false, "SHOPS -9.00 BNK, RENT 9.00 BNK", 0, 1},
        {"no tick, no rule", "RENT", false, false, "SHOPS -9.00 BNK, RENT 9.00 BNK", 0, 0},
        {"an empty Posting with a tick: nothing", "", true, false, "", 1, 0},
        {"an account removed from the chart", "RENT", true, true, "", 1, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The last two cases leave their line parked, so waiting lines and rules are cleared each
        // time. The account is added anew because a case may have deleted it, and is removed again
        // at the end of the loop so that the next addition does not meet it.
        imDB::db->SQLExecute("DELETE FROM ImpFilters");
        imDB::db->SQLExecute("DELETE FROM ImpTrans");
        AddAccount("SHOPS", "B");
        ccImportOFX page;
        const QString fitid = QStringLiteral("K%1").arg(++n);
        page.ImportOFX({File("known.ofx", Statement("SHOPS", "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240301<TRNAMT>-9<FITID>"
                                                             + fitid.toLatin1() + "<NAME>Corner Shop</STMTTRN>"))});
        ASSERT_EQ(page.lbI1->ListCount(), 1) << c.name;
        if (!c.postTo.isEmpty()) {
            page.lbI1->CellPopupValue(0, 8, c.postTo);
            page.lbI1_CellPopUpChanged(0, 8, c.postTo, "");
        }
        page.lbI1->CellValue(0, 9, c.tick);
        if (c.removeAccount)
            imDB::db->SQLExecute("DELETE FROM Accounts WHERE acctID = 'SHOPS'");
        page.ProcessKnown();
        EXPECT_EQ(Movements(fitid), c.posted) << c.name;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE FITID = '" + fitid + "'"), c.parked) << c.name;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpFilters WHERE OriginAcct = 'SHOPS' AND FilterText = 'Corner Shop' "
                        "AND PostTo = 'RENT'"), c.rules) << c.name;
        // The query above looks for the expected rule; this one counts all rules, so that a rule
        // saved with other contents does not pass unseen.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpFilters"), c.rules) << c.name;
        imDB::db->SQLExecute("DELETE FROM Accounts WHERE acctID = 'SHOPS'");
    }
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
}

TEST_P(ImportPage, ProcessKnownTakesUnknownRowsWhoseAccountNowExists)
{
    ccImportOFX page;
    page.ImportOFX({File("later.ofx", Statement("LATER", "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240301<TRNAMT>-9<FITID>L1"
                                                         "<NAME>PICKED</STMTTRN>"
                                                         "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240301<TRNAMT>-8<FITID>L2"
                                                         "<NAME>NOT PICKED</STMTTRN>"))});
    ASSERT_EQ(page.lbI->ListCount(), 2);
    // The Posting is set in the database because the Unknown list does not let the user pick one.
    // The Update after it brings the value into the grid, with the line still unknown at that
    // moment.
    imDB::db->SQLExecute("UPDATE ImpTrans SET PostTo = 'RENT' WHERE FITID = 'L1'");
    page.Update();
    AddAccount("LATER", "B");   // the page is not rebuilt: both rows stand on the "Unknown" list
    ASSERT_EQ(page.lbI->ListCount(), 2);
    // Takes rows from both lists and checks their accounts against the chart as it is now. L1 is
    // posted from the Unknown list since LATER exists and a Posting is stored; L2 has none and
    // waits, moving to Known when the page is filled again.
    page.ProcessKnown();
    EXPECT_EQ(Movements("L1"), "LATER -9.00 BNK, RENT 9.00 BNK");
    EXPECT_EQ(Movements("L2"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 1);
    EXPECT_EQ(page.lbI1->ListCount(), 1);   // rebuilt: the other line is now known
    EXPECT_EQ(page.lbI->ListCount(), 0);
    ExpectSoundBooks();
}

TEST_P(ImportPage, TheFileDialogsStartOneRun)
{
    ccImportOFX page;
    page.Update();
    const auto before = Counts();
    // With no answer queued, the recorded dialog returns no files, as when the user cancels. The
    // titles checked below prove that both dialogs were asked for.
    page.btnOFX_Action();   // cancelled
    page.btnQIF_Action();
    EXPECT_EQ(Counts(), before);
    EXPECT_EQ(page.lbI1->ListCount(), 0);
    EXPECT_EQ(dialogs->dialogTitles, QStringList({"Import OFX File(s)", "Import QIF File(s)"}));

    // Three files in the dialog's order: the same FITID in the second and the third is taken once,
    // from the second.
    dialogs->openAnswers.push_back({File("a.ofx", Statement("BANK", "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240301<TRNAMT>-1"
                                                                   "<FITID>T1<NAME>FIRST</STMTTRN>")),
                                    File("b.ofx", Statement("BANK", "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240301<TRNAMT>-2"
                                                                   "<FITID>T2<NAME>SECOND</STMTTRN>")),
                                    File("c.ofx", Statement("BANK", "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240301<TRNAMT>-3"
                                                                   "<FITID>T2<NAME>THIRD</STMTTRN>"))});
    page.btnOFX_Action();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE FITID = 'T2' AND Payee = 'SECOND'"), 1);
    EXPECT_EQ(page.lbI1->ListCount(), 2);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
    ExpectSoundBooks();
}

// A disk image or a video chosen in either file dialog, far larger than any statement, is told
// by its name and size through the page's message and imports nothing, and the page goes on to
// import the next statement chosen. The files are sparse and take no disk.
TEST_P(ImportPage, AFileTooLargeForAStatementIsToldAndThePageGoesOn)
{
    ccImportOFX page;
    page.ChooseAccount = [](QWidget*) { return QStringLiteral("BANK"); };
    page.Update();
    const auto before = Counts();
    // The second name holds a right-to-left override, which would make its ending read backwards
    // on the screen; the message has to show it as an escape. Each path is queued as one answer,
    // so the OFX dialog takes the first and the QIF dialog the second.
    for (const char* name : {"disk.ofx", "disk\u202Egpj.qif"}) {
        const QString path = QDir(home.path()).filePath(QString::fromUtf8(name));
        QFile file(path);
        // The cast comes before the shift because 1 << 40 does not fit an int. The size is 2 to
        // the power of 40 bytes, which the message gives as 1.0 TB. Only the length is set and
        // nothing is written.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 40)) << name;
        dialogs->openAnswers.push_back({path});
    }
    page.btnOFX_Action();
    page.btnQIF_Action();
    const QString tooLarge = QStringLiteral(": the file is 1.0 TB, larger than a statement can be, so it is not a statement. "
                                            "Nothing was imported.");
    EXPECT_EQ(dialogs->messages, QStringList({"disk.ofx" + tooLarge, "disk\\u202egpj.qif" + tooLarge}));
    EXPECT_EQ(Counts(), before);
    EXPECT_FALSE(page.Busy());
    EXPECT_EQ(DBTransaction::Depth(), 0);

    dialogs->messages.clear();
    dialogs->openAnswers.push_back({File("bank.ofx", Statement("BANK", kLines))});
    page.btnOFX_Action();
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
    EXPECT_EQ(Movements("F1"), "BANK -3.50 IMPORT, CHARGES 3.50 IMPORT");
    EXPECT_EQ(page.lbI1->ListCount(), 3);
    ExpectSoundBooks();
}

// Waiting lines or the chart unreadable: no line is listed under the wrong state, no count is
// shown, the database's message is shown once, and the lines are all there once the table is back.
TEST_P(ImportPage, AnUnreadableTableListsNoLineAndGivesOneMessage)
{
    // One line for each list, so that a failure that moved a line to the other list, or counted it
    // there, would show. With the chart unreadable, for instance, K1 must not turn up as unknown.
    for (const char* values : {"'BANK', '2024-01-01', 'K1', 'SHOP'", "'ELSEWHERE', '2024-01-02', 'U1', 'SHOP'"})
        imDB::db->SQLExecute(QStringLiteral("INSERT INTO ImpTrans (AcctID, DtPosted, FITID, Payee, TrnAmt, PostTo) "
                                            "VALUES (%1, -1, '')").arg(values));
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    ccImportOFX page;
    for (const char* table : {"Accounts", "ImpTrans"}) {
        dialogs->messages.clear();
        imDB::db->SQLExecute(QStringLiteral("ALTER TABLE %1 RENAME TO %1Away").arg(table));
        ASSERT_FALSE(imDB::db->Error()) << table;
        page.Update();
        EXPECT_EQ(page.lbI->ListCount(), 0) << table;
        EXPECT_EQ(page.lbI1->ListCount(), 0) << table;
        // An empty label, not "0": a zero would tell the user that no lines are waiting, when in
        // truth they could not be read.
        EXPECT_EQ(page.lblNum1->text(), "") << table;
        EXPECT_EQ(page.lblNum2->text(), "") << table;
        ASSERT_EQ(dialogs->messages.size(), 1) << table << ": " << dialogs->messages.join("|").toStdString();
        EXPECT_TRUE(dialogs->messages[0].startsWith("Database Error.\n")) << table;

        imDB::db->SQLExecute(QStringLiteral("ALTER TABLE %1Away RENAME TO %1").arg(table));
        ASSERT_FALSE(imDB::db->Error()) << table;
        page.Update();
        EXPECT_EQ(page.lbI->ListCount(), 1) << table;
        EXPECT_EQ(page.lbI1->ListCount(), 1) << table;
        EXPECT_EQ(page.lblNum1->text(), "1") << table;
        EXPECT_EQ(dialogs->messages.size(), 1) << table;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 2);
}

// The room the COMMIT of a run is left after its last line is written, in a child, swept from
// none to enough: the heap is filled but for a stretch of that many bytes, and all of it is handed
// back once the run looks in the book. Below what the COMMIT needs to be sent, the transaction stays open and is rolled back,
// or owed a rollback that a later transaction's first statement makes, so that it writes its own
// line alone. On PostgreSQL there is room between, where the server commits and its answer is
// refused room: the run looks in the book, finds its lines, and tells them imported, and the page
// runs the payee rules on them as on any written run (a rule posts the payees "SHOP 1…").
TEST_P(ImportPage, ARunIsToldAsTheBookHoldsItWhateverRoomItsCommitIsLeft)
{
    if (!kAddressSpaceLimits)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    // Hides the statement text of the same name at the top of the file; in this test kLines is a
    // number.
    constexpr int kLines = 40;
    const QString ofx = File("bank.ofx", LongStatement::OFXOfLines(kLines));
    const QString transTypes = QDir(Common::folderJSON).filePath("TransTypes.json");
    AddRule("BANK", "SHOP 1", "RENT");
    // Read by the parent before any child starts, since the run takes the chart as an argument; it
    // then costs the child no room while its memory is limited.
    const QSet<QString> chart = DBModule::CaselessIDs(DBModule::AllAccounts());
    const QString noRoom = QStringLiteral("bank.ofx: the statement lines are more than the memory left to import them; "
                                          "close other programs and import them again. Nothing was imported.");
    QList<qint64> room;
    // Steps of 32 bytes up to 992, then doubling from 1024 to 65536: fine where the outcome may
    // change from one small allocation to the next, coarse where the commit has more than it
    // needs.
    for (qint64 bytes = 0; bytes < 1024; bytes += 32)
        room << bytes;
    room << 1024 << 2048 << 4096 << 8192 << 16384 << 32768 << 65536;
    int notWritten = 0;
    int inDoubt = 0;
    int written = 0;
    for (const qint64 bytes : room) {
        SCOPED_TRACE(QStringLiteral("%1 bytes left to the commit").arg(bytes).toStdString());
        // Each amount is tried in a process of its own, so a limit on memory or a crash cannot
        // harm the test itself. The child opens the book for itself and hands back lines of text:
        // the state, whether the run looked in the book, the posted and parked counts, then the
        // messages.
        const ChildEnd end = InChild([&] {
            if (!OpenTheBookInChild())
                return QByteArray("the book did not open");
            ImportRun::Lines lines;
            QStringList messages;
            if (!ImportRun::ReadStatements({ofx}, false, QString(), lines, messages))
                return messages.join('\n').toUtf8();
            Ballast ballast;
            bool limited = false;
            bool looked = false;
            // The progress callback marks the moments of the run. The first call with done equal
            // to total comes after the last line is written, just before the COMMIT, and there the
            // room is taken. A later call with done at 0 means the run has begun to look in the
            // book, and everything is given back. The flag limited keeps the first step from
            // happening twice.
            const ImportRun::Outcome outcome = ImportRun::Run(lines, transTypes, chart, [&](qint64 done, qint64 total) {
                if (!limited && done == total) {
                    // The limit is set at the size the process has now, so it cannot grow; the
                    // ballast then uses up the free heap except for the given bytes. Both are
                    // needed: under the limit alone the COMMIT could still be served from free
                    // heap.
                    limited = LimitAddressSpace(ProcessFigure("VmSize"), 0);
                    ballast.Fill(size_t(bytes));
                } else if (limited && done == 0) {
                    looked = true;
                    ballast.GiveAll();
                    LimitAddressSpace(0, RLIM_INFINITY);
                }
                return true;
            });
            // Done again because the callback gives the room back only if the run looks in the
            // book. Making the report and the second transaction needs memory in any case.
            ballast.GiveAll();
            LimitAddressSpace(0, RLIM_INFINITY);
            QStringList told{outcome.Written() ? "written" : outcome.state == ImportRun::State::Unknown ? "unknown"
                                                                                                      : "not written",
                             looked ? "looked" : "not looked", QString::number(outcome.posted),
                             QString::number(outcome.parked)};
            told << outcome.messages;
            if (outcome.Written()) {
                // As the page does after a written run.
                ccImportOFX page;
                page.UpdateFilters();
            } else {
                // Tries the connection after a failed run. If the run's transaction were still
                // open underneath, this Commit would write its forty lines too; the parent
                // therefore expects to find the line LATER and no other.
                DBTransaction later;
                DBImpTrans line;
                line.AcctID = "BANK";
                line.FITID = "LATER";
                if (!later.IsOpen() || !line.SaveData() || !later.Commit())
                    told << "the later transaction failed";
            }
            return (told + dialogs->messages).join('\n').toUtf8();
        });
        ASSERT_TRUE(end.Normal()) << end.Described().toStdString();
        const QStringList told = QString::fromUtf8(end.told).split('\n');
        const qint64 parked = Count("SELECT COUNT(*) FROM ImpTrans");
        const qint64 movements = Count("SELECT COUNT(*) FROM AcMov");
        if (told.front() == "written") {
            ++(told[1] == "looked" ? inDoubt : written);
            // The list runs to the end, so it also proves that no message follows the counts: none
            // posted by the run itself, forty parked. The rule posted its lines only afterwards,
            // in UpdateFilters.
            EXPECT_EQ(told.mid(2), QStringList({"0", QString::number(kLines)}));
            // Eleven lines of the rule's payees posted, each in two movements; the rest still parked.
            EXPECT_EQ(parked, kLines - 11);
            EXPECT_EQ(movements, 22);
        } else {
            ++notWritten;
            EXPECT_EQ(told, QStringList({"not written", "not looked", "0", "0", noRoom}));
            EXPECT_EQ(parked, 1);
            EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE FITID = 'LATER'"), 1);
            EXPECT_EQ(movements, 0);
        }
        // Clears what the child wrote, since the next child imports the same file and would find
        // every line to be a repeat.
        imDB::db->SQLExecute("DELETE FROM ImpTrans");
        imDB::db->SQLExecute("DELETE FROM AcMov");
        imDB::db->SQLExecute("DELETE FROM Transactions");
    }
    // Guards the sweep itself: unless the room reaches from too little to enough, the checks
    // inside the loop would have tried only one of the outcomes.
    EXPECT_GT(notWritten, 0);
    EXPECT_GT(written, 0);
    // Only a server can commit a run and lose the answer.
    if (GetParam() == 2)
        EXPECT_GT(inDoubt, 0);
    else
        EXPECT_EQ(inDoubt, 0);
}

// On a server the book's pages are the server's: a book in a file is where the program's room runs out.
using ImportPageInAFile = ImportPage;

// Room refused once a run is written, while the payee rules run or the lists are filled, at
// every few MB left to the rest of the import: the program goes on, the lines stay in the book,
// and what could not be done after is told in words naming the file.
TEST_P(ImportPageInAFile, RoomRefusedAfterAWrittenRunIsToldNamingTheFile)
{
    if (!kAddressSpaceLimits)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    constexpr int kLines = 3000;
    const QString ofx = File("bank.ofx", LongStatement::OFXOfLines(kLines));
    AddRule("BANK", "SHOP 1", "RENT");
    // The lines the rule posts when it runs: of the payees "SHOP 1", "SHOP 10" to "SHOP 19" and "SHOP 100" to "SHOP 199".
    qint64 ruled = 0;
    // The payees repeat every 700 lines, and each round has 1 + 10 + 100 = 111 that begin with
    // "SHOP 1". 3000 lines make four rounds and 200 lines more, which again hold all 111, so the
    // count is 555 and 2445 lines stay parked once the rule has run.
    for (int i = 0; i < kLines; ++i) {
        if (QStringLiteral("SHOP %1").arg(i % 700).startsWith(QStringLiteral("SHOP 1")))
            ++ruled;
    }
    // What the page tells when room is refused after the run: the rules, the lists, or anything
    // else (the words themselves, a list's view) left undone.
    const QString rules = QStringLiteral("bank.ofx: the statement lines were imported, but the memory left was too little "
                                         "to apply the payee rules to them; close other programs, then press Process on "
                                         "the Filters tab.");
    const QString lists = QStringLiteral("bank.ofx: the statement lines were imported, but the memory left was too little "
                                         "to list them; close other programs, then choose the Unknown tab to list them.");
    const QString unfinished = QStringLiteral("bank.ofx: the memory left was too little to finish the import; close other "
                                              "programs, then choose the Unknown tab to see which lines are in the book.");
    int whole = 0;
    int refused = 0;
    // Twenty-one children, from no room at all to 40 MB. The place where memory gives out shifts
    // with the amount, so the sweep meets the rules, the lists and the steps between without
    // having to name the exact spot.
    for (int mb = 0; mb <= 40; mb += 2) {
        SCOPED_TRACE(QStringLiteral("%1 MB left after the run").arg(mb).toStdString());
        const ChildEnd end = InChild([&] {
            if (!OpenTheBookInChild())
                return QByteArray("the book did not open");
            ccImportOFX page;
            Show(page);
            Ballast ballast;
            // The page calls this hook once the run is written. The limit is first set at the
            // present size so that the ballast can use up the free heap without the process
            // growing, then raised by the megabytes under test, which are all that the rules and
            // the lists have left.
            page.RunWritten = [&] {
                if (const qint64 held = ProcessFigure("VmSize"); held > 0 && LimitAddressSpace(held, 0)) {
                    ballast.Fill();
                    LimitAddressSpace(held, quint64(mb) << 20);
                }
            };
            page.ImportOFX({ofx});
            // The room the test took is given back before the window paints what the page did.
            ballast.GiveAll();
            LimitAddressSpace(0, RLIM_INFINITY);
            QApplication::processEvents();
            return (QStringList{page.lblNum1->text(), page.lblNum2->text()} + dialogs->messages).join('\n').toUtf8();
        });
        ASSERT_TRUE(end.Normal()) << end.Described().toStdString();
        const QStringList told = QString::fromUtf8(end.told).split('\n');
        ASSERT_GE(told.size(), 2) << end.told.toStdString();
        const qint64 parked = Count("SELECT COUNT(*) FROM ImpTrans");
        // A posted line has two movements, one for the statement's account and one for the rule's,
        // so half the movements is the number of lines posted.
        const qint64 posted = Count("SELECT COUNT(*) FROM AcMov") / 2;
        const QStringList messages = told.mid(2);
        for (const QString& message : messages)
            EXPECT_TRUE(message == rules || message == lists || message == unfinished) << message.toStdString();
        // Every line is in the book, parked or posted by the rule; the rule posts all its lines or none.
        EXPECT_EQ(parked + posted, kLines);
        EXPECT_TRUE(posted == 0 || posted == ruled) << posted;
        // The messages may not be silent about a rule that did not run: nothing posted with no
        // message would leave the user thinking that the rules had been applied.
        EXPECT_TRUE(posted > 0 || !messages.isEmpty()) << "the rule was left undone untold";
        // The lists count what is parked, or show no count at all.
        const bool unlisted = messages.contains(lists) || messages.contains(unfinished);
        // If the lists could not be filled, both labels must be empty; otherwise they agree with
        // the book, grouped in the English manner: 2445 parked lines read "2,445", or "3,000" when
        // the rules were left undone.
        EXPECT_EQ(told.mid(0, 2), unlisted ? QStringList({"", ""})
                                           : QStringList({"0", QLocale(QLocale::English).toString(parked)}));
        whole += messages.isEmpty();
        refused += !messages.isEmpty();
        imDB::db->SQLExecute("DELETE FROM ImpTrans");
        imDB::db->SQLExecute("DELETE FROM AcMov");
        imDB::db->SQLExecute("DELETE FROM Transactions");
    }
    // The room left reaches from imports left unfinished to imports done whole.
    EXPECT_GT(whole, 0);
    EXPECT_GT(refused, 0);
}

// Runs each test of the fixture once for every engine, with EngineName supplying the ending of the
// test's name. gtest pairs tests and parameters when it starts, so the test defined further down
// is included as well.
INSTANTIATE_TEST_SUITE_P(Engines, ImportPage, ::testing::Values(1, 2), EngineName);
INSTANTIATE_TEST_SUITE_P(AFile, ImportPageInAFile, ::testing::Values(1), EngineName);

} // namespace

// A rule matches its account and payee folding A-Z only, on every engine alike.
TEST_P(ImportPage, RulesFoldPlainLettersOnlyOnEveryEngine)
{
    AddAccount("ÑANDU", "B");
    struct Case
    {
        const char* name;
        QString account;   // the statement's account
        QString payee;
        QString filter;
        qint64 posted;   // movements written to the rule's account
        qint64 parked;   // lines left waiting
    };
    // Only A to Z may fold; every other letter must be equal as it stands. "Ñandú's shop" meets
    // "ÑANDú" because Ñ and ú are the same on both sides and only plain letters differ, while
    // "ñandú's shop" fails on its first letter. The same holds for account ids: "ñandu" is not
    // ÑANDU, so that line waits although its payee matches.
    const Case cases[] = {
        {"plain letters in any case", "BANK", "tesco metro", "TESCO", 1, 0},
        {"accented capitals as typed", "BANK", "ÑANDÚ'S SHOP", "ÑANDÚ", 1, 0},
        {"accented small letters are other letters", "BANK", "ñandú's shop", "ÑANDÚ", 0, 1},
        {"plain letters beside accented ones", "BANK", "Ñandú's shop", "ÑANDú", 1, 0},
        {"German sharp s is not SS", "BANK", "GROSSE STRASSE", "STRAßE", 0, 1},
        {"Turkish dotted capital I is not I", "BANK", "İSTANBUL CAFE", "ISTANBUL", 0, 1},
        {"Turkish dotless small i is not I", "BANK", "ıstanbul cafe", "ISTANBUL", 0, 1},
        {"an account id with an accented letter in small case", "ñandu", "TESCO", "TESCO", 0, 1},
        {"an account id with its plain letters in small case", "Ñandu", "tesco", "TESCO", 1, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        imDB::db->SQLExecute("DELETE FROM ImpFilters");
        imDB::db->SQLExecute("DELETE FROM ImpTrans");
        // The line is saved straight into ImpTrans and not imported, so that the account and the
        // payee reach the rules exactly as written in the case, with no decoding of a file in
        // between.
        DBImpTrans line;
        line.AcctID = c.account;
        line.DtPosted = QDate(2024, 3, 1);
        line.FITID = QStringLiteral("F%1").arg(++n);
        line.Payee = c.payee;
        line.TrnAmt = -Money("9.00");
        line.TrnType = QStringLiteral("DEBIT");
        ASSERT_TRUE(line.SaveData());
        AddRule(c.account == "BANK" ? QStringLiteral("BANK") : QStringLiteral("ÑANDU"), c.filter, "RENT");
        ccImportOFX page;
        page.UpdateFilters();
        EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), c.parked);
        // Whatever the case, no waiting line may point to RENT: a line that matches is posted and
        // leaves the table, and one that does not match must not have been given the rule's
        // account.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE PostTo = 'RENT'"), 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov WHERE AcctID = 'RENT'"), c.posted);
        // The movements of RENT are counted without a FITID, so those of this case are removed
        // before the next one counts its own.
        imDB::db->SQLExecute("DELETE FROM AcMov");
        imDB::db->SQLExecute("DELETE FROM Transactions");
    }
    ExpectSoundBooks();
}
