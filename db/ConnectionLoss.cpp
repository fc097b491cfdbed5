#include "db/ConnectionLoss.h"

#include "core/ShownText.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>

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
    // The engine's own words a line each as it wrote them, without the indent it gives the lines
    // after its first, and with nothing in them shown as a control.
    QStringList own;
    for (const QString& line : details.split(QLatin1Char('\n'))) {
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            own << ShownText::Visible(trimmed);
    }
    return own.isEmpty() ? words : words + QStringLiteral("\nDetails: ") + own.join(QLatin1Char('\n'));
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
