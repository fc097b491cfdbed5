#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QFile;
class QNetworkAccessManager;
class QAuthenticator;

namespace Kvup {

// The updater's HTTP client. Before every request it decides from the address
// whether to speak TLS and on which default port, and takes a user name and
// password written into the address out of it; they are given only over TLS and only
// to that request. TLS certificates are always verified.
class HTTPSSocket : public QObject
{
    Q_OBJECT
public:
    using Headers = QList<QNetworkReply::RawHeaderPair>;

    explicit HTTPSSocket(QObject* parent = nullptr);
    ~HTTPSSocket() override;

    // Every request uses TLS on port 443 (unless the address names a port), whatever its scheme.
    bool ForceSecure = false;
    // A blocking body read is given up as soon as the answer says, or shows, that it is
    // larger than this many bytes; below 0: no limit.
    qint64 MaximumBodySize = -1;
    // True when the last blocking read was given up for its size.
    bool BodyTooLarge() const { return mBodyTooLarge; }

    // Blocking: the body (empty when nothing came within the time-out).
    QByteArray Get(const QString& address, int timeoutSeconds);
    // Blocking: the body into the file; true when an answer came and was written.
    bool Get(const QString& address, const QString& file, int timeoutSeconds);
    // Background: PageReceived, or Error.
    void Get(const QString& address);
    // Background: the body into the file with ReceiveProgress, then DownloadComplete, or Error.
    void Get(const QString& address, const QString& file);
    // Blocking HEAD: the answer's headers, or none when no answer came.
    std::optional<Headers> GetHeaders(const QString& address, int timeoutSeconds);
    // Background HEAD: HeadersReceived, or Error.
    void GetHeaders(const QString& address);

    QByteArray SendRequest(const QString& method, const QString& address, int timeoutSeconds);
    bool SendRequest(const QString& method, const QString& address, const QString& file, int timeoutSeconds);
    void SendRequest(const QString& method, const QString& address);
    void SendRequest(const QString& method, const QString& address, const QString& file);

    // Follows "Location" headers by HEAD requests, at most limit of them (below 1: no
    // limit); never from https down to http. The final address, trimmed.
    QString GetRedirectAddress(const QString& address, qint64 timeoutSeconds, qint64 limit);

    // Answered before the stored credentials; true when it set name and password.
    std::function<bool(const QString& realm, const Headers& headers, QString& name, QString& password)>
        AuthenticationRequired;

    // The HTTP status of the last answer; 0 when none came.
    int HTTPStatusCode() const { return mStatus; }
    // The transport error of the last request (QNetworkReply::NetworkError), 0 when none.
    int LastErrorCode() const { return mErrorCode; }
    bool IsConnected() const { return !mReply.isNull(); }
    // Ends a background request without any further event.
    void Disconnect();

    // What the last request was set up with.
    bool Secure() const { return mSecure; }
    int Port() const { return mPort; }
    int ConnectionType() const { return 3; }
    // The address last requested, without any credentials.
    QUrl RequestedURL() const { return mRequested; }

    static QByteArray HeaderValue(const Headers& headers, const QByteArray& name);

signals:
    void ReceiveProgress(qint64 bytesReceived, qint64 totalBytes, const QByteArray& newData);
    void DownloadComplete(const QUrl& url, int httpStatus, const Kvup::HTTPSSocket::Headers& headers,
                          const QString& file);
    void PageReceived(const QUrl& url, int httpStatus, const QByteArray& content);
    void HeadersReceived(const QUrl& url, int httpStatus, const Kvup::HTTPSSocket::Headers& headers);
    void Error(int code);

private:
    enum class Background { Page, File, Headers };

    void SetSecure(QString& address);
    QUrl Prepare(const QString& address);
    QNetworkReply* Start(const QString& method, const QString& address, bool followRedirects);
    // Runs the reply to its end or the time-out; false when it timed out.
    bool Wait(QNetworkReply* reply, int timeoutSeconds);
    void Finish(QNetworkReply* reply);
    void StartBackground(const QString& method, const QString& address, Background kind, const QString& file);
    void Event_AuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);

    QNetworkAccessManager* mManager;
    QPointer<QNetworkReply> mReply;
    QFile* mFile = nullptr;
    qint64 mReceived = 0;
    QString Username;
    QString Password;
    bool mSecure = false;
    int mPort = 80;
    int mStatus = 0;
    int mErrorCode = 0;
    bool mBodyTooLarge = false;
    QUrl mRequested;
};

} // namespace Kvup
