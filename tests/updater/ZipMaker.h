#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Writes small zip archives entry by entry (stored, not compressed), so that tests can
// make archives the zip tool would never write: names with "..", absolute names, links,
// entries without any mode, and archives that unpack to far more than they say.
class ZipMaker
{
public:
    // Modeless: a file whose mode carries no file-type (nor permission) bits.
    enum Kind { File, Folder, Link, Modeless };

    void Add(const QString& name, const QByteArray& content = QByteArray(), Kind kind = File);
    // A file of size zero bytes, deflated; its listing says declaredSize bytes when that
    // is not negative. Made from one repeated deflate block, so gigabytes cost little.
    void AddZeros(const QString& name, qint64 size, qint64 declaredSize = -1);
    // The archive's bytes; Write puts them in a file.
    QByteArray Bytes() const;
    bool Write(const QString& path) const;

private:
    struct Entry
    {
        QByteArray name;
        QByteArray data;   // as stored in the archive
        Kind kind;
        quint16 method = 0;
        quint32 crc = 0;
        quint32 size = 0;   // as declared
    };
    QList<Entry> mEntries;
};
