// The books found at start, driven as a real start drives them: the application's
// Open event, then the main window only when start-up left books open.
#include "support/AppTestEnv.h"
#include "support/DialogRecorder.h"

#include "app/App.h"
#include "app/CommonStartup.h"
#include "core/Common.h"
#include "db/imDB.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <functional>
#include <sqlite3.h>

namespace {

// The "<missing>" marker keeps an absent or unreadable file apart from an empty one when bytes are
// compared. As a script it is no valid SQL, so MakeBook stops with an error instead of skipping
// that script in silence.
QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs SQL on a file with the stock SQLite library, outside the program.
QString Exec(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* error = nullptr;
    // sqlite3_exec runs the statements in order and stops at the first that fails; what ran before
    // it stays unless the script opened a transaction. An empty result therefore means that the
    // whole text ran.
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = rc == SQLITE_OK ? QString() : QString::fromUtf8(error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    sqlite3_close(db);
    return message;
}

// One value read with the stock SQLite library; the error text when the read fails.
QString Value(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    // Opened read-only, so that a check can't create a book that the start failed to make.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    QString out;
    // Errors come back in place of the value, so a comparison with the expected text fails and
    // shows the cause. A query that finds no row also gives the library's message, not an empty
    // text.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        out = QString::fromUtf8(sqlite3_errmsg(db));
    else if (sqlite3_step(stmt) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    else
        out = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// Each test gets its own copy of the resources and its own data folder, while the open database is
// the static imDB::db, which outlives Start(). A test that starts more than once must close and
// reset it between starts.
class BooksAtStart : public AppTestEnv
{
public:
    void SetUp() override
    {
        AppTestEnv::SetUp();
        // A bundle of the test's own, whose scripts a case may break.
        bundle = QDir(home.path()).filePath("bundle");
        QDirIterator it(BuiltResources(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = QDir(bundle).filePath(QDir(BuiltResources()).relativeFilePath(file));
            // QFile::copy doesn't create folders, so the target's folder is made first;
            // SQL/Update3.sql, for example, needs the bundle's SQL folder.
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(file, target);
        }
        // Script() names files in this same bundle, so a script that a case rewrites is the one
        // the start finds.
        mavaFolders::SetResourcesFolder(bundle);
        QDir().mkpath(DataFolder());
    }

    void TearDown() override
    {
        // The database and the engine flag are static and would carry over into the next test.
        // They are put back before the base class takes down its environment.
        if (imDB::db)
            imDB::db->Close();
        imDB::db.reset();
        Common::UseCubeSQL = false;
        AppTestEnv::TearDown();
    }

    QString DataFolder() const { return QDir(UserFolder()).filePath("Data"); }
    QString Book() const { return QDir(DataFolder()).filePath("Kelvora.db"); }
    QString Script(const QString& name) const { return QDir(bundle).filePath("SQL/" + name + ".sql"); }

    // A book that went through the creation script and the upgrades up to the level.
    void MakeBook(int level)
    {
        // Level 2, for example, runs CreateDB, Update1 and Update2, in that order, since each
        // upgrade builds on the one before.
        QStringList scripts{"CreateDB"};
        for (int n = 1; n <= level; ++n)
            scripts << QStringLiteral("Update%1").arg(n);
        for (const QString& name : scripts)
            ASSERT_EQ(Exec(Book(), QString::fromUtf8(Contents(Script(name)))), "") << name.toStdString();
        // The level is written to the row that Level() reads. An ASSERT in this helper leaves only
        // the helper, so the calling test goes on after a failure here.
        ASSERT_EQ(Exec(Book(), QStringLiteral("UPDATE DBInfo SET GNumber = %1 WHERE mKey = 1").arg(level)), "");
    }

    // The application's Open event; true when the main window would open.
    bool Start()
    {
        // The App lives only for this call. What the tests look at afterwards is the static
        // database state and the recorded dialogs.
        App app;
        app.Event_Open();
        return Common::DatabaseIsOpen();
    }

    // Read as text, so that a level such as 'abc' or one beyond 32 bits is compared just as it is
    // stored.
    QString Level() { return Value(Book(), "SELECT GNumber FROM DBInfo WHERE mKey = 1"); }

    QString bundle;
    DialogRecorder dialogs;
};

// One row of the table: prepare runs once the previous book is gone, and the other fields say what
// the start must lead to.
struct Case
{
    const char* name;
    std::function<void(BooksAtStart&)> prepare;
    bool window;
    QString reason;            // the explanation's first part; empty when no message
    // False means only that the bytes aren't compared, not that they must differ.
    bool untouched;            // the file's bytes are as they were
    // An empty text skips the check, as for the files that have no level to read.
    QString levelAfter;        // the stored level read back by the stock library
};

TEST_F(BooksAtStart, TheTableOfBooksFoundAtStart)
{
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const QString book = Book();
    const QString current = QString::number(imDB::kSchemaLevel);
    // The current level is joined in here, which leaves one %1 for the level that a case stores in
    // the file.
    const QString newer = "The books were made by a newer version of Kelvora (schema level %1; this version reads up to level "
                          + current + ").";
    // The bad levels cover different ways to misread a number: 4294967297 is 2^32 + 1, so cut to
    // 32 bits it would pass for level 1 and be upgraded, and 'abc' would turn into 0 in a careless
    // conversion.
    const std::vector<Case> cases = {
        {"missing", [](BooksAtStart&) {}, true, "", false, current},
        {"0 bytes", [&](BooksAtStart&) { write(book, ""); }, true, "", false, current},
        {"a text file", [&](BooksAtStart&) { write(book, QByteArray("Dear diary, today I kept no books.\n").repeated(40)); },
         false, "file is not a database", true, ""},
        {"another program's SQLite file",
         [&](BooksAtStart&) { ASSERT_EQ(Exec(book, "CREATE TABLE Songs (title TEXT); INSERT INTO Songs VALUES ('la');"), ""); },
         false, book + " holds tables of another program and no books of Kelvora; nothing in it was changed.", true, ""},
        {"level 1", [](BooksAtStart& t) { t.MakeBook(1); }, true, "", false, current},
        {"level 2", [](BooksAtStart& t) { t.MakeBook(2); }, true, "", false, current},
        {"level 3", [](BooksAtStart& t) { t.MakeBook(3); }, true, "", false, current},
        {"an upgrade that fails at level 3",
         [&](BooksAtStart& t) {
             // The book is made before the script is replaced, because MakeBook reads the same
             // bundle. The new script's first statement works and its second fails, so the error
             // comes midway, and the stored level must still be 2.
             t.MakeBook(2);
             write(t.Script("Update3"), "CREATE TABLE HalfDone (a INTEGER);\nSELECT * FROM NoSuchTable;\n");
         },
         false, "no such table: NoSuchTable", false, "2"},
        {"the level after this version's",
         [&](BooksAtStart& t) {
             t.MakeBook(4);
             Exec(book, QStringLiteral("UPDATE DBInfo SET GNumber = %1").arg(imDB::kSchemaLevel + 1));
         },
         false, newer.arg(imDB::kSchemaLevel + 1), true, QString::number(imDB::kSchemaLevel + 1)},
        {"level 4294967297", [&](BooksAtStart& t) { t.MakeBook(4); Exec(book, "UPDATE DBInfo SET GNumber = 4294967297"); },
         false, newer.arg(4294967297LL), true, "4294967297"},
        {"level 'abc'", [&](BooksAtStart& t) { t.MakeBook(4); Exec(book, "UPDATE DBInfo SET GNumber = 'abc'"); },
         false, "The schema level of the database could not be read. It holds \"abc\".", true, "abc"},
        {"level -1", [&](BooksAtStart& t) { t.MakeBook(4); Exec(book, "UPDATE DBInfo SET GNumber = -1"); },
         false, "The schema level of the database could not be read. It holds \"-1\".", true, "-1"},
        {"no level row", [&](BooksAtStart& t) { t.MakeBook(4); Exec(book, "DELETE FROM DBInfo"); },
         false, "The schema level of the database could not be read.", true, ""},
        {"read-only", [&](BooksAtStart& t) {
             // The permissions go last, since making the book needs write access.
             t.MakeBook(4);
             QFile::setPermissions(book, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
         },
         false, book + " is read-only.", true, "4"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (imDB::db)
            imDB::db->Close();
        imDB::db.reset();
        // Undoes the read-only case. The call merely returns false when there is no book.
        QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(book);
        // An earlier case may have replaced this script. QFile::copy doesn't overwrite an existing
        // file, so the old one has to go first.
        QFile::remove(Script("Update3"));
        QFile::copy(QDir(BuiltResources()).filePath("SQL/Update3.sql"), Script("Update3"));
        dialogs.messages.clear();
        dialogs.explanations.clear();
        c.prepare(*this);
        // Taken after prepare and before the start, so that only changes made by the start count.
        const QByteArray before = Contents(book);

        EXPECT_EQ(Start(), c.window);
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
            EXPECT_TRUE(imDB::IsOpen());
            EXPECT_EQ(imDB::SchemaLevel(), imDB::kSchemaLevel);
        } else {
            // Whole lists are compared, so a second message would fail the case as surely as a
            // wrong one.
            EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("The books \"%1\" could not be opened.").arg(book)});
            EXPECT_EQ(dialogs.explanations, QStringList{c.reason + "\n\nKelvora will quit."});
            EXPECT_FALSE(imDB::IsOpen());
        }
        // Closed before the file is read from outside, so that the checks see what the program
        // left on disk.
        if (imDB::db)
            imDB::db->Close();
        if (c.untouched) {
            EXPECT_EQ(Contents(book), before);
        }
        if (!c.levelAfter.isEmpty()) {
            EXPECT_EQ(Level(), c.levelAfter);
        }
        if (c.window) {
            EXPECT_EQ(Value(book, "PRAGMA integrity_check"), "ok");
            EXPECT_GT(Value(book, "SELECT COUNT(*) FROM Accounts").toInt(), 0);   // the default accounts followed
        }
    }
    // The last case leaves the book read-only; it is made writable again before the clean-up.
    QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(BooksAtStart, ADamagedPageThatHoldsTheLevelStopsTheStart)
{
    MakeBook(4);
    // The level lives in DBInfo's one page, the second of the file: zero it.
    ASSERT_EQ(Value(Book(), "SELECT rootpage FROM sqlite_master WHERE name = 'DBInfo'"), "2");
    // SQLite numbers pages from 1, so page 2 begins one page size into the file: with pages of
    // 4096 bytes, bytes 4096 to 8191 are zeroed.
    const int pageSize = Value(Book(), "PRAGMA page_size").toInt();
    {
        QFile f(Book());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(pageSize);
        f.write(QByteArray(pageSize, '\0'));
    }
    // Read after the block above has closed the file, so the zeroed page is in these bytes.
    const QByteArray before = Contents(Book());
    EXPECT_FALSE(Start());
    // An ASSERT, because first() on an empty list below would be undefined.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.explanations.first().startsWith("The schema level of the database could not be read. "))
        << dialogs.explanations.first().toStdString();
    EXPECT_TRUE(dialogs.explanations.first().contains("malformed")) << dialogs.explanations.first().toStdString();
    if (imDB::db)
        imDB::db->Close();
    EXPECT_EQ(Contents(Book()), before);
}

// The seeded settings with a postgres login damaged by hand: the SQLite books that the file
// chooses open, with that one value told.
TEST_F(BooksAtStart, ADamagedLoginOfAnEngineNotChosenLeavesTheBooksOpen)
{
    const QString seed = QDir(bundle).filePath("Base/DBHandling.json");
    // Read once, before the loop rewrites the seed: after the first round the file no longer holds
    // port 5432, and a replacement there would find nothing.
    QByteArray text = Contents(seed);
    ASSERT_TRUE(text.contains("\"DBType\": \"sqlite\"") && text.contains("\"Port\": 5432"));
    for (const char* port : {"70000", "-1", "1e400"}) {
        SCOPED_TRACE(port);
        // Settings left by the previous round would still hold its port, so they are removed and
        // the start has to take the newly damaged seed.
        QFile::remove(QDir(UserFolder()).filePath("Data/JSON/DBHandling.json"));
        {
            QFile out(seed);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(QByteArray(text).replace("\"Port\": 5432", QByteArray("\"Port\": ") + port));
        }
        if (imDB::db)
            imDB::db->Close();
        imDB::db.reset();
        dialogs.messages.clear();
        EXPECT_TRUE(Start());
        EXPECT_EQ(dialogs.messages,
                  QStringList{QStringLiteral("DBHandling.json: the postgres login (number 2 in \"Logins\"): Port %1 is not a "
                                             "port number from 0 to 65535.")
                                  .arg(port)});
        ASSERT_NE(imDB::db, nullptr);
        EXPECT_EQ(imDB::db->GetTypeName(), "S");
        EXPECT_EQ(Level(), QString::number(imDB::kSchemaLevel));
    }
}

// The real program, killed while it makes its first book: whatever moment the kill
// landed, the next start has whole books or says why it has none.
TEST_F(BooksAtStart, AFirstStartKilledDuringCreation)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("../Kelvora");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build the Kelvora target: " << program.toStdString();

    int seenEmpty = 0;
    for (int delayMicroseconds : {0, 0, 300, 1000, 3000, 10000, 20000, 40000, 80000, 300000}) {
        SCOPED_TRACE(delayMicroseconds);
        if (imDB::db)
            imDB::db->Close();
        imDB::db.reset();
        QDir(UserFolder()).removeRecursively();
        // Data and settings both go, so that each round is a first start. The database was closed
        // above because its file lies in the folder being removed.
        QDir(QDir(home.path()).filePath("config")).removeRecursively();

        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child shares this test's data home, so Book() names the very file it creates. The
        // offscreen platform lets it run without a display.
        env.insert("XDG_DATA_HOME", DataHome());
        env.insert("XDG_CONFIG_HOME", QDir(home.path()).filePath("config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        first.setProcessEnvironment(env);
        first.start(program, {});
        ASSERT_TRUE(first.waitForStarted(10000));
        // The moment is seen from outside: the book's file appears when creation begins.
        QElapsedTimer waited;
        waited.start();
        // Polls without sleeping, so that the delay below counts from close to the moment the file
        // appears. It gives up after 30 seconds.
        while (!QFileInfo::exists(Book()) && first.state() == QProcess::Running && waited.elapsed() < 30000) {
        }
        ASSERT_TRUE(QFileInfo::exists(Book())) << "the program made no book";
        if (delayMicroseconds > 0)
            QThread::usleep(delayMicroseconds);
        // kill() gives the program no chance to finish or tidy up. Waiting for its end makes sure
        // it no longer holds the book when this process opens it.
        first.kill();
        ASSERT_TRUE(first.waitForFinished(10000));
        if (QFileInfo(Book()).size() == 0)
            ++seenEmpty;

        dialogs.messages.clear();
        dialogs.explanations.clear();
        // Both results are allowed, as the moment of the kill decides; each branch then checks
        // that its result is complete.
        const bool window = Start();
        if (window) {
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
            EXPECT_EQ(imDB::SchemaLevel(), imDB::kSchemaLevel);
            imDB::db->Close();
            EXPECT_EQ(Value(Book(), "PRAGMA integrity_check"), "ok");
            // The count reaches 7 only when every one of the listed names is there, so a book with
            // some of its tables missing fails.
            EXPECT_EQ(Value(Book(), "SELECT COUNT(*) FROM sqlite_master WHERE name IN "
                                    "('Accounts','Transactions','AcMov','ImpTrans','ImpFilters','PLYears','AllMovements')"),
                      "7");
        } else {
            // No half-made book ever opens: a clear message instead.
            EXPECT_EQ(dialogs.messages.size(), 1);
            EXPECT_FALSE(imDB::IsOpen());
        }
    }
    // The moments differ from run to run; the count only says how many kills came
    // before the creation was written.
    RecordProperty("KillsBeforeCreationWasWritten", seenEmpty);
}

} // namespace
