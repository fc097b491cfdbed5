#include "db/LockWait.h"

#include <QThread>

namespace {

LockWait::Watchers& Installed()
{
    static LockWait::Watchers watchers;
    return watchers;
}

} // namespace

LockWait::LockWait()
{
    m_clock.start();
}

LockWait::~LockWait() = default;

void LockWait::SetWatchers(Watchers watchers)
{
    Installed() = std::move(watchers);
}

LockWait::Watchers LockWait::CurrentWatchers()
{
    return Installed();
}

bool LockWait::GoOn()
{
    if (m_gaveUp)
        return false;
    // The watcher is made at the first pause: a lock taken at the first try tells nobody.
    if (!m_asked) {
        m_asked = true;
        if (Installed())
            m_watcher = Installed()();
    }
    const qint64 waited = WaitedMs();
    const bool closable = m_watcher && m_watcher->Closable();
    if ((m_watcher && !m_watcher->Waiting(waited)) || (!closable && waited >= kBoundMs))
        m_gaveUp = true;
    return !m_gaveUp;
}

bool LockWait::PauseAndGoOn()
{
    QThread::msleep(kPauseMs);
    return GoOn();
}
