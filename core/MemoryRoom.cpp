#include "core/MemoryRoom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

#include <sys/resource.h>

namespace {

// A limit this high is the system's way of writing "none".
constexpr qint64 kUnlimited = qint64(1) << 62;

std::optional<qint64> Number(QByteArrayView text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The value of "Name:   1234 kB" in a file of such lines, in bytes.
std::optional<qint64> KiloBytes(const QByteArray& text, QByteArrayView name)
{
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith(name) && line.size() > name.size() && line[name.size()] == ':') {
            QByteArrayView value = QByteArrayView(line).sliced(name.size() + 1).trimmed();
            if (value.endsWith("kB"))
                value.chop(2);
            if (const auto kb = Number(value))
                return *kb * 1024;
        }
    }
    return std::nullopt;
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

// What the memory limits of the group at `path` in the hierarchy mounted at `top`, and of every
// group above it, leave. A group not found there (a container may see its own group as the top)
// is looked for above.
qint64 HierarchyLeft(const QString& top, const QByteArray& path, const QString& limitFile, const QString& usageFile)
{
    qint64 left = MemoryRoom::kNoLimit;
    for (QString group = QDir::cleanPath(top + u'/' + QString::fromUtf8(path));; group = QFileInfo(group).path()) {
        const auto limit = Number(Contents(QDir(group).filePath(limitFile)));
        if (limit && *limit < kUnlimited) {
            const qint64 used = Number(Contents(QDir(group).filePath(usageFile))).value_or(0);
            left = std::min(left, std::max<qint64>(0, *limit - used));
        }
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
                left = std::min(left, HierarchyLeft(top, path, QStringLiteral("memory.max"), QStringLiteral("memory.current")));
        } else if (line.sliced(first + 1, second - first - 1).split(',').contains("memory")) {
            left = std::min(left, HierarchyLeft(mounts + QStringLiteral("/memory"), path,
                                                QStringLiteral("memory.limit_in_bytes"), QStringLiteral("memory.usage_in_bytes")));
        }
    }
    return left;
}

qint64 MemoryRoom::Left()
{
    const QByteArray status = Contents(QStringLiteral("/proc/self/status"));
    qint64 left = std::min(LimitLeft(RLIMIT_AS, status, "VmSize"), LimitLeft(RLIMIT_DATA, status, "VmData"));
    left = std::min(left, GroupLeft());
    const QByteArray meminfo = Contents(QStringLiteral("/proc/meminfo"));
    if (const auto available = KiloBytes(meminfo, "MemAvailable"))
        left = std::min(left, *available + KiloBytes(meminfo, "SwapFree").value_or(0));
    return std::max<qint64>(0, left);
}
