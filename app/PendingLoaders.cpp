#include "app/PendingLoaders.h"

// Stands in until the financial-years table is rebuilt by the database module.
namespace DBModule {
void UpdatePLYears() {}
}
