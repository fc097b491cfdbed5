#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Writes small zip archives entry by entry (stored, not compressed), so that tests can
// make archives the zip tool would never write: names with "..", absolute names, links.
class ZipMaker
{
public:
    enum Kind { File, Folder, Link };

    void Add(const QString& name, const QByteArray& content = QByteArray(), Kind kind = File);
    // The archive's bytes; Write puts them in a file.
    QByteArray Bytes() const;
    bool Write(const QString& path) const;

private:
    struct Entry
    {
        QByteArray name;
        QByteArray content;
        Kind kind;
    };
    QList<Entry> mEntries;
};
