#pragma once

#include "SourcePaths.h"
#include "core/Common.h"
#include "core/mavaFolders.h"
#include "db/imDB.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <vector>

// What every benchmark sets up alike: a private home with the source tree's resources,
// and a SQLite book of its own in it.
namespace BenchBook {

// Made after the application object, before any book is opened.
class Home
{
public:
    Home()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Kelvora"));
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        mavaFolders::SetResourcesFolder(QStringLiteral(KELVORA_SOURCE_RESOURCES));
        Common::folderSQL = mavaFolders().folderSQL();
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Opens, creating it, the SQLite book of that name; its file, or empty once said why.
inline QString OpenBook(const QString& name)
{
    if (!imDB::OpenDatabase(1, name, QString(), 0, QString(), QString())) {
        std::fprintf(stderr, "the benchmark book could not be opened\n");
        return {};
    }
    return QDir(imDB::fData()).filePath(imDB::DBName);
}

// A book opened and filled, with the seconds its filling took.
struct Made
{
    QString file;
    double seconds = 0;
};

// Opens the book of that name and fills it with `fill`; none once said why.
inline std::optional<Made> MakeBook(const QString& name, const std::function<bool(const QString&)>& fill)
{
    Made made{OpenBook(name)};
    if (made.file.isEmpty())
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    if (!fill(made.file)) {
        std::fprintf(stderr, "the benchmark book could not be built\n");
        return std::nullopt;
    }
    made.seconds = clock.elapsed() / 1000.0;
    return made;
}

// Writes a book straight through the SQLite library, in one transaction, so that a million
// rows take seconds; `settings` are statements run first (a scratch book may skip syncing).
class RawWriter
{
public:
    explicit RawWriter(const QString& file, const char* settings = "")
    {
        if (sqlite3_open(QFile::encodeName(file).constData(), &m_db) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        sqlite3_exec(m_db, settings, nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    }
    ~RawWriter()
    {
        Finalize();
        sqlite3_close(m_db);
    }
    RawWriter(const RawWriter&) = delete;
    RawWriter& operator=(const RawWriter&) = delete;

    bool IsOpen() const { return m_db != nullptr; }
    // A statement that lives until the commit.
    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        m_statements.push_back(statement);
        return statement;
    }
    // Commits and analyses the book; true when all of it was written.
    bool Commit()
    {
        Finalize();
        return m_db && sqlite3_exec(m_db, "COMMIT; ANALYZE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    void Finalize()
    {
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        m_statements.clear();
    }

    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

} // namespace BenchBook
