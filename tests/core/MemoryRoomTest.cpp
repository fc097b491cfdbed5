// The memory a control group's limit leaves, read from the system's files as each kind of
// system lays them out: the unified hierarchy, the older memory hierarchy beside it, a
// container that sees its own group at the top, and groups nested under a limit. The files a
// group has read and keeps cached, unused of late, are room: the system hands them back.
#include "core/MemoryRoom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

struct Layout
{
    const char* what;
    QByteArray groups;                          // /proc/self/cgroup
    std::map<QString, QByteArray> files;        // under /sys/fs/cgroup
    qint64 left;
};

} // namespace

TEST(MemoryRoom, AControlGroupLimitLeavesWhatItsGroupsHaveNotUsed)
{
    const qint64 none = MemoryRoom::kNoLimit;
    const Layout layouts[] = {
        {"unified, the limit two groups up", "0::/app/job\n",
         {{"app/memory.max", "1000000\n"}, {"app/memory.current", "400000\n"}, {"app/job/memory.max", "max\n"},
          {"app/job/memory.current", "300000\n"}},
         600000},
        {"unified, a tighter limit below", "0::/app/job\n",
         {{"app/memory.max", "1000000\n"}, {"app/memory.current", "400000\n"}, {"app/job/memory.max", "500000\n"},
          {"app/job/memory.current", "300000\n"}},
         200000},
        {"unified, no limit", "0::/app/job\n", {{"app/memory.max", "max\n"}, {"app/memory.current", "400000\n"}}, none},
        {"unified beside the memory hierarchy", "4:memory:/\n0::/app\n",
         {{"unified/app/memory.max", "7000\n"}, {"unified/app/memory.current", "1000\n"}}, 6000},
        {"memory hierarchy beside the unified one", "4:memory:/jobs/x\n1:cpu:/jobs/x\n0::/\n",
         {{"memory/jobs/x/memory.limit_in_bytes", "9223372036854771712\n"}, {"memory/jobs/x/memory.usage_in_bytes", "7\n"},
          {"memory/jobs/memory.limit_in_bytes", "2000000\n"}, {"memory/jobs/memory.usage_in_bytes", "500000\n"},
          {"cpu/jobs/x/memory.limit_in_bytes", "1\n"}},
         1500000},
        {"memory with other controllers", "5:cpuacct,memory:/x\n",
         {{"memory/x/memory.limit_in_bytes", "3000\n"}, {"memory/x/memory.usage_in_bytes", "1000\n"}}, 2000},
        // A container that sees its own group at the top, named by its path on the host.
        {"a container's own group at the top", "0::/pods/p1/c1\n",
         {{"memory.max", "5000\n"}, {"memory.current", "1000\n"}}, 4000},
        {"more used than the limit", "0::/a\n", {{"a/memory.max", "5000\n"}, {"a/memory.current", "9000\n"}}, 0},
        // A 4 GiB group that holds 50 MiB of its own, the rest files it has read: the files
        // used of late (active) are not handed back, those not used (inactive) are.
        {"unified, full of file cache", "0::/app\n",
         {{"app/memory.max", "4294967296\n"}, {"app/memory.current", "4294967296\n"},
          {"app/memory.stat", "anon 52428800\nfile 4242538496\nfile_mapped 9000000\nactive_file 200000000\n"
                              "inactive_file 4042538496\nslab 1000\n"}},
         4042538496},
        {"unified, each group level's cache", "0::/app/job\n",
         {{"app/memory.max", "1000000\n"}, {"app/memory.current", "1000000\n"},
          {"app/memory.stat", "active_file 100000\ninactive_file 700000\n"}, {"app/job/memory.max", "500000\n"},
          {"app/job/memory.current", "500000\n"}, {"app/job/memory.stat", "inactive_file 450000\n"}},
         450000},
        {"memory hierarchy, full of file cache", "4:memory:/jobs/x\n",
         {{"memory/jobs/x/memory.limit_in_bytes", "314572800\n"}, {"memory/jobs/x/memory.usage_in_bytes", "314572800\n"},
          {"memory/jobs/x/memory.stat", "cache 300000000\ninactive_file 1\nactive_file 20000000\n"
                                        "total_cache 300000000\ntotal_active_file 20000000\ntotal_inactive_file 280000000\n"}},
         280000000},
        {"memory hierarchy, no groups below", "4:memory:/x\n",
         {{"memory/x/memory.limit_in_bytes", "3000\n"}, {"memory/x/memory.usage_in_bytes", "3000\n"},
          {"memory/x/memory.stat", "active_file 500\ninactive_file 2500\n"}},
         2500},
        {"more cache told than used", "0::/a\n",
         {{"a/memory.max", "5000\n"}, {"a/memory.current", "1000\n"}, {"a/memory.stat", "inactive_file 3000\n"}}, 5000},
        {"no memory hierarchy", "1:cpu:/x\n", {{"memory/x/memory.limit_in_bytes", "3000\n"}}, none},
        {"no files at all", "", {}, none},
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
        for (const auto& [path, text] : layout.files)
            ASSERT_TRUE(write(dir.filePath("sys/fs/cgroup/" + path), text));
        EXPECT_EQ(MemoryRoom::GroupLeft(root.path()), layout.left);
    }
}
