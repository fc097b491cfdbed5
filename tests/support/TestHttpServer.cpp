/*
 * Answers HTTP requests from a table of prepared responses, on the event loop of the thread it
 * lives in, so a test has to keep that loop running while it waits. Both constructors listen and
 * pass new sockets to Accept, which gives each a buffer of its own. Serve takes complete requests
 * out of that buffer, records them and writes the answers. A connection stays open for further
 * requests unless a response has noLength. A path that was not set gets a 404.
 */
#include "TestHttpServer.h"

#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace {

QByteArray Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Clients go by the number, so an unlisted status needs only some word here.
    default: return "Status";
    }
}

} // namespace

TestHttpServer::TestHttpServer()
    : mServer(new QTcpServer(this))
{
    connect(mServer, &QTcpServer::pendingConnectionAvailable, this, [this] {
        // Several connections may be waiting by the time the slot runs, so the queue is emptied.
        while (QTcpSocket* socket = mServer->nextPendingConnection())
            Accept(socket);
    });
    mServer->listen(QHostAddress::LocalHost, 0);
}

TestHttpServer::TestHttpServer(const QSslCertificate& certificate, const QSslKey& key)
    : mSecure(true)
{
    auto* server = new QSslServer(this);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    // The client is not asked for a certificate; whether it checks the server's is its own affair.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    server->setSslConfiguration(configuration);
    mServer = server;
    connect(mServer, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = mServer->nextPendingConnection())
            Accept(socket);
    });
    mServer->listen(QHostAddress::LocalHost, 0);
}

TestHttpServer::~TestHttpServer() = default;

quint16 TestHttpServer::Port() const
{
    return mServer->serverPort();
}

QString TestHttpServer::Url(const QString& path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(mSecure ? "https" : "http").arg(Port()).arg(path);
}

// Replaces what was set for the path before. The key is compared with the request target as sent,
// query included: /a and /a?x=1 are two entries.
void TestHttpServer::Set(const QByteArray& path, const Response& response)
{
    mResponses.insert(path, response);
}

void TestHttpServer::Set(const QByteArray& path, int status, const QByteArray& body)
{
    Response response;
    response.status = status;
    response.body = body;
    Set(path, response);
}

void TestHttpServer::Redirect(const QByteArray& path, const QByteArray& location, int status)
{
    Response response;
    response.status = status;
    response.headers << qMakePair(QByteArray("Location"), location);
    Set(path, response);
}

// Counts requests as they came in, stalled and refused ones too. A client that is sent a 401 and
// tries again with credentials counts twice.
int TestHttpServer::Count(const QByteArray& path) const
{
    int count = 0;
    for (const Request& request : requests)
        count += request.path == path ? 1 : 0;
    return count;
}

void TestHttpServer::Accept(QTcpSocket* socket)
{
    socket->setParent(this);
    // A request may arrive in pieces. The buffer is shared with the lambda and so lives as long as
    // the connection to readyRead.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        Serve(socket, *buffer);
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void TestHttpServer::Serve(QTcpSocket* socket, QByteArray& buffer)
{
    // One read may bring several requests or part of one. Complete ones are served in turn, and an
    // unfinished rest stays in the buffer for the next read.
    while (true) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.remove(0, end + 4);
        // GET /a HTTP/1.1 gives the method GET and the path /a. value returns an empty array where
        // a part is missing, so a malformed line does not run past the list.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        Request request;
        request.method = first.value(0);
        request.path = first.value(1);
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "authorization")
                request.authorization = value;
            else if (name == "host")
                request.host = value;
        }
        requests << request;

        QByteArray path = request.path;
        Response response = mResponses.value(path, Response{404, "not here", {}, false, -1, false, {}, {}});
        // The connection stays open without an answer, and later requests on it are still handled.
        if (response.stall)
            continue;
        // The header has to match exactly: user a with password b is expected as Basic YTpi.
        if (!response.user.isEmpty()
            && request.authorization != "Basic " + (response.user + ':' + response.password).toBase64()) {
            response = Response{401, "who are you", {{"WWW-Authenticate", "Basic realm=\"kvup\""}}, false, -1, false, {}, {}};
        }
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + Reason(response.status) + "\r\n";
        for (const auto& header : response.headers)
            answer += header.first + ": " + header.second + "\r\n";
        answer += "Content-Type: application/octet-stream\r\n";
        if (response.noLength) {
            answer += "Connection: close\r\n\r\n";
        } else {
            // The full size is announced even when less is sent. With a body of 10 bytes and
            // stallAfterBytes at 4, the client waits for 6 more; a HEAD request gets the size and
            // no body.
            answer += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            answer += "Connection: keep-alive\r\n\r\n";
        }
        if (request.method != "HEAD")
            answer += response.stallAfterBytes >= 0 ? response.body.left(response.stallAfterBytes) : response.body;
        socket->write(answer);
        // Closing is what marks the end of a body without a length, and disconnectFromHost first
        // sends what is still waiting. A stalled body is left open, since closing would make it
        // look complete.
        if (response.noLength && response.stallAfterBytes < 0) {
            socket->disconnectFromHost();
            return;
        }
    }
}
