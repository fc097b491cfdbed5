#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>

// A relay on 127.0.0.1 between a client and a PostgreSQL server that counts the round trips the
// client starts: each simple query ("Q") and each sync that closes a run of the extended protocol
// ("S") is one wait for the server. It also keeps the text of every statement the client runs:
// a simple query's, and a prepared one's each time it is bound to run; and counts the rows the
// server hands back ("D"). Everything else passes as it is; a request for encryption is
// answered "no" by the relay itself, so that the client speaks plainly and can be read.
// Connections are relayed one after the other, each until either side closes it.
class PgRoundTrips
{
public:
    PgRoundTrips(const QString& serverHost, quint16 serverPort);
    ~PgRoundTrips();
    PgRoundTrips(const PgRoundTrips&) = delete;
    PgRoundTrips& operator=(const PgRoundTrips&) = delete;

    bool IsListening() const { return m_listen >= 0; }
    quint16 Port() const { return m_port; }
    qint64 Count() const { return m_count; }
    // The rows the server has sent so far, of every result.
    qint64 Rows() const { return m_rows; }
    // The texts of the statements run so far, in the order run.
    QList<QByteArray> Runs() const;

private:
    void Serve();
    void Relay(int client);
    // Reads the client's bytes as messages, counting; false when the client is to be answered
    // "no encryption" instead of forwarding what it sent (written to `answer`).
    void Read(const char* data, qsizetype size, QByteArray& forward, QByteArray& answer);
    // Keeps the text of a statement the message prepares or runs.
    void Note(const QByteArray& message);
    // Reads the server's bytes as messages, counting the rows among them.
    void Answered(const char* data, qsizetype size);

    QByteArray m_host;
    quint16 m_serverPort = 0;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    std::atomic<qint64> m_count{0};
    std::atomic<qint64> m_rows{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // The client's stream of the connection relayed now.
    QByteArray m_pending;
    bool m_started = false;   // the startup message has passed: messages carry a type byte
    // The server's stream: the type and length of the message begun, and what is left of its body.
    QByteArray m_answerHead;
    qint64 m_answerLeft = 0;
    QHash<QByteArray, QByteArray> m_prepared;   // the text of each statement prepared, by its name
    mutable std::mutex m_runsTaken;
    QList<QByteArray> m_runs;
};
