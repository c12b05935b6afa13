#include "iskalrender/progress.h"

#include <gtest/gtest.h>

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

}  // namespace
