#include "support/InChild.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// As in the program, an exception that nothing catches ends the child: it never reaches the
// test framework's own catch, which would go on running the tests in the child.
QByteArray Work(const std::function<QByteArray()>& work) noexcept
{
    return work();
}

// The threads of this process that a pool of Qt's keeps waiting for work, by the name Qt gives them.
int PooledThreads()
{
    int pooled = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)")
            ++pooled;
    }
    return pooled;
}

} // namespace

void ReadyToFork()
{
    // A pool's threads do not live on in the child, but the pool there would count them as
    // waiting for work and hand it to them: the work would never be done (Qt paints in its own
    // pool). Each pool lets its threads go first.
    QThreadPool::globalInstance()->waitForDone();
    if (QCoreApplication::instance()) {
        for (QThreadPool* pool : QCoreApplication::instance()->findChildren<QThreadPool*>())
            pool->waitForDone();
    }
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's allocator takes no care of a fork: a lock of it that another thread
    // holds at that moment (one of the pool Qt converts images in, as it ends once idle a while)
    // stays held in the child, whose first allocation then waits for ever. That pool is not ours
    // to let go of: its threads are waited out, as long as a pool keeps an idle thread at most.
    constexpr int kIdleThreadsEndMs = 31000;
    const QDeadlineTimer ended(kIdleThreadsEndMs);
    while (PooledThreads() > 0 && !ended.hasExpired())
        QThread::msleep(20);
#endif
}

QString ChildEnd::Described() const
{
    if (exited)
        return QStringLiteral("the child exited with status %1").arg(status);
    return QStringLiteral("the child was ended by signal %1 (%2)").arg(status).arg(QString::fromUtf8(strsignal(status)));
}

ChildEnd InChild(const std::function<QByteArray()>& work)
{
    ChildEnd end;
    ReadyToFork();
    int pipe[2];
    if (::pipe(pipe) != 0)
        return end;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const QByteArray told = Work(work);
        for (qsizetype sent = 0; sent < told.size();) {
            const ssize_t n = ::write(pipe[1], told.constData() + sent, size_t(told.size() - sent));
            if (n <= 0)
                ::_exit(3);
            sent += n;
        }
        // Ends at once: nothing of the test's own is torn down twice.
        ::_exit(0);
    }
    ::close(pipe[1]);
    // A child that hangs is ended after ten minutes, so that the test ends too.
    pollfd waiting{pipe[0], POLLIN, 0};
    bool hangs = false;
    while (child > 0) {
        const int ready = ::poll(&waiting, 1, 600000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            hangs = true;
            break;
        }
        char chunk[4096];
        const ssize_t n = ::read(pipe[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        end.told.append(chunk, n);
    }
    ::close(pipe[0]);
    if (child < 0)
        return end;
    if (hangs)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    end.exited = WIFEXITED(status);
    end.status = end.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return end;
}

qint64 ProcessFigure(QByteArrayView name)
{
    QFile file("/proc/self/status");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(name) && line.size() > name.size() && line[name.size()] == ':')
            return QByteArrayView(line).sliced(name.size() + 1).trimmed().chopped(3).toLongLong() * 1024;
    }
    return -1;
}

bool LimitAddressSpace(qint64 from, quint64 more)
{
    const rlimit set{more == RLIM_INFINITY ? RLIM_INFINITY : rlim_t(from) + rlim_t(more), RLIM_INFINITY};
    return ::setrlimit(RLIMIT_AS, &set) == 0;
}

Ballast::Ballast()
{
    m_pieces.reserve(size_t(1) << 18);
}

Ballast::~Ballast()
{
    GiveAll();
}

bool Ballast::Take(size_t size)
{
    if (m_pieces.size() == m_pieces.capacity())
        return false;
    void* at = std::malloc(size);
    if (at)
        m_pieces.push_back(at);
    return at;
}

void Ballast::Fill(size_t leave)
{
    // A stretch put aside before the heap is filled, and handed back after: the first piece
    // asked for then is cut from its front, and the rest of it is the one stretch left free. A
    // small piece handed back would be kept for pieces of its own size alone.
    constexpr size_t kFront = 4096;
    void* aside = std::malloc(leave + kFront + 64);
    // Large pieces first, then one of every size the heap keeps apart, each until refused.
    for (size_t size = size_t(1) << 20; size > 2048; size /= 2) {
        while (Take(size)) {
        }
    }
    for (size_t size = 2048; size >= 8; size -= 8) {
        while (Take(size)) {
        }
    }
    std::free(aside);
    if (aside)
        Take(kFront + 48);
}

void Ballast::GiveAll()
{
    for (void* at : m_pieces)
        std::free(at);
    m_pieces.clear();
}
