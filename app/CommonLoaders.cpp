#include "app/Common.h"

// Control-file loaders of the start-up sequence; filled in with the posting rules.
namespace Common {

void loadVATRates() {}
void loadSDBJSON() {}
void loadEDBJSON() {}
void SetYearStart() {}
void loadDefaultAccounts() {}
void doChangedAccounts() {}

double VATPercent(const QString&) { return 0.0; }
QString VATDisplay(const QString&) { return QString(); }

} // namespace Common
