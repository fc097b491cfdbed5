/*
 * Compares the CubeSQL wire format with fixed bytes, without a network. Requests start in Header,
 * are given their fields and go through EncodeRequest. Replies go the other way: DecodeReplyHeader
 * yields the size, row and column counts, and ReadFirst needs those counts to cut the body into
 * cells before TakeRecordSet hands them out. Numbers on the wire are big-endian, and the tests
 * share no state.
 */
#include "db/CubeSQLCursor.h"
#include "db/CubeSQLLogin.h"
#include "db/CubeSQLProtocol.h"

#include <gtest/gtest.h>

namespace {
// The spaces are removed from a copy, so the caller's text is left alone. fromHex skips characters
// that are not hex digits instead of failing, so a typo silently changes the expected bytes.
QByteArray Hex(const char* spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

CubeSQLProtocol::Request Header(quint8 command, quint8 selector)
{
    CubeSQLProtocol::Request r;
    r.command = command;
    r.selector = selector;
    return r;
}
}

TEST(CubeSQLLogin, MatchesTheWorkedVectors)
{
    EXPECT_EQ(CubeSQLLogin::UserNameField("admin"), QByteArray("d033e22ae348aeb5660fc2140aec35850c4da997") + '\0');
    EXPECT_EQ(CubeSQLLogin::UserNameField("admin").size(), 41);
    EXPECT_EQ(CubeSQLLogin::PasswordDoubleHash("admin").toHex(), "4acc0fb3adb792fbf47b3d2367c0ef26af518354");
    const QByteArray pool(20, char(0x42));
    EXPECT_EQ(CubeSQLLogin::Proof(pool, "admin").toHex(), "f637feb6edf15918038fddc9e66a83d2240396d1");
    // The proof depends on the challenge: a replayed proof is worthless against a new pool.
    EXPECT_NE(CubeSQLLogin::Proof(QByteArray(20, char(0x43)), "admin"), CubeSQLLogin::Proof(pool, "admin"));
}

TEST(CubeSQLProtocol, EncodesRequestsByteForByte)
{
    using P = CubeSQLProtocol;
    auto login = Header(P::CommandConnect, P::SelectorClearConnect1);
    login.fields = {CubeSQLLogin::UserNameField("admin")};
    const QByteArray phase1 = P::EncodeRequest(login);
    // The header takes 32 bytes. The size at offset 4 counts what follows it, here 0x2d = 45: a
    // 4-byte length and the 41-byte name field. Offset 16 holds the number of fields, 1.
    EXPECT_EQ(phase1.left(32), Hex("53 51 4c 53 00 00 00 2d 01 14 01 00 00 00 04 00 00 00 00 01 00 00 00 00 00 00 00 0c 00 00 00 00"));
    EXPECT_EQ(phase1.mid(32, 4), Hex("00 00 00 29"));
    EXPECT_EQ(phase1.mid(36), QByteArray("d033e22ae348aeb5660fc2140aec35850c4da997") + '\0');

    auto ping = Header(P::CommandExecute, P::SelectorNone);
    ping.fields = {P::StatementField("PING;")};
    // StatementField adds a NUL, so PING; travels as 6 bytes and the packet size is 4 + 6 = 10.
    EXPECT_EQ(P::EncodeRequest(ping),
              Hex("53 51 4c 53 00 00 00 0a 03 00 01 00 00 00 04 00 00 00 00 01 00 00 00 00 00 00 00 0c 00 00 00 00"
                  " 00 00 00 06 50 49 4e 47 3b 00"));

    EXPECT_EQ(P::EncodeRequest(Header(P::CommandChunk, P::SelectorChunkOk)),
              Hex("53 51 4c 53 00 00 00 00 09 19 01 00 00 00 04 00 00 00 00 00 00 00 00 00 00 00 00 0c 00 00 00 00"));
    EXPECT_EQ(P::EncodeRequest(Header(P::CommandClose, P::SelectorNone)),
              Hex("53 51 4c 53 00 00 00 00 07 00 01 00 00 00 04 00 00 00 00 00 00 00 00 00 00 00 00 0c 00 00 00 00"));

    auto bind = Header(P::CommandVmBind, P::SelectorNone);
    bind.flag3 = P::BindText;
    bind.reserved1 = 3;
    bind.fields = {"abc"};
    const QByteArray bound = P::EncodeRequest(bind);
    // flag3 lands at offset 12 and reserved1 as two bytes at offset 28. Unlike a statement, the
    // bound text has no NUL after it; its length alone ends it.
    EXPECT_EQ(bound.mid(12, 1), Hex("03"));
    EXPECT_EQ(bound.mid(28, 2), Hex("00 03"));
    EXPECT_EQ(bound.mid(32), Hex("00 00 00 03") + "abc");
}

TEST(CubeSQLProtocol, DecodesReplyHeaders)
{
    // The error code is the two bytes at offset 8: 0x1b90 = 27 * 256 + 144 = 7056.
    const auto error = CubeSQLProtocol::DecodeReplyHeader(
        Hex("53 51 4c 53 00 00 00 05 1b 90 00 00") + QByteArray(20, '\0'));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCode, 7056);
    EXPECT_EQ(error->packetSize, 5u);

    // The end of the chunks travels in the error code's place, 0x0309 = 777, so a nonzero code is
    // not by itself a failure.
    const auto end = CubeSQLProtocol::DecodeReplyHeader(Hex("53 51 4c 53 00 00 00 00 03 09") + QByteArray(22, '\0'));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->errorCode, CubeSQLProtocol::EndChunk);

    EXPECT_FALSE(CubeSQLProtocol::DecodeReplyHeader(Hex("53 51 4c 54") + QByteArray(28, '\0')));
    EXPECT_FALSE(CubeSQLProtocol::DecodeReplyHeader(Hex("53 51 4c 53")));
}

TEST(CubeSQLCursor, ReadsTheWorkedExample)
{
    const QByteArray header = Hex("53 51 4c 53 00 00 00 27 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 02 00 00 00 00 00 00 00 00");
    const auto reply = CubeSQLProtocol::DecodeReplyHeader(header);
    ASSERT_TRUE(reply);
    // The body holds a type per column, a size per cell row by row (1, 5, 1, -1), the NUL-ended
    // names, then the values run together: 8 + 16 + 8 + 7 = 39 = 0x27 bytes. The sizes cut 1alpha2
    // into 1, alpha and 2; -1 marks the last cell as NULL.
    const QByteArray body = Hex("00 00 00 01 00 00 00 03"
                                " 00 00 00 01 00 00 00 05 00 00 00 01 ff ff ff ff"
                                " 69 64 00 6e 61 6d 65 00"
                                " 31 61 6c 70 68 61 32");
    ASSERT_EQ(body.size(), qsizetype(reply->packetSize));

    CubeSQLCursor cursor;
    ASSERT_TRUE(cursor.ReadFirst(body, reply->rows, reply->cols, reply->flag1)) << cursor.Problem().toStdString();
    RecordSetPtr rs = cursor.TakeRecordSet();
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Columns(), QStringList({"id", "name"}));
    const QVariant id = rs->Field("id").Value();
    EXPECT_EQ(id.metaType(), QMetaType::fromType<qint64>());
    EXPECT_EQ(id.toLongLong(), 1);
    EXPECT_EQ(rs->Field("name").Value(), QVariant(QString("alpha")));
    rs->MoveNext();
    EXPECT_EQ(rs->Field("id").IntegerValue(), 2);
    EXPECT_TRUE(rs->Field("name").Value().isNull());
    EXPECT_TRUE(rs->Field("name").IsNull());
}

TEST(CubeSQLCursor, HidesTheRowidColumnAndReadsTableNames)
{
    // Columns rowid, amount, note; one row (7, 2.5, ""); flags: rowid + table names.
    QByteArray body;
    for (quint32 t : {1u, 2u, 3u})
        CubeSQLProtocol::PutU32(body, t);
    for (quint32 s : {1u, 3u, 0u})
        CubeSQLProtocol::PutU32(body, s);
    // The length is given because a QByteArray made from a bare literal would stop at the first
    // NUL, after rowid.
    body += QByteArray("rowid\0amount\0note\0", 18);
    body += QByteArray("t\0t\0t\0", 6);
    // The sizes 1, 3 and 0 give 7 to rowid, 2.5 to amount and nothing to note.
    body += "72.5";

    CubeSQLCursor cursor;
    ASSERT_TRUE(cursor.ReadFirst(body, 1, 3, CubeSQLProtocol::ServerHasRowidColumn | CubeSQLProtocol::ServerHasTableNames))
        << cursor.Problem().toStdString();
    EXPECT_EQ(cursor.ColumnNames(), QStringList({"amount", "note"}));
    EXPECT_EQ(cursor.TableNames(), QStringList({"t", "t"}));
    EXPECT_EQ(cursor.RowIds(), QVector<qint64>({7}));
    RecordSetPtr rs = cursor.TakeRecordSet();
    EXPECT_EQ(rs->FieldCount(), 2);
    EXPECT_EQ(rs->Field("amount").Value(), QVariant(2.5));
    // An empty text is not NULL.
    EXPECT_FALSE(rs->Field("note").IsNull());
    EXPECT_EQ(rs->Field("note").StringValue(), "");
}

TEST(CubeSQLCursor, ValuesFollowTheColumnTypeOrStayText)
{
    struct Case { qint32 type; const char* bytes; QVariant expected; };
    // A text that does not fit its column's type is kept in another form rather than lost: 1.5 in
    // an integer column becomes a double, abc stays text.
    const Case cases[] = {
        {CubeSQLProtocol::TypeInteger, "9223372036854775807", QVariant::fromValue<qint64>(9223372036854775807LL)},
        {CubeSQLProtocol::TypeInteger, "-42", QVariant::fromValue<qint64>(-42)},
        {CubeSQLProtocol::TypeInteger, "1.5", QVariant(1.5)},              // a REAL in an INTEGER column
        {CubeSQLProtocol::TypeInteger, "abc", QVariant(QString("abc"))},
        {CubeSQLProtocol::TypeFloat, "2.2", QVariant(2.2)},
        {CubeSQLProtocol::TypeFloat, "n/a", QVariant(QString("n/a"))},
        {CubeSQLProtocol::TypeText, "42", QVariant(QString("42"))},
        {CubeSQLProtocol::TypeText, "Zo\xc3\xab", QVariant(QString::fromUtf8("Zoë"))},
        {CubeSQLProtocol::TypeDate, "2024-02-29", QVariant(QString("2024-02-29"))},
        {CubeSQLProtocol::TypeBlob, "\x01\x02", QVariant(QByteArray("\x01\x02"))},
    };
    for (const Case& c : cases) {
        const QVariant v = CubeSQLCursor::ValueOf(c.type, QByteArray(c.bytes));
        // QVariant compares numbers of different types by value, so an integer that came back as a
        // double could pass the value check alone.
        EXPECT_EQ(v.metaType(), c.expected.metaType()) << c.bytes;
        EXPECT_EQ(v, c.expected) << c.bytes;
    }
}

TEST(CubeSQLCursor, RefusesBodiesThatDoNotMatchTheirSizes)
{
    // A well-formed single-cell body ("x" in column "c") and damaged variants of it.
    auto body = [](quint32 size, const QByteArray& tail) {
        QByteArray b;
        CubeSQLProtocol::PutU32(b, 3);
        CubeSQLProtocol::PutU32(b, size);
        return b + tail;
    };
    CubeSQLCursor good;
    EXPECT_TRUE(good.ReadFirst(body(1, QByteArray("c\0x", 3)), 1, 1, 0));

    struct Case { const char* what; QByteArray body; quint32 rows; };
    // 0xFFFFFFFE reads as -2, which is refused although -1 means NULL. Three rows need 12 bytes of
    // sizes, but only 7 bytes follow the column type.
    const Case cases[] = {
        {"value cut short", body(5, QByteArray("c\0x", 3)), 1},
        {"bytes left over", body(1, QByteArray("c\0xy", 4)), 1},
        {"name without end", body(1, QByteArray("cx", 2)), 1},
        {"negative size", body(0xFFFFFFFE, QByteArray("c\0", 2)), 1},
        {"more rows than sizes", body(1, QByteArray("c\0x", 3)), 3},
    };
    for (const Case& c : cases) {
        CubeSQLCursor cursor;
        EXPECT_FALSE(cursor.ReadFirst(c.body, c.rows, 1, 0)) << c.what;
        EXPECT_FALSE(cursor.Problem().isEmpty()) << c.what;
    }
    CubeSQLCursor huge;
    // The cell count must not wrap: in 32 bits, 0xFFFFFFFF * 0xFFFFFFFF would come to 1.
    EXPECT_FALSE(huge.ReadFirst(QByteArray(), 0xFFFFFFFF, 0xFFFFFFFF, 0));
}

TEST(CubeSQLProtocol, InflatesZlibAndRefusesDamage)
{
    const QByteArray original = QByteArray("ledger line ").repeated(500);
    const QByteArray packed = CubeSQLProtocol::Deflate(original);
    ASSERT_LT(packed.size(), original.size());
    EXPECT_EQ(packed.at(0), char(0x78));   // a zlib stream, not raw deflate
    EXPECT_EQ(CubeSQLProtocol::Inflate(packed, quint32(original.size())).value_or(QByteArray()), original);
    // The stream unpacks to 12 * 500 = 6000 bytes; an announced size of 5999 is refused rather
    // than met by cutting the data.
    EXPECT_FALSE(CubeSQLProtocol::Inflate(packed, quint32(original.size() - 1)));
    EXPECT_FALSE(CubeSQLProtocol::Inflate(packed.left(packed.size() / 2), quint32(original.size())));
    EXPECT_FALSE(CubeSQLProtocol::Inflate("not zlib", 100));
}
