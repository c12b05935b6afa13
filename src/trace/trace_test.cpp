#include "trace/trace.h"
#include "field/field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "testing/rgb_print.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
const Rgb WHITE = {255, 255, 255};

Rgb trace(const std::vector<FieldObject>& field, Vector origin, Vector direction,
          double path_limit = 10000.0) {
    return trace_ray(origin, direction, field.data(), static_cast<int16_t>(field.size()),
                     path_limit);
}

FieldObject light_at(Vector center, Rgb luminance = WHITE) {
    return make_sphere(center, 100, {.luminance = luminance});
}

struct TraceCase {
    const char* name;
    std::vector<FieldObject> field;
    Vector origin;
    Vector direction;
    double path_limit;
    Rgb expected;
};

TEST(TraceRay, LightingExamples) {
    const Vector down = {0, 0, -1};
    const ObjectColours mirror = {.reflectivity = {100, 100, 100}, .luminance = {100, 60, 37}};
    const TraceCase cases[] = {
        {"empty field", {}, {0, 0, 1000}, down, 10000, {0, 0, 0}},
        {"empty field, any direction",
         {},
         {-1000, -1000, 2000},
         {-0.25, -0.25, -1},
         10000,
         {0, 0, 0}},
        {"luminance at 1000",
         {make_sphere({0, 0, 0}, 100, {.luminance = {200, 100, 0}})},
         {0, 0, 1100},
         {0, 0, -3},
         10000,
         {164, 82, 0}},
        {"at exactly the path limit",
         {light_at({0, 0, 0})},
         {0, 0, 10100},
         down,
         10000,
         {61, 61, 61}},
        {"just past it", {light_at({0, 0, 0})}, {0, 0, 10100.5}, down, 10000, {0, 0, 0}},
        {"diffused light",
         {make_plane({0, 0, 1}, {0, 0, 0}, {.diffusion = {100, 50, 0}}), light_at({300, 0, 400})},
         {0, 0, 1000},
         down,
         10000,
         {192, 96, 0}},
        {"light below the floor",
         {make_plane({0, 0, 1}, {0, 0, 0}, {.diffusion = {100, 50, 0}}), light_at({300, 0, -400})},
         {0, 0, 1000},
         down,
         10000,
         {0, 0, 0}},
        {"negative channels pass",
         {make_plane({0, 0, 1}, {0, 0, 0}, {.diffusion = {100, 100, 100}}), light_at({300, 0, 400}),
          light_at({-300, 0, 400})},
         {0, 0, 1000},
         down,
         10000,
         {-151, -151, -151}},
        {"clamped from 417",
         {make_sphere({0, 0, 0}, 100, {.diffusion = {100, 0, 0}, .luminance = {255, 0, 0}})},
         {0, 0, 1100},
         down,
         10000,
         {255, 0, 0}},
        {"mirror",
         {make_sphere({0, 0, 0}, 100, {.reflectivity = {50, 50, 50}}), light_at({0, 0, 1500})},
         {0, 0, 1000},
         down,
         10000,
         {82, 82, 82}},
        {"pure blue light",
         {make_plane({0, 0, 1}, {0, 0, 0}, {.diffusion = {100, 100, 100}}),
          light_at({300, 0, 400}, {0, 0, 255})},
         {0, 0, 1000},
         down,
         10000,
         {0, 0, 192}},
        {"clamped above only",
         {make_sphere({0, 0, 0}, 100, {.luminance = {400, -300, 32767}})},
         {0, 0, 1100},
         down,
         10000,
         {255, -246, 255}},
        // 99 reflections shaded (unclamped (-55, -52, 275)); the 100th is past the limit
        {"parallel mirrors 100 apart",
         {make_plane({0, 0, 1}, {0, 0, 50}, mirror), make_plane({0, 0, 1}, {0, 0, -50}, mirror)},
         {0, 0, 0},
         {0, 0, 1},
         10000,
         {-55, -52, 255}},
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trace(c.field, c.origin, c.direction, c.path_limit), c.expected);
    }
}

// A luminous sphere that diffuses a tenth of its own light, (179, 89, 0)
// from (0, 0, 1100), behind objects and lights that no ray can meet.
TEST(TraceRay, DegenerateObjectsChangeNothing) {
    const FieldObject target =
        make_sphere({0, 0, 0}, 100, {.diffusion = {10, 10, 10}, .luminance = {200, 100, 0}});
    const ObjectColours bright = {.diffusion = {100, 100, 100},
                                  .reflectivity = {100, 100, 100},
                                  .luminance = {32767, -32768, 255}};
    const FieldObject degenerate[] = {
        make_sphere({NaN, 0, 500}, 10, bright),
        make_sphere({0, 0, 500}, NaN, bright),
        make_sphere({0, 0, 500}, INF, bright),
        make_sphere({INF, INF, -INF}, 10, bright),
        make_sphere({0, 0, 500}, -INF, bright),
        make_plane({0, 0, 0}, {0, 0, 500}, bright),
        make_plane({NaN, NaN, NaN}, {0, 0, 500}, bright),
        make_plane({0, 0, 1}, {0, 0, INF}, bright),
        make_plane({0, 0, 1}, {NaN, 0, 500}, bright),
        make_object(KIND_NONE, bright),
        make_object(-7, bright),
    };
    for (size_t i = 0; i < std::size(degenerate); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(trace({degenerate[i], target}, {0, 0, 1100}, {0, 0, -1}), (Rgb{179, 89, 0}));
        EXPECT_EQ(trace({target, degenerate[i]}, {0, 0, 1100}, {0, 0, -1}), (Rgb{179, 89, 0}));
    }
}

TEST(TraceRay, DegenerateRays) {
    const std::vector<FieldObject> field = {light_at({0, 0, 0})};
    // A zero or NaN direction normalises to NaN and meets nothing.
    EXPECT_EQ(trace(field, {0, 0, 1100}, {0, 0, 0}), (Rgb{0, 0, 0}));
    EXPECT_EQ(trace(field, {0, 0, 1100}, {NaN, 0, -1}), (Rgb{0, 0, 0}));
    EXPECT_EQ(trace(field, {NaN, 0, 1100}, {0, 0, -1}), (Rgb{0, 0, 0}));
    // An infinite path limit is never exceeded by a single ray.
    EXPECT_EQ(trace(field, {0, 0, 1100}, {0, 0, -1}, INF), (Rgb{209, 209, 209}));
}

// A mirror sphere of radius 0 met exactly through its center has a zero
// normal there: the mirror direction is NaN and brings nothing back.
TEST(TraceRay, MirrorWithZeroNormalReflectsNothing) {
    const std::vector<FieldObject> field = {
        make_sphere({0, 0, 0}, 0, {.reflectivity = {100, 100, 100}, .luminance = {200, 0, 0}}),
        light_at({0, 0, 1500})};
    EXPECT_EQ(trace(field, {0, 0, 1000}, {0, 0, -1}), (Rgb{164, 0, 0}));
}

// The ray from (0, 0, 0.005) down to the floor gathers its light at exactly
// (0, 0, 0.01), the center of a small light: the way to that light is the
// NaN direction, which counts nothing. The green light still counts:
// 235 from it, dimmed by the 0.005 to the floor.
TEST(TraceRay, GatheringAtALightsCenter) {
    const std::vector<FieldObject> field = {
        make_plane({0, 0, 1}, {0, 0, 0}, {.diffusion = {100, 100, 100}}),
        make_sphere({0, 0, 0.01}, 0.001, {.luminance = WHITE}),
        light_at({300, 0, 400}, {0, 255, 0})};
    EXPECT_EQ(trace(field, {0, 0, 0.005}, {0, 0, -1}), (Rgb{0, 234, 0}));
}

// Records of random bytes, so NaNs, infinities, denormals, huge and negative
// values of every kind: every ray comes back with a colour, under the
// sanitizers too, whatever the field holds.
TEST(TraceRay, AnyBytesGiveAColour) {
    uint64_t state = 0x2545F4914F6CDD1Du;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        FieldObject field[FIELD_CAPACITY];
        for (FieldObject& object : field) {
            uint8_t bytes[FIELD_RECORD_SIZE];
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(next());
            std::memcpy(&object, bytes, sizeof object);
            object.kind = static_cast<int16_t>(next() % 4);
            // Half the rounds keep the geometry to ordinary sizes, so that
            // rays meet objects and lights light them.
            if (round % 2 == 0) {
                auto small = [&next] { return static_cast<double>(next() % 4001) - 2000.0; };
                if (object.kind == KIND_SPHERE) {
                    object.sphere.center = {small(), small(), small() - 1000.0};
                    object.sphere.radius = small() / 4.0;
                } else {
                    object.plane.normal = {small(), small(), small()};
                    object.plane.point = {small(), small(), small() - 1000.0};
                }
            }
        }
        for (int y = 0; y < 175; y += 25) {
            for (int x = 0; x < 320; x += 40) {
                double sx = (x / 320.0) * 2000.0 + -1000.0;
                double sy = (y / 175.0) * 2000.0 + -1000.0;
                Rgb c = trace_ray({sx, sy, 2000.0}, {sx / 4000.0, sy / 4000.0, -1.0}, field,
                                  FIELD_CAPACITY, 10000.0);
                EXPECT_LE(c.red, 255);
                EXPECT_LE(c.green, 255);
                EXPECT_LE(c.blue, 255);
            }
        }
    }
}

// Each trace owns its context: pixels of two fields traced at the same time
// keep their own colours.
TEST(TraceRay, TracesRunSideBySide) {
    const std::vector<FieldObject> red = {make_sphere({0, 0, 0}, 100, {.luminance = {200, 0, 0}})};
    const std::vector<FieldObject> lit = {
        make_plane({0, 0, 1}, {0, 0, 0}, {.diffusion = {100, 50, 0}}), light_at({300, 0, 400})};
    Rgb a[500];
    Rgb b[500];
    std::thread first([&] {
        for (Rgb& c : a) c = trace(red, {0, 0, 1100}, {0, 0, -1});
    });
    std::thread second([&] {
        for (Rgb& c : b) c = trace(lit, {0, 0, 1000}, {0, 0, -1});
    });
    first.join();
    second.join();
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(a[i], (Rgb{164, 0, 0}));
        EXPECT_EQ(b[i], (Rgb{192, 96, 0}));
    }
}

}  // namespace
