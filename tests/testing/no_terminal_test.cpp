// Children without a terminal: what they see, and what comes back of them.
#include "testing/no_terminal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "testing/temp_dir.h"

namespace {

// Neither text ends a line, and standard output is a pipe here, so "out" stays in the child's
// buffer until the flush that follows the function.
TEST(NoTerminal, OutputErrorAndStatusComeBack) {
    const ChildRun run = in_child_without_terminal([] {
        std::printf("out");
        std::fputs("err", stderr);
        return 7;
    });
    ASSERT_NE(run.status, -1);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 7) << run.status;
    EXPECT_EQ(run.out, "out");
    EXPECT_EQ(run.err, "err");
}

// The exit status tells which check failed: 1 for the session, 2 for a terminal on a standard
// descriptor, 3 for input that was not at its end.
TEST(NoTerminal, TheChildLeadsASessionAndReadsNothing) {
    const ChildRun run = in_child_without_terminal([] {
        if (getsid(0) != getpid()) return 1;
        if (isatty(0) || isatty(1) || isatty(2)) return 2;
        char c;
        if (read(0, &c, 1) != 0) return 3;
        return 0;
    });
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
}

// Four blocks of 1 MiB on each stream are far more than a pipe holds by default. A parent that
// read one stream to its end before the other would leave the child blocked on the second.
TEST(NoTerminal, MuchOutputOnBothStreamsIsAllRead) {
    const std::string block(1 << 20, 'x');
    const ChildRun run = in_child_without_terminal([&] {
        for (int i = 0; i < 4; ++i) {
            std::fwrite(block.data(), 1, block.size(), stdout);
            std::fwrite(block.data(), 1, block.size(), stderr);
        }
        return 0;
    });
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    EXPECT_EQ(run.out.size(), 4 * block.size());
    EXPECT_EQ(run.err.size(), 4 * block.size());
}

// The fork succeeds and only execv fails, so the result is an exit status and not -1.
TEST(NoTerminal, AProgramThatIsNotThereExitsWith127) {
    const TempDir dir;
    const ChildRun run = run_without_terminal({dir.file("missing"), "argument"});
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 127) << run.status;
    EXPECT_EQ(run.out, "");
}

}  // namespace
