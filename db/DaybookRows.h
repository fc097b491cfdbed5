#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

// One entry of a month daybook as the daybook pages list it.
struct DaybookRow
{
    qint64 Key = 0;        // the Transactions header's key
    QDate DtPosted;
    QString AcctID;        // the header's account
    QString acName;        // its name, or its id when the account is gone
    Currency TrnAmount;
    QString VATBasis;
    QString PostedTo;
};

// The entries of one daybook in one calendar month, with the accounts each entry was
// posted to, read from the entries' own stored movements (one query for the month),
// so that the list never depends on how a daybook definition reads today.
class DaybookRows
{
public:
    enum class Kind { Sales, Expenses, Bank };

    // "ShowSDB", "ShowEDB" or "ShowBDB".
    static QString QueryName(Kind kind);
    // "SDB", "EDB" or "BNK".
    static QString Origin(Kind kind);

    // The month's entries in date order, then key order. An empty list when the dates are
    // invalid, or when a query is missing or fails (a missing file shows its one message).
    static QVector<DaybookRow> Month(Kind kind, const QDate& first, const QDate& last);
    // The same, or none when a query file is missing or the database gives no record set for
    // either query, so that a list is never shown with accounts it could not read.
    static std::optional<QVector<DaybookRow>> ReadMonth(Kind kind, const QDate& first, const QDate& last);

    // Sales and expenses: the accounts of the movements other than the header's account and
    // the VAT account, in saved order, each once, joined by ", ".
    static QString SplitPostedTo(const QStringList& movementAccounts, const QString& headerAccount,
                                 const QString& vatAccount);
    // Bank: the name of the first movement on another account than the header's.
    static QString BankPostedTo(const QStringList& movementAccounts, const QStringList& movementNames,
                                const QString& headerAccount);
};
