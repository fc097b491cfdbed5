/*
 * Builds a fresh book in a temporary folder for each printing test and takes it down again. SetUp
 * points the program's global folders at copies of the built resources, so that the query and
 * layout helpers change nothing outside the temporary folder. Rows go straight into the tables by
 * SQL, and their keys come back to the test. Print answers are queued in the dialog recorder
 * before a print is started, and the resulting PDF can then be examined for colours.
 */
#include "PrintBook.h"

#include "support/TestAccounts.h"
#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/kvExtendsDate.h"
#include "db/DBAccounts.h"
#include "db/imDB.h"

#include <QDir>
#include <QFile>
#include <QtMath>

namespace {

// Copies just the files directly in the folder; subfolders are left out. QFile::copy never
// overwrites a file that already exists at the target.
void CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), QDir(to).filePath(name));
}

} // namespace

void PrintBook::SetUp()
{
    AppTestEnv::SetUp();
    ASSERT_TRUE(files.isValid());
    dialogs = std::make_unique<DialogRecorder>();
    // Today is pinned so that results don't depend on the day the tests run; TearDown passes an
    // invalid date to undo it.
    kvExtendsDate::SetToday(QDate(2024, 3, 15));
    Common::Prefs = new AldricPrefs;

    Common::folderSQL = QDir(files.path()).filePath("SQL");
    CopyFolder(QDir(BuiltResources()).filePath("SQL"), Common::folderSQL);
    Common::folderPrintControl = QDir(files.path()).filePath("PrintControl");
    CopyFolder(QDir(BuiltResources()).filePath("Base/PrintControl"), Common::folderPrintControl);
    ASSERT_TRUE(imDB::OpenDatabase(1, "Printing", QString(), 0, QString(), QString()))
        << dialogs->messages.join("\n").toStdString();

    // CASH is the one account here with an opening balance; the others take the default of "0".
    AddAccount("CASH", "Cash in hand", "A", "100.00");
    AddAccount("BANK", "Current account", "B");
    AddAccount("SALES", "Sales", "R");
    AddAccount("RENT", "Rent", "E");
}

void PrintBook::TearDown()
{
    // GoogleTest runs TearDown even when an ASSERT stopped SetUp, so the database may not exist
    // yet.
    if (imDB::db) {
        imDB::db->Close();
        imDB::db.reset();
    }
    Common::folderSQL.clear();
    Common::folderPrintControl.clear();
    Common::YearStart = QDate();
    delete Common::Prefs;
    // Cleared after the delete, so that the global doesn't keep pointing at freed memory for the
    // next test.
    Common::Prefs = nullptr;
    dialogs.reset();
    kvExtendsDate::SetToday(QDate());
    AppTestEnv::TearDown();
}

void PrintBook::AddAccount(const QString& id, const QString& name, const QString& type, const char* opBal)
{
    AddTestAccount(id, name, type, opBal);
}

qint64 PrintBook::AddHeader(const QString& origin, const QDate& posted, const char* amount)
{
    return AddHeader(origin, posted.toString("yyyy-MM-dd"), amount);
}

qint64 PrintBook::AddHeader(const QString& origin, const QString& posted, const char* amount)
{
    imDB::db->SQLExecute("insert into Transactions(DtPosted, JSONRef, AcctID, TrnAmount, Posted, VATBasis, Origin) "
                         "values (?, ?, ?, ?, ?, ?, ?)",
                         {posted, QString(), QString(), QVariant::fromValue(Money(amount)),
                          QString("Y"), QString(), origin});
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    return imDB::db->LastInsertID("Transactions");
}

qint64 PrintBook::AddLeg(qint64 header, const QString& acctID, const QString& posted, const char* amount,
                         const QString& payee, const QString& type, const QString& ref)
{
    imDB::db->SQLExecute("insert into AcMov(Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, "
                         "RefNum, Payee, TrnAmt) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         {QString("BNK"), QString(), header, acctID, posted, QString(), type, ref, payee,
                          QVariant::fromValue(Money(amount))});
    EXPECT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    return imDB::db->LastInsertID("AcMov");
}

qint64 PrintBook::AddLeg(qint64 header, const QString& acctID, const QDate& posted, const char* amount,
                         const QString& payee, const QString& type, const QString& ref)
{
    return AddLeg(header, acctID, posted.toString("yyyy-MM-dd"), amount, payee, type, ref);
}

QString PrintBook::NextPdf(const QString& name)
{
    const QString path = QDir(files.path()).filePath(name);
    // This only queues the answer, so it has to be called before the print it is meant for.
    dialogs->printAnswers.push_back(path);
    return path;
}

void PrintBook::WriteQuery(const QString& name, const QString& sql)
{
    QFile file(QDir(Common::folderSQL).filePath(name + ".sql"));
    // A fatal failure here leaves this function but not the calling test, which runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(sql.toUtf8());
}

void PrintBook::RemoveQuery(const QString& name)
{
    ASSERT_TRUE(QFile::remove(QDir(Common::folderSQL).filePath(name + ".sql")));
}

void PrintBook::WriteLayout(const QString& name, const QByteArray& text)
{
    QFile file(QDir(Common::folderPrintControl).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray PrintBook::ReadLayout(const QString& name)
{
    QFile file(QDir(Common::folderPrintControl).filePath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

int PrintBook::ColourOfWord(const QString& pdf, int page, const QString& text, QRgb colour, int after)
{
    // -1 means that the word wasn't found, which keeps it apart from 0, a word found without a
    // pixel of that colour.
    const std::optional<PdfReader::Word> w = PdfReader::FindWord(pdf, page, text, after);
    if (!w)
        return -1;
    // Four pixels a point, so that the strokes of small type are several pixels wide.
    constexpr int scale = 4;
    // A point is 1/72 inch, so 72 * 4 = 288 dots an inch gives four pixels a point.
    const QImage image = PdfReader::PageImage(pdf, page, 72 * scale);
    // Rounded outwards to keep the strokes at the edges: xMin 10.3 becomes floor(41.2) = 41 and
    // xMax 20.1 becomes ceil(80.4) = 81.
    const QRect box(QPoint(qFloor(w->xMin * scale), qFloor(w->yMin * scale)),
                    QPoint(qCeil(w->xMax * scale), qCeil(w->yMax * scale)));
    return PdfReader::CountColour(image.copy(box), colour);
}
