#pragma once

#include "support/DBTestSupport.h"

#include <QString>

#include <future>
#include <thread>

// Another program that ends the program's server connection in the middle of a statement: it
// holds a lock on a table and, once the program's backend (by its process id) waits for that
// lock, ends the backend with pg_terminate_backend, as an administrator does, and lets the lock
// go. The statement the program ran on the table meets the loss of its connection.
class BackendKiller
{
public:
    BackendKiller(const PgSettings& settings, const QString& database, const QString& table, qint64 backend);
    ~BackendKiller();
    BackendKiller(const BackendKiller&) = delete;
    BackendKiller& operator=(const BackendKiller&) = delete;

    // Waits until the lock is held; false, with Error, when it could not be taken.
    bool Holding();
    // Waits for the end of its work: true when it ended the backend.
    bool Killed();
    QString Error() const { return m_error; }

private:
    void Work(PgSettings settings, QByteArray database, QByteArray table, qint64 backend);

    std::promise<bool> m_holding;
    std::future<bool> m_held;
    std::thread m_thread;
    bool m_killed = false;
    QString m_error;
};

// Ends the backend of that process id from another connection, and waits until it is gone.
bool TerminateBackend(const PgSettings& settings, const QString& database, qint64 backend);
