#include "trace/colour.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "testing/rgb_print.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

TEST(Colour, AttenuationRateIsTheExactDouble) {
    EXPECT_EQ(std::bit_cast<uint64_t>(ATTENUATION_RATE), 0x3F1B255B95633A49u);
    // One unit in the last place above the double nearest to the decimal.
    EXPECT_EQ(ATTENUATION_RATE, std::nextafter(0.0001035535, 1.0));
    // The factor is just over 2 at 4000 and about 4.1434 at 10000.
    double f4000 = (1.0 + ATTENUATION_RATE * 4000.0) * (1.0 + ATTENUATION_RATE * 4000.0);
    double f10000 = (1.0 + ATTENUATION_RATE * 10000.0) * (1.0 + ATTENUATION_RATE * 10000.0);
    EXPECT_GT(f4000, 2.000001);
    EXPECT_LT(f4000, 2.0000013);
    EXPECT_NEAR(f10000, 4.1434, 0.00005);
}

struct PairCase {
    Rgb a;
    Rgb b;
    Rgb expected;
};

TEST(Colour, AddWrapsAt16Bits) {
    const PairCase cases[] = {
        {{1, 2, 3}, {10, 20, 30}, {11, 22, 33}},
        {{100, -5, 0}, {155, 5, 0}, {255, 0, 0}},
        // two's complement, no saturation
        {{32767, 0, -32768}, {1, 0, -1}, {-32768, 0, 32767}},
        {{-32768, 32767, 20000}, {-32768, 32767, 20000}, {0, -2, -25536}},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(rgb_text(c.a) + " + " + rgb_text(c.b));
        EXPECT_EQ(rgb_add(c.a, c.b), c.expected);
    }
}

TEST(Colour, IsBlackOnlyWhenAllChannelsAreZero) {
    EXPECT_TRUE(rgb_is_black({0, 0, 0}));
    EXPECT_FALSE(rgb_is_black({0, 0, 1}));
    EXPECT_FALSE(rgb_is_black({0, -1, 0}));
    EXPECT_FALSE(rgb_is_black({-32768, 0, 0}));
}

TEST(Colour, PercentWrapsTheProductThenTruncates) {
    const PairCase cases[] = {
        {{255, 255, 255}, {100, 50, 0}, {255, 127, 0}},
        {{-7, 7, -1}, {50, 50, 99}, {-3, 3, 0}},  // toward zero, both signs
        // 32800 wraps to -32736 and gives -327; 32700 does not wrap
        {{328, 327, -1}, {100, 100, 100}, {-327, 327, -1}},
        // 40000 wraps to -25536; -40000 to 25536
        {{400, -200, 200}, {100, 200, -200}, {-255, 255, 255}},
        {{200, 200, 200}, {-50, 150, 0}, {-100, 300, 0}},
        // 2^30 keeps 0 as its low bits; 32767 x 3 = 98301 keeps 32765
        {{-32768, 32767, 32767}, {-32768, 3, 32767}, {0, 327, 0}},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(rgb_text(c.a) + " % " + rgb_text(c.b));
        EXPECT_EQ(rgb_percent(c.a, c.b), c.expected);
    }
}

struct AttenuateCase {
    double distance;
    Rgb positive;  // what (255, 128, 0) becomes
    Rgb negative;  // what (-100, 32767, -32768) becomes
};

TEST(Colour, AttenuateDividesByTheSquaredFactorAndTruncates) {
    const AttenuateCase cases[] = {
        {0.0, {255, 128, 0}, {-100, 32767, -32768}},
        // a factor of 1.0000021 already loses one unit
        {0.01, {254, 127, 0}, {-99, 32766, -32767}},
        {100.0, {249, 125, 0}, {-97, 32098, -32099}},
        {1000.0, {209, 105, 0}, {-82, 26906, -26906}},
        {4000.0, {127, 63, 0}, {-49, 16383, -16383}},
        {10000.0, {61, 30, 0}, {-24, 7908, -7908}},
        // a factor below 1 is taken as 1: never brighter
        {-100.0, {255, 128, 0}, {-100, 32767, -32768}},
        // far enough behind, the squared factor exceeds 1 again (1.147)
        {-20000.0, {222, 111, 0}, {-87, 28562, -28563}},
        // an infinite factor leaves nothing; a NaN one counts as 1
        {1e300, {0, 0, 0}, {0, 0, 0}},
        {INF, {0, 0, 0}, {0, 0, 0}},
        {-INF, {0, 0, 0}, {0, 0, 0}},
        {NaN, {255, 128, 0}, {-100, 32767, -32768}},
    };
    for (const AttenuateCase& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(rgb_attenuate({255, 128, 0}, c.distance), c.positive);
        EXPECT_EQ(rgb_attenuate({-100, 32767, -32768}, c.distance), c.negative);
    }
}

struct NormalizeCase {
    Vector v;
    Vector expected;
};

TEST(Colour, NormalizeDividesByTheLength) {
    const NormalizeCase cases[] = {
        {{3, 0, 4}, {0.6, 0, 0.8}},
        {{0, -2, 0}, {0, -1, 0}},
        {{0, 0, 1e-100}, {0, 0, 1}},
    };
    for (const NormalizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.v.x) + " " + std::to_string(c.v.y) + " " +
                     std::to_string(c.v.z));
        Vector v = c.v;
        vector_normalize(v);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.z, c.expected.z);
    }
}

TEST(Colour, NormalizeOfZeroLengthGivesNaN) {
    Vector v = {0, 0, 0};
    vector_normalize(v);
    EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z));
}

}  // namespace
