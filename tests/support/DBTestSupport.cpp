/*
 * Gives database tests a private environment to work in: scratch PostgreSQL databases, temporary
 * per-user folders with their own SQL scripts, and books left at an older schema level.
 * TestFolders has to exist before a book is opened, because its constructor points the
 * process-wide folder settings at the temporary directory. PgScratchDatabase uses libpq directly,
 * apart from the imDB layer under test. The helpers that open or query books work on the shared
 * imDB::db, so a process handles one such book at a time.
 */
#include "SourcePaths.h"
#include "DBTestSupport.h"

#include "core/Common.h"
#include "core/mavaFolders.h"
#include "db/DBModule.h"
#include "db/imDB.h"
#include "db/imDBInterface.h"
#include "db/RecordSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <libpq-fe.h>

std::optional<PgSettings> TestPgSettings()
{
    const QString host = qEnvironmentVariable("KELVORA_TEST_PG_HOST");
    const QString port = qEnvironmentVariable("KELVORA_TEST_PG_PORT");
    // Host and port are both needed; either one missing counts as no server. User and password may
    // stay empty.
    if (host.isEmpty() || port.isEmpty()) {
        // The test script started a server: a case that cannot reach it fails, and
        // the skip that follows never hides it.
        if (!qEnvironmentVariable("KELVORA_TEST_PG_REQUIRED").isEmpty())
            ADD_FAILURE() << "the PostgreSQL test server was started but its settings are missing";
        return std::nullopt;
    }
    PgSettings s;
    s.host = host;
    s.port = port.toLongLong();
    s.user = qEnvironmentVariable("KELVORA_TEST_PG_USER");
    s.password = qEnvironmentVariable("KELVORA_TEST_PG_PASSWORD");
    return s;
}

PgScratchDatabase::PgScratchDatabase(const PgSettings& settings) : m_settings(settings)
{
    // The process id separates test programs running at the same time, the counter separates
    // databases within one program: process 4711 makes kvtest_4711_1, then kvtest_4711_2.
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("kvtest_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    m_valid = Admin(QStringLiteral("CREATE DATABASE %1").arg(m_name));
}

PgScratchDatabase::~PgScratchDatabase()
{
    // FORCE ends connections a test left open, which would otherwise make the server refuse the
    // drop. Nothing is dropped when the creation failed.
    if (m_valid)
        Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
}

bool PgScratchDatabase::Admin(const QString& sql)
{
    // These arrays must outlive the connect call, since the values array below only borrows their
    // pointers.
    const QByteArray host = m_settings.host.toUtf8();
    const QByteArray port = QByteArray::number(m_settings.port);
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    // The connection goes to the "postgres" database, because the scratch one does not exist yet
    // at creation and cannot be dropped from a connection to itself. Both arrays end with a null
    // pointer, which is how libpq finds their length.
    const char* values[] = {host.constData(), port.constData(), "postgres", user.constData(), password.constData(), nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* result = PQexec(conn, sql.toUtf8().constData());
        // Only a statement that returns no rows gives this status, so a SELECT passed here would
        // count as failed.
        ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        if (!ok)
            m_error = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
    } else {
        m_error = QString::fromUtf8(PQerrorMessage(conn));
    }
    // A connection object has to be finished even when connecting failed, and its error text must
    // be read before that.
    PQfinish(conn);
    return ok;
}

QString SourceResources()
{
    const QString built = qEnvironmentVariable("KELVORA_BUILD_RESOURCES");
    if (!built.isEmpty() && QFileInfo(built).isDir())
        return built;
    return QStringLiteral(KELVORA_SOURCE_RESOURCES);
}

TestFolders::TestFolders()
{
    // On Linux the standard per-user locations follow these variables, so they are set before the
    // folders are used below.
    qputenv("XDG_DATA_HOME", QDir(m_dir.path()).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(m_dir.path()).filePath(QStringLiteral("config")).toUtf8());
    const QDir source(QDir(SourceResources()).filePath(QStringLiteral("SQL")));
    QDir().mkpath(SQLFolder());
    for (const QString& name : source.entryList(QDir::Files, QDir::Name))
        QFile::copy(source.filePath(name), QDir(SQLFolder()).filePath(name));
    mavaFolders::SetResourcesFolder(QDir(m_dir.path()).filePath(QStringLiteral("resources")));
    Common::folderSQL = SQLFolder();
}

TestFolders::~TestFolders()
{
    // The book is closed here because m_dir is destroyed only after this body, and it takes the
    // folder with the book's files away.
    if (imDB::db)
        imDB::db->Close();
    imDB::db.reset();
    mavaFolders::SetResourcesFolder(QString());
    Common::folderSQL.clear();
}

QString TestFolders::SQLFolder() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("resources/SQL"));
}

QString TestFolders::DataFolder() const
{
    return imDB::fData();
}

void TestFolders::RemoveScript(const QString& name) const
{
    QFile::remove(QDir(SQLFolder()).filePath(name + QStringLiteral(".sql")));
}

void TestFolders::WriteScript(const QString& name, const QString& text) const
{
    QFile file(QDir(SQLFolder()).filePath(name + QStringLiteral(".sql")));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text.toUtf8());
}

void TestFolders::RestoreScript(const QString& name) const
{
    const QString target = QDir(SQLFolder()).filePath(name + QStringLiteral(".sql"));
    // QFile::copy does not overwrite, so the changed script has to go first.
    QFile::remove(target);
    QFile::copy(QDir(QDir(SourceResources()).filePath(QStringLiteral("SQL"))).filePath(name + QStringLiteral(".sql")), target);
}

// Overwrites the scripts above the level with a harmless SELECT, opens the book so that the
// creation and the remaining upgrades run, stores the level and puts the scripts back. With level
// 5 and a newest level of 7 on engine 2, UpdatePG6 and UpdatePG7 are the ones replaced.
bool MakeBooksAtLevel(const TestFolders& folders, int engine, const QString& name, const PgSettings& login, int level,
                      QString* why)
{
    const QString prefix = engine == 2 ? QStringLiteral("UpdatePG") : QStringLiteral("Update");
    // The upgrades above the level do nothing while the books are made.
    for (int later = level + 1; later <= imDB::kSchemaLevel; ++later)
        folders.WriteScript(prefix + QString::number(later), QStringLiteral("SELECT 1;\n"));
    bool made = imDB::OpenDatabase(engine, name, login.host, login.port, login.user, login.password);
    QString reason = made ? QString() : imDB::FailureReason();
    if (made) {
        // The level is written explicitly, so that the book states `level` whatever the opening
        // recorded.
        imDB::db->SQLExecute(QStringLiteral("UPDATE DBInfo SET GNumber = ? WHERE mKey = 1"), {level});
        made = !imDB::db->Error();
        reason = imDB::db->ErrorMessage();
    }
    // Done on failure too, since a later opening in the same folders needs the real upgrades.
    for (int later = level + 1; later <= imDB::kSchemaLevel; ++later)
        folders.RestoreScript(prefix + QString::number(later));
    if (imDB::db)
        imDB::db->Close();
    imDB::db.reset();
    if (!made && why)
        *why = reason;
    return made;
}

void ExpectRowReadsAsRecordSet(const RowValues& row, const RecordSet& rs)
{
    for (int c = 0; c < rs.FieldCount(); ++c) {
        SCOPED_TRACE(rs.ColumnName(c).toStdString());
        // The record set counts its fields from 1, the row from 0.
        const RecordField field = rs.IdxField(c + 1);
        EXPECT_EQ(row.IsNull(c), field.IsNull());
        EXPECT_EQ(row.Integer(c), field.IntegerValue());
        EXPECT_EQ(row.Text(c), field.StringValue());
        EXPECT_EQ(row.Utf8(c), field.StringValue().toUtf8());
        EXPECT_EQ(row.Date(c), field.DateValue());
        EXPECT_EQ(row.Amount(c), field.CurrencyValue());
    }
}

qint64 FoldUntilNoRecordIsLeft()
{
    const QString fold = DBModule::GetSQL(QStringLiteral("WidestFold"));
    const auto left = [] {
        RecordSetPtr rs = imDB::db->SQLSelect(QStringLiteral("SELECT COUNT(*) FROM AcMovChanges"));
        // A count that cannot be read gives -1, which ends the loop below and reaches the caller
        // as a value different from 0.
        return rs && !rs->AtEnd() ? rs->IdxField(1).IntegerValue() : qint64(-1);
    };
    qint64 records = left();
    // Another book's transaction may hold the fold back for a while: the time is what bounds it.
    QElapsedTimer clock;
    clock.start();
    // Gives up after 30 seconds and returns what is left; the 20 ms pause gives other transactions
    // time to end.
    while (records > 0 && clock.elapsed() < 30000) {
        imDB::db->SQLExecute(fold);
        records = left();
        if (records > 0)
            QThread::msleep(20);
    }
    return records;
}
