#include "support/ChildProgram.h"


#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A side that says nothing for this long has hung: the other stops waiting for it.
constexpr int kSilenceMs = 60000;

// The answer of the work follows this line, up to the end of the pipe.
const QByteArray kAnswer = "\x01 answer";

bool WriteAll(int fd, const QByteArray& bytes)
{
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

QByteArray Answer(const std::function<QByteArray(const ChildProgram::Turns&)>& work,
                  const ChildProgram::Turns& turns) noexcept
{
    return work(turns);
}

} // namespace

void ChildProgram::Turns::Say(const QByteArray& line) const
{
    WriteAll(m_out, line + '\n');
}

bool ChildProgram::Turns::Waiting(int ms) const
{
    pollfd ready{m_in, POLLIN, 0};
    int n = 0;
    while ((n = ::poll(&ready, 1, ms)) < 0 && errno == EINTR) {
    }
    return n > 0;
}

QByteArray ChildProgram::Turns::Hear() const
{
    // A byte at a time: nothing past the line's end is taken from the pipe.
    QByteArray line;
    for (;;) {
        if (!Waiting(kSilenceMs))
            return QByteArray();
        char c = 0;
        const ssize_t n = ::read(m_in, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return QByteArray();
        if (c == '\n')
            return line;
        line.append(c);
    }
}

ChildProgram::ChildProgram(const std::function<QByteArray(const Turns&)>& work)
{
    ReadyToFork();
    int toChild[2];
    int fromChild[2];
    if (::pipe(toChild) != 0)
        return;
    if (::pipe(fromChild) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return;
    }
    m_child = ::fork();
    if (m_child == 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        const Turns turns(toChild[0], fromChild[1]);
        const QByteArray answer = Answer(work, turns);
        WriteAll(fromChild[1], kAnswer + '\n' + answer);
        // Ends at once: nothing of the test's own is torn down twice.
        ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (m_child < 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        return;
    }
    m_turns = Turns(fromChild[0], toChild[1]);
}

ChildProgram::~ChildProgram()
{
    if (m_child > 0) {
        ::kill(m_child, SIGKILL);
        End();
    }
}

ChildEnd ChildProgram::End()
{
    ChildEnd end;
    if (m_child <= 0)
        return end;
    // Whatever the child still says before its answer is passed over.
    for (QByteArray line = m_turns.Hear(); !line.isNull() && line != kAnswer; line = m_turns.Hear()) {
    }
    QByteArray answer;
    char chunk[4096];
    bool ended = false;
    while (!ended && m_turns.Waiting(kSilenceMs)) {
        const ssize_t n = ::read(m_turns.m_in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        ended = n <= 0;
        if (!ended)
            answer.append(chunk, n);
    }
    end.told = answer;
    // A child whose end of the pipe closed is ending; one silent for a minute hangs.
    if (!ended)
        ::kill(m_child, SIGKILL);
    int status = 0;
    ::waitpid(m_child, &status, 0);
    end.exited = WIFEXITED(status);
    end.status = end.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    ::close(m_turns.m_in);
    ::close(m_turns.m_out);
    m_child = -1;
    return end;
}
