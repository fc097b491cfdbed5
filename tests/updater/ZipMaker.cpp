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
    mEntries.append({name.toUtf8(), content, kind});
}

QByteArray ZipMaker::Bytes() const
{
    QByteArray out;
    QByteArray central;
    for (const Entry& entry : mEntries) {
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(entry.content.constData()),
                                          uInt(entry.content.size())));
        const quint32 offset = quint32(out.size());
        Put32(out, 0x04034b50);
        Put16(out, 10);          // version needed
        Put16(out, 0x0800);      // names in UTF-8
        Put16(out, 0);           // stored
        Put16(out, 0);           // time
        Put16(out, 0x21);        // date: 1980-01-01
        Put32(out, crc);
        Put32(out, quint32(entry.content.size()));
        Put32(out, quint32(entry.content.size()));
        Put16(out, quint16(entry.name.size()));
        Put16(out, 0);
        out += entry.name;
        out += entry.content;

        const quint32 mode = entry.kind == Folder ? 040755u : entry.kind == Link ? 0120777u : 0100755u;
        Put32(central, 0x02014b50);
        Put16(central, 0x031E);  // made by Unix
        Put16(central, 10);
        Put16(central, 0x0800);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0x21);
        Put32(central, crc);
        Put32(central, quint32(entry.content.size()));
        Put32(central, quint32(entry.content.size()));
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
