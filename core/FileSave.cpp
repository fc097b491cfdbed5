#include "core/FileSave.h"

#include "core/mavaFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// A temporary file's name: the file's own and this many random letters and digits after a
// point, too many to meet a name of anyone else's by chance.
constexpr int kRandomLength = 12;

struct Entry
{
    qint64 pid = 0;   // the program that makes the save
    QString temporary;
};

QString RandomSuffix()
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < kRandomLength; ++i)
        suffix += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof(kAlphabet) - 1))]);
    return suffix;
}

// Whether a name is one this program gives temporary files: a listed name of another shape is
// never removed, however the list came to hold it.
bool TemporaryShape(const QString& temporary)
{
    const QString name = QFileInfo(temporary).fileName();
    const qsizetype point = name.size() - kRandomLength - 1;
    if (point < 1 || name.at(point) != u'.')
        return false;
    for (qsizetype i = point + 1; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

// The entries of the list; a last line that a kill cut short has no line end and is no entry.
QList<Entry> ReadList()
{
    QFile file(FileSave::ListPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    QList<Entry> entries;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf('\n'); end >= 0; start = end + 1, end = text.indexOf('\n', start)) {
        const QByteArray line = text.mid(start, end - start);
        const qsizetype space = line.indexOf(' ');
        bool ok = false;
        const qint64 pid = space > 0 ? line.left(space).toLongLong(&ok) : 0;
        if (ok && pid > 0)
            entries.append({pid, QString::fromUtf8(line.mid(space + 1))});
    }
    return entries;
}

QByteArray LineOf(const Entry& entry)
{
    return QByteArray::number(entry.pid) + ' ' + entry.temporary.toUtf8() + '\n';
}

void WriteList(const QList<Entry>& entries)
{
    const QString path = FileSave::ListPath();
    if (entries.isEmpty()) {
        QFile::remove(path);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (const Entry& entry : entries)
        file.write(LineOf(entry));
}

bool Append(const Entry& entry)
{
    QFile file(FileSave::ListPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray line = LineOf(entry);
    return file.write(line) == line.size() && file.flush();
}

void Forget(const QString& temporary)
{
    QList<Entry> entries = ReadList();
    const qsizetype before = entries.size();
    entries.removeIf([&](const Entry& e) { return e.temporary == temporary; });
    if (entries.size() != before)
        WriteList(entries);
}

// Whether another running program may still be making the save. This program makes one save at
// a time, so an entry under its own number was left by an earlier program that had it.
bool SaveStillUnderWay(qint64 pid)
{
    if (pid == QCoreApplication::applicationPid())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// The file a save replaces: the target of a link, so that the link stays.
QString FileReplaced(const QString& path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : path;
}

} // namespace

QString FileSave::ListPath()
{
    return QDir(mavaFolders().folderApplicationData()).filePath(QStringLiteral(".SavesUnderWay"));
}

void FileSave::RemoveLeftovers(const QString& path)
{
    const QList<Entry> entries = ReadList();
    if (entries.isEmpty())
        return;
    const QString prefix = path.isEmpty() ? QString() : QFileInfo(FileReplaced(path)).absoluteFilePath() + u'.';
    QList<Entry> kept;
    for (const Entry& entry : entries) {
        if (!entry.temporary.startsWith(prefix) || SaveStillUnderWay(entry.pid)) {
            kept.append(entry);
            continue;
        }
        const QFileInfo leftover(entry.temporary);
        if (TemporaryShape(entry.temporary) && leftover.isFile() && !leftover.isSymLink())
            QFile::remove(entry.temporary);
    }
    if (kept.size() != entries.size())
        WriteList(kept);
}

bool FileSave::Write(const QString& path, const QByteArray& text, std::optional<QFileDevice::Permissions> permissions)
{
    const QString target = QFileInfo(FileReplaced(path)).absoluteFilePath();
    RemoveLeftovers(target);
    if (!permissions && QFileInfo::exists(target))
        permissions = QFile::permissions(target);

    // Listed before it is made: a kill at any moment after leaves nothing unlisted. A list that
    // cannot be written keeps no save from being made.
    const Entry entry{QCoreApplication::applicationPid(), target + u'.' + RandomSuffix()};
    const bool listed = Append(entry);
    QFile file(entry.temporary);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (written && permissions)
        written = file.setPermissions(*permissions);
    written = written && file.write(text) == text.size() && file.flush() && ::fsync(file.handle()) == 0;
    const bool made = file.isOpen();
    file.close();
    written = written && file.error() == QFileDevice::NoError
              && std::rename(QFile::encodeName(entry.temporary).constData(), QFile::encodeName(target).constData()) == 0;
    if (!written && made)
        QFile::remove(entry.temporary);
    if (listed)
        Forget(entry.temporary);
    return written;
}
