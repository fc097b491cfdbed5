// A long read on a cubeSQL server, against the fake server on 127.0.0.1: each piece of a chunked
// answer is handed over as it arrives, the read holds that piece alone, and the connection stays
// in step with the server whatever the reader or the server does in the middle.
#include "support/FakeCubeSQLServer.h"
#include "support/InChild.h"

#include "db/CubeSQLProtocol.h"
#include "db/imDB.h"
#include "db/imDB_CubeSQL.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>

namespace {

// Keys, accounts (some NULL, some not ASCII), amounts, dates and a column of blobs, empty texts
// and NULLs: every kind of value the answer can carry.
const QString kFill = QStringLiteral(
    "INSERT INTO lines (mKey, AcctID, TrnAmt, DtPosted, Note) WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
    "SELECT n + 1 FROM c WHERE n < %1) SELECT n, CASE n % 3 WHEN 0 THEN 'BANK' WHEN 1 THEN 'Zo\u00eb \u20ac' END, "
    "((n % 2000) - 1000) / 100.0, date('2024-01-01', '+' || (n % 366) || ' days'), "
    "CASE WHEN n % 5 = 0 THEN X'00FF' WHEN n % 7 = 0 THEN '' END FROM c");
const QString kRead = QStringLiteral("SELECT mKey, AcctID, TrnAmt, DtPosted, Note FROM lines ORDER BY mKey");
const QString kReadAfter = QStringLiteral("SELECT mKey, AcctID, TrnAmt, DtPosted, Note FROM lines WHERE mKey > ? ORDER BY mKey");

class CubeSQLLongRead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        imDB_CubeSQL::SetServerFactory(nullptr);
        server = std::make_unique<FakeCubeSQLServer>(dir.filePath("cube"));
        ASSERT_TRUE(server->Start());
        imDB::Host = QStringLiteral("127.0.0.1");
        imDB::Port = server->Port();
        imDB::UserName = QStringLiteral("admin");
        imDB::Password = QStringLiteral("admin");
        ASSERT_TRUE(engine.Connect()) << engine.ErrorMessage().toStdString();
        Run("CREATE DATABASE Books.db");
        Run("USE DATABASE Books.db");
        Run("CREATE TABLE lines (mKey INTEGER, AcctID TEXT, TrnAmt REAL, DtPosted TEXT, Note BLOB)");
    }
    void TearDown() override
    {
        engine.Close();
        server->Stop();
    }

    void Run(const QString& sql)
    {
        engine.SQLExecute(sql);
        ASSERT_FALSE(engine.Error()) << sql.toStdString() << ": " << engine.ErrorMessage().toStdString();
    }
    void Fill(int rows) { Run(kFill.arg(rows)); }
    void Reconnect()
    {
        ASSERT_TRUE(engine.Connect()) << engine.ErrorMessage().toStdString();
        Run("USE DATABASE Books.db");
    }

    // A row as a caller can read it, every reading of every column.
    static QString Readings(const RowValues& row)
    {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << QStringLiteral("%1/%2/%3/%4/%5/%6")
                         .arg(int(row.IsNull(c)))
                         .arg(row.Integer(c))
                         .arg(row.Amount(c).ToText(4), row.Date(c).toString(Qt::ISODate), row.Text(c),
                              QString::fromLatin1(row.Utf8(c).toByteArray().toHex()));
        return cells.join(u'|');
    }

    QTemporaryDir dir;
    std::unique_ptr<FakeCubeSQLServer> server;
    imDB_CubeSQL engine;
};

TEST_F(CubeSQLLongRead, EachPieceIsHandedOverInOrderAsItArrivesRowForRowAsTheRecordSetReadsIt)
{
    constexpr int kRows = 1200;
    Fill(kRows);
    struct Case
    {
        const char* name;
        int chunkRows;     // 0: the answer in one packet
        int compressAbove; // -1: never
        bool rowidAndTables;
        bool bound;
    };
    const Case cases[] = {
        {"one packet", 0, -1, false, false},
        {"one row a piece", 1, -1, false, false},
        {"7 rows a piece, compressed", 7, 64, false, false},
        {"500 rows a piece, hidden rowid and table names", 500, 8192, true, false},
        {"500 rows a piece, a bound value", 500, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->SetChunkRows(c.chunkRows);
        server->SetCompressAbove(c.compressAbove);
        server->SetRowidColumn(c.rowidAndTables);
        server->SetTableNames(c.rowidAndTables);
        const QString sql = c.bound ? kReadAfter : kRead;
        const QVariantList values = c.bound ? QVariantList{qint64(0)} : QVariantList();

        QStringList whole;
        ASSERT_TRUE(engine.SQLEach(sql, values, [&](const RowValues& row) {
            whole << Readings(row);
            return true;
        })) << engine.ErrorMessage().toStdString();
        ASSERT_EQ(whole.size(), kRows);

        server->ClearCounters();
        QStringList streamed;
        QList<int> acksSeen;
        QList<int> known;
        ASSERT_TRUE(engine.SQLEachLong(sql, values, [&](const RowValues& row) {
            streamed << Readings(row);
            acksSeen << server->ChunkAcks();
            known << row.RowsKnown();
            return true;
        })) << engine.ErrorMessage().toStdString();
        EXPECT_FALSE(engine.Error());
        ASSERT_EQ(streamed.size(), kRows);
        for (int r = 0; r < kRows; ++r) {
            ASSERT_EQ(streamed.at(r), whole.at(r)) << "row " << r;
            // The server had been asked for no piece beyond the one the row came in.
            ASSERT_EQ(acksSeen.at(r), c.chunkRows > 0 ? r / c.chunkRows : 0) << "row " << r;
            // How many rows the answer holds is known only when it came in one packet.
            ASSERT_EQ(known.at(r), c.chunkRows > 0 ? -1 : kRows) << "row " << r;
        }
        const int pieces = c.chunkRows > 0 ? (kRows + c.chunkRows - 1) / c.chunkRows : 1;
        EXPECT_EQ(server->ChunkAcks(), c.chunkRows > 0 ? pieces : 0);
    }
    EXPECT_EQ(engine.SQLSelect("SELECT COUNT(*) AS n FROM lines")->Field("n").IntegerValue(), kRows);
}

// The most this process held while `read` ran, past what it held before, in bytes; run in a child
// of its own, so that the fake server's threads, which stay with the test, are not counted.
qint64 PeakOfRead(const std::function<bool(imDB_CubeSQL&)>& read, QString& problem)
{
    const ChildEnd end = InChild([&]() -> QByteArray {
        imDB_CubeSQL reader;
        if (!reader.Connect())
            return QByteArray("no connection: ") + reader.ErrorMessage().toUtf8();
        reader.SQLExecute(QStringLiteral("USE DATABASE Books.db"));
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            return QByteArray("the peak cannot be started again");
        clear.close();
        const qint64 before = ProcessFigure("VmRSS");
        if (!read(reader))
            return QByteArray("read failed: ") + reader.ErrorMessage().toUtf8();
        const qint64 peak = ProcessFigure("VmHWM") - before;
        reader.Close();
        return QByteArray::number(peak);
    });
    bool number = false;
    const qint64 peak = end.told.toLongLong(&number);
    if (!end.Normal() || !number) {
        problem = end.Described() + QStringLiteral(": ") + QString::fromUtf8(end.told);
        return -1;
    }
    return peak;
}

TEST_F(CubeSQLLongRead, TheReadHoldsOnePieceNotTheWholeAnswer)
{
    if (!kPeaksMeasured)
        GTEST_SKIP() << "AddressSanitizer holds the room let go of: no peak of a read can be measured under it";
    constexpr int kRows = 200000;
    Fill(kRows);
    server->SetChunkRows(500);
    const auto readBy = [](bool longRead) {
        return [longRead](imDB_CubeSQL& reader) {
            qint64 rows = 0;
            qint64 keys = 0;
            const auto take = [&](const RowValues& row) {
                ++rows;
                keys += row.Integer(0);
                return true;
            };
            const bool read = longRead ? reader.SQLEachLong(kRead, {}, take) : reader.SQLEach(kRead, {}, take);
            return read && rows == kRows && keys == qint64(kRows) * (kRows + 1) / 2;
        };
    };
    QString problem;
    const qint64 whole = PeakOfRead(readBy(false), problem);
    ASSERT_GE(whole, 0) << problem.toStdString();
    const qint64 pieces = PeakOfRead(readBy(true), problem);
    ASSERT_GE(pieces, 0) << problem.toStdString();
    std::printf("200,000 rows in pieces of 500: the long read grew the reader by %lld KiB at most, "
                "the whole answer at once by %lld KiB\n",
                static_cast<long long>(pieces >> 10), static_cast<long long>(whole >> 10));
    // The whole answer held at once is tens of megabytes; a piece of 500 rows, a few hundred kilobytes.
    EXPECT_GE(whole, qint64(32) << 20) << "the measure does not see a whole answer held";
    EXPECT_LE(pieces, qint64(8) << 20) << "the long read grew the reader by " << (pieces >> 20) << " MiB";
}

TEST_F(CubeSQLLongRead, StoppingEarlyReadsTheRestAndLeavesTheConnectionInStep)
{
    constexpr int kRows = 1000;
    constexpr int kPiece = 100;
    Fill(kRows);
    server->SetChunkRows(kPiece);
    struct Case
    {
        const char* name;
        int stopAt;   // the row whose `take` says no more
        bool bound;
    };
    const Case cases[] = {
        {"at the first row", 0, false},
        {"in the middle of the fourth piece", 350, false},
        {"at the last row", kRows - 1, false},
        {"in the middle of the fourth piece, a bound value", 350, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->ClearCounters();
        int handed = 0;
        int acksAtStop = -1;
        const bool read = engine.SQLEachLong(c.bound ? kReadAfter : kRead, c.bound ? QVariantList{qint64(0)} : QVariantList(),
                                             [&](const RowValues& row) {
                                                 EXPECT_EQ(row.Integer(0), handed + 1);
                                                 if (handed++ < c.stopAt)
                                                     return true;
                                                 acksAtStop = server->ChunkAcks();
                                                 return false;
                                             });
        EXPECT_TRUE(read) << engine.ErrorMessage().toStdString();
        EXPECT_FALSE(engine.Error());
        EXPECT_EQ(handed, c.stopAt + 1);
        // It stopped while the rest of the answer was still with the server...
        EXPECT_EQ(acksAtStop, c.stopAt / kPiece);
        // ... and the rest was asked for all the same, up to the end marker.
        EXPECT_EQ(server->ChunkAcks(), kRows / kPiece);
        // The next statements get their own answers.
        RecordSetPtr count = engine.SQLSelect("SELECT COUNT(*) AS n FROM lines");
        ASSERT_TRUE(count) << engine.ErrorMessage().toStdString();
        EXPECT_EQ(count->Field("n").IntegerValue(), kRows);
        EXPECT_TRUE(engine.IsConnected());
    }

    // A statement sent from `take` cannot go while the rows still arrive: it is refused, and the
    // read goes on to its end.
    int handed = 0;
    QString refusal;
    EXPECT_TRUE(engine.SQLEachLong(kRead, {}, [&](const RowValues&) {
        if (handed++ == 150) {
            EXPECT_EQ(engine.SQLSelect("SELECT 1 AS a"), nullptr);
            refusal = engine.ErrorMessage();
            engine.SQLExecute("DELETE FROM lines");
        }
        return true;
    }));
    EXPECT_EQ(handed, kRows);
    EXPECT_EQ(refusal, "A statement cannot be sent while the rows of another are still arriving.");
    EXPECT_FALSE(engine.Error());
    EXPECT_EQ(engine.SQLSelect("SELECT COUNT(*) AS n FROM lines")->Field("n").IntegerValue(), kRows);
}

// One text column "v": the packets of a chunked answer, as a server sends them.
QByteArray U32(quint32 v)
{
    QByteArray out;
    CubeSQLProtocol::PutU32(out, v);
    return out;
}
QByteArray Piece(const QList<QByteArray>& values, bool first, quint32 lieAboutTheLast = 0)
{
    QByteArray body = first ? U32(CubeSQLProtocol::TypeText) : QByteArray();
    for (qsizetype i = 0; i < values.size(); ++i)
        body += U32(i + 1 == values.size() && lieAboutTheLast ? lieAboutTheLast : quint32(values.at(i).size()));
    if (first)
        body += QByteArray("v\0", 2);
    for (const QByteArray& value : values)
        body += value;
    return FakeCubeSQLServer::RawReply(quint32(body.size()), 0, CubeSQLProtocol::ServerPartialPacket, 0,
                                       quint32(values.size()), 1, body);
}
QByteArray ServerError(quint16 code, const QByteArray& message)
{
    return FakeCubeSQLServer::RawReply(quint32(message.size() + 1), code, 0, 0, 0, 0, message + '\0');
}

TEST_F(CubeSQLLongRead, AFailureInTheMiddleFailsTheReadAfterThePiecesBefore)
{
    const QByteArray end = FakeCubeSQLServer::RawReply(0, CubeSQLProtocol::EndChunk, 0, 0, 0, 0, QByteArray());
    struct Case
    {
        const char* name;
        QList<QByteArray> rest;   // what the server sends after two good pieces
        qint64 code;
        const char* message;
        bool connected;           // after the failure
    };
    const Case cases[] = {
        {"a damaged chunk", {Piece({"e", "f"}, false, 50), Piece({"g"}, false), end}, CubeSQLServer::ErrorProtocol,
         "The cubeSQL server sent a damaged result: A result's values are cut short.", false},
        {"an error reply", {ServerError(7500, "Disk I/O error while reading the result.")}, 7500,
         "Disk I/O error while reading the result.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sql = QStringLiteral("SELECT v FROM scripted -- %1").arg(QLatin1String(c.name));
        server->ReplyPieces(sql, QList<QByteArray>{Piece({"a", "b"}, true), Piece({"c", "d"}, false)} + c.rest);
        for (const bool longRead : {true, false}) {
            SCOPED_TRACE(longRead ? "long read" : "the whole answer at once");
            QStringList handed;
            const auto take = [&](const RowValues& row) {
                handed << row.Text(0);
                return true;
            };
            EXPECT_FALSE(longRead ? engine.SQLEachLong(sql, {}, take) : engine.SQLEach(sql, {}, take));
            EXPECT_TRUE(engine.Error());
            EXPECT_EQ(engine.ErrorCode(), c.code);
            EXPECT_EQ(engine.ErrorMessage(), c.message);
            // A long read hands the pieces before the failure over as they came, and the caller
            // lets them go; the whole answer at once hands nothing over.
            EXPECT_EQ(handed, longRead ? QStringList({"a", "b", "c", "d"}) : QStringList());
            EXPECT_EQ(engine.IsConnected(), c.connected);
            if (c.connected) {
                // The server ended the answer with its error: the next statement gets its own answer.
                engine.SQLExecute("PING");
                EXPECT_FALSE(engine.Error()) << engine.ErrorMessage().toStdString();
            } else {
                Reconnect();
            }
        }
    }
}

} // namespace
