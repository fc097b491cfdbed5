#pragma once

#include "core/Currency.h"

#include <QString>
#include <QStringView>
#include <QVector>
#include <limits>

// The amounts of a sales or expenses entry, exact in Currency: the net amount,
// the VAT and the share of every posting account. Percentages are counted in
// whole hundredths of a percent and VAT rates in millionths, so that no stored
// amount passes through a double and every amount is rounded to cents once,
// a half away from zero.
class VATSplit
{
public:
    static constexpr qint64 WholeHundredths = 10000;     // 100 %
    // The shares of a daybook definition, and the rate its entries post at, are counted finer,
    // in millionths of a percent, so that every share or rate a user writes with up to six
    // decimals is taken exactly.
    static constexpr qint64 WholeShareUnits = 100000000; // 100 %
    static constexpr qint64 WholeMillionths = 1000000;   // a rate of 100 %
    // Shares and rates a control file may hold: plus or minus 10,000 %. Anything
    // further is damaged input, refused before it is summed or multiplied.
    static constexpr qint64 LargestShareHundredths = 100 * WholeHundredths;
    // What a conversion gives for a number that is no finite value of sensible size.
    static constexpr qint64 OutOfRange = std::numeric_limits<qint64>::max();

    // 16.1 (percent) -> 1610.
    static qint64 PercentToHundredths(double percent);
    // 0.161 (a fraction of the whole) -> 1610.
    static qint64 FractionToHundredths(double fraction);
    // 12.345 (percent) -> 12345000; 0.12345 (a fraction of the whole) -> 12345000.
    static qint64 PercentToShareUnits(double percent);
    static qint64 FractionToShareUnits(double fraction);
    // How a share written in percent reads, exactly, as the decimal it is written.
    enum class ShareText { Kept, TooFine, NotANumber, OutOfRange };
    // Decimals a share is kept to: millionths of a percent.
    static constexpr int ShareDecimals = 6;
    // Reads a decimal number ("33.333333", "-20", "+5", "3.3333333e1") into millionths of a percent,
    // digit by digit and never through a double. A share with more than six decimals (trailing
    // zeros apart) is TooFine and one beyond 10,000 % OutOfRange; units is set only when Kept.
    static ShareText ReadPercentText(QStringView text, qint64& units);

    // 0.175 (a VAT rate as a fraction) -> 175000.
    static qint64 RateToMillionths(double fraction);

    // A share counted so that `whole` is 100 %.
    static bool ShareInRange(qint64 share, qint64 whole = WholeHundredths)
    {
        return share >= -100 * whole && share <= 100 * whole;
    }
    // True when every share lies in range.
    static bool SharesInRange(const QVector<qint64>& shares, qint64 whole = WholeHundredths);
    // True when the shares lie in range and add up to exactly 100 %.
    static bool SharesComplete(const QVector<qint64>& shares, qint64 whole = WholeHundredths);
    // A rate counted so that `whole` is 100 %: in millionths of the whole, or in the shares'
    // millionths of a percent, which hold every rate of six decimals exactly.
    static bool RateInRange(qint64 rate, qint64 whole = WholeMillionths)
    {
        return rate >= -100 * whole && rate <= 100 * whole;
    }
    // A rate of -100 % or below has no net amount.
    static bool RateAcceptable(qint64 rate, qint64 whole = WholeMillionths)
    {
        return rate > -whole && RateInRange(rate, whole);
    }

    // amount / (1 + rate), brought to cents once.
    static Currency NetOf(Currency amount, qint64 rate, qint64 wholeRate = WholeMillionths);
    // net * share, brought to cents once.
    static Currency ShareOf(Currency net, qint64 share, qint64 whole = WholeHundredths);
    // Every share of net in order. With residueOnLast the last share is net less the
    // others, so that the shares add up to net exactly.
    static QVector<Currency> Shares(Currency net, const QVector<qint64>& shares, bool residueOnLast,
                                    qint64 whole = WholeHundredths);

    // The whole split of an entry whose primary line carries `primary`; the lines add
    // up to zero whenever the shares are complete and residueOnLast is set.
    struct Lines
    {
        Currency Primary;             // G brought to whole cents
        Currency Net;                 // N: the amount that the shares take
        bool HasVAT = false;          // a VAT line is written only for a rate other than 0
        Currency VAT;                 // B - N
        QVector<Currency> Shares;     // one per posting share, in order
    };
    static Lines Split(Currency primary, qint64 rate, const QVector<qint64>& shares, bool residueOnLast,
                       qint64 whole = WholeHundredths, qint64 wholeRate = WholeMillionths);
};
