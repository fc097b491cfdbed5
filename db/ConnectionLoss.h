#pragma once

#include <QString>

#include <memory>

class QObject;

// What an engine knows of its server connection once a statement found it gone, and the words
// that tell it. The connection is made again before the next statement, with the settings it was
// first made with. A try that fails waits for the next turn of the event loop (the user's next
// step) before another is made: a page of many reads waits for one try, however long a try takes
// to fail, and the reads after it are refused at once with the same words.
class ConnectionLoss
{
public:
    ConnectionLoss();
    ~ConnectionLoss();
    ConnectionLoss(const ConnectionLoss&) = delete;
    ConnectionLoss& operator=(const ConnectionLoss&) = delete;

    // How the work stood that met the loss.
    enum class Met
    {
        Nothing,       // nothing of it was written: it read, or was not sent, or its transaction went with the connection
        Writing,       // a change outside a transaction, or a COMMIT: the server may have written it before the end
        Unreachable,   // the connection could not be made again
    };
    // The words a bookkeeper reads, the engine's own after them: a line each as it wrote them,
    // trimmed, with no control shown as one.
    static QString Words(Met met, const QString& details);

    bool IsLost() const { return m_lost; }
    const QString& Details() const { return m_details; }
    void Lost(const QString& details);
    // Whether a try to make the connection again may be made now.
    bool MayTry() const { return !m_waiting; }
    void TryFailed(const QString& details);
    // Made again, or closed: nothing is lost.
    void Ended();

private:
    bool m_lost = false;
    bool m_waiting = false;
    QString m_details;
    std::unique_ptr<QObject> m_turn;   // the receiver of the call that ends a wait; gone with the engine
};
