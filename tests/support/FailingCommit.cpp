/*
 * Builds the SQL text that makes an insert break its transaction, in the dialect of the engine
 * asked for. A test runs Tables first, since the Referring trigger writes to a table made there
 * and, on PostgreSQL, both triggers call functions made there. Nothing is executed here; the
 * caller sends the strings.
 */
#include "support/FailingCommit.h"

namespace FailingCommit
{

namespace
{

bool Server(int engine)
{
    return engine == 2;
}

// A row trigger of `table` for the rows inserted whose `column` holds `value`: on the server it
// runs `function`, on SQLite `body`.
QString Trigger(int engine, const char* name, const char* when, const char* function, const char* body,
                const QString& table, const QString& column, const QString& value)
{
    // PostgreSQL triggers can only call a function, while SQLite holds the statements in the
    // trigger itself. The value is put between quotes as it stands, so it must not contain a
    // single quote.
    if (Server(engine)) {
        return QStringLiteral("CREATE TRIGGER %1 %2 INSERT ON %3 FOR EACH ROW WHEN (NEW.%4 = '%5') EXECUTE FUNCTION %6")
            .arg(QLatin1StringView(name), QLatin1StringView(when), table, column, value, QLatin1StringView(function));
    }
    return QStringLiteral("CREATE TRIGGER %1 %2 INSERT ON %3 WHEN NEW.%4 = '%5' BEGIN %6 END")
        .arg(QLatin1StringView(name), QLatin1StringView(when), table, column, value, QLatin1StringView(body));
}

} // namespace

QString Tables(int engine)
{
    if (Server(engine)) {
        // The inserted 7 names no row of kept, which starts out empty. As the reference is
        // deferred, the insert itself passes and the COMMIT fails. The NULL returned by refer is
        // ignored, because its trigger runs after the row is stored.
        return QStringLiteral("CREATE TABLE kept (id integer PRIMARY KEY);"
                              "CREATE TABLE refers (k integer REFERENCES kept (id) DEFERRABLE INITIALLY DEFERRED);"
                              "CREATE FUNCTION refer() RETURNS trigger AS $$ BEGIN INSERT INTO refers VALUES (7); "
                              "RETURN NULL; END $$ LANGUAGE plpgsql;"
                              "CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
                              "LANGUAGE plpgsql;");
    }
    return QStringLiteral("PRAGMA foreign_keys = ON; CREATE TABLE kept (id INTEGER PRIMARY KEY);"
                          "CREATE TABLE refers (k INTEGER REFERENCES kept (id) DEFERRABLE INITIALLY DEFERRED);");
}

QString Referring(int engine, const QString& table, const QString& column, const QString& value)
{
    return Trigger(engine, "referring", "AFTER", "refer()", "INSERT INTO refers VALUES (7);", table, column, value);
}

QString Refusing(int engine, const QString& table, const QString& column, const QString& value)
{
    return Trigger(engine, "refusing", "BEFORE", "refuse()", "SELECT RAISE(ROLLBACK, 'refused');", table, column, value);
}

QString DropTrigger(int engine, const QString& name, const QString& table)
{
    // PostgreSQL trigger names belong to their table, SQLite's to the whole database, so only the
    // first needs the table.
    return Server(engine) ? QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table) : QStringLiteral("DROP TRIGGER %1").arg(name);
}

} // namespace FailingCommit
