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

qint64 VATSplit::RateToMillionths(double fraction)
{
    return std::isnan(fraction) ? 0 : Counted(fraction * 1000000.0);
}

bool VATSplit::SharesInRange(const QVector<qint64>& hundredths)
{
    for (qint64 h : hundredths) {
        if (!ShareInRange(h))
            return false;
    }
    return true;
}

bool VATSplit::SharesComplete(const QVector<qint64>& hundredths)
{
    // Shares in range cannot wrap a 64-bit sum, however many there are in a file.
    if (hundredths.isEmpty() || !SharesInRange(hundredths))
        return false;
    qint64 sum = 0;
    for (qint64 h : hundredths)
        sum += h;
    return sum == WholeHundredths;
}

Currency VATSplit::NetOf(Currency amount, qint64 rateMillionths)
{
    // raw * 10^6 / (10^6 + rate) ten-thousandths = raw * 10^4 / (10^6 + rate) cents.
    const Currency cents = amount.MulDiv(10000, WholeMillionths + rateMillionths);
    return cents * 100;
}

Currency VATSplit::ShareOf(Currency net, qint64 hundredths)
{
    // raw * h / 10^4 ten-thousandths = raw * h / 10^6 cents.
    const Currency cents = net.MulDiv(hundredths, 1000000);
    return cents * 100;
}

QVector<Currency> VATSplit::Shares(Currency net, const QVector<qint64>& hundredths, bool residueOnLast)
{
    QVector<Currency> shares;
    shares.reserve(hundredths.size());
    Currency taken;
    for (qsizetype i = 0; i < hundredths.size(); ++i) {
        const bool last = i == hundredths.size() - 1;
        const Currency share = (last && residueOnLast) ? net - taken : ShareOf(net, hundredths[i]);
        taken += share;
        shares.append(share);
    }
    return shares;
}

VATSplit::Lines VATSplit::Split(Currency primary, qint64 rateMillionths, const QVector<qint64>& hundredths,
                                bool residueOnLast)
{
    Lines lines;
    lines.Primary = primary.RoundedToCents();
    const Currency toSplit = -lines.Primary;
    lines.Net = NetOf(toSplit, rateMillionths);
    lines.HasVAT = rateMillionths != 0;
    lines.VAT = toSplit - lines.Net;
    lines.Shares = Shares(lines.Net, hundredths, residueOnLast);
    return lines;
}
