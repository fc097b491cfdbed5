#pragma once

#include "support/AppTestEnv.h"
#include "support/DialogRecorder.h"
#include "updater/Kvup.h"
#include "updater/UpdateInformation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// Temporary per-user folders, a recorder for every dialog, a sandbox "program" whose
// folder the updater may replace, and the offers of a check caught on their way to the window.
class UpdaterTestEnv : public AppTestEnv
{
protected:
    void SetUp() override
    {
        AppTestEnv::SetUp();
        ASSERT_TRUE(sandbox.isValid());
        // Downloads, unpacked versions and installer folders stay inside the sandbox.
        m_oldTmp = qgetenv("TMPDIR");
        tmp = QDir(sandbox.path()).filePath("tmp");
        QDir().mkpath(tmp);
        qputenv("TMPDIR", tmp.toUtf8());
        programFolder = QDir(sandbox.path()).filePath("app");
        QDir().mkpath(programFolder);
        QFile program(QDir(programFolder).filePath("Kelvora"));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        Kvup::SetCurrentProgram({4242, program.fileName()});
        Kvup::SetOfferHandler([this](const std::shared_ptr<Kvup::UpdateChecker>&,
                                     const QList<std::shared_ptr<Kvup::UpdateInformation>>& offers) -> QWidget* {
            QStringList versions;
            for (const auto& offer : offers)
                versions << offer->Version;
            offered << versions;
            return nullptr;
        });
    }

    void TearDown() override
    {
        Kvup::SetOfferHandler(nullptr);
        Kvup::SetCurrentProgram({});
        qputenv("TMPDIR", m_oldTmp);
        AppTestEnv::TearDown();
    }

    // Runs body in a child process as the unprivileged user "nobody" (tests run as root,
    // who may write anything) and gives its exit status.
    static int RunAsNobody(const std::function<int()>& body)
    {
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(99);
            _exit(body());
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
    }

    // An "executable" that records how it was started: its role, then each argument in brackets.
    static QByteArray Recorder(const QString& who, const QString& record)
    {
        // The line is made first and written in one piece, so a reader never sees half of it.
        return "#!/bin/bash\nline='" + who.toUtf8()
            + "'; for a in \"$@\"; do line+=\" [$a]\"; done; printf '%s\\n' \"$line\" >> '" + record.toUtf8() + "'\n";
    }

    // The id of a process that has already ended, for a running program that has quit.
    static qint64 EndedProcessId()
    {
        QProcess ended;
        ended.start(QStringLiteral("true"));
        ended.waitForStarted();
        const qint64 pid = ended.processId();
        ended.waitForFinished();
        return pid;
    }

    QTemporaryDir sandbox;
    QString tmp;   // the sandbox's temporary folder (TMPDIR)
    QString programFolder;
    DialogRecorder dialogs;
    QList<QStringList> offered;

private:
    QByteArray m_oldTmp;
};
