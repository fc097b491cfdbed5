#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Framing of the cubeSQL "SQLS" wire protocol: the 32-byte headers in both
// directions, request bodies, and the zlib form of compressed packets.
class CubeSQLProtocol
{
public:
    static constexpr int HeaderSize = 32;
    static constexpr quint8 ProtocolVersion = 4;
    static constexpr quint16 EndChunk = 777;     // reply code closing a chunked transfer; not an error
    static constexpr quint16 LoginFailed = 7056; // the server's code for refused credentials
    static constexpr int PoolSize = 20;          // the login challenge

    enum Command : quint8 {
        CommandConnect = 1,
        CommandSelect = 2,
        CommandExecute = 3,
        CommandClose = 7,
        CommandChunk = 9,
        CommandVmPrepare = 50,
        CommandVmBind = 51,
        CommandVmExecute = 52,
        CommandVmSelect = 53,
        CommandVmClose = 54,
    };

    enum Selector : quint8 {
        SelectorNone = 0,
        SelectorClearConnect1 = 20,
        SelectorClearConnect2 = 21,
        SelectorChunkOk = 25,
        SelectorChunkAbort = 26,
    };

    enum ClientFlag : quint8 {
        ClientSupportsCompression = 0x01,
        ClientCompressedPacket = 0x08,
        ClientPartialPacket = 0x20,
    };

    enum ServerFlag : quint8 {
        ServerHasRowidColumn = 0x04,
        ServerCompressedPacket = 0x08,
        ServerPartialPacket = 0x20,
        ServerSideCursor = 0x40,
        ServerHasTableNames = 0x80,
    };

    enum BindType : quint8 {
        BindInteger = 1,
        BindDouble = 2,
        BindText = 3,
        BindBlob = 4,
        BindNull = 5,
        BindInt64 = 8,
        BindZeroBlob = 9,
    };

    enum ColumnType : qint32 {
        TypeNone = 0,
        TypeInteger = 1,
        TypeFloat = 2,
        TypeText = 3,
        TypeBlob = 4,
        TypeBoolean = 5,
        TypeDate = 6,
        TypeTime = 7,
        TypeTimestamp = 8,
        TypeCurrency = 9,
    };

    // One client request. With no fields the request is the header alone.
    struct Request
    {
        quint8 command = 0;
        quint8 selector = SelectorNone;
        quint8 flag1 = ClientSupportsCompression;
        quint8 flag3 = 0;            // bind type of a VM_BIND
        quint16 reserved1 = 0;       // 1-based parameter index of a VM_BIND
        quint32 expandedSize = 0;
        quint32 timeoutSeconds = 12;
        QList<QByteArray> fields;
    };

    // The server's reply header.
    struct Reply
    {
        quint32 packetSize = 0;
        quint16 errorCode = 0;
        quint8 flag1 = 0;
        quint8 encrypted = 0;
        quint32 expandedSize = 0;
        quint32 rows = 0;
        quint32 cols = 0;
        quint32 numFields = 0;
    };

    // Header, size array and fields, ready for the socket.
    static QByteArray EncodeRequest(const Request& request);
    // None when the 32 bytes do not carry the "SQLS" signature.
    static std::optional<Reply> DecodeReplyHeader(const QByteArray& header);

    // A statement as the protocol carries it: UTF-8 with a closing NUL.
    static QByteArray StatementField(const QString& sql);

    // RFC 1950 zlib stream; none when the data is damaged or not exactly expandedSize long.
    static std::optional<QByteArray> Inflate(const QByteArray& compressed, quint32 expandedSize);
    static QByteArray Deflate(const QByteArray& data);

    static void PutU32(QByteArray& out, quint32 value);
    static void PutU16(QByteArray& out, quint16 value);
    static quint32 GetU32(const char* p);
    static quint16 GetU16(const char* p);
};
