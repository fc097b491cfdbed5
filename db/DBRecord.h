#pragma once

#include "db/RecordSet.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <utility>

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
    static QVariant Amount(const class Currency& value);
    // The date of a new record: total seconds 0.
    static QDate ZeroDate();
};
