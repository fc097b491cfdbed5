// The memory a control group's limit leaves, read from the system's files as each kind of
// system lays them out: the unified hierarchy, the older memory hierarchy beside it, a
// container that sees its own group as the root, and groups nested under a limit.
#include "core/MemoryRoom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

const QByteArray kUnified = "30 20 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
const QByteArray kHybrid = "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
                           "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime shared:9 - cgroup cgroup rw,memory\n"
                           "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";

struct Layout
{
    const char* what;
    QByteArray groups;                          // /proc/self/cgroup
    QByteArray mounts;                          // /proc/self/mountinfo
    std::map<QString, QByteArray> files;        // under /sys/fs/cgroup
    qint64 left;
};

} // namespace

TEST(MemoryRoom, AControlGroupLimitLeavesWhatItsGroupsHaveNotUsed)
{
    const qint64 none = MemoryRoom::kNoLimit;
    const Layout layouts[] = {
        {"unified, the limit two groups up", "0::/app/job\n", kUnified,
         {{"app/memory.max", "1000000\n"}, {"app/memory.current", "400000\n"}, {"app/job/memory.max", "max\n"},
          {"app/job/memory.current", "300000\n"}},
         600000},
        {"unified, a tighter limit below", "0::/app/job\n", kUnified,
         {{"app/memory.max", "1000000\n"}, {"app/memory.current", "400000\n"}, {"app/job/memory.max", "500000\n"},
          {"app/job/memory.current", "300000\n"}},
         200000},
        {"unified, no limit", "0::/app/job\n", kUnified,
         {{"app/memory.max", "max\n"}, {"app/memory.current", "400000\n"}}, none},
        {"memory hierarchy beside the unified one", "4:memory:/jobs/x\n1:cpu:/\n0::/\n", kHybrid,
         {{"memory/jobs/x/memory.limit_in_bytes", "9223372036854771712\n"}, {"memory/jobs/x/memory.usage_in_bytes", "7\n"},
          {"memory/jobs/memory.limit_in_bytes", "2000000\n"}, {"memory/jobs/memory.usage_in_bytes", "500000\n"},
          {"cpu/jobs/x/memory.limit_in_bytes", "1\n"}},
         1500000},
        {"memory with other controllers", "5:cpuacct,memory:/x\n",
         "36 32 0:33 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,cpuacct,memory\n",
         {{"memory/x/memory.limit_in_bytes", "3000\n"}, {"memory/x/memory.usage_in_bytes", "1000\n"}}, 2000},
        {"a container's own group at the mount", "0::/pods/p1/c1\n",
         "30 20 0:26 /pods/p1 /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
         {{"c1/memory.max", "5000\n"}, {"c1/memory.current", "1000\n"}}, 4000},
        {"more used than the limit", "0::/a\n", kUnified, {{"a/memory.max", "5000\n"}, {"a/memory.current", "9000\n"}}, 0},
        {"no memory hierarchy", "1:cpu:/x\n", kHybrid, {{"memory/x/memory.limit_in_bytes", "3000\n"}}, none},
        {"no files at all", "", "", {}, none},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QDir dir(root.path());
        auto write = [](const QString& path, const QByteArray& text) {
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        };
        if (!layout.groups.isEmpty()) {
            ASSERT_TRUE(write(dir.filePath("proc/self/cgroup"), layout.groups));
        }
        if (!layout.mounts.isEmpty()) {
            ASSERT_TRUE(write(dir.filePath("proc/self/mountinfo"), layout.mounts));
        }
        for (const auto& [path, text] : layout.files)
            ASSERT_TRUE(write(dir.filePath("sys/fs/cgroup/" + path), text));
        EXPECT_EQ(MemoryRoom::GroupLeft(root.path()), layout.left);
    }
}
