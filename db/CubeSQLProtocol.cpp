/*
 * Turns requests into bytes for the socket and reply headers back into fields, with numbers in
 * big-endian order whatever the machine's own. A request is the header, then a 4-byte size for
 * each field, then the fields' bytes in the same order. The zlib helpers work on whole buffers in
 * one call.
 */
#include "db/CubeSQLProtocol.h"

#include <zlib.h>

void CubeSQLProtocol::PutU32(QByteArray& out, quint32 value)
{
    // Highest byte first: 777 (0x0309) is appended as 00 00 03 09.
    out.append(char((value >> 24) & 0xFF));
    out.append(char((value >> 16) & 0xFF));
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}

void CubeSQLProtocol::PutU16(QByteArray& out, quint16 value)
{
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}

quint32 CubeSQLProtocol::GetU32(const char* p)
{
    // Read as unsigned: a plain char of 0xFF may be negative, and its sign would spread over the
    // higher bytes.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

quint16 CubeSQLProtocol::GetU16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint16((quint16(u[0]) << 8) | quint16(u[1]));
}

QByteArray CubeSQLProtocol::EncodeRequest(const Request& request)
{
    // Counts the size entries and the bytes, but not the header: fields of 5 and 3 bytes give 4 +
    // 5 + 4 + 3 = 16.
    quint32 packetSize = 0;
    for (const QByteArray& field : request.fields)
        packetSize += 4 + quint32(field.size());

    QByteArray out;
    out.reserve(HeaderSize + qsizetype(packetSize));
    out.append("SQLS", 4);
    PutU32(out, packetSize);
    out.append(char(request.command));
    out.append(char(request.selector));
    out.append(char(request.flag1));
    out.append(char(0));                  // flag2
    out.append(char(request.flag3));
    out.append(char(0));                  // no encryption
    out.append(char(ProtocolVersion));
    out.append(char(0));                  // client type
    PutU32(out, quint32(request.fields.size()));
    PutU32(out, request.expandedSize);
    PutU32(out, request.timeoutSeconds);
    PutU16(out, request.reserved1);
    // The last two bytes bring the header to HeaderSize: 4 + 4 + 8 + 12 + 2 + 2 = 32.
    PutU16(out, 0);

    for (const QByteArray& field : request.fields)
        PutU32(out, quint32(field.size()));
    for (const QByteArray& field : request.fields)
        out.append(field);
    return out;
}

std::optional<CubeSQLProtocol::Reply> CubeSQLProtocol::DecodeReplyHeader(const QByteArray& header)
{
    if (header.size() < HeaderSize || !header.startsWith("SQLS"))
        return std::nullopt;
    const char* p = header.constData();
    Reply reply;
    reply.packetSize = GetU32(p + 4);
    reply.errorCode = GetU16(p + 8);
    reply.flag1 = quint8(p[10]);
    reply.encrypted = quint8(p[11]);
    reply.expandedSize = GetU32(p + 12);
    reply.rows = GetU32(p + 16);
    reply.cols = GetU32(p + 20);
    reply.numFields = GetU32(p + 24);
    return reply;
}

QByteArray CubeSQLProtocol::StatementField(const QString& sql)
{
    QByteArray field = sql.toUtf8();
    field.append('\0');
    return field;
}

std::optional<QByteArray> CubeSQLProtocol::Inflate(const QByteArray& compressed, quint32 expandedSize)
{
    QByteArray out(qsizetype(expandedSize), Qt::Uninitialized);
    uLongf outLength = expandedSize;
    const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &outLength,
                              reinterpret_cast<const Bytef*>(compressed.constData()), uLong(compressed.size()));
    // zlib sets outLength to what it wrote. A stream that ends early still returns Z_OK, so the
    // length has to be compared as well.
    if (rc != Z_OK || outLength != expandedSize)
        return std::nullopt;
    return out;
}

QByteArray CubeSQLProtocol::Deflate(const QByteArray& data)
{
    // The worst-case length, so the buffer suffices even for data that does not shrink; the rest
    // is cut off below.
    uLongf length = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                  reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return QByteArray();
    out.truncate(qsizetype(length));
    return out;
}
