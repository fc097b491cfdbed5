#pragma once

#include "db/RecordSet.h"

#include <QString>
#include <QVariantList>

// Our own client of a cubeSQL server. Virtual so that the engine above it can be
// exercised against a stand-in in tests.
class CubeSQLServer
{
public:
    CubeSQLServer();
    virtual ~CubeSQLServer();

    QString Host;
    qint64 Port = 4430;
    QString UserName;
    QString Password;
    int TimeoutSeconds = 12;

    virtual bool Connect();
    virtual void Close();
    virtual bool IsConnected() const;
    virtual void SQLExecute(const QString& sql);
    virtual RecordSetPtr SQLSelect(const QString& sql);
    virtual bool Error() const;
    virtual qint64 ErrorCode() const;
    virtual QString ErrorMessage() const;

protected:
    void SetError(qint64 code, const QString& message);
    void ClearError();

private:
    bool m_error = false;
    qint64 m_errorCode = 0;
    QString m_errorMessage;
    struct Connection;
    Connection* m_connection = nullptr;
};
