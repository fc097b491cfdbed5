#include "core/MemoryRoom.h"

#include "core/PlainFile.h"

#include <QDir>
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

QByteArray Contents(const QString& path)
{
    return PlainFile::Read(path).value_or(QByteArray());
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

// The mount of a control-group hierarchy: its root (the group seen at its mount point) and
// where it is mounted. A line reads "id parent dev root mountpoint options [tags] - type source
// superoptions".
struct GroupMount
{
    QByteArray root;
    QByteArray point;
};
std::optional<GroupMount> MountOf(const QByteArray& mountinfo, bool unified)
{
    for (const QByteArray& line : mountinfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const auto dash = std::find(fields.begin(), fields.end(), QByteArray("-"));
        if (fields.size() < 5 || fields.end() - dash < 4)
            continue;
        const QByteArray& type = dash[1];
        if (unified ? type == "cgroup2" : (type == "cgroup" && dash[3].split(',').contains("memory")))
            return GroupMount{fields[3], fields[4]};
    }
    return std::nullopt;
}

} // namespace

qint64 MemoryRoom::GroupLeft(const QString& root)
{
    const QDir system(root);
    const QByteArray mountinfo = Contents(system.filePath(QStringLiteral("proc/self/mountinfo")));
    qint64 left = kNoLimit;
    // A line of /proc/self/cgroup reads "id:controllers:path"; "0::path" is the unified hierarchy.
    for (const QByteArray& line : Contents(system.filePath(QStringLiteral("proc/self/cgroup"))).split('\n')) {
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0)
            continue;
        const bool unified = line.first(first) == "0" && second == first + 1;
        if (!unified && !line.sliced(first + 1, second - first - 1).split(',').contains("memory"))
            continue;
        const auto mount = MountOf(mountinfo, unified);
        if (!mount)
            continue;
        QByteArray path = line.sliced(second + 1);
        if (mount->root != "/" && path.startsWith(mount->root))
            path = path.mid(mount->root.size());
        const QString top = QDir::cleanPath(system.filePath(QString::fromUtf8(mount->point).mid(1)));
        const QString limitFile = unified ? QStringLiteral("memory.max") : QStringLiteral("memory.limit_in_bytes");
        const QString usageFile = unified ? QStringLiteral("memory.current") : QStringLiteral("memory.usage_in_bytes");
        // The limit of every group above this one holds too.
        for (QString group = QDir::cleanPath(top + u'/' + QString::fromUtf8(path));; group = QFileInfo(group).path()) {
            const auto limit = Number(Contents(QDir(group).filePath(limitFile)));
            if (limit && *limit < kUnlimited) {
                const qint64 used = Number(Contents(QDir(group).filePath(usageFile))).value_or(0);
                left = std::min(left, std::max<qint64>(0, *limit - used));
            }
            if (group.size() <= top.size())
                break;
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
