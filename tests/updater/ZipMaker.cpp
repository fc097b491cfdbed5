#include "ZipMaker.h"

#include <QFile>
#include <zlib.h>

namespace {

void Put16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF)).append(char(value >> 8));
}

void Put32(QByteArray& out, quint32 value)
{
    Put16(out, quint16(value & 0xFFFF));
    Put16(out, quint16(value >> 16));
}

} // namespace

void ZipMaker::Add(const QString& name, const QByteArray& content, Kind kind)
{
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size())));
    mEntries.append({name.toUtf8(), content, kind, 0, crc, quint32(content.size())});
}

void ZipMaker::AddZeros(const QString& name, qint64 size, qint64 declaredSize)
{
    // One mebibyte of zeros deflated and flushed to a byte boundary with a fresh
    // dictionary gives a run of blocks that can be repeated as often as needed; an empty
    // final block ends the stream.
    constexpr qint64 kChunk = 1 << 20;
    const QByteArray zeros(kChunk, '\0');
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray block(kChunk, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    stream.avail_in = uInt(kChunk);
    stream.next_out = reinterpret_cast<Bytef*>(block.data());
    stream.avail_out = uInt(block.size());
    deflate(&stream, Z_FULL_FLUSH);
    block.resize(block.size() - stream.avail_out);
    QByteArray ending(64, '\0');
    stream.next_out = reinterpret_cast<Bytef*>(ending.data());
    stream.avail_out = uInt(ending.size());
    deflate(&stream, Z_FINISH);
    ending.resize(ending.size() - stream.avail_out);
    deflateEnd(&stream);

    const uLong chunkCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(kChunk));
    uLong crc = 0;
    QByteArray data;
    for (qint64 done = 0; done < size; done += kChunk) {
        data += block;
        crc = crc32_combine(crc, chunkCrc, kChunk);
    }
    data += ending;
    mEntries.append({name.toUtf8(), data, File, 8, quint32(crc), quint32(declaredSize < 0 ? size : declaredSize)});
}

QByteArray ZipMaker::Bytes() const
{
    QByteArray out;
    QByteArray central;
    for (const Entry& entry : mEntries) {
        const quint32 offset = quint32(out.size());
        Put32(out, 0x04034b50);
        Put16(out, 20);          // version needed
        Put16(out, 0x0800);      // names in UTF-8
        Put16(out, entry.method);
        Put16(out, 0);           // time
        Put16(out, 0x21);        // date: 1980-01-01
        Put32(out, entry.crc);
        Put32(out, quint32(entry.data.size()));
        Put32(out, entry.size);
        Put16(out, quint16(entry.name.size()));
        Put16(out, 0);
        out += entry.name;
        out += entry.data;

        const quint32 mode = entry.kind == Folder ? 040755u
            : entry.kind == Link                  ? 0120777u
            : entry.kind == Modeless              ? 0u
                                                  : 0100755u;
        Put32(central, 0x02014b50);
        Put16(central, 0x031E);  // made by Unix
        Put16(central, 20);
        Put16(central, 0x0800);
        Put16(central, entry.method);
        Put16(central, 0);
        Put16(central, 0x21);
        Put32(central, entry.crc);
        Put32(central, quint32(entry.data.size()));
        Put32(central, entry.size);
        Put16(central, quint16(entry.name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, (mode << 16) | (entry.kind == Folder ? 0x10u : 0u));
        Put32(central, offset);
        central += entry.name;
    }
    const quint32 centralOffset = quint32(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, quint16(mEntries.size()));
    Put16(out, quint16(mEntries.size()));
    Put32(out, quint32(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

bool ZipMaker::Write(const QString& path) const
{
    const QByteArray out = Bytes();
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}
