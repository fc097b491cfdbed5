#pragma once

#include "core/Currency.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QVector>
#include <functional>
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

// One entry as it is read, for a list that takes its rows straight from the engine: the
// texts are valid only during the call that hands it over.
struct DaybookEntry
{
    qint64 Key = 0;
    QDate DtPosted;
    QByteArrayView AcctID;
    QByteArrayView acName;
    Currency TrnAmount;
    QByteArrayView VATBasis;
    const QString& PostedTo;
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

    // The same entries, in the same order, handed over one at a time as the engine reads
    // them, so that a list keeps one copy of each. False, after no or some entries, when a
    // query file is missing or either query fails: the caller then shows none of them.
    using EntryTaker = std::function<void(const DaybookEntry&)>;
    static bool EachInMonth(Kind kind, const QDate& first, const QDate& last, const EntryTaker& take);

    // Sales and expenses: the accounts of the movements other than the header's account and
    // the VAT account, in saved order, each once, joined by ", ".
    static QString SplitPostedTo(const QStringList& movementAccounts, const QString& headerAccount,
                                 const QString& vatAccount);
    // Bank: the name of the first movement on another account than the header's.
    static QString BankPostedTo(const QStringList& movementAccounts, const QStringList& movementNames,
                                const QString& headerAccount);
};
