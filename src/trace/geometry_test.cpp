/*
 * Holds the ray geometry to exact doubles: distances are compared with EXPECT_EQ and no tolerance,
 * so a reordered sum or a loosened comparison can fail a case. The functions for a single object
 * are tried first, mostly on tables whose rows are labelled through SCOPED_TRACE. nearest_hit
 * follows, mostly through a helper that wraps a vector of objects in a context. The last tests
 * feed it a negative count and objects with NaN, infinite or overflowing values.
 */
#include "trace/geometry.h"
#include "field/field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The context borrows the vector's storage for this call only; the Hit that comes back holds an
// index and no pointer. The prepared, scratch and stop pointers keep their null defaults, and
// nearest_hit does not read the path limit.
Hit nearest(const std::vector<FieldObject>& field, Vector o, Vector u) {
    TraceContext context = {field.data(), static_cast<int16_t>(field.size()), 10000.0};
    return nearest_hit(context, o, u);
}

TEST(Geometry, Constants) {
    EXPECT_EQ(NO_HIT, -1.0);
    EXPECT_EQ(NO_OBJECT, -1);
    EXPECT_EQ(FAR_DISTANCE, 1e300);
    EXPECT_EQ(MIN_HIT_DISTANCE, 1e-05);
}

struct SphereCase {
    const char* name;
    Vector o;
    Vector u;
    Vector center;
    double radius;
    double expected;
};

TEST(Geometry, SphereDistance) {
    // Passing by at x = 3: b = -20 and c = 109 - 4 = 105, so the discriminant is 400 - 420 = -20.
    // From inside, the -1 is a true root and not the constant: b = -2, c = -3, discriminant 16, (2
    // - 4) / 2.
    const SphereCase cases[] = {
        {"head-on", {0, 0, 0}, {0, 0, 1}, {0, 0, 10}, 2, 8},
        {"negative radius", {0, 0, 0}, {0, 0, 1}, {0, 0, 10}, -2, 8},
        // b = -20, c = 100: the discriminant is exactly 0
        {"grazing", {2, 0, 0}, {0, 0, 1}, {0, 0, 10}, 2, 10},
        {"passing by", {3, 0, 0}, {0, 0, 1}, {0, 0, 10}, 2, NO_HIT},
        // from inside the nearer root lies behind the origin
        {"from inside", {0, 0, 9}, {0, 0, 1}, {0, 0, 10}, 2, -1},
        {"leaving the surface", {0, 0, 12}, {0, 0, 1}, {0, 0, 10}, 2, NO_HIT},
        {"center behind, origin inside", {0, 0, 0}, {0, 0, 1}, {0, 0, -1}, 5, NO_HIT},
        {"radius 0 through its center", {0, 0, 0}, {0, 0, 1}, {0, 0, 10}, 0, 10},
    };
    for (const SphereCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(intersect_sphere(c.o, c.u, c.center, c.radius), c.expected);
    }
}

struct PlaneCase {
    const char* name;
    Vector o;
    Vector u;
    Vector normal;
    Vector point;
    double expected;
};

TEST(Geometry, PlaneDistance) {
    // The length of the normal cancels: for (0, -3, 0) the quotient is 15 / 3 = 5. The length of U
    // does not: for (0, -2, 0) it is -5 / -2 = 2.5. The plane through the origin gives 0 / -1, a
    // negative zero, which EXPECT_EQ takes as equal to 0.
    const PlaneCase cases[] = {
        {"unit normal", {0, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, -5, 0}, 5},
        {"long normal of the other sign", {0, 0, 0}, {0, -1, 0}, {0, -3, 0}, {0, -5, 0}, 5},
        {"oblique", {0, 0, 0}, {0, -0.6, 0.8}, {0, 1, 0}, {7, -3, 2}, 5},
        {"in multiples of a long direction", {0, 0, 0}, {0, -2, 0}, {0, 1, 0}, {0, -5, 0}, 2.5},
        {"behind", {0, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 5, 0}, -5},
        {"through the origin", {0, 0, 0}, {0, -1, 0}, {0, 1, 0}, {3, 0, 0}, 0},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -5, 0}, NO_HIT},
        {"zero normal", {0, 0, 0}, {0, -1, 0}, {0, 0, 0}, {0, -5, 0}, NO_HIT},
    };
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(intersect_plane(c.o, c.u, c.normal, c.point), c.expected);
    }
}

TEST(Geometry, ObjectDistanceByKind) {
    FieldObject sphere = make_sphere({0, 0, 10}, 2);
    FieldObject plane = make_plane({0, 0, 1}, {0, 0, 4});
    EXPECT_EQ(intersect_object({0, 0, 0}, {0, 0, 1}, sphere), 8);
    EXPECT_EQ(intersect_object({0, 0, 0}, {0, 0, 1}, plane), 4);
    // The same geometry under any other kind is never met.
    for (int16_t kind : {int16_t{KIND_NONE}, int16_t{3}, int16_t{-1}, int16_t{32767}}) {
        SCOPED_TRACE(kind);
        // Only the kind changes. The shapes are still the ones met at 8 and 4 above, so the misses
        // can come only from the default branch of intersect_object.
        sphere.kind = kind;
        plane.kind = kind;
        EXPECT_EQ(intersect_object({0, 0, 0}, {0, 0, 1}, sphere), NO_HIT);
        EXPECT_EQ(intersect_object({0, 0, 0}, {0, 0, 1}, plane), NO_HIT);
    }
}

TEST(Geometry, SurfaceNormalIsNotNormalised) {
    // The point need not lie on the sphere: (1, 2, 3) is about 3.74 long while the radius is 2,
    // and the plain difference is still returned.
    Vector n = surface_normal({1, 2, 13}, make_sphere({0, 0, 10}, 2));
    EXPECT_EQ(n.x, 1);
    EXPECT_EQ(n.y, 2);
    EXPECT_EQ(n.z, 3);
    n = surface_normal({1, 2, 13}, make_plane({0, 5, 0}, {0, 0, 0}));
    EXPECT_EQ(n.x, 0);
    EXPECT_EQ(n.y, 5);
    EXPECT_EQ(n.z, 0);
}

struct ReflectCase {
    Vector u;
    Vector n;
    Vector expected;
};

TEST(Geometry, ReflectMirrorsAboutTheNormal) {
    const ReflectCase cases[] = {
        {{1, -1, 0}, {0, 5, 0}, {1, 1, 0}},
        {{1, -1, 0}, {0, -1, 0}, {1, 1, 0}},  // the sign of N does not matter
        {{0, 0, -1}, {0, 0, 1}, {0, 0, 1}},   // head-on: straight back
        {{3, 0, 4}, {0, 1, 0}, {3, 0, 4}},    // along the surface: unchanged
    };
    for (const ReflectCase& c : cases) {
        // The rows have no names, so U labels a failure; the first two rows share the same label.
        SCOPED_TRACE(std::to_string(c.u.x) + " " + std::to_string(c.u.y) + " " +
                     std::to_string(c.u.z));
        Vector r = reflect_direction(c.u, c.n);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.z, c.expected.z);
    }
}

TEST(Geometry, ReflectAboutZeroNormalGivesNaN) {
    // k is 0 / 0, and NaN times a zero component is still NaN, so all three components are lost.
    Vector r = reflect_direction({0, 0, 1}, {0, 0, 0});
    // NaN is unequal even to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(r.x) && std::isnan(r.y) && std::isnan(r.z));
}

TEST(Geometry, NearestHitOfEmptyField) {
    // data() of an empty vector may be null; the loop in nearest_hit does not run, so the pointer
    // is not read.
    Hit hit = nearest({}, {0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(hit.object, NO_OBJECT);
    EXPECT_EQ(hit.distance, FAR_DISTANCE);
}

struct NearestCase {
    const char* name;
    std::vector<FieldObject> field;
    // The expected index into this row's field, so it depends on the order in which the row lists
    // its objects.
    int16_t object;
    double distance;
};

TEST(Geometry, NearestHit) {
    // A ray from the origin along +z.
    const FieldObject near_sphere = make_sphere({0, 0, 10}, 2);  // at 8
    const FieldObject far_sphere = make_sphere({0, 0, 20}, 2);   // at 18
    // The quotient is -16 / -2 = 8, exactly the distance of near_sphere, which makes the two a
    // true tie.
    const FieldObject plane_at_8 = make_plane({0, 0, -2}, {5, 5, 8});
    // This copy and the next keep the shape of near_sphere. If the kind were ignored they would be
    // met at 8 and win over far_sphere at 18.
    FieldObject none = near_sphere;
    none.kind = KIND_NONE;
    FieldObject unknown = near_sphere;
    unknown.kind = 9;
    // Around the origin: b = -2, c = 1 - 25 = -24, discriminant 100, root (2 - 10) / 2 = -4, which
    // is refused as too near. The plane at 1e-05 gives exactly MIN_HIT_DISTANCE, and the
    // comparison is strict.
    const NearestCase cases[] = {
        {"nearer of two", {far_sphere, near_sphere}, 1, 8},
        {"tie goes to the lower index", {near_sphere, plane_at_8}, 0, 8},
        {"tie goes to the lower index, swapped", {plane_at_8, near_sphere}, 0, 8},
        {"the same sphere twice", {far_sphere, far_sphere}, 0, 18},
        {"an empty slot is never met", {none, far_sphere}, 1, 18},
        {"an unknown kind is never met", {unknown, none}, NO_OBJECT, FAR_DISTANCE},
        {"a plane behind", {make_plane({0, 0, 1}, {0, 0, -3})}, NO_OBJECT, FAR_DISTANCE},
        {"a plane through the origin", {make_plane({0, 0, 1}, {0, 0, 0})}, NO_OBJECT, FAR_DISTANCE},
        {"a sphere around the origin", {make_sphere({0, 0, 1}, 5)}, NO_OBJECT, FAR_DISTANCE},
        {"exactly at the least distance",
         {make_plane({0, 0, 1}, {0, 0, 1e-05})},
         NO_OBJECT,
         FAR_DISTANCE},
        {"just beyond it", {make_plane({0, 0, 1}, {0, 0, 2e-05})}, 0, 2e-05},
        {"beyond the far distance",
         {make_plane({0, 0, 1}, {0, 0, 1e301})},
         NO_OBJECT,
         FAR_DISTANCE},
    };
    for (const NearestCase& c : cases) {
        SCOPED_TRACE(c.name);
        Hit hit = nearest(c.field, {0, 0, 0}, {0, 0, 1});
        EXPECT_EQ(hit.object, c.object);
        EXPECT_EQ(hit.distance, c.distance);
    }
}

TEST(Geometry, NearestHitIgnoresACountBelowZero) {
    FieldObject sphere = make_sphere({0, 0, 10}, 2);
    // The pointer leads to a sphere that would be met at 8, so NO_OBJECT shows that the count
    // alone ends the loop.
    TraceContext context = {&sphere, -3, 10000.0};
    EXPECT_EQ(nearest_hit(context, {0, 0, 0}, {0, 0, 1}).object, NO_OBJECT);
}

// Values no prompt would let through but a field file may hold: none of
// them is ever met by a ray along +z from the origin, and none is a fault.
TEST(Geometry, DegenerateObjectsAreNeverMet) {
    // The distances come out as NaN, negative infinity or beyond FAR_DISTANCE, and the comparisons
    // in nearest_hit refuse them all. An infinite radius gives an infinite discriminant and the
    // root -INF. With center 1e300 and radius 1e299 both squares overflow, and INF - INF is NaN.
    // The normal of 1e-320 is not zero, so the division is made and gives about 5e300.
    const std::vector<FieldObject> field = {
        make_sphere({NaN, 0, 10}, 2),
        make_sphere({0, 0, 10}, NaN),
        make_sphere({0, 0, 10}, INF),
        make_sphere({0, 0, INF}, 2),
        make_sphere({INF, -INF, INF}, INF),
        make_sphere({0, 0, 1e300}, 1e299),
        make_plane({NaN, 0, 1}, {0, 0, 5}),
        make_plane({0, 0, 1}, {0, 0, NaN}),
        make_plane({0, 0, 1}, {0, 0, INF}),
        make_plane({0, 0, INF}, {0, 0, 5}),
        make_plane({0, 0, 1e-320}, {0, 0, 5e300}),
    };
    for (size_t i = 0; i < field.size(); ++i) {
        SCOPED_TRACE(i);
        // Each object is alone in its field, so a wrong hit cannot hide behind a nearer one.
        Hit hit = nearest({field[i]}, {0, 0, 0}, {0, 0, 1});
        EXPECT_EQ(hit.object, NO_OBJECT);
        EXPECT_EQ(hit.distance, FAR_DISTANCE);
    }
    // Nor does a ray in a NaN direction meet an ordinary object.
    Hit hit = nearest({make_sphere({0, 0, 10}, 2), make_plane({0, 0, 1}, {0, 0, 4})}, {0, 0, 0},
                      {NaN, NaN, NaN});
    EXPECT_EQ(hit.object, NO_OBJECT);
}

}  // namespace
