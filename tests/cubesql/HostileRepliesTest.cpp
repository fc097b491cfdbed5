// A server that lies about its sizes: every size is checked against the bytes that
// came and a fixed ceiling before anything is allocated, and the connection ends.
#include "support/FakeCubeSQLServer.h"

#include "db/CubeSQLProtocol.h"
#include "db/CubeSQLServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QByteArray U32(quint32 v)
{
    QByteArray out;
    CubeSQLProtocol::PutU32(out, v);
    return out;
}

struct Hostile
{
    const char* name;
    QByteArray bytes;
    const char* problem;   // part of the client's message
};

TEST(HostileCubeSQLReplies, EverySizeIsCheckedBeforeItIsBelieved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeCubeSQLServer server(dir.filePath("databases"));
    ASSERT_TRUE(server.Start());

    // One column of type text, one value "x" of size 1: a true reply to build lies from.
    const QByteArray oneCell = U32(1) + U32(1) + QByteArray("v\0", 2) + "x";
    const std::vector<Hostile> cases = {
        {"4294967295 rows of no columns", FakeCubeSQLServer::RawReply(4, 0, 0, 0, 0xFFFFFFFFu, 0, U32(0)),
         "rows but no columns"},
        {"a header announcing 2^30 bytes", FakeCubeSQLServer::RawReply(1u << 30, 0, 0, 0, 1, 1, QByteArray()),
         "too large to read"},
        {"a header announcing 2^32-1 bytes", FakeCubeSQLServer::RawReply(0xFFFFFFFFu, 0, 0, 0, 1, 1, QByteArray()),
         "too large to read"},
        {"60 MB announced, 8 bytes sent", FakeCubeSQLServer::RawReply(60u << 20, 0, 0, 0, 1, 1, QByteArray(8, 'a')),
         "lost"},
        {"a compressed body claiming 60 MB from 10 bytes",
         FakeCubeSQLServer::RawReply(10, 0, 0x08, 60u << 20, 1, 1, QByteArray(10, 'z')), "too large to read"},
        {"more cells than can be read",
         FakeCubeSQLServer::RawReply(8, 0, 0, 0, 1'000'000, 1'000, U32(1) + U32(1)), "more cells"},
        {"a size table longer than the body", FakeCubeSQLServer::RawReply(12, 0, 0, 0, 5, 1, U32(1) + U32(1) + U32(1)),
         "shorter than"},
        {"a negative value size",
         FakeCubeSQLServer::RawReply(quint32(oneCell.size()), 0, 0, 0, 1, 1, U32(1) + U32(0xFFFFFFF0u) + QByteArray("v\0x", 3)),
         "negative"},
        {"a value size beyond the body",
         FakeCubeSQLServer::RawReply(quint32(oneCell.size()), 0, 0, 0, 1, 1, U32(1) + U32(5000) + QByteArray("v\0x", 3)),
         "cut short"},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sql = QStringLiteral("SELECT '%1'").arg(QString::fromLatin1(c.name));
        server.ReplyRaw(sql, c.bytes);
        CubeSQLServer client;
        client.Host = "127.0.0.1";
        client.Port = server.Port();
        client.UserName = "admin";
        client.Password = "admin";
        client.TimeoutSeconds = 5;
        client.QueryTimeoutSeconds = 5;
        ASSERT_TRUE(client.Connect()) << client.ErrorMessage().toStdString();
        const long before = PeakKilobytes();
        EXPECT_EQ(client.SQLSelect(sql), nullptr);
        EXPECT_TRUE(client.Error());
        EXPECT_TRUE(client.ErrorMessage().contains(QLatin1String(c.problem))) << client.ErrorMessage().toStdString();
        // The stream cannot be trusted any more: the connection is closed.
        EXPECT_FALSE(client.IsConnected());
        // Nothing near the announced sizes was taken.
        EXPECT_LT(PeakKilobytes() - before, 32 * 1024);
    }

    // The same server still answers a client that asks something true.
    CubeSQLServer client;
    client.Host = "127.0.0.1";
    client.Port = server.Port();
    client.UserName = "admin";
    client.Password = "admin";
    ASSERT_TRUE(client.Connect());
    RecordSetPtr rs = client.SQLSelect("SHOW DATABASES");
    EXPECT_NE(rs, nullptr) << client.ErrorMessage().toStdString();
}

} // namespace
