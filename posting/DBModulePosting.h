#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QString>

// The daybook posting rules of DBModule. Each posting writes one Transactions
// header and its AcMov movements in one database transaction, summing to exactly
// zero; it is written whole or not at all. False (after a message) when nothing
// was written, so that the entry sheet stays open.
namespace DBModule {

// Sales: the primary account takes the amount; VAT and the definition's shares take the rest.
bool PostSalesDaybook(const QString& definition, const QString& accountID, Currency amount, const QDate& date,
                      const QString& payee, const QString& reference);
// Expenses: as sales with the amount negated (the primary account is credited).
bool PostExpensesDaybook(const QString& definition, const QString& accountID, Currency amount, const QDate& date,
                         const QString& payee, const QString& reference);
// Bank: the bank account takes the amount and the posting account its negation.
bool PostBankDaybook(const QString& bankAccountID, const QString& postingAccountID, Currency amount,
                     const QDate& date, const QString& payee, const QString& reference);

// The account ids of a definition's shares joined with ", "; "" when it has none or cannot be read.
QString SalesPostTo(const QString& definition);
QString ExpensesPostTo(const QString& definition);
// The name of the other account of a bank entry; "" when there is none.
QString BankPostTo(qint64 transactionKey, const QString& accountID);

} // namespace DBModule
