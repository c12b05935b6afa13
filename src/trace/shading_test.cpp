#include "trace/shading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "field/field.h"
#include "testing/rgb_print.h"
#include "trace/colour.h"
#include "trace/geometry.h"

namespace {

TraceContext context_of(const std::vector<FieldObject>& field, double path_limit = 10000.0) {
    return {field.data(), static_cast<int16_t>(field.size()), path_limit};
}

const Rgb WHITE = {255, 255, 255};

// The diffusing floor z = 0 and the light above it that the lighting
// examples share.
FieldObject floor_plane(Rgb diffusion) {
    return make_plane({0, 0, 1}, {0, 0, 0}, {.diffusion = diffusion});
}
FieldObject light_at(Vector center, Rgb luminance = WHITE) {
    return make_sphere(center, 100, {.luminance = luminance});
}

TEST(Shading, Constants) {
    EXPECT_EQ(LIGHT_BACKOFF, 0.01);
    EXPECT_EQ(CHANNEL_MAX, 255);
}

struct GatherCase {
    const char* name;
    std::vector<FieldObject> field;
    Vector p;
    Rgb expected;
};

TEST(Shading, GatherLight) {
    // The point 0.01 above the floor where the ray from (0, 0, 1000) along -z
    // gathers its light.
    const Vector p = {0, 0, 1000.0 - (1000.0 - LIGHT_BACKOFF)};
    const GatherCase cases[] = {
        {"nothing to gather from", {floor_plane({100, 50, 0})}, p, {0, 0, 0}},
        // 400 from the light's surface: 255 / 1.0846
        {"one light", {floor_plane({100, 50, 0}), light_at({300, 0, 400})}, p, {235, 235, 235}},
        {"a light below the floor",
         {floor_plane({100, 50, 0}), light_at({300, 0, -400})},
         p,
         {0, 0, 0}},
        {"two lights",
         {floor_plane({100, 100, 100}), light_at({300, 0, 400}), light_at({-300, 0, 400})},
         p,
         {470, 470, 470}},
        {"a pure blue light", {light_at({300, 0, 400}, {0, 0, 255})}, p, {0, 0, 235}},
        {"a luminous plane lights nothing",
         {make_plane({0, 0, 1}, {0, 0, 400}, {.luminance = WHITE})},
         p,
         {0, 0, 0}},
        {"an empty slot with a luminance lights nothing",
         {make_object(KIND_NONE, {.luminance = WHITE})},
         p,
         {0, 0, 0}},
        {"a sphere in the way casts a hard shadow",
         {light_at({300, 0, 400}), make_sphere({150, 0, 200}, 1)},
         p,
         {0, 0, 0}},
        // the line toward the center passes about 0.8 from the small sphere's
        // center: a shadow is decided by that one line
        {"a sphere just off the line",
         {light_at({300, 0, 400}), make_sphere({151, 0, 200}, 0.4)},
         p,
         {235, 235, 235}},
        // from inside a light nothing of it is seen
        {"inside the light", {light_at({0, 0, 50})}, p, {0, 0, 0}},
        // lights add with the 16-bit wrap
        {"wrapping sum",
         {light_at({300, 0, 400}, {32767, 0, 0}), light_at({-300, 0, 400}, {32767, 0, 0})},
         p,
         {-5112, 0, 0}},
    };
    for (const GatherCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gather_light(context_of(c.field), c.p), c.expected);
    }
}

struct ShadeCase {
    const char* name;
    std::vector<FieldObject> field;
    Vector o;
    Vector u;
    double path_limit;
    Rgb expected;
};

TEST(Shading, ShadeRay) {
    const Vector down = {0, 0, -1};
    const std::vector<FieldObject> lit_floor = {floor_plane({100, 50, 0}), light_at({300, 0, 400})};
    const ShadeCase cases[] = {
        {"empty field", {}, {0, 0, 1000}, down, 10000, {0, 0, 0}},
        {"luminance at 1000",
         {make_sphere({0, 0, 0}, 100, {.luminance = {200, 100, 0}})},
         {0, 0, 1100},
         down,
         10000,
         {164, 82, 0}},
        {"a long direction is normalised",
         {make_sphere({0, 0, 0}, 100, {.luminance = {200, 100, 0}})},
         {0, 0, 1100},
         {0, 0, -7},
         10000,
         {164, 82, 0}},
        {"at exactly the path limit",
         {light_at({0, 0, 0})},
         {0, 0, 10100},
         down,
         10000,
         {61, 61, 61}},
        {"just past it", {light_at({0, 0, 0})}, {0, 0, 10100.5}, down, 10000, {0, 0, 0}},
        {"diffused light", lit_floor, {0, 0, 1000}, down, 10000, {192, 96, 0}},
        {"light below the floor",
         {floor_plane({100, 50, 0}), light_at({300, 0, -400})},
         {0, 0, 1000},
         down,
         10000,
         {0, 0, 0}},
        // 470 x 100 wraps to -18536
        {"two lights wrap",
         {floor_plane({100, 100, 100}), light_at({300, 0, 400}), light_at({-300, 0, 400})},
         {0, 0, 1000},
         down,
         10000,
         {-151, -151, -151}},
        // 255 of its own and 254 from itself at 0.01, dimmed by 1000
        {"a diffusing light lights itself",
         {make_sphere({0, 0, 0}, 100, {.diffusion = {100, 0, 0}, .luminance = {255, 0, 0}})},
         {0, 0, 1100},
         down,
         10000,
         {417, 0, 0}},
        // 255 dimmed by 1300 is 198; half of it dimmed by 900
        {"mirror",
         {make_sphere({0, 0, 0}, 100, {.reflectivity = {50, 50, 50}}), light_at({0, 0, 1500})},
         {0, 0, 1000},
         down,
         10000,
         {82, 82, 82}},
        {"a luminous plane glows",
         {make_plane({0, 0, 1}, {0, 0, -100}, {.luminance = {100, 200, 0}}),
          make_sphere({0, 0, 0}, 100, {.diffusion = {100, 100, 100}})},
         {500, 0, 1000},
         down,
         10000,
         {80, 161, 0}},
        {"... but lights nothing",
         {make_plane({0, 0, 1}, {0, 0, -100}, {.luminance = {100, 200, 0}}),
          make_sphere({0, 0, 0}, 100, {.diffusion = {100, 100, 100}})},
         {0, 0, 1000},
         down,
         10000,
         {0, 0, 0}},
        {"a pure blue light",
         {floor_plane({100, 100, 100}), light_at({300, 0, 400}, {0, 0, 255})},
         {0, 0, 1000},
         down,
         10000,
         {0, 0, 192}},
        {"an object with black triples is black",
         {make_sphere({0, 0, 0}, 100), light_at({300, 0, 400})},
         {0, 0, 1000},
         down,
         10000,
         {0, 0, 0}},
        {"no upper clamp here",
         {make_sphere({0, 0, 0}, 100, {.luminance = {400, -300, 32767}})},
         {0, 0, 1100},
         down,
         10000,
         {328, -246, 26906}},
    };
    for (const ShadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shade_ray(context_of(c.field, c.path_limit), c.o, c.u, 0.0), c.expected);
    }
}

// Mirror planes at z = 50 and z = -50, each with a luminance, and a ray
// from midway along +z: the ray of level k ends at a total path of
// 50 + 100 k, so the path limit decides how many levels are shaded. The
// expected colours were worked out level by level from the far end.
TEST(Shading, ParallelMirrorsStopAtThePathLimit) {
    const ObjectColours mirror = {.reflectivity = {100, 100, 100}, .luminance = {100, 60, 37}};
    const std::vector<FieldObject> field = {make_plane({0, 0, 1}, {0, 0, 50}, mirror),
                                            make_plane({0, 0, 1}, {0, 0, -50}, mirror)};
    struct LimitCase {
        double path_limit;
        Rgb expected;
    };
    const LimitCase cases[] = {
        {9949.9, {-158, -114, 244}},  // 98 reflections
        {10000.0, {-55, -52, 275}},   // 99 reflections; the 100th ends at 10050
        {10050.0, {45, 8, 305}},      // 100 reflections
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.path_limit);
        EXPECT_EQ(shade_ray(context_of(field, c.path_limit), {0, 0, 0}, {0, 0, 1}, 0.0),
                  c.expected);
    }
}

// The recursion the shading follows, written out plainly, for chains
// shallow enough for the machine stack. `depth` counts the shaded levels.
Rgb recursive_shade(const TraceContext& context, Vector o, Vector u, double travelled, int& depth) {
    vector_normalize(u);
    Hit hit = nearest_hit(context, o, u);
    if (hit.object == NO_OBJECT) return {0, 0, 0};
    double t = hit.distance;
    if (travelled + t > context.path_limit) return {0, 0, 0};
    ++depth;
    const FieldObject& object = context.slots[hit.object];
    Rgb c = {0, 0, 0};
    if (!rgb_is_black(object.luminance)) c = rgb_add(c, object.luminance);
    if (!rgb_is_black(object.diffusion)) {
        Vector p = {o.x + u.x * (t - 0.01), o.y + u.y * (t - 0.01), o.z + u.z * (t - 0.01)};
        c = rgb_add(c, rgb_percent(gather_light(context, p), object.diffusion));
    }
    if (!rgb_is_black(object.reflectivity)) {
        Vector q = {o.x + t * u.x, o.y + t * u.y, o.z + t * u.z};
        Vector r = reflect_direction(u, surface_normal(q, object));
        Rgb seen = recursive_shade(context, q, r, travelled + t, depth);
        c = rgb_add(c, rgb_percent(seen, object.reflectivity));
    }
    return rgb_attenuate(c, t);
}

// Mirrors 5 apart that diffuse a little of a light far along the gap, so
// that every level adds a different light, and a ray that zigzags away from
// it; with a wall, the chain ends on the wall's luminance before the path
// limit.
std::vector<FieldObject> zigzag_field(bool wall) {
    const ObjectColours mirror = {
        .diffusion = {20, 20, 20}, .reflectivity = {100, 90, 50}, .luminance = {2, 1, 0}};
    std::vector<FieldObject> field = {
        make_plane({0, 0, 1}, {0, 0, 0}, mirror), make_plane({0, 0, -2}, {0, 0, 5}, mirror),
        make_sphere({0, -3000, 2.5}, 1, {.luminance = {255, 255, 255}})};
    if (wall) field.push_back(make_plane({0, 1, 0}, {0, 2500, 0}, {.luminance = {50, 40, 30}}));
    return field;
}

TEST(Shading, DeepChainsGiveTheRecursiveColourWithAnyLayout) {
    const ChainLayout layouts[] = {{1, 2},   {3, 2},   {4, 3},       {7, 5}, {1024, 2},
                                   {5, 256}, {64, 16}, CHAIN_LAYOUT, {0, 0}, {100000, 100000}};
    for (bool wall : {false, true}) {
        const std::vector<FieldObject> field = zigzag_field(wall);
        for (double path_limit : {10000.0, 7777.7, 3000.0, 52.0, 4.0}) {
            TraceContext context = context_of(field, path_limit);
            int depth = 0;
            Rgb expected = recursive_shade(context, {0, 0, 2.5}, {0, 0.3, 1}, 0.0, depth);
            SCOPED_TRACE(std::string(wall ? "wall, " : "") + "path limit " +
                         std::to_string(path_limit) + ", " + std::to_string(depth) + " levels, " +
                         rgb_text(expected));
            if (path_limit == 10000.0) {
                ASSERT_GT(depth, CHAIN_LAYOUT.stretch);
            }
            for (const ChainLayout& layout : layouts) {
                SCOPED_TRACE("layout " + std::to_string(layout.stretch) + " x " +
                             std::to_string(layout.checkpoints));
                EXPECT_EQ(shade_chain(context, {0, 0, 2.5}, {0, 0.3, 1}, 0.0, layout), expected);
            }
            EXPECT_EQ(shade_ray(context, {0, 0, 2.5}, {0, 0.3, 1}, 0.0), expected);
        }
    }
}

TEST(Shading, ShadeRayCarriesTheTravelledPath) {
    const std::vector<FieldObject> field = {light_at({0, 0, 0})};
    TraceContext context = context_of(field);
    // 1000 to the surface: shaded while 1000 more stay within the limit.
    EXPECT_EQ(shade_ray(context, {0, 0, 1100}, {0, 0, -1}, 9000.0), (Rgb{209, 209, 209}));
    EXPECT_EQ(shade_ray(context, {0, 0, 1100}, {0, 0, -1}, 9000.5), (Rgb{0, 0, 0}));
}

}  // namespace
