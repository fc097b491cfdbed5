/*
 * Gives three Common functions empty bodies, so calling them changes nothing.
 */
#include "app/Common.h"

namespace Common {

void AppSetup() {}
void GetPrefs() {}
void SetPrefs() {}

} // namespace Common
