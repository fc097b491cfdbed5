/*
 * Runs a throwaway PostgreSQL server by calling initdb and pg_ctl as child processes. The
 * constructor prepares the folder, picks a port, builds the data folder and starts the server; a
 * failure on the way leaves m_valid false and the reason in m_error. Stop and Start keep the same
 * folder and port, so the login from Settings holds across a restart. OpenBooks connects to the
 * server, so it has to be running by then.
 */
#include "support/PrivatePgServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>

#include "db/imDB.h"

#include <pwd.h>
#include <unistd.h>

namespace {

// Run's limit for one program. Start gives pg_ctl the same 60 seconds through -t, so raising only
// that one would let Run give up first.
constexpr int kWaitMs = 60000;

// Hands the folder to the user the server runs as, when that is not the test's own.
bool GiveTo(const QString& folder, const passwd* user)
{
    // No user means nothing to hand over, which counts as success. Only the folder itself changes
    // owner, which is enough while it is empty: initdb then fills it as that user.
    return !user || ::chown(QFile::encodeName(folder).constData(), user->pw_uid, user->pw_gid) == 0;
}

// PostgreSQL refuses to run as root, hence the other user. Null means either that the test is not
// root or that root found no such user; the constructor checks geteuid again to tell these apart.
const passwd* ServerUser()
{
    return ::geteuid() == 0 ? ::getpwnam("postgres") : nullptr;
}

} // namespace

PrivatePgServer::PrivatePgServer() : m_dir(QDir::temp().filePath(QStringLiteral("kelvora-pg-XXXXXX")))
{
    m_bin = qEnvironmentVariable("PG_BIN", QStringLiteral("/usr/lib/postgresql/15/bin"));
    if (!m_dir.isValid() || !QFileInfo(QDir(m_bin).filePath(QStringLiteral("initdb"))).isExecutable()) {
        m_error = QStringLiteral("no folder, or no server programs in %1").arg(m_bin);
        return;
    }
    if (::geteuid() == 0 && (!ServerUser() || !GiveTo(m_dir.path(), ServerUser()))) {
        m_error = QStringLiteral("the folder could not be given to the user postgres");
        return;
    }
    {
        // A free port now; nothing else is expected to take it in the moment before the server does.
        QTcpServer probe;
        // Port 0 lets the system choose. The number is read while the probe still listens, and the
        // end of the block closes the probe so that the server can bind the port.
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            m_error = QStringLiteral("no free port");
            return;
        }
        m_port = probe.serverPort();
    }
    // -N skips the wait for the disk, and trust authentication lets the login do without a
    // password. Start runs only when initdb succeeded.
    m_valid = Run(QStringLiteral("initdb"), {QStringLiteral("-N"), QStringLiteral("-D"), m_dir.filePath("data"),
                                             QStringLiteral("-U"), QStringLiteral("kelvora"), QStringLiteral("--auth=trust"),
                                             QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")})
        && Start();
}

PrivatePgServer::~PrivatePgServer()
{
    // The books go while the server can still answer. The immediate stop then skips the last
    // checkpoint, as the data folder is deleted with m_dir straight afterwards.
    m_books.reset();
    if (m_valid)
        Run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dir.filePath("data"), QStringLiteral("-m"),
                                       QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
}

PgSettings PrivatePgServer::Settings() const
{
    return PgSettings{QStringLiteral("127.0.0.1"), m_port, QStringLiteral("kelvora"), QString()};
}

bool PrivatePgServer::Stop()
{
    return Run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dir.filePath("data"), QStringLiteral("-m"),
                                          QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
}

bool PrivatePgServer::Start()
{
    // The socket goes into the test's own folder, since the system's usual one may not be
    // writable. The three settings turned off give up crash safety for speed.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                           "-c synchronous_commit=off -c full_page_writes=off")
                                .arg(m_port)
                                .arg(m_dir.path());
    return Run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dir.filePath("data"), QStringLiteral("-l"),
                                          m_dir.filePath("log"), QStringLiteral("-w"), QStringLiteral("-t"),
                                          QStringLiteral("60"), QStringLiteral("-o"), options, QStringLiteral("start")});
}

bool PrivatePgServer::OpenBooks()
{
    const PgSettings login = Settings();
    // On a second call the new database is made before the assignment destroys the earlier one.
    m_books = std::make_unique<PgScratchDatabase>(login);
    if (!m_books->IsValid()) {
        m_error = m_books->Error();
        return false;
    }
    if (imDB::OpenDatabase(2, m_books->Name(), login.host, login.port, login.user, login.password))
        return true;
    m_error = imDB::FailureReason();
    return false;
}

bool PrivatePgServer::Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    const QString path = QDir(m_bin).filePath(program);
    // The -- ends runuser's own options, so that -D and the rest reach the program.
    if (ServerUser())
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                             QStringLiteral("--"), path} + arguments);
    else
        process.start(path, arguments);
    // A program that cannot be started, outlasts the wait, crashes or returns a code other than 0
    // counts as failed. One still running is killed when process goes out of scope.
    const bool ran = process.waitForFinished(kWaitMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (!ran)
        m_error = program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError())
            + QString::fromLocal8Bit(process.readAllStandardOutput());
    return ran;
}
