/*
 * Builds the small book that the maintenance page tests run on, and supplies helpers that seed it,
 * read single values back by SQL and handle control files as raw bytes. SetUp points process-wide
 * state (the Common folders, Common::Prefs and today's date) at values for this test, and TearDown
 * resets it. The helpers rest on that state: file names resolve against Common::folderJSON and
 * queries go through imDB::db, so they belong after SetUp has run.
 */
#include "MaintBook.h"

#include "controls/list/TypedListGrid.h"
#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/kvExtendsDate.h"
#include "db/DBAccounts.h"
#include "db/DBModule.h"
#include "db/imDB.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>

void MaintBook::SetUp()
{
    AppTestEnv::SetUp();
    dialogs = std::make_unique<DialogRecorder>();
    kvExtendsDate::SetToday(QDate(2018, 6, 15));
    Common::Prefs = new AldricPrefs;
    Common::folderSQL = QDir(BuiltResources()).filePath("SQL");
    ASSERT_TRUE(jsonFolder.isValid());
    Common::folderJSON = jsonFolder.path();
    // The book receives a raw pointer to the recorder, so dialogs must exist before Open, and
    // TearDown closes the book before it resets dialogs.
    ASSERT_NO_FATAL_FAILURE(book.Open(Engine(), QStringLiteral("Maint"), dialogs.get()));
}

void MaintBook::TearDown()
{
    book.Close();
    Common::folderSQL.clear();
    Common::folderJSON.clear();
    delete Common::Prefs;
    Common::Prefs = nullptr;
    dialogs.reset();
    kvExtendsDate::SetToday(QDate());
    AppTestEnv::TearDown();
}

qint64 MaintBook::AddAccount(const QString& id, const QString& name, const QString& type, const char* opBal)
{
    DBAccounts account;
    account.acName = name;
    account.acDesc = name;
    account.acctID = id;
    account.acType = type;
    account.opBal = *Currency::FromText(QString::fromLatin1(opBal));
    // EXPECT, because gtest's ASSERT macros need a function returning void; a failed save is
    // reported and the key is still returned.
    EXPECT_TRUE(account.SaveData()) << id.toStdString();
    return account.mKey();
}

void MaintBook::AddMovement(const QString& acctID)
{
    EXPECT_TRUE(DBModule::SQLExecute(
        QStringLiteral("INSERT INTO AcMov (AcctID, TrnAmt, DtPosted) VALUES ('[a]', 10, '2018-06-01')"),
        {{QStringLiteral("[a]"), acctID}}));
}

qint64 MaintBook::Count(const QString& sql)
{
    RecordSetPtr rs = imDB::db->SQLSelect(sql);
    // -1 marks a missing record set or row, so it cannot be taken for a count of 0.
    return rs && !rs->AtEnd() ? rs->IdxField(1).IntegerValue() : -1;
}

QString MaintBook::Text(const QString& sql)
{
    RecordSetPtr rs = imDB::db->SQLSelect(sql);
    return rs && !rs->AtEnd() ? rs->IdxField(1).StringValue() : QStringLiteral("<none>");
}

void MaintBook::WriteControlFile(const QString& name, const QByteArray& bodyJson, bool valid)
{
    const QByteArray notice = valid ? "Copyright \u00a9 Aldric Software 2018" : "Somebody else 2018";
    // FileName is the part before the first dot, so VATRates.json gives VATRates. The body is
    // pasted in unparsed, which lets a test write numbers such as 1e400 that no double holds.
    const QByteArray text = "{\n  \"FileInfo\": {\"FileName\": \"" + name.section('.', 0, 0).toUtf8()
                            + "\", \"FileType\": \"Control File\", \"FileAuthor\": \"Aldric Software\", "
                              "\"FileDate\": \"2018-01-01\", \"Copyright\": \"" + notice + "\"},\n  \"Body\": "
                            + bodyJson + "\n}\n";
    QFile file(QDir(Common::folderJSON).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text), text.size());
}

QByteArray MaintBook::FileBytes(const QString& name)
{
    QFile file(QDir(Common::folderJSON).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QJsonObject MaintBook::Body(const QString& name)
{
    // A missing or malformed file gives an empty object here, not a failure.
    return QJsonDocument::fromJson(FileBytes(name)).object().value("Body").toObject();
}

void TypeInCell(SpecialListbox& list, int row, int column, const QString& text)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(row, column)).center());
    QLineEdit* editor = list.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QElapsedTimer clock;
    clock.start();
    // Return may leave the editor alive until events are processed, so wait for it to go; after 30
    // seconds this returns without failing.
    while (list.viewport()->findChild<QLineEdit*>() && clock.elapsed() < 30000)
        QTest::qWait(5);
}
