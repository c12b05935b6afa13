#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "testing/stand_ins.h"

namespace {

TEST(ChannelLevel, Thresholds) {
    const struct {
        int16_t v;
        int16_t level;
    } cases[] = {
        {0, 0},
        {28, 0},
        {29, 1},
        {57, 1},
        {58, 2},
        {86, 2},
        {87, 3},
        {115, 3},
        {116, 4},
        {144, 4},
        {145, 5},
        {173, 5},
        {174, 6},
        {202, 6},
        {203, 7},
        {231, 7},
        {232, 8},
        {255, 8},
        // beyond 0 to 255: the level wraps at 9
        {260, 8},
        {261, 0},
        {290, 1},
        {32767, 4},  // 32767 / 29 = 1129, 1129 mod 9 = 4
        // negative: -28 to -1 truncate to level 0, and below, the negative
        // remainders are shown as 0 too
        {-1, 0},
        {-28, 0},
        {-29, 0},
        {-151, 0},
        {-261, 0},
        {-32768, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(channel_level(c.v), c.level);
    }
}

// The eight kit calls of one cell whose screen pixels start at (sx, sy).
std::vector<std::string> cell_calls(int sx, int sy, const int (&colours)[4]) {
    const int place[4][2] = {{sx, sy}, {sx + 1, sy}, {sx, sy + 1}, {sx + 1, sy + 1}};
    std::vector<std::string> calls;
    for (int k = 0; k < 4; ++k) {
        calls.push_back("set_colour " + std::to_string(colours[k]));
        calls.push_back("set_pixel " + std::to_string(place[k][0]) + " " +
                        std::to_string(place[k][1]));
    }
    return calls;
}

TEST(PlotCell, ColoursAndPlaces) {
    const struct {
        int16_t x, y, red, green, blue;
        int colours[4];  // top-left, top-right, bottom-left, bottom-right
    } cases[] = {
        // red 3, green 6, blue 1
        {10, 5, 100, 200, 30, {7, 14, 10, 6}},
        {0, 0, 0, 0, 0, {0, 0, 0, 0}},
        {0, 0, 255, 255, 255, {15, 15, 15, 15}},
        {319, 174, 255, 255, 255, {15, 15, 15, 15}},  // the last cell: (638, 348) to (639, 349)
        {1, 2, 130, 0, 0, {4, 4, 4, 4}},
        {1, 2, 150, 0, 0, {4, 4, 12, 4}},
        // every level of green, at its lowest intensity
        {3, 4, 0, 29, 0, {2, 0, 0, 0}},
        {3, 4, 0, 58, 0, {2, 0, 0, 2}},
        {3, 4, 0, 87, 0, {2, 2, 0, 2}},
        {3, 4, 0, 116, 0, {2, 2, 2, 2}},
        {3, 4, 0, 145, 0, {2, 2, 10, 2}},
        {3, 4, 0, 174, 0, {2, 10, 10, 2}},
        {3, 4, 0, 203, 0, {2, 10, 10, 10}},
        {3, 4, 0, 232, 0, {10, 10, 10, 10}},
        // the last intensity of a level, and intensities above 255, which
        // wrap round the levels
        {3, 4, 0, 28, 0, {0, 0, 0, 0}},
        {3, 4, 0, 231, 0, {2, 10, 10, 10}},
        {3, 4, 0, 260, 0, {10, 10, 10, 10}},
        {3, 4, 0, 261, 0, {0, 0, 0, 0}},
        {3, 4, 0, 290, 0, {2, 0, 0, 0}},
        // blue's bits, and the intensity bit shared between channels
        {3, 4, 0, 0, 87, {1, 1, 0, 1}},
        {3, 4, 0, 0, 174, {1, 9, 9, 1}},
        {3, 4, 232, 0, 29, {13, 12, 12, 12}},
        // -1 (the viewer's samples past the end of a file) and negative
        // intensities from the tracer are shown as level 0
        {7, 8, -1, -1, -1, {0, 0, 0, 0}},
        {7, 8, -29, -261, -32768, {0, 0, 0, 0}},
        {7, 8, -300, 255, -1, {10, 10, 10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.red) +
                     " " + std::to_string(c.green) + " " + std::to_string(c.blue));
        TestKit kit;
        kit.every_call = true;
        plot_cell(kit.kit, c.x, c.y, c.red, c.green, c.blue);
        EXPECT_EQ(kit.calls, cell_calls(2 * c.x, 2 * c.y, c.colours));
    }
}

}  // namespace
