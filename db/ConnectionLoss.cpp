#include "db/ConnectionLoss.h"

#include <QCoreApplication>
#include <QObject>

ConnectionLoss::ConnectionLoss() = default;
ConnectionLoss::~ConnectionLoss() = default;

QString ConnectionLoss::Words(Met met, const QString& details)
{
    QString words;
    switch (met) {
    case Met::Nothing:
        words = QStringLiteral("The connection to the database server was lost: nothing of the unfinished work was "
                               "written. Kelvora connects again at your next step; if the server is not back by then, "
                               "try again once it is.");
        break;
    case Met::Writing:
        words = QStringLiteral("The connection to the database server was lost while a change was being written: "
                               "whether it reached the books cannot be told, so look before you make it again. "
                               "Kelvora connects again at your next step.");
        break;
    case Met::Unreachable:
        words = QStringLiteral("The database server cannot be reached, so nothing was read or written. Kelvora tries "
                               "again at your next step; if the server is not back by then, try again once it is.");
        break;
    }
    const QString own = details.trimmed();
    return own.isEmpty() ? words : words + QStringLiteral("\nDetails: ") + own;
}

void ConnectionLoss::Lost(const QString& details)
{
    m_lost = true;
    m_details = details;
}

void ConnectionLoss::TryFailed(const QString& details)
{
    m_details = details;
    // Without an event loop every statement is a step of its own.
    if (!QCoreApplication::instance())
        return;
    m_waiting = true;
    if (!m_turn)
        m_turn = std::make_unique<QObject>();
    QMetaObject::invokeMethod(m_turn.get(), [this] { m_waiting = false; }, Qt::QueuedConnection);
}

void ConnectionLoss::Ended()
{
    m_lost = false;
    m_waiting = false;
    m_details.clear();
}
