#include "pipeline/pass_order.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Pixel {
    int x;
    int y;
    bool operator==(const Pixel&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}

// The pixels of a 320 x 175 drawing in the order visited, and how often the
// key was tested, with a key arriving after keyless tests (-1: never).
struct Visits {
    std::vector<Pixel> pixels;
    long tests = 0;
};

Visits visit_full_image(long keyless_tests = -1) {
    Visits v;
    visit_passes(
        int16_t{320}, int16_t{175},
        [&] {
            ++v.tests;
            return keyless_tests >= 0 && v.tests > keyless_tests;
        },
        [&](int16_t x, int16_t y) {
            v.pixels.push_back({x, y});
        });
    return v;
}

TEST(PassOrder, FirstPassSpreadsOverThePicture) {
    const std::vector<Pixel> order = visit_full_image().pixels;
    ASSERT_EQ(order.size(), 56000u);
    for (int i = 0; i < 80; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(order[i], (Pixel{4 * i, 0}));
    }
    EXPECT_EQ(order[80], (Pixel{0, 4}));
    EXPECT_EQ(order[81], (Pixel{4, 4}));
    EXPECT_EQ(order[3519], (Pixel{316, 172}));  // the first pass is 3,520 pixels
}

TEST(PassOrder, WherePassesBegin) {
    const std::vector<Pixel> order = visit_full_image().pixels;
    ASSERT_EQ(order.size(), 56000u);
    // Passes with p = 0, 1, 2 hold 44 rows of 80 pixels; those with p = 3
    // only 43 rows, as row 174 belongs to p = 2.
    const struct {
        int index;  // 0-based place in the order
        Pixel pixel;
    } cases[] = {
        {3520, {1, 0}},               // the 3,521st pixel opens pass (0, 1)
        {4 * 3520, {0, 1}},           // the fifth pass, (1, 0)
        {12 * 3520 - 1, {319, 174}},  // the end of pass (2, 3)
        {12 * 3520, {0, 3}},          // pass (3, 0)
        {12 * 3520 + 3440, {1, 3}},   // pass (3, 1)
        {55999, {319, 171}},          // the last pixel drawn
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(order[c.index], c.pixel);
    }
}

TEST(PassOrder, EveryPixelExactlyOnce) {
    static int seen[175][320];
    for (const Pixel& p : visit_full_image().pixels) {
        ASSERT_TRUE(p.x >= 0 && p.x < 320 && p.y >= 0 && p.y < 175) << p;
        ++seen[p.y][p.x];
    }
    for (int y = 0; y < 175; ++y) {
        for (int x = 0; x < 320; ++x) ASSERT_EQ(seen[y][x], 1) << Pixel{x, y};
    }
}

TEST(PassOrder, KeyTestedAtEveryLevelBeforeEveryPixel) {
    // Without a key: 4 tests of p, 16 of q, 175 rows in every column phase
    // (700), one before each of the 56,000 pixels. A loop whose bound has
    // ended does not test.
    EXPECT_EQ(visit_full_image().tests, 4 + 16 + 700 + 56000);
}

TEST(PassOrder, WaitingKeyStopsBeforeTheNextPixel) {
    // Tests come in the order p, q, row 0, then one before each pixel of the
    // row; after its 80 pixels the next row's test, and so on: pass (0, 0)
    // makes 2 + 44 x 81 = 3,566 tests. Once the key is seen each loop
    // around the one that saw it ends at its own next test, which asks
    // again if its bound still holds.
    const struct {
        const char* name;
        long keyless_tests;
        std::size_t visited;
        long tests;
    } cases[] = {
        {"key before the loops", 0, 0, 1},
        {"key at the test of (0, 0)", 3, 0, 4 + 3},
        {"one pixel", 4, 1, 5 + 3},
        {"row 0 whole, key at row 4's test", 83, 80, 84 + 2},
        {"key at the test of (0, 4)", 84, 80, 85 + 3},
        {"(0, 4) drawn", 85, 81, 86 + 3},
        {"first pass, key at the test of q = 1", 3566, 3520, 3567 + 1},
        {"first pass, key at the test of (1, 0)", 3568, 3520, 3569 + 3},
        {"(1, 0) drawn", 3569, 3521, 3570 + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Visits v = visit_full_image(c.keyless_tests);
        EXPECT_EQ(v.pixels.size(), c.visited);
        EXPECT_EQ(v.tests, c.tests);
    }
}

TEST(PassOrder, SmallImages) {
    const struct {
        int16_t width, height;
        std::size_t visited;
    } cases[] = {{0, 0, 0}, {0, 5, 0}, {5, 0, 0}, {1, 1, 1}, {3, 2, 6}, {5, 5, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        std::size_t visited = 0;
        visit_passes(
            c.width, c.height, [] { return false; }, [&](int16_t, int16_t) { ++visited; });
        EXPECT_EQ(visited, c.visited);
    }
}

// The cursor finds each pixel by its index, and steps from one to the
// next, exactly as the loops visit them.
TEST(PassOrder, CursorFollowsTheLoops) {
    const struct {
        int16_t width, height;
    } cases[] = {{320, 175}, {1, 1}, {3, 2}, {5, 5}, {7, 3}, {1, 9}, {9, 1}, {2, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        std::vector<Pixel> order;
        visit_passes(
            c.width, c.height, [] { return false; },
            [&](int16_t x, int16_t y) {
                order.push_back({x, y});
            });
        PassCursor stepped = pass_cursor_at(0, c.width, c.height);
        for (std::size_t i = 0; i < order.size(); ++i) {
            SCOPED_TRACE(i);
            const PassCursor at = pass_cursor_at(static_cast<int32_t>(i), c.width, c.height);
            ASSERT_EQ((Pixel{at.x, at.y}), order[i]);
            ASSERT_EQ((Pixel{stepped.x, stepped.y}), order[i]);
            ASSERT_EQ(stepped.p, at.p);
            ASSERT_EQ(stepped.q, at.q);
            pass_cursor_step(stepped, c.width, c.height);
        }
        EXPECT_EQ(stepped.y, c.height);  // past the last pixel
        EXPECT_EQ(stepped.p, INTERLEAVE_STEP);
    }
}

}  // namespace
