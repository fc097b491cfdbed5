#include "db/DBModule.h"

namespace DBModule {

// Filled in with the financial years (ListOfYears); until then the table is left as it is.
void UpdatePLYears() {}

} // namespace DBModule
