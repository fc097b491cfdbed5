#include "updater/Kvup.h"

namespace Kvup {

void KvupCheck(const QString& name)
{
    if (CheckObserver)
        CheckObserver(name);
}

} // namespace Kvup
