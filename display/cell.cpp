#include "display/display.h"

#include "platform/kit.h"

namespace {

constexpr int16_t LEVEL_STEP = 29;  // intensities per level: 0-28 is level 0, 232-255 level 8
constexpr int16_t LEVEL_COUNT = 9;

// Colour indices of a cell's sub-pixels (top-left, top-right, bottom-left,
// bottom-right) for each level of one channel. Levels 1 to 4 light the
// channel's colour bit in one sub-pixel more each; levels 5 to 8 add the
// intensity bit (8) to one more each. The bits of the three channels are
// ORed together, so a bright sub-pixel brightens all three.
constexpr uint16_t DITHER_RED[LEVEL_COUNT][4] = {
    {0, 0, 0, 0},  {4, 0, 0, 0},   {4, 0, 0, 4},    {4, 4, 0, 4},     {4, 4, 4, 4},
    {4, 4, 12, 4}, {4, 12, 12, 4}, {4, 12, 12, 12}, {12, 12, 12, 12},
};
constexpr uint16_t DITHER_GREEN[LEVEL_COUNT][4] = {
    {0, 0, 0, 0},  {2, 0, 0, 0},   {2, 0, 0, 2},    {2, 2, 0, 2},     {2, 2, 2, 2},
    {2, 2, 10, 2}, {2, 10, 10, 2}, {2, 10, 10, 10}, {10, 10, 10, 10},
};
constexpr uint16_t DITHER_BLUE[LEVEL_COUNT][4] = {
    {0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 1}, {1, 1, 0, 1}, {1, 1, 1, 1},
    {1, 1, 9, 1}, {1, 9, 9, 1}, {1, 9, 9, 9}, {9, 9, 9, 9},
};

}  // namespace

int16_t channel_level(int16_t v) {
    // 16-bit division and remainder, both truncating toward zero. From -29
    // down the remainder is negative; such an intensity (the tracer bounds
    // colours only from above) is shown as level 0.
    int level = (v / LEVEL_STEP) % LEVEL_COUNT;
    return static_cast<int16_t>(level < 0 ? 0 : level);
}

void plot_cell(int16_t x, int16_t y, int16_t red, int16_t green, int16_t blue) {
    const int16_t lr = channel_level(red);
    const int16_t lg = channel_level(green);
    const int16_t lb = channel_level(blue);
    const int16_t sx = static_cast<int16_t>(2 * x);
    const int16_t sy = static_cast<int16_t>(2 * y);
    const int16_t place[4][2] = {{sx, sy},
                                 {static_cast<int16_t>(sx + 1), sy},
                                 {sx, static_cast<int16_t>(sy + 1)},
                                 {static_cast<int16_t>(sx + 1), static_cast<int16_t>(sy + 1)}};
    // The colour is set before every pixel, even when it is unchanged.
    for (int k = 0; k < 4; ++k) {
        kit_set_colour(
            static_cast<int16_t>(DITHER_BLUE[lb][k] | DITHER_GREEN[lg][k] | DITHER_RED[lr][k]));
        kit_set_pixel(place[k][0], place[k][1]);
    }
}
