#pragma once

#include <QString>

// The texts with which the posting rules refuse an entry.
class PostingMessages
{
public:
    static QString SharesIncomplete(const QString& definition)
    {
        return QStringLiteral("The posting shares of daybook definition ") + definition
            + QStringLiteral(" do not add up to 100 %. Nothing was posted.");
    }
    static QString UnknownVATBasis(const QString& basis, const QString& definition)
    {
        return QStringLiteral("The VAT basis ") + basis + QStringLiteral(" of daybook definition ") + definition
            + QStringLiteral(" is not among the VAT rates. Nothing was posted.");
    }
    static QString RateOutOfRange(const QString& basis)
    {
        return QStringLiteral("The VAT rate ") + basis
            + QStringLiteral(" lies beyond 10,000 %; the VAT rates are damaged. Nothing was posted.");
    }
    static QString RateRefused(const QString& basis)
    {
        return QStringLiteral("The VAT rate ") + basis + QStringLiteral(" is -100 % or below and cannot be used.");
    }
    static QString NoAccount(const QString& accountID)
    {
        return QStringLiteral("Account ") + accountID + QStringLiteral(" does not exist. Nothing was posted.");
    }
    static QString NoLines() { return QStringLiteral("The transaction has no lines. Nothing was posted."); }
    static QString NotFound() { return QStringLiteral("The transaction could not be found. Nothing was changed."); }
    static QString ReversalUnbalanced()
    {
        return QStringLiteral("The movements of this transaction do not add up to zero. Nothing was changed.");
    }
    static QString MovementsUnreadable()
    {
        return QStringLiteral("The movements of this transaction could not be read. Nothing was changed.");
    }
    static QString Unbalanced()
    {
        return QStringLiteral("The lines of this transaction do not add up to zero. Nothing was posted.");
    }
    static QString NotWholeCents()
    {
        return QStringLiteral("An amount of this transaction is not in whole cents. Nothing was posted.");
    }
    static QString AmountOutOfRange()
    {
        return QStringLiteral("An amount of this transaction is too large. Nothing was posted.");
    }
    static QString NoDatabase() { return QStringLiteral("No database is open. Nothing was posted."); }
};
