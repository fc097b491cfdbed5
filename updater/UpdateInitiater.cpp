#include "updater/UpdateInitiater.h"

namespace Kvup {

// The installer is started here once the self-updater exists; until then nothing is accepted.
UpdateInitiater::~UpdateInitiater() = default;

} // namespace Kvup
