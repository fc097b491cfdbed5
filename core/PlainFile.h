// Widget-free: needs no window and no database.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QFile;

// What the program reads at start or as a control file is opened only when a plain file stands
// at its name (a link to one will do). A named pipe would keep the reader waiting for ever, a
// device may never end and a folder holds no text: what stands there instead is named, never
// opened, and never saved over.
class PlainFile
{
public:
    enum class Kind { Absent, Plain, Folder, Pipe, Socket, Device, Other };

    // What stands at the path, links followed; Absent also when nothing can be looked up there.
    static Kind KindAt(const QString& path);
    // What a message calls a kind that is no plain file: "a folder", "a named pipe", "a socket",
    // "a device" or "no plain file".
    static QString Described(Kind kind);
    // " It is a named pipe, not a file." for a kind that is no plain file, "" for the others.
    static QString NotAFileSentence(Kind kind);
    // Opens file on the path with the given open flags only when a plain file stands there, looked
    // at again once open, never waiting on what stands there and with no handle left to a program
    // it starts; false otherwise, found saying what stands there. O_NOFOLLOW looks at the link
    // itself, and O_CREAT makes an absent file for this user alone.
    static bool Open(QFile& file, const QString& path, int flags, Kind* found = nullptr);
    // The whole file; none when no plain file stands there (found says what does) or it cannot
    // be read.
    static std::optional<QByteArray> Read(const QString& path, Kind* found = nullptr);
};
