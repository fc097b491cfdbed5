#pragma once

#include "core/Currency.h"
#include "db/RecordSet.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <utility>

// Named SQL text, look-ups and balances over the open database.
namespace DBModule {

// A placeholder of a named query ("[a]", "[d1]", ...) and its value.
using Placeholders = QList<QPair<QString, QVariant>>;

// The first occurrence of each placeholder, taken in the order given and found
// regardless of letter case, becomes a bound value. The quotes that the text puts
// around it go with it ('[a]' -> ?); a placeholder inside a longer literal
// ('%[t]%') becomes a concatenation with the bound value. Later occurrences stay.
std::pair<QString, QVariantList> BindPlaceholders(const QString& sql, const Placeholders& values);
// Runs the text with its placeholders bound; none when it fails. Nothing is shown.
RecordSetPtr SQLSelect(const QString& sql, const Placeholders& values);
// Runs the text with its placeholders bound; false when the engine reports an error. Nothing is shown.
bool SQLExecute(const QString& sql, const Placeholders& values);

// The text of the named query's file in Common::folderSQL; "" (and a message) when missing or
// when it holds no statement.
QString GetSQL(const QString& name);
// The named query run unchanged; none when the file is missing or empty or the statement fails.
RecordSetPtr RSfromSQL(const QString& name);
// The named query with its placeholders bound.
RecordSetPtr RSfromSQL(const QString& name, const Placeholders& values);

QStringList AllAccounts();
bool AccountIDExists(const QString& accountID);
// An account id as the look-ups compare it: A-Z folded to upper case, every other
// character as it is, so that a set of these answers as `AccountIDExists` does.
QString CaselessID(const QString& accountID);
// The set of these for a list of ids, such as the chart read once.
QSet<QString> CaselessIDs(const QStringList& accountIDs);
// Whether a new account may not take this id: an account's id equals it in any letter case,
// all letters folded (or as the engine compares), blanks around both dropped. So no two
// accounts are made that one engine could not tell apart.
bool AccountIDTaken(const QString& accountID);
qint64 AccountKeyFromID(const QString& accountID);
QList<qint64> TransactionsForAccountID(const QString& accountID);
// The same keys, or none when the look-up could not run (no query file, an engine error),
// so that a failed look-up is never taken for an account without movements.
std::optional<QList<qint64>> CheckedTransactionsForAccountID(const QString& accountID);
// True when the line (account id and FITID) is posted or waiting; never for an empty FITID.
bool TransactionExists(const QString& accountID, const QString& fitID);
// Its statement: the account id and the FITID, four times over, are its values.
const QString& TransactionExistsSQL();
QStringList AllERAccounts();
QStringList AllALAccounts();
// Rewrites PLYears from the financial years.
void UpdatePLYears();

Currency CurrentBalance(const QString& accountID);
Currency CurrentProfLoss(const QString& accountID);
// The same, or none when the chart or the movements could not be read, for callers that must
// not show a balance they could not read as zero.
std::optional<Currency> ReadCurrentBalance(const QString& accountID);
std::optional<Currency> ReadCurrentProfLoss(const QString& accountID);
Currency BalanceAsAt(const QString& accountID, const QDate& date);
// The same balance, or none when a query file is missing or a query fails, for callers
// that must not take a part they could not read for zero.
std::optional<Currency> ReadBalanceAsAt(const QString& accountID, const QDate& date);
// The same with its sign, told also beyond the range, for a list that places it by its sign.
std::optional<SignedAmount> ReadSignedBalanceAsAt(const QString& accountID, const QDate& date);

// Says that a read for a page failed: "Database Error." with the database's standing error.
// Nothing when the database holds no error (a missing query file has already said so) or
// when no engine exists. A page calls it once per refresh, never once per row. A lost server
// connection is told at the first read that meets it, and not again until another is made.
void ShowReadError();

} // namespace DBModule
