#include "support/PipeWatch.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsPipe(int handle)
{
    struct stat status {};
    return ::fstat(handle, &status) == 0 && S_ISFIFO(status.st_mode);
}

} // namespace

PipeWatch::PipeWatch(const QString& path) : m_path(QFile::encodeName(path))
{
    m_made = ::mkfifo(m_path.constData(), 0600) == 0;
    if (!m_made)
        return;
    // A writer let go meets a broken pipe as an error, not as the end of the test program.
    m_brokenPipe = std::signal(SIGPIPE, SIG_IGN);
    m_thread = std::thread([this] { Watch(); });
}

PipeWatch::~PipeWatch()
{
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
        std::signal(SIGPIPE, m_brokenPipe);
    }
}

void PipeWatch::Watch()
{
    while (!m_stop) {
        // The writing end opens without waiting only while a reader holds the other.
        int handle = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (handle >= 0) {
            if (IsPipe(handle))
                m_opened = true;
            ::close(handle);
        }
        // The reading end lets a waiting writer in; what it wrote, or a writer still holding the
        // pipe (no end of file yet), shows that it was there.
        handle = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (handle >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            char buffer[4096];
            const ssize_t got = ::read(handle, buffer, sizeof buffer);
            if (IsPipe(handle) && (got > 0 || (got < 0 && errno == EAGAIN)))
                m_opened = true;
            ::close(handle);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool PipeWatch::StillAPipe() const
{
    struct stat status {};
    return ::lstat(m_path.constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}
