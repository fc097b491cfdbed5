/*
 * Runs a second database session on its own thread to lock a table and terminate a chosen backend.
 * The constructor starts Work, which reports through a promise whether the lock is held, then
 * polls pg_stat_activity until that backend waits. Callers wait on Holding before sending the
 * statement that is to block, then ask Killed, which joins the thread. TerminateBackend does only
 * the ending, on the calling thread.
 */
#include "support/BackendKiller.h"

#include <QDeadlineTimer>
#include <QThread>

#include <libpq-fe.h>

namespace {

PGconn* ConnectTo(const PgSettings& settings, const QByteArray& database)
{
    // Named locals, because the values array only borrows their text until the connect call
    // returns.
    const QByteArray host = settings.host.toUtf8();
    const QByteArray port = QByteArray::number(settings.port);
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char* values[] = {host.constData(), port.constData(), database.constData(), user.constData(),
                            password.constData(), nullptr};
    return PQconnectdbParams(keys, values, 0);
}

// The first value of a statement's answer, or empty text when it failed.
QByteArray Value(PGconn* conn, const QByteArray& sql)
{
    PGresult* result = PQexec(conn, sql.constData());
    // Copied out here, since PQgetvalue points into memory that PQclear frees.
    const QByteArray value = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0
        ? QByteArray(PQgetvalue(result, 0, 0))
        : QByteArray();
    PQclear(result);
    return value;
}

bool Command(PGconn* conn, const QByteArray& sql)
{
    PGresult* result = PQexec(conn, sql.constData());
    const bool done = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    PQclear(result);
    return done;
}

} // namespace

BackendKiller::BackendKiller(const PgSettings& settings, const QString& database, const QString& table, qint64 backend)
    : m_held(m_holding.get_future())
{
    // Started in the body, when every member is already initialised; the thread gets its own
    // copies of the arguments.
    m_thread = std::thread(&BackendKiller::Work, this, settings, database.toUtf8(), table.toUtf8(), backend);
}

BackendKiller::~BackendKiller()
{
    Killed();
}

bool BackendKiller::Holding()
{
    // A future gives its value once, so a second call returns false.
    return m_held.valid() ? m_held.get() : false;
}

bool BackendKiller::Killed()
{
    // The join makes m_killed safe to read, and spares the destructor a joinable thread, which
    // would end the process.
    if (m_thread.joinable())
        m_thread.join();
    return m_killed;
}

void BackendKiller::Work(PgSettings settings, QByteArray database, QByteArray table, qint64 backend)
{
    PGconn* conn = ConnectTo(settings, database);
    const bool holding = PQstatus(conn) == CONNECTION_OK && Command(conn, "BEGIN")
        && Command(conn, "LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE");
    if (!holding)
        m_error = QString::fromUtf8(PQerrorMessage(conn));
    // Set on failure too, or Holding would wait forever; m_error is written first so the waiter
    // can read it.
    m_holding.set_value(holding);
    if (holding) {
        // Until the program's backend waits for the lock, or the time is up.
        const QByteArray waits = "SELECT count(*) FROM pg_stat_activity WHERE pid = " + QByteArray::number(backend)
            + " AND wait_event_type = 'Lock'";
        const QDeadlineTimer deadline(30000);
        while (Value(conn, waits) != "1" && !deadline.hasExpired())
            QThread::msleep(5);
        // The lock is still held, so the blocked statement cannot get through first. After 30
        // seconds without a waiter the backend is ended all the same.
        m_killed = Value(conn, "SELECT pg_terminate_backend(" + QByteArray::number(backend) + ", 10000)") == "t";
        Command(conn, "ROLLBACK");
    }
    PQfinish(conn);
}

bool TerminateBackend(const PgSettings& settings, const QString& database, qint64 backend)
{
    PGconn* conn = ConnectTo(settings, database.toUtf8());
    const bool ended = PQstatus(conn) == CONNECTION_OK
        && Value(conn, "SELECT pg_terminate_backend(" + QByteArray::number(backend) + ", 10000)") == "t";
    PQfinish(conn);
    return ended;
}
