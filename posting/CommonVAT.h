#pragma once

#include <QString>

// Look-ups in the VAT rates that loadVATRates put into Common::VATRates, by description
// in any case; the first rate of a description answers.
namespace Common {

// The rate as a fraction (20 % gives 0.2), or 0 for an unknown description.
double VATPercent(const QString& description);
// True when a rate of that description is among the VAT rates (VATPercent gives 0 otherwise).
bool VATRateKnown(const QString& description);
QString VATDisplay(const QString& description);

} // namespace Common
