// Every way the statement readers refuse a file, as the user is told it: the file's name,
// the line at fault (counted alike whatever line ends the file has), the reason, and
// nothing read from it.
#include "core/MemoryRoom.h"
#include "import/ImportRun.h"
#include "import/StatementText.h"
#include "import/TOFXIn.h"
#include "import/TQIFIn.h"
#include "support/InChild.h"
#include "support/LongStatement.h"
#include "support/PipeWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct Refusal
{
    const char* name;     // the file's name; its extension chooses the reader
    QStringList lines;    // the file, one entry a line
    qint64 line;          // the line named, 0 for a refusal of the whole file
    QString reason;
};

// The lines of a small SGML statement; `card` makes it a credit-card statement.
QStringList Statement(bool card, const QString& date, const QString& amount)
{
    const QString block = card ? "CREDITCARDMSGSRSV1" : "BANKMSGSRSV1";
    const QString statement = card ? "CCSTMTRS" : "STMTRS";
    return {"OFXHEADER:100", "DATA:OFXSGML", "", "<OFX>", "<" + block + ">",                        // 1-5
            "<STMTTRNRS>", "<" + statement + ">", "<BANKACCTFROM>", "<BANKID>1", "<ACCTID>2",       // 6-10
            "</BANKACCTFROM>", "<BANKTRANLIST>", "<STMTTRN>", "<DTPOSTED>20240101", "<TRNAMT>1",    // 11-15
            "<FITID>A", "</STMTTRN>", "<STMTTRN>", "<DTPOSTED>" + date, "<TRNAMT>" + amount,        // 16-20
            "<FITID>B", "</STMTTRN>", "</BANKTRANLIST>", "</" + statement + ">", "</STMTTRNRS>",    // 21-25
            "</" + block + ">", "</OFX>"};                                                         // 26-27
}
QStringList Bank(const QString& date = "20240102", const QString& amount = "-2")
{
    return Statement(false, date, amount);
}
QStringList Card(const QString& date = "20240102", const QString& amount = "-2")
{
    return Statement(true, date, amount);
}
// With `line` put in as line `at`, or put in place of it.
QStringList Inserted(QStringList lines, qsizetype at, const QString& line)
{
    lines.insert(at - 1, line);
    return lines;
}
QStringList Replaced(QStringList lines, qsizetype at, const QString& line)
{
    lines[at - 1] = line;
    return lines;
}

QStringList QIF(const QString& date = "02/02/2024", const QString& amount = "-2")
{
    return {"!Type:Bank", "D01/02/2024", "PFIRST", "T1", "^", "D" + date, "PSECOND", "T" + amount, "^"};
}

// What a refusal of more than one account's statement tells the user to do.
const QString kAlone = QStringLiteral(
    "only one bank, cash or card account's transactions can be imported: export that account alone");

// A bank statement whose header declares its text UTF-8.
QStringList Utf8Bank(const QString& date)
{
    return Replaced(Bank(date), 3, "ENCODING:UTF-8");
}

// Stands in a file's line for one byte 0xE9 alone, which is no UTF-8: "\u00e9" of code page 1252.
const QChar kStray(0xE000);

// Each file, with each kind of line end, is refused as told and gives no line.
template <size_t N>
void ExpectRefused(const QTemporaryDir& folder, const Refusal (&refusals)[N])
{
    for (const char* end : {"\r\n", "\n", "\r"}) {
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(std::string(r.name) + (end[0] == '\r' ? (end[1] ? " CRLF" : " CR") : " LF"));
            const QString path = QDir(folder.path()).filePath(QString::fromLatin1(r.name));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write((r.lines.join(QLatin1StringView(end)) + QLatin1StringView(end)).toUtf8().replace(
                QString(kStray).toUtf8(), "\xE9"));
            file.close();

            ImportRun::Lines lines;
            QStringList messages;
            const bool qif = path.endsWith(".qif");
            EXPECT_FALSE(ImportRun::ReadStatements({path}, qif, "BANK", lines, messages));
            const QString where = r.line > 0 ? QStringLiteral("%1, line %2").arg(r.name).arg(r.line) : QString(r.name);
            EXPECT_EQ(messages, QStringList{where + ": " + r.reason + ". Nothing was imported."});
            EXPECT_TRUE(lines.isEmpty());
        }
    }
}

TEST(StatementRefusals, NameTheFileAndTheLine)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString cutShort = QStringLiteral(": the file is cut short");
    const QString alone = kAlone;
    const QString noBankAccount = QStringLiteral(
        "only a bank, cash or card account's transactions can be imported: export such an account's statement instead");
    const Refusal refusals[] = {
        // OFX
        {"no_ofx.ofx", {"NAME,AMOUNT", "ACME,5"}, 0, "it holds no <OFX> element, so it is not an OFX statement"},
        {"amount.ofx", Bank("20240102", "1e3"), 20, "the amount \"1e3\" cannot be read"},
        {"large.ofx", Bank("20240102", "10000000000000"), 20, "the amount \"10000000000000\" is too large"},
        {"no_date.ofx", Replaced(Bank(), 19, "<NAME>SECOND"), 18, "a line of -2.00 has no date"},
        {"empty_date.ofx", Bank(""), 18, "a line of -2.00 has no date"},
        {"calendar.ofx", Bank("20240231"), 19, "a line of -2.00 has no calendar date (\"20240231\")"},
        {"line_cut.ofx", Bank().first(20), 18, "a transaction line has no closing tag" + cutShort},
        {"statement_cut.ofx", Bank().first(23), 7, "a statement has no closing tag" + cutShort},
        {"block_cut.ofx", Bank().first(25), 5, "the bank message block has no closing tag" + cutShort},
        {"card_statement_cut.ofx", Card().first(22), 7, "a statement has no closing tag" + cutShort},
        {"card_block_cut.ofx", Card().first(24), 5, "the credit card message block has no closing tag" + cutShort},
        {"stray.ofx", Inserted(Bank(), 13, "</STMTTRN>"), 13, "a transaction line's closing tag stands without its line"},
        // QIF
        {"plain.qif", {"This is not qif", "Just notes."}, 0,
         "it is not a QIF statement (no \"!Type:\" line, no record closed by \"^\")"},
        {"amount.qif", QIF("02/02/2024", "1,0000"), 8, "the amount \"1,0000\" cannot be read"},
        {"large.qif", QIF("02/02/2024", "10000000000000"), 8, "the amount \"10000000000000\" is too large"},
        {"no_date.qif", {"!Type:Bank", "D01/02/2024", "T1", "^", "NCHQ 7", "PSECOND", "T-2", "^"}, 5,
         "a record of -2.00 has no date"},
        {"calendar.qif", QIF("31/02/2024"), 6, "a record of -2.00 has no calendar date (\"31/02/2024\")"},
        {"zero_thousands.qif", QIF("02/02/2024", "0,004"), 8, "the amount \"0,004\" cannot be read"},
        {"zero_thousands_500.qif", QIF("02/02/2024", "0,500"), 8, "the amount \"0,500\" cannot be read"},
        {"zero_thousands_negative.qif", QIF("02/02/2024", "-00,123"), 8, "the amount \"-00,123\" cannot be read"},
        {"invst.qif", QIF() + QStringList{"!Type:Invst", "NBuy", "T3,500.00", "^"}, 10,
         "a section of type \"Invst\" holds an investment account, not a bank, cash or card statement; " + alone},
        {"class.qif", {"!Type:Class", "NNorth", "^"}, 1,
         "a section of type \"Class\" is a list of classes, not a bank, cash or card statement; " + alone},
        {"fund_prices.qif", {"!Account", "NFund", "TMutual", "^", "!Type:Prices", "\"HAL\",12.50,\"05/01/2024\"", "^"}, 5,
         "the file holds a list of prices and an investment account, not a bank, cash or card statement; "
             + noBankAccount},
        {"two.qif", QIF() + QStringList{"!Type:CCard", "D03/02/2024", "T-3", "^"}, 10,
         "the file holds several accounts: a second statement, of type \"CCard\", follows the one of type \"Bank\"; "
             + alone},
        {"second_account.qif", QIF() + QStringList{"!Account", "NSavings", "TBank", "^", "D03/02/2024", "T-3", "^"}, 14,
         "the file holds several accounts: a record of the account of line 10 follows the statement of type \"Bank\"; "
             + alone},
        {"untyped.qif", {"!Account", "NSavings", "TBank", "^", "D03/02/2024", "T-3", "^"}, 5,
         "a record follows the account of line 1 with no \"!Type:\" line, so it is of no bank, cash or card statement; "
             + alone},
        {"in_list.qif", {"!Option:AutoSwitch", "!Account", "NSavings", "TBank", "^", "D03/02/2024", "T-3", "^"}, 6,
         "the file holds several accounts: a record stands in the account list of line 2, not in a statement; " + alone},
        {"account_list.qif", {"!Account", "NSavings", "TBank", "^", "", "DSecond", "NCard", "TCCard", "^"}, 6,
         "the file holds an account list of several accounts (from line 1), not a bank, cash or card statement; "
             + alone},
        {"whole_book.qif", QStringList{"!Type:Cat", "NFood", "^"} + QIF() + QStringList{"!Type:CCard", "D03/02/2024", "T-3", "^"},
         1,
         "the file holds a whole book of several accounts (a list of categories, and the statements of 2 accounts), not "
         "one account's statement; " + alone},
    };
    ExpectRefused(folder, refusals);
    // A file that cannot be opened has no line to name.
    ImportRun::Lines lines;
    QStringList messages;
    EXPECT_FALSE(ImportRun::ReadStatements({QDir(folder.path()).filePath("missing.qif")}, true, "BANK", lines, messages));
    EXPECT_EQ(messages, QStringList{"missing.qif: the file cannot be opened. Nothing was imported."});

    // What is no plain file is named and never opened: a named pipe would keep the import
    // waiting for ever.
    for (const char* name : {"pipe.qif", "pipe.ofx"}) {
        SCOPED_TRACE(name);
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(name));
        const PipeWatch pipe(path);
        ASSERT_TRUE(pipe.Made());
        ImportRun::Lines read;
        QStringList told;
        EXPECT_FALSE(ImportRun::ReadStatements({path}, path.endsWith(".qif"), "BANK", read, told));
        EXPECT_EQ(told, QStringList{QString::fromLatin1(name) + ": the file cannot be opened: it is a named pipe, not a file. "
                                                                  "Nothing was imported."});
        EXPECT_FALSE(pipe.Opened());
    }
    ImportRun::Lines fromFolder;
    QStringList toldOfFolder;
    EXPECT_FALSE(ImportRun::ReadStatements({folder.path()}, true, "BANK", fromFolder, toldOfFolder));
    EXPECT_EQ(toldOfFolder, QStringList{QFileInfo(folder.path()).fileName()
                                        + ": the file cannot be opened: it is a folder, not a file. Nothing was imported."});
}

// A value quoted from the file is shown as messages show text: on one line, in the order it
// is stored, each control and direction mark escaped, and the text of an OFX file decoded as
// its header declares (UTF-8 here), never byte by byte.
TEST(StatementRefusals, QuoteTheFileAsMessagesShowIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notBank = QStringLiteral(" is not a bank, cash or card statement (Bank, Cash, CCard, Oth A or Oth L); ");
    const Refusal refusals[] = {
        {"date_override.qif", QIF(QStringLiteral("02/02\u202E/2024")), 6,
         "a record of -2.00 has no calendar date (\"02/02\\u202e/2024\")"},
        {"date_escape.qif", QIF("02/02\x1b[31m/2024"), 6, "a record of -2.00 has no calendar date (\"02/02\\u001b[31m/2024\")"},
        {"date_separator.qif", QIF(QStringLiteral("02/02\u2028/2024")), 6,
         "a record of -2.00 has no calendar date (\"02/02\\u2028/2024\")"},
        {"type_override.qif", {QStringLiteral("!Type:\u202EknaB"), "D01/02/2024", "T1", "^"}, 1,
         "a section of type \"\\u202eknaB\"" + notBank + kAlone},
        {"type_escape.qif", {"!Type:Ba\x1b[8mnk", "D01/02/2024", "T1", "^"}, 1,
         "a section of type \"Ba\\u001b[8mnk\"" + notBank + kAlone},
        {"type_quote.qif", {"!Type:Ba\"nk\\", "D01/02/2024", "T1", "^"}, 1,
         "a section of type \"Ba\\\"nk\\\\\"" + notBank + kAlone},
        // A line separator in a header is a blank between words, as a tab or a space is.
        {"type_separator.qif", {QStringLiteral("!Type:Ba\u2028nk"), "D01/02/2024", "T1", "^"}, 1,
         "a section of type \"Ba nk\"" + notBank + kAlone},
        {"date_override.ofx", Utf8Bank(QStringLiteral("2024\u202E0102")), 19,
         "a line of -2.00 has no calendar date (\"2024\\u202e0102\")"},
        {"date_escape.ofx", Utf8Bank("2024\x1b[31m0102"), 19, "a line of -2.00 has no calendar date (\"2024\\u001b[31m0102\")"},
        {"date_separator.ofx", Utf8Bank(QStringLiteral("2024\u20280102")), 19,
         "a line of -2.00 has no calendar date (\"2024\\u20280102\")"},
        {"date_accent.ofx", Utf8Bank(QStringLiteral("2024\u00e90102")), 19, QStringLiteral("a line of -2.00 has no calendar date (\"2024\u00e90102\")")},
    };
    ExpectRefused(folder, refusals);
}

// A refusal quotes a text decoded as the reader decodes it: in a file taken as UTF-8, a text
// that is UTF-8 is quoted as UTF-8 though another text of the file is not, and a text that is
// not is quoted in code page 1252.
TEST(StatementRefusals, QuoteEachTextDecodedOnItsOwn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString accented = QStringLiteral("a line of -2.00 has no calendar date (\"2024\u00e90102\")");
    const QString accentedRecord = QStringLiteral("a record of -2.00 has no calendar date (\"02/02\u00e9/2024\")");
    // A stray byte in the first line's name, or the date refused holding one.
    const QString strayName = "<FITID>A<NAME>Caf" + QString(kStray);
    const Refusal refusals[] = {
        {"utf8_date_beside_stray.ofx", Replaced(Utf8Bank(QStringLiteral("2024\u00e90102")), 16, strayName), 19, accented},
        {"undeclared_date_beside_stray.ofx", Replaced(Bank(QStringLiteral("2024\u00e90102")), 16, strayName), 19,
         accented},
        {"utf8_stray_date.ofx", Utf8Bank("2024" + QString(kStray) + "0102"), 19, accented},
        {"date_beside_stray.qif", Replaced(QIF(QStringLiteral("02/02\u00e9/2024")), 3, "PCAF" + QString(kStray)), 6,
         accentedRecord},
        {"stray_date.qif", QIF("02/02" + QString(kStray) + "/2024"), 6, accentedRecord},
    };
    ExpectRefused(folder, refusals);
}

// A character of no width of its own in a quoted value is escaped as a direction mark is:
// "BANK" and "BANK" followed by one never read the same.
TEST(StatementRefusals, QuoteCharactersOfNoWidthEscaped)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const Refusal refusals[] = {
        {"date_zero_width.qif", QIF(QStringLiteral("02/02\u200B/2024")), 6,
         "a record of -2.00 has no calendar date (\"02/02\\u200b/2024\")"},
        {"type_zero_width.qif", {QStringLiteral("!Type:Bank\u200B"), "D01/02/2024", "T1", "^"}, 1,
         "a section of type \"Bank\\u200b\" is not a bank, cash or card statement (Bank, Cash, CCard, Oth A or Oth L); "
             + kAlone},
        {"date_zero_width.ofx", Utf8Bank(QStringLiteral("2024\u200B0102")), 19,
         "a line of -2.00 has no calendar date (\"2024\\u200b0102\")"},
    };
    ExpectRefused(folder, refusals);
}

// Another program may cut a statement short, empty it, write a short one over it or add to
// it while it is read (a download begun again, a sync tool). The read is then refused whole,
// with no line kept from it, and the program goes on.
TEST(StatementRefusals, AStatementChangedWhileItIsReadIsRefusedWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Change
    {
        const char* what;
        std::function<bool(const QString& path, bool qif)> make;
    };
    const Change changes[] = {
        {"cut to 4 KiB", [](const QString& path, bool) { return LongStatement::CutTo(path, 4096); }},
        {"emptied", [](const QString& path, bool) { return LongStatement::CutTo(path, 0); }},
        {"written over with a short statement",
         [](const QString& path, bool qif) {
             return LongStatement::WriteOver(path, ((qif ? QIF() : Bank()).join('\n') + '\n').toUtf8());
         }},
        {"added to",
         [](const QString& path, bool qif) {
             return LongStatement::Append(path, qif ? QByteArray("D03/02/2024\nT-1\n^\n").repeated(1000) : QByteArray("\n"));
         }},
    };
    const qsizetype size = qsizetype(10) << 20;
    for (const bool qif : {true, false}) {
        const QString path = QDir(folder.path()).filePath(qif ? "long.qif" : "long.ofx");
        const QByteArray text = qif ? LongStatement::QIF(size) : LongStatement::OFX(size);
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(qif ? "QIF " : "OFX ") + change.what);
            ASSERT_TRUE(LongStatement::WriteOver(path, text));
            // The reader's own progress tells when a megabyte of it has been read.
            bool changed = false;
            const auto progress = [&](qint64 done, qint64) {
                if (!changed && done >= (1 << 20))
                    changed = change.make(path, qif);
                return true;
            };
            QString reason;
            qint64 line = -1;
            qsizetype kept = -1;
            if (qif) {
                TQIFIn reader;
                reader.Progress = progress;
                reader.FileName(path);
                reason = reader.ErrorMessage();
                line = reader.ErrorLine();
                kept = reader.FinancialTrans.size();
            } else {
                TOFXIn reader;
                reader.Progress = progress;
                reader.Filename(path);
                reason = reader.ErrorMessage();
                line = reader.ErrorLine();
                kept = reader.FinancialTransactions.size() + reader.BankStatement.size();
            }
            EXPECT_TRUE(changed);
            EXPECT_EQ(reason, "the file changed while it was read");
            EXPECT_EQ(line, 0);
            EXPECT_EQ(kept, 0);
        }

        // The import run names the file; the same statement left alone is read whole.
        SCOPED_TRACE(qif ? "QIF through the import run" : "OFX through the import run");
        ASSERT_TRUE(LongStatement::WriteOver(path, text));
        bool cut = false;
        ImportRun::Lines lines;
        QStringList messages;
        EXPECT_FALSE(ImportRun::ReadStatements({path}, qif, "BANK", lines, messages, [&](qint64 done, qint64 total) {
            if (!cut && done * 10 >= total / 10)
                cut = LongStatement::CutTo(path, 4096);
            return true;
        }));
        EXPECT_TRUE(cut);
        EXPECT_EQ(messages, QStringList{QFileInfo(path).fileName() + ": the file changed while it was read. Nothing was imported."});
        EXPECT_TRUE(lines.isEmpty());

        ASSERT_TRUE(LongStatement::WriteOver(path, text));
        QStringList none;
        EXPECT_TRUE(ImportRun::ReadStatements({path}, qif, "BANK", lines, none));
        EXPECT_EQ(none, QStringList());
        EXPECT_EQ(lines.size(), text.count(qif ? "\n^\n" : "</STMTTRN>"));
    }
}

// The file is judged by what was opened, never by a look at its name before: a named pipe put
// where the chosen statement stood, at any moment before it is opened, is named as a pipe and
// never waited on, and the statement itself is read whole whenever it is the one opened.
TEST(StatementRefusals, APipeSwappedInBeforeTheOpenIsNamedAndNeverWaitedOn)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString plain = dir.filePath("plain.qif");
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((QIF().join('\n') + '\n').toUtf8());
    file.close();
    // A reader left waiting on the pipe is let go by the watch, and reads it as empty.
    const QString pipePath = dir.filePath("pipe.qif");
    const PipeWatch pipe(pipePath);
    ASSERT_TRUE(pipe.Made());
    const QString chosen = dir.filePath("chosen.qif");
    ASSERT_EQ(::link(QFile::encodeName(plain).constData(), QFile::encodeName(chosen).constData()), 0);

    // The statement and the pipe take the chosen name in turn, each whole at once.
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const QByteArray step = QFile::encodeName(dir.filePath("step"));
        const QByteArray to = QFile::encodeName(chosen);
        const QByteArray from[] = {QFile::encodeName(pipePath), QFile::encodeName(plain)};
        for (int i = 0; !stop; ++i) {
            ::unlink(step.constData());
            if (::link(from[i % 2].constData(), step.constData()) == 0)
                ::rename(step.constData(), to.constData());
        }
    });
    const QStringList namedAPipe{"chosen.qif: the file cannot be opened: it is a named pipe, not a file. "
                                 "Nothing was imported."};
    int read = 0;
    int named = 0;
    QStringList otherwise;
    // Each side is given its turn: the reads go on until both outcomes were seen a few times
    // (however slowly the swapper is scheduled beside other work), or the time is up.
    const auto seenEnough = [&] { return read >= 20 && named >= 20; };
    QElapsedTimer clock;
    clock.start();
    while (!seenEnough() && clock.elapsed() < 60000) {
        ImportRun::Lines lines;
        QStringList told;
        if (ImportRun::ReadStatements({chosen}, true, "BANK", lines, told)) {
            ++read;
            if (lines.size() != 2)
                otherwise << QStringLiteral("%1 lines read").arg(lines.size());
        } else if (told == namedAPipe) {
            ++named;
        } else {
            otherwise << told;
        }
        std::this_thread::yield();
    }
    stop = true;
    swapper.join();
    EXPECT_TRUE(otherwise.isEmpty()) << otherwise.size() << " reads, the first: " << otherwise.value(0).toStdString();
    EXPECT_GT(read, 0);
    EXPECT_GT(named, 0);
    EXPECT_TRUE(pipe.StillAPipe());
}

// A file of `size` bytes that holds nothing and takes no room on the disk.
bool Sparse(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

// The import run's word on each file, read one after the other: "read" or its message.
QStringList ToldOf(const QStringList& files, const ImportRun::Progress& progress = {})
{
    QStringList told;
    for (const QString& path : files) {
        ImportRun::Lines lines;
        QStringList messages;
        const bool read = ImportRun::ReadStatements({path}, path.endsWith(".qif"), "BANK", lines, messages, progress);
        told << (read ? QStringLiteral("read %1 lines").arg(lines.size()) : messages.join('|'));
    }
    return told;
}

// A disk image, a video or a log chosen as a statement, far larger than any statement (or than
// memory), is refused by its size before it takes any room or time: a child reads each file and
// must end by itself, having grown by no more than a small statement's worth. The files are
// sparse and take no disk.
TEST(StatementRefusals, AFileLargerThanAStatementCanBeIsRefusedByItsSize)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Huge
    {
        const char* name;
        qint64 size;
        const char* shown;
    };
    const Huge huge[] = {
        {"disk.qif", qint64(1) << 40, "1.0 TB"},
        {"disk.ofx", qint64(1) << 40, "1.0 TB"},
        {"video.qif", qint64(64) << 30, "64.0 GB"},
        {"log.ofx", qint64(100) << 30, "100.0 GB"},
        // A size is told rounded up, never as the bound or below it.
        {"byte_over.qif", StatementText::kLargest + 1, "256.1 MB"},
        {"byte_over.ofx", StatementText::kLargest + 1, "256.1 MB"},
        {"byte_short_of_a_gigabyte.qif", (qint64(1) << 30) - 1, "1.0 GB"},
        {"disk_and_a_byte.ofx", (qint64(1) << 40) + 1, "1.1 TB"},
    };
    QStringList files;
    QStringList expected;
    for (const Huge& h : huge) {
        files << QDir(folder.path()).filePath(h.name);
        ASSERT_TRUE(Sparse(files.back(), h.size)) << h.name;
        expected << QStringLiteral("%1: the file is %2, larger than a statement can be, so it is not a statement. "
                                   "Nothing was imported.").arg(h.name, h.shown);
    }
    const QString small = QDir(folder.path()).filePath("small.qif");
    ASSERT_TRUE(LongStatement::WriteOver(small, (QIF().join('\n') + '\n').toUtf8()));

    const ChildEnd end = InChild([&] {
        // The peak of memory is counted from here ("5" resets it).
        QFile peak("/proc/self/clear_refs");
        const bool counted = peak.open(QIODevice::WriteOnly) && peak.write("5") == 1;
        peak.close();
        const qint64 before = ProcessFigure("VmRSS");
        QStringList told = ToldOf(files);
        told << QStringLiteral("grown %1 MB").arg(counted ? (ProcessFigure("VmHWM") - before) >> 20 : -1);
        // The program goes on: a statement chosen next is read whole.
        told << ToldOf({small});
        return told.join('\n').toUtf8();
    });
    ASSERT_TRUE(end.Normal()) << end.Described().toStdString();
    QStringList told = QString::fromUtf8(end.told).split('\n');
    ASSERT_EQ(told.size(), files.size() + 2) << end.told.toStdString();
    EXPECT_EQ(told.mid(0, files.size()), expected);
    const qint64 grown = told[files.size()].split(' ')[1].toLongLong();
    EXPECT_GE(grown, 0);
    EXPECT_LT(grown, 16) << "a file refused by its size took room";
    EXPECT_EQ(told.back(), "read 2 lines");

    // A file of the largest size is read as any other: here one of nothing, which holds no line.
    const QString largest = QDir(folder.path()).filePath("largest.qif");
    ASSERT_TRUE(Sparse(largest, StatementText::kLargest));
    const ChildEnd read = InChild([&] { return ToldOf({largest}).join('\n').toUtf8(); });
    ASSERT_TRUE(read.Normal()) << read.Described().toStdString();
    EXPECT_EQ(QString::fromUtf8(read.told), "largest.qif holds no statement lines. Nothing was imported.");
}

// The kind a statement file is of, by its name.
StatementText::Kind KindOf(const QString& path)
{
    return path.endsWith(".qif") ? StatementText::Kind::QIF : StatementText::Kind::OFX;
}

// Leaves this process no more memory than `most`, as far as the import's judgement is told,
// for as long as it lives.
struct RoomLeft
{
    explicit RoomLeft(qint64 most) { MemoryRoom::SetMost(most); }
    ~RoomLeft() { MemoryRoom::SetMost(MemoryRoom::kNoLimit); }
    RoomLeft(const RoomLeft&) = delete;
    RoomLeft& operator=(const RoomLeft&) = delete;
};

// A statement is judged by the room its whole import takes, for its kind, not by its size alone.
// A QIF statement of many short lines, whose import takes several times its file, is refused
// before it is read with memory left for twice the file and a quarter more, in the words of a
// statement too large for the memory left. Each kind is read whole with the room its import is
// judged to take, and refused with a byte less.
TEST(StatementRefusals, AStatementIsJudgedByTheRoomItsWholeImportTakes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    const QString qif = dir.filePath("short.qif");
    const QString ofx = dir.filePath("short.ofx");
    const qint64 size = qint64(8) << 20;
    ASSERT_TRUE(LongStatement::WriteOver(qif, LongStatement::QIF(size)));
    ASSERT_TRUE(LongStatement::WriteOver(ofx, LongStatement::OFX(size)));
    const auto need = [](const QString& path) { return StatementText::RoomToImport(QFileInfo(path).size(), KindOf(path)); };
    // The files are a few bytes past 8 MiB, told rounded up.
    const auto refused = [](const QString& path) {
        return QFileInfo(path).fileName() + ": the file is 8.1 MB, more than the memory left to read it; close other "
                                            "programs and import it again. Nothing was imported.";
    };
    struct Room
    {
        QString path;
        qint64 left;
        QString told;
    };
    const Room rooms[] = {
        {qif, QFileInfo(qif).size() * 9 / 4, refused(qif)},
        {qif, need(qif) - 1, refused(qif)},
        {qif, need(qif), QStringLiteral("read %1 lines").arg(LongStatement::QIF(size).count("\n^\n"))},
        {ofx, need(ofx) - 1, refused(ofx)},
        {ofx, need(ofx), QStringLiteral("read %1 lines").arg(LongStatement::OFX(size).count("</STMTTRN>"))},
    };
    for (const Room& room : rooms) {
        SCOPED_TRACE(QStringLiteral("%1 with %2 bytes left").arg(QFileInfo(room.path).fileName()).arg(room.left).toStdString());
        const RoomLeft left(room.left);
        EXPECT_EQ(ToldOf({room.path}), QStringList{room.told});
    }
}

// Where the system lets the program have little memory (here a child's address space limited to
// 128 MB more than it holds), a statement judged too large for it by the room its import takes is
// told by its name and size before it is read: files of nothing larger than the limit, and
// statements of many short lines, among them a QIF one whose reading alone takes more than the
// room though the file is less than half of it. A statement refused room while it is read (the
// room there when it was judged, taken once its read has begun) is told in the same words. All
// the read took is handed back, and the program goes on to read a statement that fits.
TEST(StatementRefusals, AStatementTooLargeForTheMemoryLeftIsToldAndTheProgramGoesOn)
{
    if (!kAddressSpaceLimits)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    const qint64 dense = qint64(48) << 20;
    struct Case
    {
        QString name;
        bool judged;   // refused before the read; else refused room while it is read
        QString shown;
    };
    // The statements of many short lines are a few bytes past 48 MiB, told rounded up. Refused
    // room while it is read, an OFX statement whose lines have no FITID and each a payee of
    // its own: the keys the reader makes for them take room as it reads (another one's room is
    // all set aside before).
    const Case cases[] = {
        {"nothing.qif", true, "200.0 MB"},
        {"nothing.ofx", true, "200.0 MB"},
        {"dense.qif", true, "48.1 MB"},
        {"dense.ofx", true, "48.1 MB"},
        {"dense.qif", false, "48.1 MB"},
        {"unkeyed.ofx", false, "48.1 MB"},
    };
    ASSERT_TRUE(Sparse(dir.filePath("nothing.qif"), qint64(200) << 20));
    ASSERT_TRUE(Sparse(dir.filePath("nothing.ofx"), qint64(200) << 20));
    ASSERT_TRUE(LongStatement::WriteOver(dir.filePath("dense.qif"), LongStatement::QIF(dense)));
    ASSERT_TRUE(LongStatement::WriteOver(dir.filePath("dense.ofx"), LongStatement::OFX(dense)));
    ASSERT_TRUE(LongStatement::WriteOver(dir.filePath("unkeyed.ofx"), LongStatement::OFX(dense, false)));
    QStringList expected;
    for (const Case& c : cases) {
        expected << QStringLiteral("%1 %2: the file is %3, more than the memory left to read it; close other programs "
                                   "and import it again. Nothing was imported.")
                        .arg(c.judged ? "judged" : "read", c.name, c.shown);
    }
    const QString small = dir.filePath("small.ofx");
    ASSERT_TRUE(LongStatement::WriteOver(small, (Bank().join('\n') + '\n').toUtf8()));

    const ChildEnd end = InChild([&] {
        const qint64 held = ProcessFigure("VmSize");
        if (held <= 0 || !LimitAddressSpace(held, quint64(128) << 20))
            return QByteArray("no limit set");
        QStringList told;
        for (const Case& c : cases) {
            const QString path = dir.filePath(c.name);
            if (!c.judged && !LimitAddressSpace(0, RLIM_INFINITY))
                return QByteArray("no limit lifted");
            const bool judged = StatementText::SizeRefusal(QFileInfo(path).size(), KindOf(path)).has_value();
            bool taken = c.judged;
            told << (judged ? "judged " : "read ") + ToldOf({path}, [&](qint64, qint64) {
                        taken = taken || LimitAddressSpace(ProcessFigure("VmSize"), quint64(4) << 20);
                        return true;
                    }).join('|');
            if (!LimitAddressSpace(held, quint64(128) << 20))
                return QByteArray("no limit set again");
        }
        told << ToldOf({small});
        return told.join('\n').toUtf8();
    });
    ASSERT_TRUE(end.Normal()) << end.Described().toStdString();
    EXPECT_EQ(QString::fromUtf8(end.told).split('\n'), expected + QStringList{"read 2 lines"});
}

} // namespace
