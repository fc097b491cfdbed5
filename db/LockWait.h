#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <functional>
#include <memory>

// One wait for a lock that another user of the book holds (a row they are posting, the file
// they are writing, a table an upgrade must change). The program never queues on such a lock
// without a bound: it tries in short steps, and between two tries asks GoOn whether to try
// again. The application installs the watcher that tells the user of the wait (a note over the
// window that can be closed); a test installs one that gives the other user their turn.
//
//     LockWait wait;
//     while (!TryTheLock())
//         if (!wait.GoOn())
//             return GaveUp();
class LockWait
{
public:
    // Told of one wait between its tries; lives as long as the wait.
    class Watcher
    {
    public:
        virtual ~Watcher() = default;
        // The wait has lasted `waitedMs`; false ends it (the user closed the note).
        virtual bool Waiting(qint64 waitedMs) = 0;
        // Whether the user can end the wait: the wait then lasts until they do, not the bound.
        virtual bool Closable() const { return false; }
    };
    using Watchers = std::function<std::unique_ptr<Watcher>()>;

    // How long a wait lasts at most where nobody can end it.
    static constexpr qint64 kBoundMs = 30000;
    // The pause between two tries of an engine that tries without waiting (a lock refused at once).
    static constexpr int kPauseMs = 50;
    // How long one try of an engine that waits inside the try may wait.
    static constexpr int kTryMs = 200;

    LockWait();
    ~LockWait();
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

    // Between two tries: true to try again. False once the watcher ends the wait or, where
    // nobody can end it, once the bound has passed.
    bool GoOn();
    // GoOn after the pause between tries, for a try that does not wait itself.
    bool PauseAndGoOn();
    qint64 WaitedMs() const { return m_clock.elapsed(); }
    // Whether GoOn ended the wait.
    bool GaveUp() const { return m_gaveUp; }

    // Made for every wait; empty: waits are bounded by kBoundMs and told to nobody.
    static void SetWatchers(Watchers watchers);
    // The one installed now, so that a test can put the one before it back.
    static Watchers CurrentWatchers();

private:
    QElapsedTimer m_clock;
    std::unique_ptr<Watcher> m_watcher;
    bool m_asked = false;
    bool m_gaveUp = false;
};
