#include "support/TestCrypto.h"
#include "support/TestHttpServer.h"
#include "updater/HTTPSSocket.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Kvup;

namespace {

class KvupSocket : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        crypto = new TestCrypto();
        TestCrypto::TrustInThisProcess(crypto->Certificate());
    }
    static void TearDownTestSuite()
    {
        delete crypto;
        crypto = nullptr;
    }

    static TestCrypto* crypto;
};

TestCrypto* KvupSocket::crypto = nullptr;

} // namespace

TEST_F(KvupSocket, SchemeDecidesTLSAndPort)
{
    const struct { const char* address; bool force; bool secure; int port; } cases[] = {
        {"https://127.0.0.1/x", false, true, 443},
        {"http://127.0.0.1/x", false, false, 80},
        {"ftp://127.0.0.1/x", false, false, 80},
        {"127.0.0.1/x", false, false, 80},
        {"  HTTPS://127.0.0.1/x", false, true, 443},
        {"http://127.0.0.1/x", true, true, 443},
        {"http://127.0.0.1:8123/x", false, false, 8123},
        {"https://127.0.0.1:8124/x", false, true, 8124},
    };
    for (const auto& c : cases) {
        HTTPSSocket socket;
        socket.ForceSecure = c.force;
        socket.Get(QString::fromUtf8(c.address), 2);
        EXPECT_EQ(socket.Secure(), c.secure) << c.address;
        EXPECT_EQ(socket.Port(), c.port) << c.address;
        EXPECT_EQ(socket.ConnectionType(), 3);
        EXPECT_EQ(socket.RequestedURL().scheme(), QString::fromLatin1(c.secure ? "https" : "http")) << c.address;
        EXPECT_EQ(socket.RequestedURL().path(), QStringLiteral("/x")) << c.address;
    }
}

TEST_F(KvupSocket, BlockingGetOverHTTPAndHTTPS)
{
    TestHttpServer plain;
    TestHttpServer secure(crypto->Certificate(), crypto->PrivateKey());
    plain.Set("/a", 200, "plain body");
    plain.Set("/err", 500, "<html>oops</html>");
    secure.Set("/a", 200, "secret body");

    HTTPSSocket socket;
    EXPECT_EQ(socket.Get(plain.Url("/a"), 5), QByteArray("plain body"));
    EXPECT_EQ(socket.HTTPStatusCode(), 200);
    EXPECT_EQ(socket.Get(secure.Url("/a"), 5), QByteArray("secret body"));
    EXPECT_EQ(socket.HTTPStatusCode(), 200);
    EXPECT_TRUE(socket.Secure());
    EXPECT_EQ(socket.Get(plain.Url("/err"), 5), QByteArray("<html>oops</html>"));
    EXPECT_EQ(socket.HTTPStatusCode(), 500);
    socket.Get(plain.Url("/nothing"), 5);
    EXPECT_EQ(socket.HTTPStatusCode(), 404);

    // Plain HTTP spoken to the TLS port, or TLS to the plain one, gives nothing.
    EXPECT_EQ(socket.Get(QStringLiteral("https://127.0.0.1:%1/a").arg(plain.Port()), 5), QByteArray());
    EXPECT_EQ(socket.HTTPStatusCode(), 0);
}

TEST_F(KvupSocket, CertificateNotTrustedIsRefused)
{
    TestCrypto stranger;
    TestHttpServer secure(stranger.Certificate(), stranger.PrivateKey());
    secure.Set("/a", 200, "should not arrive");
    HTTPSSocket socket;
    EXPECT_EQ(socket.Get(secure.Url("/a"), 5), QByteArray());
    EXPECT_EQ(socket.HTTPStatusCode(), 0);
    EXPECT_NE(socket.LastErrorCode(), 0);
}

TEST_F(KvupSocket, StallEndsAtTheTimeOut)
{
    TestHttpServer plain;
    TestHttpServer::Response stall;
    stall.stall = true;
    plain.Set("/stall", stall);
    HTTPSSocket socket;
    EXPECT_EQ(socket.Get(plain.Url("/stall"), 1), QByteArray());
    EXPECT_EQ(socket.HTTPStatusCode(), 0);
    EXPECT_EQ(plain.Count("/stall"), 1);
}

TEST_F(KvupSocket, CredentialsFromTheAddressOnlyOverTLS)
{
    TestHttpServer secure(crypto->Certificate(), crypto->PrivateKey());
    TestHttpServer plain;
    TestHttpServer::Response guarded;
    guarded.body = "inside";
    guarded.user = "anne";
    guarded.password = "p@ss:w";
    secure.Set("/secret", guarded);
    plain.Set("/secret", guarded);
    TestHttpServer::Response emptyPassword = guarded;
    emptyPassword.password = "";
    secure.Set("/open", emptyPassword);

    HTTPSSocket socket;
    const QString address = QStringLiteral("https://anne:p%40ss%3Aw@127.0.0.1:%1/secret").arg(secure.Port());
    EXPECT_EQ(socket.Get(address, 5), QByteArray("inside"));
    EXPECT_EQ(socket.HTTPStatusCode(), 200);
    EXPECT_FALSE(socket.RequestedURL().toString().contains("p%40ss"));
    EXPECT_FALSE(socket.RequestedURL().toString().contains("anne"));
    EXPECT_EQ(secure.requests.constLast().authorization, "Basic " + QByteArray("anne:p@ss:w").toBase64());
    EXPECT_EQ(secure.requests.constLast().path, "/secret");

    // The next request without credentials carries none.
    socket.Get(secure.Url("/secret"), 5);
    EXPECT_EQ(socket.HTTPStatusCode(), 401);
    EXPECT_TRUE(secure.requests.constLast().authorization.isEmpty());

    // A name followed by a colon and "@" has an empty password.
    EXPECT_EQ(socket.Get(QStringLiteral("https://anne:@127.0.0.1:%1/open").arg(secure.Port()), 5), QByteArray("inside"));

    // A name without a colon is no credential.
    socket.Get(QStringLiteral("https://anne@127.0.0.1:%1/secret").arg(secure.Port()), 5);
    EXPECT_EQ(socket.HTTPStatusCode(), 401);

    // Over plain HTTP the password is never sent.
    socket.Get(QStringLiteral("http://anne:p%40ss%3Aw@127.0.0.1:%1/secret").arg(plain.Port()), 5);
    EXPECT_EQ(socket.HTTPStatusCode(), 401);
    for (const auto& request : plain.requests)
        EXPECT_TRUE(request.authorization.isEmpty());

    // A handler of the class's own demand answers first.
    socket.AuthenticationRequired = [](const QString&, const HTTPSSocket::Headers&, QString& name, QString& password) {
        name = "anne";
        password = "p@ss:w";
        return true;
    };
    EXPECT_EQ(socket.Get(secure.Url("/secret"), 5), QByteArray("inside"));
}

TEST_F(KvupSocket, RedirectionsAreFollowedByHead)
{
    TestHttpServer plain;
    for (int i = 0; i < 6; ++i)
        plain.Redirect("/r" + QByteArray::number(i), plain.Url(QStringLiteral("/r%1").arg(i + 1)).toUtf8(), i == 2 ? 200 : 301);
    plain.Set("/r6", 200, "end");
    HTTPSSocket socket;
    EXPECT_EQ(socket.GetRedirectAddress(plain.Url("/r0"), 5, 5), plain.Url("/r5"));
    EXPECT_EQ(plain.requests.size(), 5);
    for (const auto& request : plain.requests)
        EXPECT_EQ(request.method, "HEAD");
    plain.requests.clear();
    EXPECT_EQ(socket.GetRedirectAddress(plain.Url("/r0"), 5, 0), plain.Url("/r6"));
    EXPECT_EQ(plain.requests.size(), 7);

    plain.requests.clear();
    EXPECT_EQ(socket.GetRedirectAddress(QString(), 5, 5), QString());
    EXPECT_EQ(socket.GetRedirectAddress("  " + plain.Url("/r6") + "\t", 5, 5), plain.Url("/r6"));
    plain.Redirect("/rel", "/only/a/path");
    EXPECT_EQ(socket.GetRedirectAddress(plain.Url("/rel"), 5, 5), QStringLiteral("/only/a/path"));
    EXPECT_EQ(plain.Count("/only/a/path"), 0);
}

TEST_F(KvupSocket, NeverFromHTTPSDownToHTTP)
{
    TestHttpServer plain;
    TestHttpServer secure(crypto->Certificate(), crypto->PrivateKey());
    plain.Set("/x", 200, "downgraded");
    secure.Redirect("/up", plain.Url("/x").toUtf8());
    secure.Redirect("/same", secure.Url("/y").toUtf8());
    secure.Set("/y", 200, "safe");
    HTTPSSocket socket;
    EXPECT_EQ(socket.GetRedirectAddress(secure.Url("/up"), 5, 5), secure.Url("/up"));
    EXPECT_EQ(socket.Get(secure.Url("/up"), 5), QByteArray());
    EXPECT_EQ(plain.Count("/x"), 0);
    // Redirections that stay as safe are followed by a GET.
    EXPECT_EQ(socket.Get(secure.Url("/same"), 5), QByteArray("safe"));
}

TEST_F(KvupSocket, BackgroundDownloadIntoAFile)
{
    TestHttpServer plain;
    QByteArray content(300000, 'k');
    plain.Set("/file.zip", 200, content);
    QTemporaryDir folder;
    const QString target = QDir(folder.path()).filePath("file.zip");

    HTTPSSocket socket;
    QSignalSpy progress(&socket, &HTTPSSocket::ReceiveProgress);
    QSignalSpy complete(&socket, &HTTPSSocket::DownloadComplete);
    QSignalSpy errors(&socket, &HTTPSSocket::Error);
    socket.Get(plain.Url("/file.zip"), target);
    ASSERT_TRUE(complete.wait(5000));
    EXPECT_EQ(complete.at(0).at(1).toInt(), 200);
    EXPECT_EQ(complete.at(0).at(3).toString(), target);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.constLast().at(0).toLongLong(), content.size());
    EXPECT_EQ(progress.constLast().at(1).toLongLong(), content.size());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
    EXPECT_TRUE(errors.isEmpty());

    socket.Get(plain.Url("/missing.zip"), target);
    ASSERT_TRUE(complete.wait(5000));
    EXPECT_EQ(complete.at(1).at(1).toInt(), 404);

    // A refused connection is a transport error with its code.
    TestHttpServer* gone = new TestHttpServer();
    const QString refused = gone->Url("/file.zip");
    delete gone;
    socket.Get(refused, target);
    ASSERT_TRUE(errors.wait(5000));
    EXPECT_EQ(errors.at(0).at(0).toInt(), int(QNetworkReply::ConnectionRefusedError));
}
