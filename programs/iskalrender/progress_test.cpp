#include "iskalrender/progress.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>

namespace {

TEST(Progress, PassOfTheNextPixel) {
    // 320 x 175: passes of 80 columns by 44 rows (3520 pixels) for the
    // rows from 0, 1 and 2, of 80 by 43 (3440) for the rows from 3.
    const struct {
        long done;
        int pass;
    } cases[] = {
        {0, 1},      {3519, 1},   {3520, 2},   {14079, 4},  {14080, 5},  {42239, 12},
        {42240, 13}, {45679, 13}, {45680, 14}, {55999, 16}, {56000, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.done);
        EXPECT_EQ(pass_of(c.done, 320, 175), c.pass);
    }
}

TEST(Progress, TheLineFitsTheTerminal) {
    const std::string dots(40, '.');
    const std::string marks(40, '#');
    const struct {
        int pass;
        long done;
        double elapsed;
        int columns;
        std::string line;
    } cases[] = {
        {1, 0, 0.5, 80, "pass 1/16 [" + dots + "]   0%  -:-- left"},
        {8, 28000, 10, 80,
         "pass 8/16 [" + marks.substr(20) + dots.substr(20) + "]  50%  0:10 left"},
        {16, 56000, 20, 80, "pass 16/16 [" + marks + "] 100%  0:00 left"},
        // Seconds left rounded: 1.0 x 55997 / 3 is 18665.67.
        {1, 3, 1.0, 80, "pass 1/16 [" + dots + "]   0%  5:11:06 left"},
        {1, 1000, 100, 80, "pass 1/16 [" + dots + "]   1%  1:31:40 left"},
        // No time left until the estimate stands on a second or a pass done.
        {1, 3, 0.6, 80, "pass 1/16 [" + dots + "]   0%  -:-- left"},
        {1, 3000, 0.99, 80, "pass 1/16 [##" + dots.substr(2) + "]   5%  -:-- left"},
        {2, 3600, 0.5, 80, "pass 2/16 [##" + dots.substr(2) + "]   6%  0:07 left"},
        // A narrower bar, none at all, and a line cut short.
        {2, 14000, 3, 40, "pass 2/16 [##.........]  25%  0:09 left"},
        {2, 14000, 3, 30, "pass 2/16  25%  0:09 left"},
        {2, 14000, 3, 10, "pass 2/16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string line = progress_line(c.pass, c.done, 56000, c.elapsed, c.columns);
        EXPECT_EQ(line, c.line);
        EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns));
    }
}

// A picture traced in rows: the whole rows done, of 1200 rows of 1600.
TEST(Progress, TheRowsLine) {
    const std::string dots(40, '.');
    const struct {
        long done;
        double elapsed;
        int columns;
        std::string line;
    } cases[] = {
        {0, 0.5, 80, "rows 0/1200 [" + dots + "]   0%  -:-- left"},
        // No time left before a second or a sixteenth; then 1.0 x 1918401 /
        // 1599 is 1199.7 seconds, and 0.5 x 15 is 7.5.
        {1599, 0.5, 80, "rows 0/1200 [" + dots + "]   0%  -:-- left"},
        {1599, 1.0, 80, "rows 0/1200 [" + dots + "]   0%  20:00 left"},
        {1600 * 75, 0.5, 80, "rows 75/1200 [##" + dots.substr(2) + "]   6%  0:08 left"},
        {1600 * 600, 30, 80,
         "rows 600/1200 [" + std::string(20, '#') + dots.substr(20) + "]  50%  0:30 left"},
        {1600 * 1200, 60, 80, "rows 1200/1200 [" + std::string(40, '#') + "] 100%  0:00 left"},
        {1600 * 300, 3, 30, "rows 300/1200  25%  0:09 left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string line =
            progress_rows_line(c.done, 1600L * 1200, 1200, c.elapsed, c.columns);
        EXPECT_EQ(line, c.line);
        EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns));
    }
}

// What the bar writes to fd until it has written text, or nothing came for
// ten seconds; and then the rest once the writer's end is closed.
std::string read_until(int fd, const std::string& text) {
    std::string got;
    while (got.find(text) == std::string::npos) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) break;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

// The bar waits for its delay, then shows the frame's state, and at the end
// writes blanks over its line. A pipe has no width: 80 columns.
TEST(Progress, TheBarIsShownLateAndClearedAtTheEnd) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    FrameProgress progress;
    progress.pixels_done.store(28000);
    ProgressBar bar;
    progress_start(bar, progress, 320, 175, ends[1]);
    const std::string shown = read_until(ends[0], " left");
    progress_stop(bar);
    close(ends[1]);
    const std::string cleared = read_until(ends[0], "never written");
    close(ends[0]);
    const std::string line = "pass 8/16 [" + std::string(20, '#') + std::string(20, '.') + "]  50%";
    EXPECT_EQ(shown.substr(0, line.size() + 1), "\r" + line) << shown;
    // The last line drawn, and as many blanks over it.
    const std::string all = shown + cleared;
    const std::size_t last = all.rfind("\rpass ");
    ASSERT_NE(last, std::string::npos);
    const std::size_t length = all.find('\r', last + 1) - last - 1;
    EXPECT_EQ(all.substr(last + 1 + length), "\r" + std::string(length, ' ') + "\r");
}

// A frame that ends before the delay shows no bar, and clears none.
TEST(Progress, AQuickFrameShowsNothing) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    FrameProgress progress;
    ProgressBar bar;
    progress_start(bar, progress, 320, 175, ends[1]);
    progress_stop(bar);
    close(ends[1]);
    EXPECT_EQ(read_until(ends[0], "never written"), "");
    close(ends[0]);
}

}  // namespace
