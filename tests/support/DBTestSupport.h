#pragma once

#include <QString>
#include <QTemporaryDir>
#include <optional>

#include <gtest/gtest.h>

// Connection settings of the private PostgreSQL server that the test script starts.
struct PgSettings
{
    QString host;
    qint64 port = 0;
    QString user;
    QString password;
};

// The server's settings from the environment; none when no server was started. When
// the test script started one (KELVORA_TEST_PG_REQUIRED), missing settings fail the case.
std::optional<PgSettings> TestPgSettings();

// Puts the test server's settings into `settings`. A run without a server (outside the test
// script) skips the test; when the script started one, a missing server fails it, since
// TestPgSettings records the failure before the skip.
#define KELVORA_PG_SETTINGS_OR_SKIP(settings)                                                 \
    do {                                                                                       \
        const std::optional<PgSettings> kelvoraPgFound = TestPgSettings();                     \
        if (!kelvoraPgFound)                                                                   \
            GTEST_SKIP() << "no PostgreSQL test server (run through scripts/run-tests)";      \
        (settings) = *kelvoraPgFound;                                                          \
    } while (false)

// A database of its own on the test server for one test, dropped at the end.
class PgScratchDatabase
{
public:
    explicit PgScratchDatabase(const PgSettings& settings);
    ~PgScratchDatabase();
    PgScratchDatabase(const PgScratchDatabase&) = delete;
    PgScratchDatabase& operator=(const PgScratchDatabase&) = delete;

    bool IsValid() const { return m_valid; }
    QString Name() const { return m_name; }
    QString Error() const { return m_error; }

private:
    bool Admin(const QString& sql);

    PgSettings m_settings;
    QString m_name;
    QString m_error;
    bool m_valid = false;
};

// Points the per-user folders at a temporary folder and gives the test its own
// copy of the bundle's SQL folder, so that a test may remove or break a script.
class TestFolders
{
public:
    TestFolders();
    ~TestFolders();

    bool IsValid() const { return m_dir.isValid(); }
    QString Path() const { return m_dir.path(); }
    QString SQLFolder() const;
    QString DataFolder() const;
    void RemoveScript(const QString& name) const;
    void WriteScript(const QString& name, const QString& text) const;
    void RestoreScript(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// Books of the engine (1 SQLite, 2 PostgreSQL) made by the creation script and the upgrades up
// to `level` only, as a version of that level left them, and closed again: the next opening
// upgrades them. False, with the reason in `why`, where they could not be made.
bool MakeBooksAtLevel(const TestFolders& folders, int engine, const QString& name, const PgSettings& login, int level,
                      QString* why = nullptr);

// The built resources beside the test programs, or the source tree's when they are absent.
QString SourceResources();

class RecordSet;
class RowValues;

// Expects each reading of a row handed over in place to equal the record set's reading of
// the same row, its current one, column by column.
void ExpectRowReadsAsRecordSet(const RowValues& row, const RecordSet& rs);

// Folds the open server book's records of its counts until none is left, as later reads would:
// a fold leaves the records of transactions that may still be running anywhere on the server,
// and other books' tests end theirs at any moment. The records left after some tries.
qint64 FoldUntilNoRecordIsLeft();
