#include "posting/VATSplit.h"

#include <cmath>

namespace {

// Rounds to a whole count, or OutOfRange for what llround could not hold (its result is then undefined).
qint64 Counted(double scaled)
{
    return std::isfinite(scaled) && std::fabs(scaled) < 1e15 ? std::llround(scaled) : VATSplit::OutOfRange;
}

} // namespace

VATSplit::ShareText VATSplit::ReadPercentText(QStringView text, qint64& units)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // The digits written, without the point, and how many stood after it.
    QString digits;
    qint64 fraction = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            digits += c;
            if (point)
                ++fraction;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.isEmpty())
        return ShareText::NotANumber;
    qint64 exponent = 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            negativeExponent = text[i++] == u'-';
        const qsizetype first = i;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            // Held short of overflow: an exponent this large is out of range or too fine anyway.
            if (exponent < 1000000)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
        }
        if (i == first)
            return ShareText::NotANumber;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != text.size())
        return ShareText::NotANumber;

    // value = digits x 10^-scale; trailing zeros carry no decimal.
    qint64 scale = fraction - exponent;
    qsizetype end = digits.size();
    while (end > 0 && digits[end - 1] == u'0') {
        --end;
        --scale;
    }
    qsizetype start = 0;
    while (start < end && digits[start] == u'0')
        ++start;
    if (start == end) {
        units = 0;
        return ShareText::Kept;
    }
    if (scale > ShareDecimals)
        return ShareText::TooFine;
    // The count in millionths has this many digits; 10,000 % is 10^10 millionths.
    const qint64 places = ShareDecimals - scale;
    if (end - start + places > 11)
        return ShareText::OutOfRange;
    qint64 count = 0;
    for (qsizetype d = start; d < end; ++d)
        count = count * 10 + (digits[d].unicode() - u'0');
    for (qint64 p = 0; p < places; ++p)
        count *= 10;
    if (count > 100 * WholeShareUnits)
        return ShareText::OutOfRange;
    units = negative ? -count : count;
    return ShareText::Kept;
}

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

Currency VATSplit::NetOf(Currency amount, qint64 rate, qint64 wholeRate)
{
    // raw * whole / (whole + rate) ten-thousandths = raw * (whole / 100) / (whole + rate) cents.
    const Currency cents = amount.MulDiv(wholeRate / 100, wholeRate + rate);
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

VATSplit::Lines VATSplit::Split(Currency primary, qint64 rate, const QVector<qint64>& hundredths,
                                bool residueOnLast, qint64 whole, qint64 wholeRate)
{
    Lines lines;
    lines.Primary = primary.RoundedToCents();
    const Currency toSplit = -lines.Primary;
    lines.Net = NetOf(toSplit, rate, wholeRate);
    lines.HasVAT = rate != 0;
    lines.VAT = toSplit - lines.Net;
    lines.Shares = Shares(lines.Net, hundredths, residueOnLast, whole);
    return lines;
}
