#pragma once

#include "SourcePaths.h"
#include "core/Common.h"
#include "core/mavaFolders.h"
#include "db/imDB.h"
#include "db/imDB_SQLITE.h"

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

// The engine alone on a book: a connection of its own with the settings every connection of
// ours makes (the same page cache), which reads each value in the type it is stored in.
class Engine
{
public:
    explicit Engine(const QString& file)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        sqlite3_exec(m_db, imDB_SQLITE::kConnectionSettings, nullptr, nullptr, nullptr);
    }
    ~Engine() { sqlite3_close(m_db); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    sqlite3* Handle() const { return m_db; }

    // Steps one statement with the values bound as text, every column of every row read in
    // its stored type, each row then shown to `row`; the number of rows, or -1 when it failed.
    qint64 Read(const QByteArray& sql, const std::vector<QByteArray>& values,
                const std::function<void(sqlite3_stmt*)>& row = {}) const
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            return -1;
        for (size_t i = 0; i < values.size(); ++i)
            sqlite3_bind_text(stmt, int(i) + 1, values[i].constData(), int(values[i].size()), SQLITE_STATIC);
        qint64 rows = 0;
        const int columns = sqlite3_column_count(stmt);
        volatile qint64 seen = 0;   // the values are read, not optimised away
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    seen = seen + sqlite3_column_int64(stmt, c);
                    break;
                case SQLITE_FLOAT:
                    seen = seen + qint64(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_TEXT:
                    seen = seen + sqlite3_column_bytes(stmt, c) + (sqlite3_column_text(stmt, c) ? 1 : 0);
                    break;
                default:
                    break;
                }
            }
            if (row)
                row(stmt);
            ++rows;
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? rows : -1;
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace BenchBook
