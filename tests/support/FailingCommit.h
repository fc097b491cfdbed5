#pragma once

#include <QString>

// Statements that make a transaction fail at its end on a real engine (1 SQLite or a cubeSQL
// server's, 2 PostgreSQL), for the tests of what the program then tells.
namespace FailingCommit
{
// The tables "kept" and "refers", whose reference is checked at the COMMIT (a SQLite connection's
// references are switched on): a row of refers naming no row of kept fails the COMMIT.
QString Tables(int engine);
// A trigger "referring" on `table` that adds such a row for each row inserted whose `column`
// holds `value`.
QString Referring(int engine, const QString& table, const QString& column, const QString& value);
// A trigger "refusing" on `table` that refuses each row inserted whose `column` holds `value`,
// and with it the transaction: SQLite rolls all of it back, PostgreSQL refuses all after it.
QString Refusing(int engine, const QString& table, const QString& column, const QString& value);
// Drops the trigger of that name from `table`.
QString DropTrigger(int engine, const QString& name, const QString& table);
} // namespace FailingCommit
