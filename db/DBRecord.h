#pragma once

#include "db/RecordSet.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <utility>
#include <variant>

class Currency;

// The statement mechanics that every record class shares. A colon-prefixed column
// name in a statement's own text becomes a bound value, so nothing a value holds
// (a quote, a ":TrnAmt") ever becomes SQL text.
class DBRecord
{
public:
    using Named = QList<QPair<QString, QVariant>>;

    // The text with each ":name" token turned into a "?" marker and the values in marker order.
    // Empty, with the reason in error, when a token names no value.
    static std::optional<std::pair<QString, QVariantList>> Bind(const QString& sql, const Named& values,
                                                                QString* error = nullptr);
    // Runs a statement; on failure shows "Database Error." and the engine's message and yields false.
    static bool Execute(const QString& sql, const Named& values);
    // Runs a query; none when it fails (nothing is shown).
    static RecordSetPtr Select(const QString& sql, const Named& values);
    // Key of the row that the connection inserted last; -1 when it cannot be read.
    static qint64 LastRowID();
    // A value as the record classes store it: amounts rounded to cents.
    //
    // The money rule of the stored books. Amount columns stay REAL in SQLite (the file
    // format is shared with the server engines), so an amount is bound as the double of
    // its cents, every sum is read back through Currency (rounded to cents where cents
    // are meant), and SQL that compares a sum (a check, a WHERE or HAVING) compares
    // ROUND(sum, 2), never the raw sum, which carries binary error.
    static QVariant Amount(const class Currency& value);
    // The date of a new record: total seconds 0.
    static QDate ZeroDate();

    // One stored column of a record class: its name and the member that holds it.
    using Field = std::variant<QString*, Currency*, QDate*, qint64*>;
    struct Column
    {
        QString name;
        Field field;
    };
    // Built for every load and save: room for a record's columns without an allocation.
    using Columns = QVarLengthArray<Column, 12>;

    // The shared row routines of the record classes (key -1: no stored row).
    // Load reads the row of key into the columns; false when no row was read.
    static bool Load(const QString& table, qint64 key, const Columns& columns);
    // Inserts (key -1, then key becomes the new row's) or updates the row.
    static bool Save(const QString& table, qint64& key, const Columns& columns);
    // Removes the row; key becomes -1. Nothing to do without a stored row.
    static bool Remove(const QString& table, qint64& key);
    // Removes the row, which the open transaction took for its writes, and proves it: true only
    // when the engine counts one row removed. False, with nothing shown, when the row was gone
    // (another user removed it first); shown when the database refused (then Error is set).
    static bool RemoveTaken(const QString& table, qint64& key);
};
