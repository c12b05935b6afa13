// The small filesystems and the killed runs that the tests make for
// themselves.
#include "testing/small_filesystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/byte_file.h"
#include "testing/kill_points.h"
#include "testing/temp_dir.h"

namespace {

TEST(SmallFilesystem, IsSeenByTheChildAloneAndFillsUp) {
    const TempDir temp;
    const std::string folder = temp.file("small");
    std::filesystem::create_directory(folder);
    const ChildRun run = in_small_filesystem(folder, 64 * 1024, [&] {
        struct statvfs fs {};
        if (statvfs(folder.c_str(), &fs) != 0) return 1;
        if (fs.f_blocks * fs.f_frsize != 64 * 1024) return 2;
        write_text(folder + "/inside", "gone with the child");
        if (!fill_filesystem(folder)) return 3;
        const int fd = open((folder + "/more").c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0 || write(fd, "x", 1) != -1 || errno != ENOSPC) return 4;
        return 0;
    });
    if (WIFEXITED(run.status) && WEXITSTATUS(run.status) == NO_SMALL_FILESYSTEM) {
        GTEST_SKIP() << "no mount namespace of its own here";
    }
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    // Outside the child the folder is the empty one it was.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(KillPoints, EveryStopAtASystemCallIsAPointOfDeath) {
    const TempDir temp;
    const std::string name = temp.file("written");
    std::vector<std::size_t> sizes;  // what each killed run left
    const int killed = kill_at_each_system_call(
        [&] {
            const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            for (int i = 0; i < 3; ++i) {
                if (write(fd, "x", 1) != 1) _exit(1);
            }
            close(fd);
        },
        [&](int) {
            sizes.push_back(read_bytes(name).size());
            std::filesystem::remove(name);
        });
    if (killed < 0) GTEST_SKIP() << "no tracing here";
    // Each of the three writes is stopped at on its way in and out: killed
    // on the way in it has not happened, on the way out it has.
    std::vector<std::size_t> seen;
    for (std::size_t size : sizes) {
        if (seen.empty() || seen.back() != size) seen.push_back(size);
    }
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(read_bytes(name).size(), 3u);  // the last run, not killed
}

}  // namespace
