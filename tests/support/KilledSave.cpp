#include "support/KilledSave.h"

#include "core/FileSave.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

QString KilledSave(const QString& file)
{
    const QDir folder = QFileInfo(file).dir();
    const auto names = [&folder] { return folder.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); };
    const QStringList before = names();
    const QByteArray large(64 * 1024 * 1024, 'x');
    const pid_t child = fork();
    if (child == 0) {
        FileSave::Write(file, large);
        _exit(0);
    }
    QString leftover;
    QElapsedTimer waited;
    waited.start();
    while (leftover.isEmpty() && waited.elapsed() < 20000) {
        for (const QString& name : names()) {
            if (!before.contains(name) && QFileInfo(folder.filePath(name)).size() > 0)
                leftover = folder.filePath(name);
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the save ended before the kill";
    return leftover;
}
