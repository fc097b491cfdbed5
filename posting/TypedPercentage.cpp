/*
 * Reads a typed percentage in two steps: NumberFormat turns the typed form into plain number text,
 * and VATSplit counts that text in millionths of a percent. The outcome decides between a value, a
 * message and a silent refusal.
 */
#include "posting/TypedPercentage.h"

#include "core/KVUtils.h"
#include "core/NumberFormat.h"
#include "posting/VATSplit.h"

std::optional<double> TypedPercentage::Read(const QString& typed, const QString& noun)
{
    const std::optional<QString> plain = NumberFormat::ReadPlain(typed);
    qint64 units = 0;
    const VATSplit::ShareText read = plain ? VATSplit::ReadPercentText(*plain, units) : VATSplit::ShareText::NotANumber;
    // A percent holds 1,000,000 units, so "12.345" is counted as 12345000 and returned as 12.345.
    if (read == VATSplit::ShareText::Kept)
        return double(units) / double(VATSplit::WholeShareUnits / 100);
    if (read == VATSplit::ShareText::TooFine)
        KVUtils::MsgBox(TooFineMessage(noun, typed));
    else if (read == VATSplit::ShareText::OutOfRange)
        KVUtils::MsgBox(OutOfRangeMessage(noun, typed));
    // Text that is no number also ends here, without a message, so a caller that wants one must
    // show its own.
    return std::nullopt;
}

QString TypedPercentage::TooFineMessage(const QString& noun, const QString& typed)
{
    return QStringLiteral("The ") + noun + QLatin1Char(' ') + typed + QStringLiteral(" has more than six decimals; ")
           + noun + QStringLiteral("s are kept to six.");
}

QString TypedPercentage::OutOfRangeMessage(const QString& noun, const QString& typed)
{
    return QStringLiteral("The ") + noun + QLatin1Char(' ') + typed + QStringLiteral(" is not from -10,000 to 10,000; ")
           + noun + QStringLiteral("s are kept within that range.");
}
