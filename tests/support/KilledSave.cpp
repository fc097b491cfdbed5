#include "support/KilledSave.h"

#include "core/FileSave.h"
#include "support/InChild.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

QString KilledSave(const QString& file)
{
    // The child tells, through a pipe, that its temporary file holds part of the text, and then
    // waits to be killed: the kill falls in the middle of the save however slow the machine is.
    int told[2];
    if (::pipe(told) != 0) {
        ADD_FAILURE() << "no pipe for the child";
        return QString();
    }
    const QByteArray half(32 * 1024 * 1024, 'x');
    ReadyToFork();
    const pid_t child = fork();
    if (child == 0) {
        ::close(told[0]);
        FileSave save(file);
        if (!save.Begin() || save.File().write(half) != half.size() || !save.File().flush())
            _exit(1);
        const QByteArray name = save.Temporary().toUtf8() + '\n';
        if (::write(told[1], name.constData(), size_t(name.size())) != name.size())
            _exit(1);
        for (;;)
            ::pause();
    }
    ::close(told[1]);
    QByteArray named;
    pollfd waiting{told[0], POLLIN, 0};
    while (!named.endsWith('\n') && ::poll(&waiting, 1, 60000) > 0) {
        char chunk[4096];
        const ssize_t n = ::read(told[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        named.append(chunk, n);
    }
    ::close(told[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the save ended before the kill";
    return named.endsWith('\n') ? QString::fromUtf8(named.chopped(1)) : QString();
}
