/*
 * Holds the prepared searches to the plain definition. Seeded dice build random fields full of
 * ties, NaN and extreme values; prepare_field or trace_field readies them for a path, and the
 * answers are set beside nearest_hit, gather_light or a TRACE_PLAIN trace of the same input. One
 * random test instead compares the two ways into a trace, with the direction as given and already
 * normalised. The other tests use small fixed fields whose answers are known beforehand: shadows
 * on ties, which objects become lights, when there are no kernels, and the forcing of a path. A
 * scratch lives for one field and one path, because what it remembers are object indices of that
 * field.
 */
#include "trace/prepared_field.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "field/field.h"
#include "testing/rgb_print.h"
#include "trace/colour.h"
#include "trace/geometry.h"
#include "trace/shading.h"
#include "trace/trace.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
// The smallest double above zero; its square underflows to 0.
constexpr double SUBNORMAL = std::numeric_limits<double>::denorm_min();

// TRACE_PLAIN is left out because it has no kernels to call. On a processor without AVX2,
// prepare_field falls back to a lower path, so the test still runs there, though its messages name
// the path asked for.
const TracePath FAST_PATHS[] = {TRACE_SCALAR, TRACE_SSE2, TRACE_AVX2};

// Every path on this processor, forced for the life of a scope.
struct ForcedPath {
    // What trace_path() answered on entry. Nested scopes end in reverse order, so each one puts
    // back the path of the scope around it.
    TracePath before;
    explicit ForcedPath(TracePath path) : before(trace_path_force(path)) {}
    ~ForcedPath() { trace_path_force(before); }
};

// Doubles of every kind a field file may hold: ordinary scene values,
// exact small numbers that make ties likely, zeros of both signs,
// subnormals, huge values, infinities and NaN.
struct FieldDice {
    // The one source of chance: each draw advances it, so adding or removing a draw changes
    // everything drawn after it from the same seed.
    std::mt19937_64 bits;

    explicit FieldDice(uint64_t seed) : bits(seed) {}

    // n must not be 0, as it is the divisor of the remainder.
    uint64_t below(uint64_t n) { return bits() % n; }
    // The top 53 bits, as many as a double holds exactly, become a fraction from 0 to just under
    // 1. A draw of 2^52 is one half, so uniform(-2000, 2000) then gives 0.
    double uniform(double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(bits() >> 11) * 0x1p-53;
    }

    // Of twenty draws, five lead to special values, three to a coarse grid and twelve to ordinary
    // numbers. The value 1e300 is finite, but its square overflows to infinity.
    double coordinate() {
        switch (below(20)) {
            case 0:
                return NaN;
            case 1:
                return below(2) ? INF : -INF;
            case 2:
                return below(2) ? SUBNORMAL * static_cast<double>(below(1000)) : -1e-310;
            case 3:
                return below(2) ? 0.0 : -0.0;
            case 4:
                return below(2) ? 1e300 : -1e300;
            case 5:
            case 6:
            case 7:
                // Steps of 100 from -2000 to 2000. The cast to a signed type comes before the
                // subtraction: a draw of 5 gives -15 and so -1500, where unsigned arithmetic would
                // wrap to a huge number.
                return static_cast<double>(static_cast<int64_t>(below(41)) - 20) * 100.0;
            default:
                return uniform(-2000.0, 2000.0);
        }
    }
    // Seven draws in twelve are ordinary. The rest give squares that are NaN, infinite or zero, or
    // hide a negative sign.
    double radius() {
        switch (below(12)) {
            case 0:
                return NaN;
            case 1:
                return INF;
            case 2:
                return 0.0;
            case 3:
                return -uniform(1.0, 800.0);  // only its square counts
            case 4:
                return SUBNORMAL;
            default:
                return uniform(1.0, 800.0);
        }
    }
    // Half the draws lie between 0 and typical, both included; three in eight are 0, so that black
    // triples turn up; one in eight is any 16-bit value.
    int16_t channel(int16_t typical) {
        switch (below(8)) {
            case 0:
                return 0;
            case 1:
                return static_cast<int16_t>(bits());  // anything, negative included
            case 2:
            case 3:
                return 0;
            default:
                return static_cast<int16_t>(below(static_cast<uint64_t>(typical) + 1));
        }
    }
    Rgb triple(int16_t typical) { return {channel(typical), channel(typical), channel(typical)}; }

    // Within braces the three draws are made from left to right, so x, y and z take them in a
    // fixed order.
    Vector vector() { return {coordinate(), coordinate(), coordinate()}; }
    // Mostly ordinary, so that rays meet things.
    Vector tame_vector(double span) {
        // One vector in ten ignores span and may hold NaN, infinities or huge values.
        if (below(10) == 0) return vector();
        return {uniform(-span, span), uniform(-span, span), uniform(-span, span)};
    }

    // Of ten draws, one gives KIND_NONE, one a kind number from 3 to 102, three a plane and five a
    // sphere.
    FieldObject object() {
        ObjectColours colours = {triple(100), triple(100), triple(255)};
        if (below(3) == 0) colours.reflectivity = {0, 0, 0};  // chains end
        switch (below(10)) {
            case 0:
                return make_object(KIND_NONE, colours);
            case 1:
                return make_object(static_cast<int16_t>(3 + below(100)), colours);
            case 2:
            case 3:
            case 4:
                return make_plane(tame_vector(1.0), tame_vector(1500.0), colours);
            default:
                return make_sphere(tame_vector(1500.0), radius(), colours);
        }
    }

    std::vector<FieldObject> field() {
        // Sizes run from 0 to FIELD_CAPACITY inclusive, so both the empty and the full field come
        // up.
        std::vector<FieldObject> f(below(FIELD_CAPACITY + 1));
        for (std::size_t i = 0; i < f.size(); ++i) {
            // A copy of an earlier object ties with it exactly.
            f[i] = (i > 0 && below(5) == 0) ? f[below(i)] : object();
        }
        return f;
    }
};

// The context points into the vector's storage, so the field must outlive it and must not be
// resized meanwhile.
TraceContext plain_context(const std::vector<FieldObject>& field) {
    return {field.data(), static_cast<int16_t>(field.size()), 10000.0};
}

// std::to_string prints six decimals, so two distances that differ only in their last bits can
// look the same in a failure message.
std::string hit_text(Hit h) {
    return std::to_string(h.object) + " at " + std::to_string(h.distance);
}

// The same object at the same distance, to the bit.
void expect_same_hit(Hit fast, Hit plain) {
    EXPECT_EQ(fast.object, plain.object) << hit_text(fast) << " for " << hit_text(plain);
    // Comparing the bits tells 0.0 from -0.0, which == does not, and lets a NaN equal the same
    // NaN.
    EXPECT_EQ(std::bit_cast<uint64_t>(fast.distance), std::bit_cast<uint64_t>(plain.distance))
        << hit_text(fast) << " for " << hit_text(plain);
}

// The dice roll on from path to path, so each path meets its own rays; the yardstick is
// nearest_hit on the same ray, not another path's answer.
TEST(PreparedField, SearchesGiveTheDefinitionsHitsOnRandomFields) {
    FieldDice dice(20240615);
    for (int n = 0; n < 1500; ++n) {
        const std::vector<FieldObject> field = dice.field();
        const TraceContext plain = plain_context(field);
        for (TracePath path : FAST_PATHS) {
            const PreparedField prepared =
                prepare_field(field.data(), static_cast<int16_t>(field.size()), path);
            // The field never exceeds FIELD_CAPACITY and no path here is plain, so a table is due.
            // The test stops here without one, since the loop calls through it.
            ASSERT_NE(prepared.kernels, nullptr);
            for (int r = 0; r < 40; ++r) {
                const Vector o = dice.tame_vector(2000.0);
                Vector u = dice.tame_vector(1.0);
                // The direction may hold NaN or infinities. Both searches get the same result of
                // the normalising, whatever it is.
                vector_normalize(u);
                SCOPED_TRACE("field " + std::to_string(n) + ", " + trace_path_name(path) +
                             ", ray " + std::to_string(r));
                expect_same_hit(prepared.kernels->nearest(prepared.objects, o, u),
                                nearest_hit(plain, o, u));
            }
        }
    }
}

// gather_light at many points, with the scratch kept from point to point
// so that remembered blockers are tried first.
TEST(PreparedField, GatheredLightIsTheDefinitionsOnRandomFields) {
    FieldDice dice(77);
    for (int n = 0; n < 1500; ++n) {
        const std::vector<FieldObject> field = dice.field();
        const TraceContext plain = plain_context(field);
        for (TracePath path : FAST_PATHS) {
            const PreparedField prepared =
                prepare_field(field.data(), static_cast<int16_t>(field.size()), path);
            TraceScratch scratch = trace_scratch();
            // A copy of the plain context, so both sides see the same field; only the two pointers
            // set next differ. They point to locals of this loop, which outlive the calls.
            TraceContext fast = plain;
            fast.prepared = &prepared;
            fast.scratch = &scratch;
            for (int r = 0; r < 40; ++r) {
                const Vector p = dice.tame_vector(1500.0);
                SCOPED_TRACE("field " + std::to_string(n) + ", " + trace_path_name(path) +
                             ", point " + std::to_string(r));
                EXPECT_EQ(gather_light_prepared(fast, p), gather_light(plain, p));
            }
        }
    }
}

// Whole traces, mirrors and all, along the Draw command's kind of rays.
TEST(PreparedField, TracesGiveTheDefinitionsColoursOnRandomFields) {
    FieldDice dice(4711);
    for (int n = 0; n < 400; ++n) {
        const std::vector<FieldObject> field = dice.field();
        const auto count = static_cast<int16_t>(field.size());
        const TraceField plain = trace_field(field.data(), count, 10000.0, TRACE_PLAIN);
        // Makes sure that the reference side really runs the definition; otherwise a prepared
        // search could be compared with itself.
        ASSERT_EQ(plain.prepared.kernels, nullptr);
        for (TracePath path : FAST_PATHS) {
            const TraceField fast = trace_field(field.data(), count, 10000.0, path);
            TraceScratch plain_scratch = trace_scratch();
            TraceScratch fast_scratch = trace_scratch();
            for (int r = 0; r < 24; ++r) {
                const Vector o = {dice.uniform(-1000, 1000), dice.uniform(-1000, 1000), 2000.0};
                // The rays spread from one point, (0, 0, 6000): with o.x = 1000, u.x is 0.25, and
                // going back 4000 steps of u leads to x = 0 and z = 6000. The direction is not of
                // unit length.
                const Vector u = {o.x / 4000.0, o.y / 4000.0, -1.0};
                SCOPED_TRACE("field " + std::to_string(n) + ", " + trace_path_name(path) +
                             ", ray " + std::to_string(r));
                EXPECT_EQ(trace_field_ray(fast, fast_scratch, o, u),
                          trace_field_ray(plain, plain_scratch, o, u));
            }
        }
    }
}

// A direction normalised by the caller gives the colour of the direction
// itself, on every path, plain included: rays of the Draw's kind, rays of
// any length and direction (zero and NaN among them), and a scratch kept
// from ray to ray on both sides.
TEST(PreparedField, UnitRaysGiveTheColoursOfTheirDirections) {
    FieldDice dice(1999);
    const TracePath paths[] = {TRACE_PLAIN, TRACE_SCALAR, TRACE_SSE2, TRACE_AVX2};
    for (int n = 0; n < 300; ++n) {
        const std::vector<FieldObject> field = dice.field();
        const auto count = static_cast<int16_t>(field.size());
        for (TracePath path : paths) {
            const TraceField traced = trace_field(field.data(), count, 10000.0, path);
            TraceScratch scratch = trace_scratch();
            // Each side keeps its own scratch, so neither call profits from, or is misled by, what
            // the other has just remembered.
            TraceScratch unit_scratch = trace_scratch();
            for (int r = 0; r < 24; ++r) {
                Vector o = {dice.uniform(-1000, 1000), dice.uniform(-1000, 1000), 2000.0};
                Vector u = {o.x / 4000.0, o.y / 4000.0, -1.0};
                // Even rays keep the Draw's form; odd ones replace both origin and direction with
                // freely drawn ones.
                if (r % 2 == 1) {
                    o = dice.tame_vector(2000.0);
                    u = dice.tame_vector(3.0);
                }
                // vector_normalize changes its argument in place, and the other call still needs u
                // as it was.
                Vector unit = u;
                vector_normalize(unit);
                SCOPED_TRACE("field " + std::to_string(n) + ", " + trace_path_name(path) +
                             ", ray " + std::to_string(r));
                EXPECT_EQ(trace_field_unit_ray(traced, unit_scratch, o, unit),
                          trace_field_ray(traced, scratch, o, u));
            }
        }
    }
}

// The shadow question on its edges, with answers worked out by hand: a
// light of radius 100 at (0, 0, 500) seen from p = (0, 0, 0), exactly 400
// from its surface (255 dimmed by 1.0845 to 235), and what else stands on
// that line. The floor through p is at distance 0 and never in the way.
struct ShadowCase {
    const char* name;
    // The order matters: an object's place here is its index, which decides ties.
    std::vector<FieldObject> field;
    Rgb expected;
};

TEST(PreparedField, ShadowsOnTiesAndNaN) {
    const Vector p = {0, 0, 0};
    // Along +z from p: b = -1000 and c = 250000 - 10000 = 240000, so the discriminant is 40000,
    // its root 200, and the distance (1000 - 200) / 2 = 400.
    const FieldObject light = make_sphere({0, 0, 500}, 100, {.luminance = {255, 255, 255}});
    const FieldObject floor = make_plane({0, 0, 1}, {0, 0, 0}, {.diffusion = {100, 100, 100}});
    // The light's own surface again, as a plane and as a black sphere.
    const FieldObject plane_at_surface = make_plane({0, 0, 1}, {0, 0, 400});
    // Without luminance it is no light, yet it is still an object that can shadow, met at exactly
    // 400 like the light.
    const FieldObject black_twin = make_sphere({0, 0, 500}, 100);
    // Its b and discriminant are NaN, so neither comparison marks a miss. What rules it out is the
    // NaN distance, which is not above MIN_HIT_DISTANCE.
    const FieldObject nan_sphere = make_sphere({0, 0, NaN}, 100);
    const FieldObject nan_plane = make_plane({0, 0, 1}, {0, 0, NaN});
    // Met at 150, well before the light's 400; the next sphere is met at 750, behind the light's
    // near surface.
    const FieldObject blocker = make_sphere({0, 0, 200}, 50);
    const FieldObject beyond = make_sphere({0, 0, 800}, 50);
    // In the last case the squared radius is infinite, so the discriminant is too and the distance
    // comes out as -infinity, below MIN_HIT_DISTANCE.
    const ShadowCase cases[] = {
        {"nothing in the way", {floor, light}, {235, 235, 235}},
        {"a sphere in the way", {floor, light, blocker}, {0, 0, 0}},
        {"a sphere beyond the light", {floor, light, beyond}, {235, 235, 235}},
        // a tie: the lower index wins, so an earlier twin shadows, a later does not
        {"an earlier plane at the surface", {floor, plane_at_surface, light}, {0, 0, 0}},
        {"a later plane at the surface", {floor, light, plane_at_surface}, {235, 235, 235}},
        {"an earlier black twin", {black_twin, light}, {0, 0, 0}},
        {"a later black twin", {light, black_twin}, {235, 235, 235}},
        {"the light twice: the first counts, the second is shadowed by it",
         {light, light},
         {235, 235, 235}},
        {"NaN objects stand in nobody's way", {nan_sphere, light, nan_plane}, {235, 235, 235}},
        {"a NaN light lights nothing",
         {make_sphere({NaN, 0, 500}, 100, {.luminance = {9, 9, 9}})},
         {0, 0, 0}},
        {"an infinite light lights nothing",
         {make_sphere({0, 0, 500}, INF, {.luminance = {9, 9, 9}})},
         {0, 0, 0}},
    };
    for (const ShadowCase& c : cases) {
        const TraceContext plain = plain_context(c.field);
        // The definition is first held to the answer worked out by hand, so that the fast paths
        // are not merely compared with a shared mistake.
        ASSERT_EQ(gather_light(plain, p), c.expected) << c.name;
        for (TracePath path : FAST_PATHS) {
            SCOPED_TRACE(std::string(c.name) + ", " + trace_path_name(path));
            const PreparedField prepared =
                prepare_field(c.field.data(), static_cast<int16_t>(c.field.size()), path);
            TraceScratch scratch = trace_scratch();
            TraceContext fast = plain;
            fast.prepared = &prepared;
            fast.scratch = &scratch;
            // Twice: the second time with what the first remembered.
            EXPECT_EQ(gather_light_prepared(fast, p), c.expected);
            EXPECT_EQ(gather_light_prepared(fast, p), c.expected);
        }
    }
}

// Objects 0 and 4 are the lights: one has a single channel of 1, the other a single channel of -1.
// The plane and the KIND_NONE object have luminance but are not spheres, and object 2 is black.
TEST(PreparedField, OnlyLuminousSpheresAreLights) {
    const std::vector<FieldObject> field = {
        make_sphere({0, 0, 0}, 1, {.luminance = {0, 0, 1}}),
        make_plane({0, 0, 1}, {0, 0, 0}, {.luminance = {5, 5, 5}}),
        make_sphere({0, 0, 0}, 1),
        make_object(KIND_NONE, {.luminance = {5, 5, 5}}),
        make_sphere({0, 0, 0}, -3, {.luminance = {-1, 0, 0}}),
    };
    const PreparedField prepared = prepare_field(field.data(), 5, TRACE_SCALAR);
    // Stops the test on a wrong count, as the lines below read lights[0] and lights[1].
    ASSERT_EQ(prepared.light_count, 2);
    EXPECT_EQ(prepared.lights[0].object, 0);
    EXPECT_EQ(prepared.lights[1].object, 4);
    // The radius of -3 counts only through its square.
    EXPECT_EQ(prepared.lights[1].radius_squared, 9.0);
    // The black sphere takes a lane too, since it can still be hit or cast a shadow.
    EXPECT_EQ(prepared.objects.spheres, 3);
    EXPECT_EQ(prepared.objects.planes, 1);
}

TEST(PreparedField, PlainWhereThePreparedFieldCannotHold) {
    // One object more than fits, so that even the largest count passed below stays within the
    // vector.
    const std::vector<FieldObject> many(FIELD_CAPACITY + 1, make_sphere({0, 0, 0}, 1));
    EXPECT_EQ(prepare_field(many.data(), FIELD_CAPACITY + 1, TRACE_SSE2).kernels, nullptr);
    EXPECT_EQ(prepare_field(many.data(), 3, TRACE_PLAIN).kernels, nullptr);
    // A field of exactly FIELD_CAPACITY objects still fits; the refusal starts one above.
    EXPECT_NE(prepare_field(many.data(), FIELD_CAPACITY, TRACE_SCALAR).kernels, nullptr);
}

TEST(PreparedField, ForcingAPathIsUndone) {
    const TracePath machine = trace_path();
    {
        // The guard needs a name: an unnamed temporary would end with its own statement and undo
        // the forcing at once.
        const ForcedPath scalar(TRACE_SCALAR);
        EXPECT_EQ(trace_path(), TRACE_SCALAR);
        {
            const ForcedPath plain(TRACE_PLAIN);
            EXPECT_EQ(trace_path(), TRACE_PLAIN);
        }
        // The inner scope gives back the scalar path it found, not the machine's own.
        EXPECT_EQ(trace_path(), TRACE_SCALAR);
    }
    EXPECT_EQ(trace_path(), machine);
    // Never beyond what the processor has.
    const ForcedPath avx2(TRACE_AVX2);
    // At most, not equal to: with AVX2 the two are the same, while a processor with only SSE2 has
    // the request for 3 cut down to 2.
    EXPECT_LE(trace_path(), machine);
}

}  // namespace
