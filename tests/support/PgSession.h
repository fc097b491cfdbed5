#pragma once

#include "support/DBTestSupport.h"

#include <QString>

#include <string>

struct pg_conn;

// A session of its own on one database of the test server, through libpq alone: another user of
// the books (psql, another program) or the test looking at what the server holds. One thread at a
// time uses it.
class PgSession
{
public:
    PgSession(const PgSettings& settings, const QString& database);
    ~PgSession();
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    bool IsOpen() const;
    // Runs the text (one statement or several); the server's words when it failed, else empty.
    // Told as standard strings, which a failed check shows as text.
    std::string Exec(const QString& sql);
    // The first value of the answer; empty when there is none or the statement failed (Failure).
    std::string Value(const QString& sql);
    // The words of the last failure.
    std::string Failure() const { return m_failure; }
    // The server process that serves the session.
    qint64 Backend() const;

private:
    pg_conn* m_conn = nullptr;
    std::string m_failure;
};

// The shape the upgrades from level 10 on give a book, read from its catalogue through `session`:
// the level, and what each of levels 11 and 12 makes.
std::string UpgradeShape(PgSession& session);
// The shape a whole book of that level (10, 11 or 12) shows.
std::string UpgradeShapeAt(int level);
