/*
 * Builds the sentences for refused entries and rates as plain return values. Nothing is shown or
 * stored here: the caller decides when to display a text, as V_Rates does with RateRefused when a
 * save is stopped. Names passed in go through ShownText::Name before they are joined to the fixed
 * wording.
 */
#pragma once

#include "core/ShownText.h"

#include <QString>

// The texts with which the posting rules refuse an entry. A name from a file or the book (a
// daybook definition, a VAT basis, an account) stands in them on one line, as written.
class PostingMessages
{
public:
    // VATSplit::SharesComplete wants the exact sum: three shares of 33.333333 make 99.999999 % and
    // are incomplete.
    static QString SharesIncomplete(const QString& definition)
    {
        return QStringLiteral("The posting shares of daybook definition ") + ShownText::Name(definition)
            + QStringLiteral(" do not add up to 100 %. Nothing was posted.");
    }
    // Both parameters are strings, so the compiler cannot catch a swap: the basis comes first,
    // then the definition.
    static QString UnknownVATBasis(const QString& basis, const QString& definition)
    {
        return QStringLiteral("The VAT basis ") + ShownText::Name(basis) + QStringLiteral(" of daybook definition ")
            + ShownText::Name(definition)
            + QStringLiteral(" is not among the VAT rates. Nothing was posted.");
    }
    // The bound matches VATSplit::RateInRange, which accepts 10,000 % itself and refuses anything
    // further.
    static QString RateOutOfRange(const QString& basis)
    {
        return QStringLiteral("The VAT rate ") + ShownText::Name(basis)
            + QStringLiteral(" lies beyond 10,000 %; the VAT rates are damaged. Nothing was posted.");
    }
    // At exactly -100 % the divisor in VATSplit::NetOf, the whole plus the rate, would be zero.
    // The text says nothing about posting, so it also suits the saving of rates.
    static QString RateRefused(const QString& basis)
    {
        return QStringLiteral("The VAT rate ") + ShownText::Name(basis)
            + QStringLiteral(" is -100 % or below and cannot be used.");
    }
    static QString NoAccount(const QString& accountID)
    {
        return QStringLiteral("Account ") + ShownText::Name(accountID) + QStringLiteral(" does not exist. Nothing was posted.");
    }
    static QString NoLines() { return QStringLiteral("The transaction has no lines. Nothing was posted."); }
    // This text and the two about a transaction's movements end in "Nothing was changed" rather
    // than "Nothing was posted".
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
