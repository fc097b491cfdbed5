#include "app/Common.h"

namespace Common {

// Reads the connection settings and opens the database; filled in with the database layer.
void OpenTheDatabase() {}

} // namespace Common
