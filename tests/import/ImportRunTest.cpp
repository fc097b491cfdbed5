// The import run without its page, on real books: what it posts, parks and skips, and
// that a run read wrong or stopped writes nothing.
#include "support/ImportBook.h"

#include "core/Common.h"
#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/imDB.h"
#include "import/ImportRun.h"
#include "support/FailingCommit.h"
#include "support/LongStatement.h"

#include "SourcePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray Statement(const QByteArray& lines)
{
    return "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>GBP<BANKACCTFROM><BANKID><ACCTID>"
           "BANK<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>" + lines
           + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
}

const QByteArray kLines =
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>0.00<FITID>Z1<NAME>NOTHING</STMTTRN>"
    "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240106<TRNAMT>-3.50<FITID>F1<NAME>BANK FEE</STMTTRN>"
    "<STMTTRN><TRNTYPE>INT<DTPOSTED>20240107<TRNAMT>1.25<FITID>I1<NAME>INTEREST</STMTTRN>"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240108<TRNAMT>-40.00<FITID>P1<NAME>TESCO</STMTTRN>";

class ImportRunBook : public ImportBook
{
protected:
    void SetUp() override
    {
        ImportBook::SetUp();
        if (IsSkipped())
            return;
        transTypes = Write("TransTypes.json",
                           R"({"FileInfo": {"FileName": "TransTypes", "Copyright": "Copyright © Aldric Software 2025"},
                               "Body": {"Transfers": [{"TranType": "FEE", "ToAccount": "charges"},
                                                      {"TranType": "INT", "ToAccount": "NOT IN CHART"}]}})");
        chart = DBModule::CaselessIDs(DBModule::AllAccounts());
    }

    QString Write(const QString& name, const QByteArray& text)
    {
        const QString path = QDir(home.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }

    ImportRun::Lines Read(const QStringList& files)
    {
        ImportRun::Lines lines;
        QStringList messages;
        EXPECT_TRUE(ImportRun::ReadStatements(files, false, QString(), lines, messages));
        EXPECT_EQ(messages, QStringList());
        return lines;
    }

    QString transTypes;
    QSet<QString> chart;
};

} // namespace

TEST_P(ImportRunBook, PostsByTypeParksTheRestAndSkipsWhatIsDone)
{
    const ImportRun::Lines lines = Read({Write("bank.ofx", Statement(kLines))});
    ASSERT_EQ(lines.size(), 4);

    ImportRun::Outcome first = ImportRun::Run(lines, transTypes, chart);
    EXPECT_TRUE(first.Written());
    EXPECT_EQ(first.messages, QStringList());
    // The fee's type names an account of the chart; interest's names none, so it waits.
    EXPECT_EQ(first.posted, 1);
    EXPECT_EQ(first.parked, 2);
    EXPECT_EQ(first.skipped, 1);
    EXPECT_EQ(Movements("F1"), "BANK -3.50 IMPORT, CHARGES 3.50 IMPORT");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE FITID IN ('I1', 'P1')"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 2);

    // The fee is in the books now: the same statement line again is skipped.
    ImportRun::Outcome again = ImportRun::Run(Read({Write("fee.ofx", Statement(
        "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240106<TRNAMT>-3.50<FITID>F1<NAME>BANK FEE</STMTTRN>"))}), transTypes, chart);
    EXPECT_TRUE(again.Written());
    EXPECT_EQ(again.posted, 0);
    EXPECT_EQ(again.skipped, 1);
    EXPECT_EQ(Movements("F1"), "BANK -3.50 IMPORT, CHARGES 3.50 IMPORT");
    EXPECT_EQ(DBTransaction::Depth(), 0);
}

// Lines are taken in whole cents: one that rounds to 0.00 is a zero line, skipped whether
// its type would post it or not (and needs no date); a half cent rounds away from zero.
TEST_P(ImportRunBook, LinesThatRoundToNoCentAreSkipped)
{
    const ImportRun::Lines lines = Read({Write("cents.ofx", Statement(
        "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240106<TRNAMT>0.004<FITID>S1<NAME>FEE TENTH</STMTTRN>"
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240106<TRNAMT>-0.004<FITID>S2<NAME>DEBIT TENTH</STMTTRN>"
        "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240106<TRNAMT>-0.0049<FITID>S3<NAME>FEE NEARLY HALF</STMTTRN>"
        "<STMTTRN><TRNTYPE>DEBIT<TRNAMT>0.004<FITID>S4<NAME>NO DATE</STMTTRN>"
        "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240106<TRNAMT>0.005<FITID>H1<NAME>FEE HALF</STMTTRN>"
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240106<TRNAMT>-0.005<FITID>H2<NAME>DEBIT HALF</STMTTRN>"))});
    ASSERT_EQ(lines.size(), 6);

    const ImportRun::Outcome outcome = ImportRun::Run(lines, transTypes, chart);
    EXPECT_TRUE(outcome.Written());
    EXPECT_EQ(outcome.messages, QStringList());
    EXPECT_EQ(outcome.skipped, 4);
    EXPECT_EQ(outcome.posted, 1);
    EXPECT_EQ(outcome.parked, 1);
    for (const char* fitid : {"S1", "S2", "S3", "S4"})
        EXPECT_EQ(Movements(fitid), "") << fitid;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE FITID IN ('S1', 'S2', 'S3', 'S4')"), 0);
    EXPECT_EQ(Movements("H1"), "BANK 0.01 IMPORT, CHARGES -0.01 IMPORT");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans WHERE FITID = 'H2'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov"), 2);

    // A file of nothing but such lines has nothing to import, and says so.
    ImportRun::Lines none;
    QStringList messages;
    EXPECT_FALSE(ImportRun::ReadStatements({Write("tenths.ofx", Statement(
        "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240106<TRNAMT>0.004<FITID>T1</STMTTRN>"
        "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240106<TRNAMT>-0.004<FITID>T2</STMTTRN>"))}, false, QString(), none, messages));
    EXPECT_EQ(messages, QStringList{"tenths.ofx holds no statement lines. Nothing was imported."});
}

TEST_P(ImportRunBook, AFileThatCannotBeReadIsNamed)
{
    ImportRun::Lines lines;
    QStringList messages;
    EXPECT_FALSE(ImportRun::ReadStatements({Write("bank.ofx", Statement(kLines)), Write("notes.ofx", "not a statement")},
                                           false, QString(), lines, messages));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("notes.ofx: ")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(". Nothing was imported.")) << messages[0].toStdString();
}

TEST_P(ImportRunBook, AStoppedRunWritesNothing)
{
    const ImportRun::Lines lines = Read({Write("bank.ofx", Statement(kLines))});
    QList<qint64> seen;
    // Stopped at the third line, after a posting and a line of no amount.
    const ImportRun::Outcome outcome = ImportRun::Run(lines, transTypes, chart, [&seen](qint64 done, qint64 total) {
        seen << done << total;
        return done < 3;
    });
    EXPECT_FALSE(outcome.Written());
    EXPECT_EQ(seen, QList<qint64>({1, 4, 2, 4, 3, 4}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Transactions"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 0);
    EXPECT_EQ(DBTransaction::Depth(), 0);
}

TEST_P(ImportRunBook, QIFLinesTakeTheChosenAccount)
{
    ImportRun::Lines lines;
    QStringList messages;
    ASSERT_TRUE(ImportRun::ReadStatements({QStringLiteral(KELVORA_TEST_FIXTURES "/import/cp1252.qif")}, true, "CARD",
                                          lines, messages));
    EXPECT_EQ(messages, QStringList());
    ASSERT_FALSE(lines.isEmpty());
    for (const DBImpTrans& line : lines)
        EXPECT_EQ(line.AcctID, "CARD");
}

// A statement taken as UTF-8 with one text in code page 1252: every other text reaches the
// book as written, and that one as the characters it has in code page 1252.
TEST_P(ImportRunBook, EachTextReachesTheBookDecodedOnItsOwn)
{
    const QByteArray sound = "Caf\xc3\xa9 \xe2\x82\xac \xc3\xbc";
    const QByteArray ofx = Statement("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240108<TRNAMT>-4.20<FITID>U1<NAME>" + sound
                                     + "</STMTTRN><STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240109<TRNAMT>-5.10<FITID>U2<NAME>"
                                       "Caf\xe9</STMTTRN>")
                               .replace("DATA:OFXSGML\r\n", "DATA:OFXSGML\r\nENCODING:UTF-8\r\n");
    const QByteArray qif = "!Type:Bank\nD08/01/2024\nT-4.20\nP" + sound + "\n^\nD09/01/2024\nT-5.10\nPCaf\xe9\n^\n";
    for (const bool isQIF : {false, true}) {
        SCOPED_TRACE(isQIF ? "QIF" : "OFX");
        imDB::db->SQLExecute("DELETE FROM ImpTrans");
        ImportRun::Lines lines;
        QStringList messages;
        ASSERT_TRUE(ImportRun::ReadStatements({Write(isQIF ? "mixed.qif" : "mixed.ofx", isQIF ? qif : ofx)}, isQIF, "BANK",
                                              lines, messages));
        EXPECT_EQ(messages, QStringList());
        const ImportRun::Outcome outcome = ImportRun::Run(lines, transTypes, chart);
        EXPECT_TRUE(outcome.Written());
        EXPECT_EQ(outcome.parked, 2);
        QStringList payees;
        for (RecordSetPtr rs = imDB::db->SQLSelect("SELECT Payee FROM ImpTrans ORDER BY DtPosted"); rs && !rs->AtEnd();
             rs->MoveNext())
            payees << rs->Field("Payee").StringValue();
        EXPECT_EQ(payees, QStringList({QString::fromUtf8("Caf\u00e9 \u20ac \u00fc"), QString::fromUtf8("Caf\u00e9")}));
    }
}

TEST_P(ImportRunBook, AStatementChangedWhileItIsReadImportsNothing)
{
    // A book that holds an earlier import: a posted line and two parked ones.
    ASSERT_TRUE(ImportRun::Run(Read({Write("bank.ofx", Statement(kLines))}), transTypes, chart).Written());
    const auto state = [this] {
        return QStringList{QString::number(Count("SELECT COUNT(*) FROM AcMov")),
                           QString::number(Count("SELECT COUNT(*) FROM Transactions")),
                           QString::number(Count("SELECT COUNT(*) FROM ImpTrans")), Movements("F1")};
    };
    const QStringList before = state();
    ASSERT_EQ(before, QStringList({"2", "1", "2", "BANK -3.50 IMPORT, CHARGES 3.50 IMPORT"}));
    for (const bool qif : {true, false}) {
        SCOPED_TRACE(qif ? "QIF" : "OFX");
        const QString path = Write(qif ? "long.qif" : "long.ofx",
                                   qif ? LongStatement::QIF(10 << 20) : LongStatement::OFX(10 << 20));
        // As the page does it: the files are read, and only what was read whole is imported.
        bool cut = false;
        ImportRun::Lines lines;
        QStringList messages;
        const bool read = ImportRun::ReadStatements({path}, qif, "BANK", lines, messages, [&](qint64 done, qint64 total) {
            if (!cut && done * 10 >= total / 10)
                cut = LongStatement::CutTo(path, 4096);
            return true;
        });
        if (read)
            ImportRun::Run(lines, transTypes, chart);
        EXPECT_TRUE(cut);
        EXPECT_FALSE(read);
        EXPECT_EQ(messages, QStringList{QFileInfo(path).fileName() + ": the file changed while it was read. Nothing was imported."});
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_EQ(state(), before);
        EXPECT_EQ(DBTransaction::Depth(), 0);
    }
}

// A run whose writes the engine refuses at the COMMIT, or gives up part way: nothing of it is left
// open, what the run tells is what the book holds, and a later run writes its own lines alone. A
// deferred constraint that fails keeps SQLite's transaction open (it is rolled back) and ends
// PostgreSQL's (the run looks in the book, and finds nothing). A statement that makes SQLite give
// the whole transaction up (a trigger's ROLLBACK) refuses the lines after it, as every statement
// after a failure is refused on PostgreSQL, where the failed posting's own savepoint is undone
// and the run goes on.
TEST_P(ImportRunBook, ACommitThatFailsIsToldAsTheBookHoldsIt)
{
    imDB::db->SQLExecute(FailingCommit::Tables(GetParam()));
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    const QString nothing = QStringLiteral(". Nothing was imported.");
    struct Told
    {
        ImportRun::State state;
        qint64 posted;
        qint64 parked;
        QStringList begins;   // each message begins so, and, when nothing was written, ends so
    };
    struct Case
    {
        const char* name;
        QString trigger;
        QString dropped;
        Told told[2];   // SQLite, PostgreSQL
    };
    const Case cases[] = {
        {"a deferred constraint", FailingCommit::Referring(GetParam(), "ImpTrans", "FITID", "P1"),
         FailingCommit::DropTrigger(GetParam(), "referring", "ImpTrans"),
         {{ImportRun::State::NotWritten, 0, 0, {"bank.ofx: the database did not store the lines (FOREIGN KEY constraint failed)"}},
          {ImportRun::State::NotWritten, 0, 0,
           {"bank.ofx: the database did not store the lines (ERROR:  insert or update on table \"refers\" violates "
            "foreign key constraint"}}}},
        {"a posting the engine gives the transaction up for", FailingCommit::Refusing(GetParam(), "AcMov", "FITID", "F1"),
         FailingCommit::DropTrigger(GetParam(), "refusing", "AcMov"),
         {{ImportRun::State::NotWritten, 0, 0,
           {"Database Error.\nrefused",
            "bank.ofx: the database did not store the lines (The transaction was rolled back because a statement in it "
            "failed)"}},
          {ImportRun::State::Written, 0, 3, {"Database Error.\nERROR:  refused"}}}},
    };
    const ImportRun::Lines lines = Read({Write("bank.ofx", Statement(kLines))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Told& expected = c.told[GetParam() - 1];
        imDB::db->SQLExecute(c.trigger);
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        const ImportRun::Outcome outcome = ImportRun::Run(lines, transTypes, chart);
        EXPECT_EQ(outcome.state, expected.state);
        EXPECT_EQ(outcome.posted, expected.posted);
        EXPECT_EQ(outcome.parked, expected.parked);
        EXPECT_EQ(outcome.skipped, 1);
        ASSERT_EQ(outcome.messages.size(), expected.begins.size()) << outcome.messages.join(" | ").toStdString();
        for (qsizetype i = 0; i < expected.begins.size(); ++i) {
            EXPECT_TRUE(outcome.messages[i].startsWith(expected.begins[i])) << outcome.messages[i].toStdString();
            if (i + 1 == expected.begins.size() && !outcome.Written()) {
                EXPECT_TRUE(outcome.messages[i].endsWith(nothing)) << outcome.messages[i].toStdString();
            }
        }
        EXPECT_EQ(imDB::db->InTransaction(), imDBInterface::TransactionState::None);
        EXPECT_EQ(DBTransaction::Depth(), 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), outcome.parked);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov"), 2 * outcome.posted);
        imDB::db->SQLExecute(c.dropped);
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        imDB::db->SQLExecute("DELETE FROM ImpTrans");

        // A later run writes its own lines, and nothing of the one before it.
        const ImportRun::Outcome later = ImportRun::Run(
            Read({Write("later.ofx", Statement("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240110<TRNAMT>-7.00<FITID>L1"
                                               "<NAME>LATER</STMTTRN>"))}),
            transTypes, chart);
        EXPECT_TRUE(later.Written());
        EXPECT_EQ(later.parked, 1);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 1);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM AcMov"), 0);
        imDB::db->SQLExecute("DELETE FROM ImpTrans");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportRunBook, ::testing::Values(1, 2), EngineName);
