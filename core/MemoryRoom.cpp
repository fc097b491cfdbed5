#include "core/MemoryRoom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <new>
#include <optional>

#include <malloc.h>
#include <sys/resource.h>

namespace {

// A limit this high is the system's way of writing "none".
constexpr qint64 kUnlimited = qint64(1) << 62;

std::atomic<qint64> g_most{MemoryRoom::kNoLimit};

std::optional<qint64> Number(QByteArrayView text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// What follows "name" and the separator on the first line of a file of such lines that
// begins with both, trimmed.
std::optional<QByteArray> Value(const QByteArray& text, QByteArrayView name, char separator)
{
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith(name) && line.size() > name.size() && line[name.size()] == separator)
            return line.sliced(name.size() + 1).trimmed();
    }
    return std::nullopt;
}

// The value of "Name:   1234 kB" in a file of such lines, in bytes.
std::optional<qint64> KiloBytes(const QByteArray& text, QByteArrayView name)
{
    std::optional<QByteArray> value = Value(text, name, ':');
    if (!value)
        return std::nullopt;
    if (value->endsWith("kB"))
        value->chop(2);
    const auto kb = Number(*value);
    return kb ? std::optional<qint64>(*kb * 1024) : std::nullopt;
}

// A file of the system's own (in /proc or /sys), read whole; empty when it is not there.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a limit of this process leaves, where one is set and its use is known.
qint64 LimitLeft(int resource, const QByteArray& status, QByteArrayView used)
{
    struct rlimit limit {};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= rlim_t(kUnlimited))
        return MemoryRoom::kNoLimit;
    const auto inUse = KiloBytes(status, used);
    return qint64(limit.rlim_cur) - inUse.value_or(0);
}

// The files in which a memory hierarchy tells a group's limit, what the group uses, and
// (memory.stat) the file cache it holds that has not been used of late. That cache is counted
// in the use, but the system hands it back as soon as room is asked for: it is room left, or
// a group that has read its files would seem full. The cache used of late is not counted as
// room: it holds the files programs run on, which would be read again at once.
struct Hierarchy
{
    const char* limit;
    const char* usage;
    const char* cache;
    const char* cacheOtherwise;   // where a system does not tell the first
};
const Hierarchy kUnified{"memory.max", "memory.current", "inactive_file", nullptr};
// The older hierarchy tells the cache of the group and the groups below it, as its use counts
// theirs, as "total_"; a system that keeps no groups below tells only the group's own.
const Hierarchy kMemory{"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file", "inactive_file"};

// What the group's use leaves of its limit; none when it has no limit.
std::optional<qint64> GroupRoom(const QDir& group, const Hierarchy& files)
{
    const auto limit = Number(Contents(group.filePath(QLatin1StringView(files.limit))));
    if (!limit || *limit >= kUnlimited)
        return std::nullopt;
    const qint64 used = Number(Contents(group.filePath(QLatin1StringView(files.usage)))).value_or(0);
    const QByteArray stat = Contents(group.filePath(QStringLiteral("memory.stat")));
    std::optional<QByteArray> cache = Value(stat, files.cache, ' ');
    if (!cache && files.cacheOtherwise)
        cache = Value(stat, files.cacheOtherwise, ' ');
    const qint64 cached = cache ? Number(*cache).value_or(0) : 0;
    return std::max<qint64>(0, *limit - std::max<qint64>(0, used - std::max<qint64>(0, cached)));
}

// What the memory limits of the group at `path` in the hierarchy mounted at `top`, and of every
// group above it, leave. A group not found there (a container may see its own group as the top)
// is looked for above.
qint64 HierarchyLeft(const QString& top, const QByteArray& path, const Hierarchy& files)
{
    qint64 left = MemoryRoom::kNoLimit;
    for (QString group = QDir::cleanPath(top + u'/' + QString::fromUtf8(path));; group = QFileInfo(group).path()) {
        left = std::min(left, GroupRoom(QDir(group), files).value_or(MemoryRoom::kNoLimit));
        if (group.size() <= top.size())
            return left;
    }
}

} // namespace

qint64 MemoryRoom::GroupLeft(const QString& root)
{
    // The hierarchies are looked for where every system of our day mounts them: the unified one
    // at /sys/fs/cgroup, or at /sys/fs/cgroup/unified beside the older memory hierarchy at
    // /sys/fs/cgroup/memory.
    const QDir system(root);
    const QString mounts = QDir::cleanPath(system.filePath(QStringLiteral("sys/fs/cgroup")));
    qint64 left = kNoLimit;
    // A line of /proc/self/cgroup reads "id:controllers:path"; "0::path" is the unified hierarchy.
    for (const QByteArray& line : Contents(system.filePath(QStringLiteral("proc/self/cgroup"))).split('\n')) {
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0)
            continue;
        const QByteArray path = line.sliced(second + 1);
        if (line.first(first) == "0" && second == first + 1) {
            for (const QString& top : {mounts, mounts + QStringLiteral("/unified")})
                left = std::min(left, HierarchyLeft(top, path, kUnified));
        } else if (line.sliced(first + 1, second - first - 1).split(',').contains("memory")) {
            left = std::min(left, HierarchyLeft(mounts + QStringLiteral("/memory"), path, kMemory));
        }
    }
    return left;
}

void MemoryRoom::SetUpProcess()
{
    // Each thread that takes memory would otherwise be given a heap of its own, and each such
    // heap sets aside 64 MiB of the address space: a few threads of Qt's pool (which fills
    // large areas of a window painted) took some 300 MB of it during one import, which a
    // limit of the address space counts whole. The program's own work runs on one thread.
    ::mallopt(M_ARENA_MAX, 1);
}

qint64 MemoryRoom::Left()
{
    const QByteArray status = Contents(QStringLiteral("/proc/self/status"));
    qint64 left = std::min({g_most.load(), LimitLeft(RLIMIT_AS, status, "VmSize"), LimitLeft(RLIMIT_DATA, status, "VmData")});
    left = std::min(left, GroupLeft());
    const QByteArray meminfo = Contents(QStringLiteral("/proc/meminfo"));
    if (const auto available = KiloBytes(meminfo, "MemAvailable"))
        left = std::min(left, *available + KiloBytes(meminfo, "SwapFree").value_or(0));
    return std::max<qint64>(0, left);
}

void MemoryRoom::KeepWindowRoom()
{
    if (Left() < kWindowRoom)
        throw std::bad_alloc();
}

void MemoryRoom::SetMost(qint64 most)
{
    g_most = most;
}
