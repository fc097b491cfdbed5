// Widget-free: the look-ups in the VAT rates that start-up loaded.
#include "posting/CommonVAT.h"

#include "core/Common.h"

namespace {

// The pointer leads into Common::VATRates and holds only until that list changes, so the callers
// here use it at once and do not keep it.
const struct_vat* FindRate(const QString& description)
{
    for (const struct_vat& rate : Common::VATRates) {
        if (rate.Desc.compare(description, Qt::CaseInsensitive) == 0)
            return &rate;
    }
    return nullptr;
}

} // namespace

namespace Common {

double VATPercent(const QString& description)
{
    const struct_vat* rate = FindRate(description);
    // The rate is held in percent: 17.5 gives 0.175.
    return rate ? rate->percentage / 100.0 : 0.0;
}

bool VATRateKnown(const QString& description)
{
    return FindRate(description) != nullptr;
}

// Empty for an unknown description.
QString VATDisplay(const QString& description)
{
    const struct_vat* rate = FindRate(description);
    return rate ? rate->display : QString();
}

} // namespace Common
