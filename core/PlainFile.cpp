/*
 * Sorts what stands at a path by its stat mode, and opens it only when it is a regular file. Open
 * looks twice, by name before opening and by handle after, since the name may change hands in
 * between; Read goes through Open and inherits both checks. The kind found is handed back so that
 * NotAFileSentence can word it for a message.
 */
#include "core/PlainFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

PlainFile::Kind KindOf(mode_t mode)
{
    using Kind = PlainFile::Kind;
    if (S_ISREG(mode))
        return Kind::Plain;
    if (S_ISDIR(mode))
        return Kind::Folder;
    if (S_ISFIFO(mode))
        return Kind::Pipe;
    if (S_ISSOCK(mode))
        return Kind::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Kind::Device;
    return Kind::Other;
}

} // namespace

PlainFile::Kind PlainFile::KindAt(const QString& path)
{
    struct stat status {};
    // Any failed lookup counts as Absent, a folder that may not be searched as much as a missing
    // name.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return Kind::Absent;
    return KindOf(status.st_mode);
}

QString PlainFile::Described(Kind kind)
{
    switch (kind) {
    case Kind::Folder: return QStringLiteral("a folder");
    case Kind::Pipe: return QStringLiteral("a named pipe");
    case Kind::Socket: return QStringLiteral("a socket");
    case Kind::Device: return QStringLiteral("a device");
    default: return QStringLiteral("no plain file");
    }
}

QString PlainFile::NotAFileSentence(Kind kind)
{
    if (kind == Kind::Absent || kind == Kind::Plain)
        return QString();
    return QStringLiteral(" It is ") + Described(kind) + QStringLiteral(", not a file.");
}

bool PlainFile::Open(QFile& file, const QString& path, int flags, Kind* found)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // With O_NOFOLLOW a link is judged as itself: its mode matches no test in KindOf, so it comes
    // out as Other and is refused below.
    const bool stands = (flags & O_NOFOLLOW) ? ::lstat(name.constData(), &status) == 0 : ::stat(name.constData(), &status) == 0;
    const Kind kind = path.isEmpty() || !stands ? Kind::Absent : KindOf(status.st_mode);
    if (found)
        *found = kind;
    if (kind != Kind::Plain && !(kind == Kind::Absent && (flags & O_CREAT)))
        return false;
    // Opened without waiting, and looked at again once open: a pipe put in the file's place
    // after the look above is still never read.
    const int handle = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC, 0600);
    // found keeps the kind from the first look here, so it can say Plain though the open failed,
    // for instance for want of permission; callers must go by the result.
    if (handle < 0)
        return false;
    struct stat opened {};
    if (::fstat(handle, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        if (found)
            *found = KindOf(opened.st_mode);
        ::close(handle);
        return false;
    }
    if (found)
        *found = Kind::Plain;
    // The access mode is a value within a mask, not separate bits, so it is compared whole.
    QIODevice::OpenMode mode = (flags & O_ACCMODE) == O_RDONLY   ? QIODevice::ReadOnly
                               : (flags & O_ACCMODE) == O_WRONLY ? QIODevice::WriteOnly
                                                                 : QIODevice::ReadWrite;
    if (flags & O_APPEND)
        mode |= QIODevice::Append;
    if (!file.open(handle, mode, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return false;
    }
    return true;
}

std::optional<QByteArray> PlainFile::Read(const QString& path, Kind* found)
{
    QFile file;
    if (!Open(file, path, O_RDONLY, found))
        return std::nullopt;
    const QByteArray text = file.readAll();
    // readAll returns what it got before an error, so a partial text is dropped here; an empty
    // file still gives an empty array, not none.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return text;
}
