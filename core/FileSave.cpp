#include "core/FileSave.h"

#include "core/PlainFile.h"
#include "core/mavaFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A temporary file's name: the file's own and this many random letters and digits after a
// point, too many to meet a name of anyone else's by chance.
constexpr int kRandomLength = 12;
// As many links as the system itself follows in one path.
constexpr int kMostLinks = 40;
// A list longer than this was not left by saves: each running program lists one or two saves at
// a time, and a killed save in a folder the user chose stays listed only until its file is saved
// again. Such a list is junk, replaced unread, so that a start never spends its time on it.
constexpr int kMostListLines = 1024;
constexpr qint64 kMostListBytes = qint64(kMostListLines) * (PATH_MAX + 32);
// The list is read this many bytes at a time, and the names of what a start removes are kept
// until they make this many bytes, then removed: memory that a long list leaves alone.
constexpr size_t kListPiece = 64 * 1024;
constexpr qsizetype kRemovedAtOnce = 256 * 1024;
// A list longer than this gives its room back to the file system only once a start is over.
constexpr qint64 kLongListBytes = 256 * 1024;

struct Entry
{
    qint64 pid = 0;          // the program that makes the save
    QByteArray temporary;    // the file's name as the system takes it, from the root
    QString name;            // the same name as text: judged, and removed by the bytes above
};

// An entry with bytes of its own, to keep: one read from the list lends the list's bytes.
Entry Owned(const Entry& entry)
{
    return Entry{entry.pid, QByteArray(entry.temporary.constData(), entry.temporary.size()), entry.name};
}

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
    const QStringView name = QStringView(temporary).sliced(temporary.lastIndexOf(u'/') + 1);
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

// A name that cannot stand in the list as one line of its own: a line end would make two lines
// of it, and the system ends a name at a NUL, so that it would remove another file than the
// one the line names.
bool Unlistable(const QString& path)
{
    return path.contains(u'\n') || path.contains(u'\r') || path.contains(QChar(0));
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

// Whether a path is written as a save writes its temporary files: from the root, with no "..",
// point or doubled slash that could lead elsewhere than it reads; `encoded` is its bytes.
bool CleanPath(const QString& path, QByteArrayView encoded)
{
    if (!path.startsWith(u'/'))
        return false;
    // Without a doubled slash, a step that begins with a point or a slash at the end, there is
    // nothing that QDir::cleanPath would change, and a long name need not be copied to know it.
    // The slashes and points are looked for in the name's bytes, where they are the same bytes.
    // Every pair of bytes looked at without a branch, which the compiler turns into a few wide
    // comparisons: a long name of many short steps is read at the speed of memory.
    const auto* bytes = reinterpret_cast<const unsigned char*>(encoded.data());
    unsigned marked = 0;
    for (qsizetype i = 0; i + 1 < encoded.size(); ++i)
        marked |= unsigned(bytes[i] == '/') & (unsigned(bytes[i + 1] == '/') | unsigned(bytes[i + 1] == '.'));
    const bool plain = (path.size() == 1 || !path.endsWith(u'/')) && marked == 0;
    return plain || QDir::cleanPath(path) == path;
}

bool Exists(const QString& path)
{
    struct stat status {};
    return ::lstat(Encoded(path).constData(), &status) == 0;
}

// Test seam: run once a leftover has been looked at, before it goes.
std::function<void(const QString&)> g_beforeRemoval;

// Opens folders from the root one folder at a time, never through a link, and keeps open those
// on the way to the last folder it opened, so that folders taken in order, each below or beside
// the last, are each opened once however many leftovers lie in them.
class FolderWalk
{
public:
    FolderWalk() = default;
    ~FolderWalk()
    {
        CloseFrom(0);
        CloseDeeper();
    }
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // The folder these bytes name from the root; -1 when it, or a folder on its way, is no folder
    // or a link, or cannot be opened. The handle is the walk's, good until the next Open.
    int Open(QByteArrayView folder)
    {
        // What lies below a folder that could not be opened cannot be reached either.
        if (!m_missing.isEmpty() && folder.startsWith(m_missing)
            && (folder.size() == m_missing.size() || folder.at(m_missing.size()) == '/'))
            return -1;
        CloseDeeper();
        if (m_handles.empty()) {
            const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (root < 0)
                return -1;
            m_handles.push_back(root);
            m_names.emplace_back();
        }
        qsizetype held = 1;   // the steps held that this folder passes through too, the root first
        for (qsizetype start = 0; start < folder.size();) {
            qsizetype end = folder.indexOf('/', start);
            if (end < 0)
                end = folder.size();
            const QByteArrayView step = folder.sliced(start, end - start);
            start = end + 1;
            if (step.isEmpty())
                continue;
            if (held < qsizetype(m_handles.size()) && m_deeper < 0 && m_names[size_t(held)] == step) {
                ++held;
                continue;
            }
            CloseFrom(held);
            const QByteArray name = step.toByteArray();
            const int from = m_deeper >= 0 ? m_deeper : m_handles.back();
            const int next = ::openat(from, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0) {
                CloseDeeper();
                m_missing = folder.first(end).toByteArray();
                return -1;
            }
            // Past as many steps as a save's folder ever has, a folder is held only while it is used.
            if (m_deeper < 0 && m_handles.size() < kMostHeld) {
                m_handles.push_back(next);
                m_names.push_back(name);
                ++held;
            } else {
                CloseDeeper();
                m_deeper = next;
            }
        }
        if (m_deeper < 0)
            CloseFrom(held);
        return m_deeper >= 0 ? m_deeper : m_handles.back();
    }

private:
    static constexpr size_t kMostHeld = 32;

    void CloseFrom(qsizetype depth)
    {
        while (qsizetype(m_handles.size()) > depth) {
            ::close(m_handles.back());
            m_handles.pop_back();
            m_names.pop_back();
        }
    }
    void CloseDeeper()
    {
        if (m_deeper >= 0)
            ::close(m_deeper);
        m_deeper = -1;
    }

    std::vector<int> m_handles;        // the folders held, from the root down
    std::vector<QByteArray> m_names;   // the name of each, the root's empty
    int m_deeper = -1;                 // the folder opened, when it lies below kMostHeld steps
    QByteArray m_missing;              // the last folder that could not be opened
};

// Removes a temporary file that a save made: a plain file of this user with no other name. Its
// folder is opened from the root one folder at a time, never through a link, and the file is
// looked at and removed in that very folder, so that a folder swapped for a link meanwhile
// leads nowhere else.
void RemoveTemporary(FolderWalk& walk, QByteArrayView path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return;
    const int folder = walk.Open(path.first(slash));
    if (folder < 0)
        return;
    const QByteArray name = path.sliced(slash + 1).toByteArray();
    struct stat status {};
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)
        && status.st_uid == ::geteuid() && status.st_nlink == 1) {
        if (g_beforeRemoval)
            g_beforeRemoval(QFile::decodeName(path.toByteArray()));
        ::unlinkat(folder, name.constData(), 0);
    }
}

// Removes temporary files as above, taken folder by folder, and the folders below a folder next
// to it, so that each folder is opened once.
void RemoveTemporaries(FolderWalk& walk, QList<QByteArrayView> paths)
{
    // A slash sorts before every other byte: what lies below a folder stands together.
    std::sort(paths.begin(), paths.end(), [](QByteArrayView a, QByteArrayView b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return (x == '/' ? 0 : int(static_cast<unsigned char>(x)) + 1)
                   < (y == '/' ? 0 : int(static_cast<unsigned char>(y)) + 1);
        });
    });
    for (const QByteArrayView path : std::as_const(paths))
        RemoveTemporary(walk, path);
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
// the root. Anything else in the list was not written by a save, and is never obeyed; nor is a
// name whose bytes are not the very bytes of its text, so that what is judged is what goes.
// The entry's bytes are the line's, lent, not copied: a start reads every name of a long list
// once, and keeps few.
std::optional<Entry> Parsed(QByteArrayView line)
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
    const QByteArrayView bytes = line.sliced(space + 1);
    // File names are encoded as UTF-8: bytes that are valid UTF-8 are the very bytes of their
    // text, and a line end or a NUL is the same byte in both.
    if (pid < 1 || pid > std::numeric_limits<pid_t>::max() || !bytes.startsWith('/') || bytes.contains('\n')
        || bytes.contains('\r') || bytes.contains('\0') || !bytes.isValidUtf8())
        return std::nullopt;
    return Entry{pid, QByteArray::fromRawData(bytes.data(), bytes.size()), QString::fromUtf8(bytes)};
}

// Hands each entry of the list to take, its bytes lent for the call; a last line that a kill cut short has no line end and is
// no entry. wellFormed turns false when a line is none that a save writes, or the list is junk:
// then no entry is taken. The list is read a piece at a time into the same few bytes, never
// whole: fresh memory for a long list costs a start more than reading it twice.
template <typename Take>
void ForEachEntry(bool* wellFormed, Take take)
{
    if (wellFormed)
        *wellFormed = true;
    QFile file;
    if (!PlainFile::Open(file, FileSave::ListPath(), O_RDONLY | O_NOFOLLOW))
        return;
    std::vector<char> buffer(kListPiece);
    char* const piece = buffer.data();
    // First its size and lines: a list longer than saves leave is replaced unread.
    qint64 size = 0;
    qint64 lines = 0;
    if (file.size() <= kMostListBytes) {
        for (ssize_t got; size <= kMostListBytes && (got = ::pread(file.handle(), piece, kListPiece, size)) > 0;
             size += got) {
            for (const char* end = piece; (end = static_cast<const char*>(std::memchr(end, '\n', size_t(piece + got - end))));
                 ++end)
                ++lines;
        }
    }
    if (size == 0 || size > kMostListBytes || lines > kMostListLines) {
        if (wellFormed)
            *wellFormed = size == 0 && file.size() == 0;
        return;
    }
    // Then its lines, of the bytes counted.
    QByteArray line;
    for (qint64 at = 0; at < size;) {
        const ssize_t got = ::pread(file.handle(), piece, size_t(std::min<qint64>(kListPiece, size - at)), at);
        if (got <= 0)
            return;
        at += got;
        for (const char* from = piece; from < piece + got;) {
            const char* end = static_cast<const char*>(std::memchr(from, '\n', size_t(piece + got - from)));
            line.append(from, (end ? end : piece + got) - from);
            if (!end)
                break;
            from = end + 1;
            if (const auto entry = Parsed(line))
                take(*entry);
            else if (wellFormed)
                *wellFormed = false;
            line.resize(0);
        }
    }
}

// The entries of the list, as ForEachEntry finds them.
QList<Entry> ReadList(bool* wellFormed = nullptr)
{
    QList<Entry> entries;
    ForEachEntry(wellFormed, [&entries](const Entry& entry) { entries.append(Owned(entry)); });
    return entries;
}

QByteArray LineOf(const Entry& entry)
{
    return QByteArray::number(entry.pid) + ' ' + entry.temporary + '\n';
}

// Whether a list opened is the program's own: this user's, and no other file's name as well, so
// that what is written to it reaches no file of the user's.
bool OwnList(const QFile& file)
{
    struct stat status {};
    return ::fstat(file.handle(), &status) == 0 && status.st_uid == ::geteuid() && status.st_nlink == 1;
}

// The name a rewrite of the list is staged under: the list's, the program's number and random
// letters, so that a start knows a rewrite that a kill left from one still under way.
QString StagingName()
{
    return FileSave::ListPath() + u'.' + QString::number(::getpid()) + u'.' + RandomSuffix();
}

// Closes a handle once a start is long over, on a thread of its own that runs only while the
// program waits for something; a program that ends before closes it as it ends.
void CloseAfterTheStart(int handle)
{
    try {
        std::thread([handle] {
#if defined(SCHED_IDLE)
            const sched_param none{};
            (void)::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &none);
#endif
            std::this_thread::sleep_for(std::chrono::seconds(10));
            ::close(handle);
        }).detach();
    } catch (const std::system_error&) {
        ::close(handle);
    }
}

// A long list, as it stands before its name goes or is given to a new list.
// The file system gives back the room of a file once its last name is gone and its last handle
// closed, and for a long file that is work for its journal, which every write synced meanwhile
// waits on (the start's own writes to the books among them), for tens of milliseconds or more:
// the file is held, never opened for reading, while its name goes, and let go of once the start
// is over, so that a start never waits for it.
class LongListHeld
{
public:
    LongListHeld() : m_handle(::open(Encoded(FileSave::ListPath()).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC))
    {
        struct stat status {};
        if (m_handle >= 0
            && (::fstat(m_handle, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= kLongListBytes)) {
            ::close(m_handle);
            m_handle = -1;
        }
    }
    ~LongListHeld()
    {
        if (m_handle >= 0)
            CloseAfterTheStart(m_handle);
    }
    LongListHeld(const LongListHeld&) = delete;
    LongListHeld& operator=(const LongListHeld&) = delete;

private:
    int m_handle;
};

// Rewritten whole under a fresh name of its own beside the list and put in its place, so that a
// kill never leaves half a list and nothing that stands beside it is ever written through.
bool WriteList(const QList<Entry>& entries)
{
    const QString path = FileSave::ListPath();
    const LongListHeld before;
    if (entries.isEmpty()) {
        struct stat status {};
        return ::lstat(Encoded(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)
               || ::unlink(Encoded(path).constData()) == 0;
    }
    QByteArray text;
    for (const Entry& entry : entries)
        text += LineOf(entry);
    // A name that stands already, planted or not, is never opened: another is drawn.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString staging = StagingName();
        QFile file;
        if (!PlainFile::Open(file, staging, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW))
            continue;
        bool written = file.write(text) == text.size() && file.flush();
        file.close();
        written = written && std::rename(Encoded(staging).constData(), Encoded(path).constData()) == 0;
        if (!written)
            ::unlink(Encoded(staging).constData());
        return written;
    }
    return false;
}

// Added at the end of the list; after a last line that a kill cut short, on a line of its own.
// A list that is not the program's own alone is replaced, never written through.
bool Append(const Entry& entry)
{
    QFile file;
    if (!PlainFile::Open(file, FileSave::ListPath(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW))
        return false;
    if (!OwnList(file)) {
        file.close();
        return WriteList(ReadList() << entry);
    }
    QByteArray line = LineOf(entry);
    char last = '\n';
    if (file.size() > 0 && ::pread(file.handle(), &last, 1, file.size() - 1) == 1 && last != '\n')
        line.prepend('\n');
    return file.write(line) == line.size() && file.flush();
}

// Whether another running program may still be making the save. This program makes one save of
// a file at a time, so an entry under its own number was left by an earlier program that had it.
bool SaveStillUnderWay(qint64 pid)
{
    if (pid == qint64(::getpid()))
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// The files the program saves in its own folders, whose leftovers a start removes: those named
// (its preferences files, by name in their folders as the file system resolves them) and the
// control files ("*.json") of the control-file folder of its data folder and every folder below
// it (control files, daybook definitions, print layouts). Nothing else there is the program's:
// neither what the user keeps in those folders nor the books beside them.
class OwnFiles
{
public:
    explicit OwnFiles(const QStringList& named)
        : m_controlFiles(Resolved(QDir(mavaFolders().folderData()).filePath(QStringLiteral("JSON"))))
    {
        for (const QString& path : named) {
            const QString folder = Resolved(QFileInfo(path).absolutePath());
            if (!folder.isEmpty())
                m_named.append((folder == u"/" ? QString() : folder) + u'/' + QFileInfo(path).fileName());
        }
    }

    // Whether a temporary file, of the shape a save gives and cleanly named, is one of a file
    // of the program's.
    bool HoldTemporaryOf(const QString& temporary) const
    {
        const QStringView target = QStringView(temporary).chopped(kRandomLength + 1);
        if (m_named.contains(target))
            return true;
        // The folder as FolderOf gives it, the name after it.
        const qsizetype slash = target.lastIndexOf(u'/');
        const QStringView folder = slash <= 0 ? QStringView(u"/") : target.first(slash);
        const QStringView name = target.mid(folder.size() + 1);
        return !m_controlFiles.isEmpty()
               && (folder == m_controlFiles
                   || (folder.startsWith(m_controlFiles) && folder.mid(m_controlFiles.size()).startsWith(u'/')))
               && name.size() > 5 && name.endsWith(QLatin1String(".json"));
    }

private:
    QStringList m_named;
    QString m_controlFiles;
};

// Removes the rewrites of the list that kills left, those of programs that are gone.
void RemoveStagedLists()
{
    const QString folder = Resolved(mavaFolders().folderApplicationData());
    if (folder.isEmpty())
        return;
    const QString list = QFileInfo(FileSave::ListPath()).fileName();
    static const QRegularExpression staged(
        QRegularExpression::anchoredPattern(QStringLiteral("\\.([0-9]{1,10})\\.[A-Za-z0-9]{%1}").arg(kRandomLength)));
    const QStringList names = QDir(folder).entryList({list + QStringLiteral(".*")},
                                                     QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QList<QByteArray> gone;
    for (const QString& name : names) {
        const QRegularExpressionMatch match =
            name.startsWith(list) ? staged.match(QStringView(name).mid(list.size())) : QRegularExpressionMatch();
        const qint64 pid = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        if (pid >= 1 && pid <= std::numeric_limits<pid_t>::max() && !SaveStillUnderWay(pid))
            gone << Encoded((folder == u"/" ? QString() : folder) + u'/' + name);
    }
    FolderWalk walk;
    RemoveTemporaries(walk, {gone.cbegin(), gone.cend()});
}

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
// save resolves it, those of that file; without, those of the program's own files.
void Sweep(const QString& target, const QStringList& ownFiles = {})
{
    // The program's own files, looked up at the first entry a start judges.
    std::optional<OwnFiles> own;
    const auto ownFilesHold = [&](const QString& temporary) {
        if (!own)
            own.emplace(ownFiles);
        return own->HoldTemporaryOf(temporary);
    };
    bool wellFormed = true;
    qsizetype entries = 0;
    QList<Entry> kept;
    // What goes, removed a batch at a time so that a long list is never held whole: the names
    // one after another in the same bytes each time, and where each stands there.
    FolderWalk walk;
    QByteArray goneNames;
    QList<std::pair<qsizetype, qsizetype>> gone;
    const auto removeGone = [&] {
        QList<QByteArrayView> paths;
        paths.reserve(gone.size());
        for (const auto& [start, length] : std::as_const(gone))
            paths << QByteArrayView(goneNames).sliced(start, length);
        RemoveTemporaries(walk, paths);
        goneNames.resize(0);
        gone.clear();
    };
    // One look at each program, however many saves it listed.
    QHash<qint64, bool> underWay;
    const auto running = [&underWay](qint64 pid) {
        const auto known = underWay.constFind(pid);
        return known != underWay.cend() ? *known : *underWay.insert(pid, SaveStillUnderWay(pid));
    };
    ForEachEntry(&wellFormed, [&](const Entry& entry) {
        ++entries;
        // A save of one file sweeps that file's leftovers only, in the folder it saves into now.
        if ((!target.isEmpty() && !TemporaryOf(entry.name, target)) || running(entry.pid)) {
            kept.append(Owned(entry));
            return;
        }
        const bool named = CleanPath(entry.name, entry.temporary) && TemporaryShape(entry.name);
        if (named && (!target.isEmpty() || ownFilesHold(entry.name))) {
            // Room for a whole batch taken at once, not grown name by name.
            if (goneNames.capacity() < kRemovedAtOnce)
                goneNames.reserve(kRemovedAtOnce + entry.temporary.size());
            gone.append({goneNames.size(), entry.temporary.size()});
            goneNames += entry.temporary;
            if (goneNames.size() >= kRemovedAtOnce)
                removeGone();
        } else if (named && Exists(entry.name)) {
            // Of a file the user chose the place of (a workbook's): it goes at the next save of its file.
            kept.append(Owned(entry));
        }
    });
    removeGone();
    if (kept.size() != entries || !wellFormed)
        WriteList(kept);
}

} // namespace

QString FileSave::ListPath()
{
    return QDir(mavaFolders().folderApplicationData()).filePath(QStringLiteral(".SavesUnderWay"));
}

void FileSave::RemoveLeftovers(const QStringList& ownFiles)
{
    Sweep(QString(), ownFiles);
    RemoveStagedLists();
}

void FileSave::SetBeforeRemoval(std::function<void(const QString& temporary)> hook)
{
    g_beforeRemoval = std::move(hook);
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
    if (Unlistable(mTarget)) {
        mError = QStringLiteral("The file name holds a line end or a NUL.");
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
    const QString temporary = mTarget + u'.' + RandomSuffix();
    const Entry entry{qint64(::getpid()), Encoded(temporary), temporary};
    mListed = Append(entry);
    mTemporary.setFileName(temporary);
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
    entries.removeIf([this](const Entry& e) { return e.name == Temporary(); });
    if (entries.size() != before)
        WriteList(entries);
}

bool FileSave::Write(const QString& path, const QByteArray& text, std::optional<QFileDevice::Permissions> permissions,
                     QString* error)
{
    FileSave save(path, permissions);
    bool saved = save.Begin();
    if (saved && save.File().write(text) != text.size()) {
        save.mError = save.File().errorString();
        save.Abandon();
        saved = false;
    } else if (saved) {
        saved = save.Commit();
    }
    if (!saved && error)
        *error = save.Error();
    return saved;
}

QString FileSave::FailureMessage(const QString& path, const QString& reason)
{
    QString why = reason.trimmed();
    if (why.isEmpty())
        why = QStringLiteral("the file could not be written");
    while (why.endsWith(u'.'))
        why.chop(1);
    // The reason stands inside the sentence: "It is a folder, not a file" reads "it is a folder …".
    if (why.size() > 1 && why[0].isUpper() && why[1].isLower())
        why[0] = why[0].toLower();
    const QFileInfo info(path);
    return info.fileName() + QStringLiteral(" could not be saved: ") + why + QStringLiteral(".\n\nFile: ")
           + info.absoluteFilePath();
}
