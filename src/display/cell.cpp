#include "display/display.h"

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

// The four sub-pixels of a level as the bytes of one word, top-left in the
// lowest: the three channels of a cell are then ORed in one step each.
struct PackedLevels {
    uint32_t words[LEVEL_COUNT];
};

constexpr PackedLevels pack(const uint16_t (&table)[LEVEL_COUNT][4]) {
    PackedLevels packed{};
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        for (int k = 0; k < 4; ++k) packed.words[level] |= uint32_t{table[level][k]} << (8 * k);
    }
    return packed;
}

constexpr PackedLevels PACKED_RED = pack(DITHER_RED);
constexpr PackedLevels PACKED_GREEN = pack(DITHER_GREEN);
constexpr PackedLevels PACKED_BLUE = pack(DITHER_BLUE);

// The packed level of every intensity from 0 to 255, the values the tracer
// and the viewer give nearly always: a look-up instead of two divisions.
struct LevelWords {
    uint32_t red[256];
    uint32_t green[256];
    uint32_t blue[256];
};

constexpr LevelWords make_level_words() {
    LevelWords words{};
    for (int v = 0; v < 256; ++v) {
        const int level = v / LEVEL_STEP % LEVEL_COUNT;
        words.red[v] = PACKED_RED.words[level];
        words.green[v] = PACKED_GREEN.words[level];
        words.blue[v] = PACKED_BLUE.words[level];
    }
    return words;
}

constexpr LevelWords LEVEL_WORDS = make_level_words();

uint32_t packed(const uint32_t (&by_intensity)[256], const PackedLevels& by_level, int16_t v) {
    if (v >= 0 && v < 256) return by_intensity[v];
    return by_level.words[channel_level(v)];
}

}  // namespace

int16_t channel_level(int16_t v) {
    // 16-bit division and remainder, both truncating toward zero. From -29
    // down the remainder is negative; such an intensity (the tracer bounds
    // colours only from above) is shown as level 0.
    int level = (v / LEVEL_STEP) % LEVEL_COUNT;
    return static_cast<int16_t>(level < 0 ? 0 : level);
}

void plot_cell(FrameKit& kit, int16_t x, int16_t y, int16_t red, int16_t green, int16_t blue) {
    const uint32_t colours = packed(LEVEL_WORDS.blue, PACKED_BLUE, blue) |
                             packed(LEVEL_WORDS.green, PACKED_GREEN, green) |
                             packed(LEVEL_WORDS.red, PACKED_RED, red);
    const auto colour = [colours](int k) {
        return static_cast<int16_t>((colours >> (8 * k)) & 0xFF);
    };
    const int16_t sx = static_cast<int16_t>(2 * x);
    const int16_t sy = static_cast<int16_t>(2 * y);
    const int16_t sx1 = static_cast<int16_t>(sx + 1);
    const int16_t sy1 = static_cast<int16_t>(sy + 1);
    // The colour is set before every pixel, even when it is unchanged.
    kit_set_colour(kit, colour(0));
    kit_set_pixel(kit, sx, sy);
    kit_set_colour(kit, colour(1));
    kit_set_pixel(kit, sx1, sy);
    kit_set_colour(kit, colour(2));
    kit_set_pixel(kit, sx, sy1);
    kit_set_colour(kit, colour(3));
    kit_set_pixel(kit, sx1, sy1);
}
