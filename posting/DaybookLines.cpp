#include "posting/DaybookLines.h"

#include "core/Common.h"
#include "core/KVUtils.h"
#include "posting/CommonVAT.h"
#include "posting/PostingMessages.h"
#include "posting/SDayBook.h"
#include "posting/VATSplit.h"

bool DaybookLines::Build(const QString& folder, const QString& definition, const QString& primaryAccount,
                         Currency gross)
{
    VATBasis.clear();
    Lines.clear();
    SDayBook rules;
    if (!rules.Load(folder, definition))
        return false;
    VATBasis = rules.VATBasis;
    // The shares were judged as written when read: each of six decimals at most, within 10,000 %.
    QVector<qint64> shares;
    for (const struct_postto& entry : rules.Posting)
        shares.append(VATSplit::FractionToShareUnits(entry.percentage));
    if (!VATSplit::SharesComplete(shares, VATSplit::WholeShareUnits)) {
        KVUtils::MsgBox(PostingMessages::SharesIncomplete(definition));
        return false;
    }
    // A basis renamed or removed from the rates would otherwise post no VAT at all.
    if (!Common::VATRateKnown(rules.VATBasis)) {
        KVUtils::MsgBox(PostingMessages::UnknownVATBasis(rules.VATBasis, definition));
        return false;
    }
    // Counted as the shares are, so that a rate of six decimals is taken as written.
    const qint64 rate = VATSplit::FractionToShareUnits(Common::VATPercent(rules.VATBasis));
    if (!VATSplit::RateInRange(rate, VATSplit::WholeShareUnits)) {
        KVUtils::MsgBox(PostingMessages::RateOutOfRange(rules.VATBasis));
        return false;
    }
    if (!VATSplit::RateAcceptable(rate, VATSplit::WholeShareUnits)) {
        KVUtils::MsgBox(PostingMessages::RateRefused(rules.VATBasis));
        return false;
    }

    const VATSplit::Lines split =
        VATSplit::Split(gross, rate, shares, true, VATSplit::WholeShareUnits, VATSplit::WholeShareUnits);
    Lines.push_back({primaryAccount, split.Primary});
    if (split.HasVAT)
        Lines.push_back({Common::VATAccount, split.VAT});
    for (qsizetype i = 0; i < rules.Posting.size(); ++i)
        Lines.push_back({rules.Posting[i].acctid, split.Shares[i]});
    return true;
}
