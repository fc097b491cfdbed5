#include "db/CubeSQLServer.h"

// The wire protocol is not spoken yet: every request fails with a clear message.
struct CubeSQLServer::Connection {};

CubeSQLServer::CubeSQLServer() = default;

CubeSQLServer::~CubeSQLServer()
{
    delete m_connection;
}

bool CubeSQLServer::Connect()
{
    SetError(-1, QStringLiteral("The cubeSQL client cannot connect to %1:%2 yet.").arg(Host).arg(Port));
    return false;
}

void CubeSQLServer::Close()
{
    delete m_connection;
    m_connection = nullptr;
}

bool CubeSQLServer::IsConnected() const
{
    return m_connection != nullptr;
}

void CubeSQLServer::SQLExecute(const QString&)
{
    SetError(-1, QStringLiteral("Not connected to a cubeSQL server."));
}

RecordSetPtr CubeSQLServer::SQLSelect(const QString&)
{
    SetError(-1, QStringLiteral("Not connected to a cubeSQL server."));
    return nullptr;
}

bool CubeSQLServer::Error() const { return m_error; }
qint64 CubeSQLServer::ErrorCode() const { return m_errorCode; }
QString CubeSQLServer::ErrorMessage() const { return m_errorMessage; }

void CubeSQLServer::SetError(qint64 code, const QString& message)
{
    m_error = true;
    m_errorCode = code;
    m_errorMessage = message;
}

void CubeSQLServer::ClearError()
{
    m_error = false;
    m_errorCode = 0;
    m_errorMessage.clear();
}
