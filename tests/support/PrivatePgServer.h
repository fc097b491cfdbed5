#pragma once

#include "support/DBTestSupport.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A PostgreSQL server of a test's own, its data in a new folder and listening on a free loopback
// port, which the test stops and starts again on the same port: a server restarted under the
// program. Made with the server programs the test services use (PG_BIN); as root they run as the
// user "postgres", as the test services run them. Its login is the user "kelvora", no password.
class PrivatePgServer
{
public:
    PrivatePgServer();
    ~PrivatePgServer();
    PrivatePgServer(const PrivatePgServer&) = delete;
    PrivatePgServer& operator=(const PrivatePgServer&) = delete;

    // Whether the server was made and started; otherwise Error says why.
    bool IsValid() const { return m_valid; }
    QString Error() const { return m_error; }
    PgSettings Settings() const;

    // Stops it as an administrator does ("fast": every connection is ended), or starts it again.
    bool Stop();
    bool Start();
    // Opens books of their own on it as the program opens them (dropped with the server); false,
    // with Error, when they did not open.
    bool OpenBooks();

private:
    bool Run(const QString& program, const QStringList& arguments);

    QTemporaryDir m_dir;
    std::unique_ptr<PgScratchDatabase> m_books;
    QString m_bin;
    quint16 m_port = 0;
    bool m_valid = false;
    QString m_error;
};
