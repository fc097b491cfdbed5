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

std::optional<QByteArray> PlainFile::Read(const QString& path, Kind* found)
{
    Kind kind = KindAt(path);
    if (found)
        *found = kind;
    if (kind != Kind::Plain)
        return std::nullopt;
    // Opened without waiting, and looked at again once open: a pipe put in the file's place
    // after the look above is still never read.
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (found)
            *found = KindOf(status.st_mode);
        ::close(handle);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return text;
}
