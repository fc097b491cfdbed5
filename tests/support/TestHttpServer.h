#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 and a free port, in this process: it serves
// set bodies and statuses per path, counts requests, stalls, redirects, asks for
// Basic credentials and, given a certificate, speaks HTTPS.
class TestHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Response
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool stall = false;            // read the request, never answer
        qint64 stallAfterBytes = -1;   // send the headers and this many body bytes, then nothing
        bool noLength = false;         // no Content-Length: the body ends when the connection closes
        QByteArray user;               // when set, Basic credentials user:password are required
        QByteArray password;
    };

    struct Request
    {
        QByteArray method;
        QByteArray path;
        QByteArray authorization;
        QByteArray host;
    };

    // Plain HTTP.
    TestHttpServer();
    // HTTPS with the given certificate and key.
    TestHttpServer(const QSslCertificate& certificate, const QSslKey& key);
    ~TestHttpServer() override;

    quint16 Port() const;
    // "http://127.0.0.1:<port>" + path, or https.
    QString Url(const QString& path) const;

    void Set(const QByteArray& path, const Response& response);
    void Set(const QByteArray& path, int status, const QByteArray& body);
    void Redirect(const QByteArray& path, const QByteArray& location, int status = 302);

    int Count(const QByteArray& path) const;
    QList<Request> requests;

private:
    void Accept(QTcpSocket* socket);
    void Serve(QTcpSocket* socket, QByteArray& buffer);

    QTcpServer* mServer = nullptr;
    bool mSecure = false;
    QHash<QByteArray, Response> mResponses;
};
