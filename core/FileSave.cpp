#include "core/FileSave.h"

#include "core/PlainFile.h"
#include "core/mavaFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A temporary file's name: the file's own and this many random letters and digits after a
// point, too many to meet a name of anyone else's by chance.
constexpr int kRandomLength = 12;
// As many links as the system itself follows in one path.
constexpr int kMostLinks = 40;

struct Entry
{
    qint64 pid = 0;   // the program that makes the save
    QString temporary;
};

QByteArray Encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString RandomSuffix()
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < kRandomLength; ++i)
        suffix += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof(kAlphabet) - 1))]);
    return suffix;
}

// Whether a name ends as this program ends its temporary files' names.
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

bool TemporaryOf(const QString& temporary, const QString& target)
{
    return temporary.size() == target.size() + 1 + kRandomLength && temporary.startsWith(target + u'.')
           && TemporaryShape(temporary);
}

bool HoldsLineEnd(const QString& path)
{
    return path.contains(u'\n') || path.contains(u'\r');
}

// The folder of an absolute path, as written.
QString FolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// A folder as the file system resolves it, no link and no ".." left in it; "" when there is none.
QString Resolved(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() ? info.canonicalFilePath() : QString();
}

// Whether a path is written as a save writes its temporary files: from the root, in a folder
// named as the file system resolves it, so that no "..", point or link leads elsewhere.
bool ResolvedPath(const QString& path)
{
    return path.startsWith(u'/') && QDir::cleanPath(path) == path && Resolved(FolderOf(path)) == FolderOf(path);
}

// Whether a file can be one a save made: this user's plain file, not a link.
bool MadeByASave(const QString& path)
{
    struct stat status {};
    return ::lstat(Encoded(path).constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

bool Exists(const QString& path)
{
    struct stat status {};
    return ::lstat(Encoded(path).constData(), &status) == 0;
}

// The file a save replaces: the path with every link followed to the file it finally names, in
// its folder as the file system resolves it. None, with the reason, when there is no such file.
std::optional<QString> FinalTarget(const QString& path, QString& why)
{
    QString current = path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
    for (int links = 0;; ++links) {
        struct stat status {};
        if (::lstat(Encoded(current).constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            break;
        QByteArray named(4096, '\0');
        const ssize_t length = links < kMostLinks ? ::readlink(Encoded(current).constData(), named.data(), named.size())
                                                  : -1;
        if (length < 0 || length >= named.size()) {
            why = SystemReason(links < kMostLinks ? errno : ELOOP);
            return std::nullopt;
        }
        named.truncate(length);
        const QString next = QFile::decodeName(named);
        current = next.startsWith(u'/') ? next : FolderOf(current) + u'/' + next;
    }
    const QString folder = FolderOf(current);
    const QString name = current.mid(current.lastIndexOf(u'/') + 1);
    const QString resolved = Resolved(folder);
    if (resolved.isEmpty()) {
        why = QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder));
        return std::nullopt;
    }
    if (name.isEmpty() || name == u"." || name == u"..") {
        why = QStringLiteral("%1 names no file.").arg(QDir::toNativeSeparators(current));
        return std::nullopt;
    }
    return (resolved == u"/" ? QString() : resolved) + u'/' + name;
}

// One line as a save writes it: the program's number, a blank, the temporary file's path from
// the root. Anything else in the list was not written by a save, and is never obeyed.
std::optional<Entry> Parsed(const QByteArray& line)
{
    const qsizetype space = line.indexOf(' ');
    if (space < 1 || space > 10)
        return std::nullopt;
    qint64 pid = 0;
    for (qsizetype i = 0; i < space; ++i) {
        if (line.at(i) < '0' || line.at(i) > '9')
            return std::nullopt;
        pid = pid * 10 + (line.at(i) - '0');
    }
    const QString temporary = QString::fromUtf8(line.mid(space + 1));
    if (pid < 1 || pid > std::numeric_limits<pid_t>::max() || !temporary.startsWith(u'/') || HoldsLineEnd(temporary))
        return std::nullopt;
    return Entry{pid, temporary};
}

// The entries of the list; a last line that a kill cut short has no line end and is no entry.
// wellFormed turns false when a line is none that a save writes.
QList<Entry> ReadList(bool* wellFormed = nullptr)
{
    if (wellFormed)
        *wellFormed = true;
    QFile file;
    if (!PlainFile::Open(file, FileSave::ListPath(), O_RDONLY | O_NOFOLLOW))
        return {};
    const QByteArray text = file.readAll();
    QList<Entry> entries;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf('\n'); end >= 0; start = end + 1, end = text.indexOf('\n', start)) {
        if (const auto entry = Parsed(text.mid(start, end - start)))
            entries.append(*entry);
        else if (wellFormed)
            *wellFormed = false;
    }
    return entries;
}

QByteArray LineOf(const Entry& entry)
{
    return QByteArray::number(entry.pid) + ' ' + entry.temporary.toUtf8() + '\n';
}

// The list is written, as it is read, never through a link and never waiting on what is no
// plain file.
bool WriteToList(const QString& path, int flags, const QByteArray& bytes)
{
    QFile file;
    return PlainFile::Open(file, path, O_WRONLY | O_NOFOLLOW | flags) && file.write(bytes) == bytes.size() && file.flush();
}

// Rewritten whole beside the list and put in its place, so that a kill never leaves half a list.
void WriteList(const QList<Entry>& entries)
{
    const QString path = FileSave::ListPath();
    if (entries.isEmpty()) {
        struct stat status {};
        if (::lstat(Encoded(path).constData(), &status) == 0 && S_ISREG(status.st_mode))
            ::unlink(Encoded(path).constData());
        return;
    }
    const QString staging = path + QStringLiteral(".new");
    QByteArray text;
    for (const Entry& entry : entries)
        text += LineOf(entry);
    if (WriteToList(staging, O_CREAT | O_TRUNC, text))
        std::rename(Encoded(staging).constData(), Encoded(path).constData());
}

bool Append(const Entry& entry)
{
    return WriteToList(FileSave::ListPath(), O_APPEND | O_CREAT, LineOf(entry));
}

// Whether another running program may still be making the save. This program makes one save of
// a file at a time, so an entry under its own number was left by an earlier program that had it.
bool SaveStillUnderWay(qint64 pid)
{
    if (pid == qint64(::getpid()))
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// The folders the program saves its own files into, resolved: the per-user application folder
// (the preferences) and the control-file folder of its data folder with every folder below it
// (control files, daybook definitions, print layouts). The database beside them is never saved
// through here.
class OwnFolders
{
public:
    OwnFolders()
        : m_application(Resolved(mavaFolders().folderApplicationData())),
          m_controlFiles(Resolved(QDir(mavaFolders().folderData()).filePath(QStringLiteral("JSON"))))
    {
    }

    bool Hold(const QString& path) const
    {
        const QString folder = FolderOf(path);
        return (!m_application.isEmpty() && folder == m_application)
               || (!m_controlFiles.isEmpty()
                   && (folder == m_controlFiles || folder.startsWith(m_controlFiles + u'/')));
    }

private:
    QString m_application;
    QString m_controlFiles;
};

bool SyncFolder(const QString& folder, QString& why)
{
    const int handle = ::open(Encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        why = SystemReason(errno);
        return false;
    }
    // A file system that cannot sync a folder says so with EINVAL; its renames are as safe as it makes them.
    const bool synced = ::fsync(handle) == 0 || errno == EINVAL;
    if (!synced)
        why = SystemReason(errno);
    ::close(handle);
    return synced;
}

// Removes what killed saves left whose programs are gone: with a target, already resolved as a
// save resolves it, those of that file; without, those in the program's own folders.
void Sweep(const QString& target)
{
    bool wellFormed = true;
    const QList<Entry> entries = ReadList(&wellFormed);
    if (entries.isEmpty() && wellFormed)
        return;
    const std::optional<OwnFolders> own = target.isEmpty() ? std::make_optional<OwnFolders>() : std::nullopt;
    QList<Entry> kept;
    for (const Entry& entry : entries) {
        // A save of one file sweeps that file's leftovers only, in the folder it saves into now.
        if ((!target.isEmpty() && !TemporaryOf(entry.temporary, target)) || SaveStillUnderWay(entry.pid)) {
            kept.append(entry);
            continue;
        }
        const bool named = ResolvedPath(entry.temporary) && TemporaryShape(entry.temporary);
        if (named && (!own || own->Hold(entry.temporary))) {
            if (MadeByASave(entry.temporary))
                ::unlink(Encoded(entry.temporary).constData());
        } else if (named && Exists(entry.temporary)) {
            // In a folder the user chose (a workbook's): it goes at the next save of its file.
            kept.append(entry);
        }
    }
    if (kept.size() != entries.size() || !wellFormed)
        WriteList(kept);
}

} // namespace

QString FileSave::ListPath()
{
    return QDir(mavaFolders().folderApplicationData()).filePath(QStringLiteral(".SavesUnderWay"));
}

void FileSave::RemoveLeftovers()
{
    Sweep(QString());
}

FileSave::FileSave(const QString& path, std::optional<QFileDevice::Permissions> permissions)
    : mPath(path), mPermissions(permissions)
{
}

FileSave::~FileSave()
{
    Abandon();
}

bool FileSave::Begin()
{
    mError.clear();
    const auto target = FinalTarget(mPath, mError);
    if (!target)
        return false;
    mTarget = *target;
    // A line end would make more than one line of the list, which names the file a link leads to.
    if (HoldsLineEnd(mTarget)) {
        mError = QStringLiteral("The file name holds a line end.");
        return false;
    }
    const PlainFile::Kind kind = PlainFile::KindAt(mTarget);
    if (kind != PlainFile::Kind::Absent && kind != PlainFile::Kind::Plain) {
        mError = PlainFile::NotAFileSentence(kind).trimmed();
        return false;
    }
    Sweep(mTarget);
    if (!mPermissions && kind == PlainFile::Kind::Plain)
        mPermissions = QFile::permissions(mTarget);

    // Listed before it is made: a kill at any moment after leaves nothing unlisted. A list that
    // cannot be written keeps no save from being made.
    const Entry entry{qint64(::getpid()), mTarget + u'.' + RandomSuffix()};
    mListed = Append(entry);
    mTemporary.setFileName(entry.temporary);
    bool made = mTemporary.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    mMade = made;
    if (made && mPermissions)
        made = mTemporary.setPermissions(*mPermissions);
    if (!made) {
        mError = mTemporary.errorString();
        Abandon();
        return false;
    }
    return true;
}

bool FileSave::Commit()
{
    if (!mTemporary.isOpen()) {
        mError = QStringLiteral("The save was not begun.");
        return false;
    }
    // Synced by the handle held since the file was made, whoever wrote it by name.
    bool written = mTemporary.flush();
    if (!written)
        mError = mTemporary.errorString();
    else if (::fsync(mTemporary.handle()) != 0) {
        written = false;
        mError = SystemReason(errno);
    }
    mTemporary.close();
    if (written && mTemporary.error() != QFileDevice::NoError) {
        written = false;
        mError = mTemporary.errorString();
    }
    if (written && std::rename(Encoded(Temporary()).constData(), Encoded(mTarget).constData()) != 0) {
        written = false;
        mError = SystemReason(errno);
    }
    if (!written) {
        Abandon();
        return false;
    }
    mMade = false;
    Forget();
    // The new name is on the disk only once its folder is: before, a power cut may bring the
    // old file back after the save was reported done.
    return SyncFolder(FolderOf(mTarget), mError);
}

void FileSave::Abandon()
{
    if (mTemporary.isOpen())
        mTemporary.close();
    if (mMade)
        ::unlink(Encoded(Temporary()).constData());
    mMade = false;
    Forget();
}

void FileSave::Forget()
{
    if (!mListed)
        return;
    mListed = false;
    QList<Entry> entries = ReadList();
    const qsizetype before = entries.size();
    entries.removeIf([this](const Entry& e) { return e.temporary == Temporary(); });
    if (entries.size() != before)
        WriteList(entries);
}

bool FileSave::Write(const QString& path, const QByteArray& text, std::optional<QFileDevice::Permissions> permissions)
{
    FileSave save(path, permissions);
    if (!save.Begin())
        return false;
    if (save.File().write(text) != text.size()) {
        save.Abandon();
        return false;
    }
    return save.Commit();
}
