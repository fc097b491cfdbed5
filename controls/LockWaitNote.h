#pragma once

#include "controls/WorkProgress.h"
#include "db/LockWait.h"

// The note over the window while the program waits for another user's lock on the book: it
// shows once the wait has lasted half a second, says what the program waits for, and ends the
// wait when the user closes it.
class LockWaitNote final : public LockWait::Watcher
{
public:
    static const QString kWords;

    LockWaitNote();
    bool Waiting(qint64 waitedMs) override;
    bool Closable() const override { return true; }

    // Installs the note for every wait of the program (the application does, at its start).
    static void Install();

private:
    WorkProgress m_progress;
};
