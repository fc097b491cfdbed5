#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <csignal>
#include <thread>

// A named pipe made where a file belongs, watched by a thread of its own. Whatever opens it,
// to read or to write, is noted and let go at once (a reader meets the end of the file, a
// writer a broken pipe), so that a program that would wait on the pipe for ever is caught
// without the test waiting with it.
class PipeWatch
{
public:
    explicit PipeWatch(const QString& path);
    ~PipeWatch();
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;

    bool Made() const { return m_made; }
    // Whether anything opened the pipe.
    bool Opened() const { return m_opened; }
    // Whether the pipe still stands at its path: nothing was saved over it.
    bool StillAPipe() const;

private:
    void Watch();

    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_thread;
    void (*m_brokenPipe)(int) = SIG_DFL;
};
