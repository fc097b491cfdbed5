/*
 * Runs one HTTP request at a time over a shared network manager, either blocking in a local event
 * loop or in the background with signals. Both ways go through Start, which ends the previous
 * request, resets the results, turns the address into a URL and sends it. Blocking calls then pass
 * through Wait, background ones through the handlers set in StartBackground; Finish records status
 * and error for both. The current reply, the open download file and the credentials are shared
 * state, so a new request on the same object cuts off the one before it.
 */
#include "updater/HTTPSSocket.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>

namespace Kvup {

namespace {

// A transport failure: no HTTP answer to report (connection, TLS, proxy, refused redirect).
bool IsTransportError(QNetworkReply* reply)
{
    // Qt numbers connection and proxy failures below 200 and errors that come with an answer above
    // it. A 404 has code 203 and counts as an answer; a refused redirect has a status such as 302
    // but a code below 200, so it counts as a failure.
    const int code = reply->error();
    return !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() || (code > 0 && code < 200);
}

} // namespace

HTTPSSocket::HTTPSSocket(QObject* parent)
    : QObject(parent)
    , mManager(new QNetworkAccessManager(this))
{
    connect(mManager, &QNetworkAccessManager::authenticationRequired, this,
            &HTTPSSocket::Event_AuthenticationRequired);
}

HTTPSSocket::~HTTPSSocket()
{
    // Aborts a running reply and closes the download file while the members are still there; the
    // manager goes later, as a child object.
    Disconnect();
}

// The first match wins, in any letter case. An empty result means either a missing header or one
// with an empty value.
QByteArray HTTPSSocket::HeaderValue(const Headers& headers, const QByteArray& name)
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

void HTTPSSocket::SetSecure(QString& address)
{
    mSecure = ForceSecure || address.trimmed().left(8).compare(QLatin1String("https://"), Qt::CaseInsensitive) == 0;
    mPort = mSecure ? 443 : 80;
    static const QRegularExpression credentials(
        QStringLiteral(R"(^(?:https?://)([^:/\x20@]+):([^:/\x20@]*)@(.*))"));
    const QRegularExpressionMatch match = credentials.match(address);
    if (match.hasMatch()) {
        Username = QUrl::fromPercentEncoding(match.captured(1).toUtf8());
        Password = QUrl::fromPercentEncoding(match.captured(2).toUtf8());
        address = match.captured(3);
    } else {
        Username.clear();
        Password.clear();
    }
}

QUrl HTTPSSocket::Prepare(const QString& address)
{
    QString rest = address;
    SetSecure(rest);
    rest = rest.trimmed();
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    rest.remove(scheme);
    QUrl url(QLatin1String(mSecure ? "https://" : "http://") + rest, QUrl::TolerantMode);
    // Credentials never travel inside the address.
    url.setUserInfo(QString());
    mPort = url.port(mPort);
    mRequested = url;
    return url;
}

// The caller owns the clean-up: each one calls deleteLater on the returned reply or leaves that to
// Disconnect.
QNetworkReply* HTTPSSocket::Start(const QString& method, const QString& address, bool followRedirects)
{
    Disconnect();
    mStatus = 0;
    mErrorCode = 0;
    mBodyTooLarge = false;
    const QUrl url = Prepare(address);
    // Credentials of an earlier request are never offered again.
    mManager->clearAccessCache();
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    // The manual policy hands back the redirect answer itself, which GetRedirectAddress needs to
    // read its "Location". The other policy follows redirects but refuses a step from https to
    // http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                         : QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = method == QLatin1String("HEAD") ? mManager->head(request)
        : method == QLatin1String("GET")                    ? mManager->get(request)
                                                            : mManager->sendCustomRequest(request, method.toLatin1());
    mReply = reply;
    return reply;
}

// The reply stays undeleted in both outcomes, so the caller can still read it and must release it.
bool HTTPSSocket::Wait(QNetworkReply* reply, int timeoutSeconds)
{
    // A reply that has already finished would not signal again, and the loop would then run until
    // the time-out.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(qMax(0, timeoutSeconds) * 1000);
        // User input is held back while waiting, but timers, network events and other slots still
        // run. A negative time-out counts as 0.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!reply->isFinished()) {
        // abort() emits finished, so this object's handlers are cut off first.
        reply->disconnect(this);
        reply->abort();
        mStatus = 0;
        mErrorCode = QNetworkReply::TimeoutError;
        return false;
    }
    Finish(reply);
    return true;
}

void HTTPSSocket::Finish(QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    mStatus = status.isValid() ? status.toInt() : 0;
    // Not limited to transport failures: a 404 leaves 203 here beside status 404.
    mErrorCode = reply->error();
    // Cleared only when no newer request has taken the place.
    if (mReply == reply)
        mReply = nullptr;
}

QByteArray HTTPSSocket::SendRequest(const QString& method, const QString& address, int timeoutSeconds)
{
    QNetworkReply* reply = Start(method, address, true);
    if (MaximumBodySize >= 0) {
        // Judged by the announced length first, then by what has arrived, so that an
        // answer without a length is not held past the limit either.
        const auto judge = [this, reply] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            // Nothing reads the reply before it ends, so bytesAvailable() is all that has arrived.
            // With a limit of 1000, a body of 1000 bytes passes and 1001 is given up. The flag is
            // set before abort(), whose signals may come back in here.
            if (!mBodyTooLarge
                && ((length.isValid() && length.toLongLong() > MaximumBodySize)
                    || reply->bytesAvailable() > MaximumBodySize)) {
                mBodyTooLarge = true;
                reply->abort();
            }
        };
        connect(reply, &QNetworkReply::metaDataChanged, this, judge);
        connect(reply, &QNetworkReply::readyRead, this, judge);
    }
    QByteArray body;
    // The body of an HTTP error answer, such as a 404 page, is returned as well; HTTPStatusCode()
    // tells them apart.
    if (Wait(reply, timeoutSeconds) && !IsTransportError(reply) && !mBodyTooLarge)
        body = reply->readAll();
    reply->deleteLater();
    return body;
}

bool HTTPSSocket::SendRequest(const QString& method, const QString& address, const QString& file,
                              int timeoutSeconds)
{
    QNetworkReply* reply = Start(method, address, true);
    bool written = false;
    // Stricter than the read into memory: an HTTP error also fails. The file is opened only after
    // success, so a failed request leaves an existing file as it was.
    if (Wait(reply, timeoutSeconds) && !IsTransportError(reply) && reply->error() == QNetworkReply::NoError) {
        QFile out(file);
        // An empty body writes 0 bytes and still counts as written; a failed write gives -1.
        written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(reply->readAll()) >= 0;
    }
    reply->deleteLater();
    return written;
}

void HTTPSSocket::SendRequest(const QString& method, const QString& address)
{
    StartBackground(method, address, Background::Page, QString());
}

void HTTPSSocket::SendRequest(const QString& method, const QString& address, const QString& file)
{
    StartBackground(method, address, Background::File, file);
}

QByteArray HTTPSSocket::Get(const QString& address, int timeoutSeconds)
{
    return SendRequest(QStringLiteral("GET"), address, timeoutSeconds);
}

bool HTTPSSocket::Get(const QString& address, const QString& file, int timeoutSeconds)
{
    return SendRequest(QStringLiteral("GET"), address, file, timeoutSeconds);
}

void HTTPSSocket::Get(const QString& address)
{
    SendRequest(QStringLiteral("GET"), address);
}

void HTTPSSocket::Get(const QString& address, const QString& file)
{
    SendRequest(QStringLiteral("GET"), address, file);
}

std::optional<HTTPSSocket::Headers> HTTPSSocket::GetHeaders(const QString& address, int timeoutSeconds)
{
    QNetworkReply* reply = Start(QStringLiteral("HEAD"), address, false);
    std::optional<Headers> headers;
    // Any HTTP answer will do, a redirect or a 404 included.
    if (Wait(reply, timeoutSeconds) && mStatus != 0)
        headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return headers;
}

void HTTPSSocket::GetHeaders(const QString& address)
{
    StartBackground(QStringLiteral("HEAD"), address, Background::Headers, QString());
}

void HTTPSSocket::StartBackground(const QString& method, const QString& address, Background kind,
                                  const QString& file)
{
    QNetworkReply* reply = Start(method, address, kind != Background::Headers);
    mReceived = 0;
    if (kind == Background::File) {
        mFile = new QFile(file, this);
        if (!mFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // The request is already under way and has to be ended. Error is put off to the next
            // turn of the event loop, so it comes after this call has returned.
            Disconnect();
            QTimer::singleShot(0, this, [this] { emit Error(QNetworkReply::UnknownContentError); });
            return;
        }
        // Each chunk goes to the file as it arrives, so the body does not pile up in memory. A
        // total of -1 means the length was not announced. The signal comes last because its
        // receiver may call Disconnect, which drops mFile.
        connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
            const QByteArray chunk = reply->readAll();
            if (mFile)
                mFile->write(chunk);
            mReceived += chunk.size();
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            emit ReceiveProgress(mReceived, length.isValid() ? length.toLongLong() : -1, chunk);
        });
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply, kind] {
        // Clearing mReply first lets a receiver of the signals below start a new request without
        // aborting this reply. For the same reason the file is closed and mFile reset before
        // anything is emitted.
        Finish(reply);
        reply->deleteLater();
        QString fileName;
        if (mFile) {
            // Takes up bytes that no readyRead has delivered.
            if (!IsTransportError(reply))
                mFile->write(reply->readAll());
            fileName = mFile->fileName();
            mFile->close();
            mFile->deleteLater();
            mFile = nullptr;
        }
        if (IsTransportError(reply)) {
            // A reply without a status may still report no error; the substitute keeps Error from
            // carrying 0.
            emit Error(reply->error() == QNetworkReply::NoError ? int(QNetworkReply::UnknownNetworkError)
                                                                : int(reply->error()));
            return;
        }
        switch (kind) {
        case Background::Page: emit PageReceived(reply->url(), mStatus, reply->readAll()); break;
        case Background::File: emit DownloadComplete(reply->url(), mStatus, reply->rawHeaderPairs(), fileName); break;
        case Background::Headers: emit HeadersReceived(reply->url(), mStatus, reply->rawHeaderPairs()); break;
        }
    });
}

void HTTPSSocket::Disconnect()
{
    if (QNetworkReply* reply = mReply) {
        mReply = nullptr;
        // Cuts only connections to this object, so abort() does not run the finished handler. The
        // loop in Wait is a receiver of its own and still ends.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (mFile) {
        mFile->close();
        mFile->deleteLater();
        mFile = nullptr;
    }
}

QString HTTPSSocket::GetRedirectAddress(const QString& address, qint64 timeoutSeconds, qint64 limit)
{
    if (address.isEmpty())
        return QString();
    const bool unlimited = limit < 1;
    QString current = address;
    while (true) {
        // Also sets mSecure for the current address, which the check below relies on. When no
        // answer comes, the last address reached is the result.
        const std::optional<Headers> headers = GetHeaders(current, int(timeoutSeconds));
        if (!headers)
            break;
        const QString location = QString::fromUtf8(HeaderValue(*headers, "Location"));
        if (location.isEmpty())
            break;
        // Never from a secure address down to plain http.
        if (mSecure && !ForceSecure
            && location.trimmed().left(7).compare(QLatin1String("http://"), Qt::CaseInsensitive) == 0)
            break;
        // With ForceSecure an http target is accepted, since the next request turns it into https.
        current = location;
        // With limit 2, A leads to B (1 left) and B to C (0 left); C is returned without being
        // asked. Below 1, the count is not touched.
        if (!unlimited && --limit == 0)
            break;
    }
    return current.trimmed();
}

// When neither source supplies a name the authenticator stays unchanged, and the server's refusal
// becomes the answer.
void HTTPSSocket::Event_AuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator)
{
    QString name;
    QString password;
    if (AuthenticationRequired && AuthenticationRequired(authenticator->realm(), reply->rawHeaderPairs(), name, password)) {
        authenticator->setUser(name);
        authenticator->setPassword(password);
        return;
    }
    // Credentials from the address go only over TLS.
    if (!Username.isEmpty() && mSecure) {
        authenticator->setUser(Username);
        authenticator->setPassword(Password);
    }
}

} // namespace Kvup
