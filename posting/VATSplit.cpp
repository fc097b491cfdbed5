#include "posting/VATSplit.h"

#include <cmath>

namespace {

// Rounds to a whole count, or OutOfRange for what llround could not hold (its result is then undefined).
qint64 Counted(double scaled)
{
    return std::isfinite(scaled) && std::fabs(scaled) < 1e15 ? std::llround(scaled) : VATSplit::OutOfRange;
}

} // namespace

qint64 VATSplit::PercentToHundredths(double percent)
{
    return std::isnan(percent) ? 0 : Counted(percent * 100.0);
}

qint64 VATSplit::FractionToHundredths(double fraction)
{
    return std::isnan(fraction) ? 0 : Counted(fraction * 10000.0);
}

qint64 VATSplit::PercentToShareUnits(double percent)
{
    return std::isnan(percent) ? 0 : Counted(percent * 1000000.0);
}

qint64 VATSplit::FractionToShareUnits(double fraction)
{
    return std::isnan(fraction) ? 0 : Counted(fraction * 100000000.0);
}

qint64 VATSplit::RateToMillionths(double fraction)
{
    return std::isnan(fraction) ? 0 : Counted(fraction * 1000000.0);
}

bool VATSplit::SharesInRange(const QVector<qint64>& shares, qint64 whole)
{
    for (qint64 h : shares) {
        if (!ShareInRange(h, whole))
            return false;
    }
    return true;
}

bool VATSplit::SharesComplete(const QVector<qint64>& shares, qint64 whole)
{
    // Shares in range cannot wrap a 64-bit sum, however many there are in a file.
    if (shares.isEmpty() || !SharesInRange(shares, whole))
        return false;
    qint64 sum = 0;
    for (qint64 h : shares)
        sum += h;
    return sum == whole;
}

Currency VATSplit::NetOf(Currency amount, qint64 rateMillionths)
{
    // raw * 10^6 / (10^6 + rate) ten-thousandths = raw * 10^4 / (10^6 + rate) cents.
    const Currency cents = amount.MulDiv(10000, WholeMillionths + rateMillionths);
    return cents * 100;
}

Currency VATSplit::ShareOf(Currency net, qint64 share, qint64 whole)
{
    // raw * share / whole ten-thousandths = raw * share / (whole * 100) cents.
    const Currency cents = net.MulDiv(share, whole * 100);
    return cents * 100;
}

QVector<Currency> VATSplit::Shares(Currency net, const QVector<qint64>& hundredths, bool residueOnLast, qint64 whole)
{
    QVector<Currency> shares;
    shares.reserve(hundredths.size());
    Currency taken;
    for (qsizetype i = 0; i < hundredths.size(); ++i) {
        const bool last = i == hundredths.size() - 1;
        const Currency share = (last && residueOnLast) ? net - taken : ShareOf(net, hundredths[i], whole);
        taken += share;
        shares.append(share);
    }
    return shares;
}

VATSplit::Lines VATSplit::Split(Currency primary, qint64 rateMillionths, const QVector<qint64>& hundredths,
                                bool residueOnLast, qint64 whole)
{
    Lines lines;
    lines.Primary = primary.RoundedToCents();
    const Currency toSplit = -lines.Primary;
    lines.Net = NetOf(toSplit, rateMillionths);
    lines.HasVAT = rateMillionths != 0;
    lines.VAT = toSplit - lines.Net;
    lines.Shares = Shares(lines.Net, hundredths, residueOnLast, whole);
    return lines;
}
