/*
 * Wraps one libpq connection, opened in the constructor and closed in the destructor, and reads
 * the upgrade state of a book through it. Exec and Value both wait for the answer and leave the
 * server's words in m_failure, cleared again by the next success. UpgradeShape writes the
 * catalogue's state as one line of text, to be compared with the line UpgradeShapeAt holds for a
 * level.
 */
#include "support/PgSession.h"

#include <QString>

#include <libpq-fe.h>

PgSession::PgSession(const PgSettings& settings, const QString& database)
{
    const QByteArray host = settings.host.toUtf8();
    const QByteArray port = QByteArray::number(settings.port);
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    const QByteArray dbname = database.toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "password", "application_name", nullptr};
    // Paired with the keys by position, both ended by a null pointer. The byte arrays above are
    // named variables because these pointers must stay valid until the connect call returns.
    const char* values[] = {host.constData(), port.constData(), dbname.constData(), user.constData(),
                            password.constData(), "kelvora-test", nullptr};
    // The 0 keeps the database name from being expanded as a connection string, should it contain
    // "=".
    m_conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(m_conn) != CONNECTION_OK)
        m_failure = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed().toStdString();
}

PgSession::~PgSession()
{
    // Needed after a failed connect too, since libpq still hands out an object then.
    PQfinish(m_conn);
}

bool PgSession::IsOpen() const
{
    return PQstatus(m_conn) == CONNECTION_OK;
}

namespace {

std::string Words(const char* message)
{
    return QString::fromUtf8(message).trimmed().toStdString();
}

} // namespace

std::string PgSession::Exec(const QString& sql)
{
    // Several statements in one text give back only the last result; the first that fails ends the
    // run, and its error is the result.
    PGresult* result = PQexec(m_conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    // Without a result object the words come from the connection. They are copied before PQclear,
    // which frees the result's message.
    m_failure = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK
        ? std::string()
        : Words(result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn));
    PQclear(result);
    return m_failure;
}

std::string PgSession::Value(const QString& sql)
{
    PGresult* result = PQexec(m_conn, sql.toUtf8().constData());
    std::string value;
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        m_failure.clear();
        // An SQL NULL also comes back as an empty text.
        if (PQntuples(result) > 0 && PQnfields(result) > 0)
            value = PQgetvalue(result, 0, 0);
    } else {
        m_failure = Words(result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn));
    }
    PQclear(result);
    return value;
}

qint64 PgSession::Backend() const
{
    return PQbackendPID(m_conn);
}

std::string UpgradeShape(PgSession& session)
{
    // Truth values joined to text read "true" or "false". A missing table makes to_regclass null,
    // so its column check is simply false; but a missing DBInfo row makes the whole line null, and
    // the answer empty.
    return session.Value(
        "SELECT (SELECT GNumber FROM DBInfo WHERE mKey = 1) || ': note ' || (to_regclass('imptranswriters') IS NOT NULL) "
        "|| ', trigger ' || EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = 'imptranswritten') "
        "|| ', sessions ' || EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass('imptranswriters') "
        "AND attname = 'session') "
        "|| ', new note ' || EXISTS (SELECT 1 FROM pg_proc WHERE proname = 'imptranswritten' AND prosrc LIKE '%SKIP LOCKED%') "
        "|| ', owner''s rights ' || (SELECT COUNT(*) FROM pg_proc WHERE prosecdef AND pronamespace = current_schema()::regnamespace) "
        "|| ', own paths ' || (SELECT COUNT(*) FROM pg_proc WHERE pronamespace = current_schema()::regnamespace "
        "AND array_to_string(proconfig, ',') LIKE '%search_path%')");
}

std::string UpgradeShapeAt(int level)
{
    // Must match the text built by UpgradeShape letter for letter, with a single apostrophe where
    // the SQL doubles it.
    static const char* const kShapes[] = {
        "10: note false, trigger false, sessions false, new note false, owner's rights 0, own paths 0",
        "11: note true, trigger true, sessions false, new note false, owner's rights 0, own paths 0",
        "12: note true, trigger true, sessions true, new note true, owner's rights 5, own paths 8"};
    // Level 10 is entry 0 and level 12 entry 2; any other level gives an empty text.
    return level >= 10 && level <= 12 ? kShapes[level - 10] : std::string();
}
