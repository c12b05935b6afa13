// Where a ray meets the field: the distance to one sphere or plane, the
// surface normal, the mirror direction, and the nearest object along a ray.
// A ray is an origin O and a direction U; distances are in multiples of U's
// length, so in scene units for the unit directions that shading passes.
#pragma once

#include <cstdint>

#include "field/field.h"

inline constexpr double NO_HIT = -1.0;             // an intersection that misses
inline constexpr int16_t NO_OBJECT = -1;           // nearest_hit met nothing
inline constexpr double FAR_DISTANCE = 1e300;      // reported with NO_OBJECT
inline constexpr double MIN_HIT_DISTANCE = 1e-05;  // a hit this near or nearer does not count

struct PreparedField;
struct TraceScratch;
struct TraceStop;

// The trace in progress: the field it sees and the longest path it shades.
// Each trace_ray owns its own, so traces of different pixels are independent.
// Without a prepared field the plain definitions below are used; with one,
// the fast searches of trace/prepared_field.h, which give the same hits.
struct TraceContext {
    const FieldObject* slots;  // the field's first object; objects are addressed by index
    int16_t object_count;      // objects 0 to object_count - 1 take part
    double path_limit;         // the longest total path from the eye that is still shaded
    const PreparedField* prepared = nullptr;  // the same field, made ready for fast searches
    TraceScratch* scratch = nullptr;          // with prepared: this thread's memory of blockers
    TraceStop* stop = nullptr;                // asked now and then in a deep mirror chain
};

// The first object a ray meets and how far along the ray it lies.
struct Hit {
    int16_t object;   // index in the field, or NO_OBJECT
    double distance;  // FAR_DISTANCE with NO_OBJECT
};

// The nearer root of the unit ray's quadratic, or NO_HIT when the center lies
// behind O or the ray passes by. A grazing ray hits. From inside the sphere
// the result is negative; callers treat anything at most MIN_HIT_DISTANCE as
// no hit. Only the square of the radius counts. U must be of unit length.
double intersect_sphere(Vector o, Vector u, Vector center, double radius);

// The signed distance to the plane, or NO_HIT when U is exactly parallel to
// it (a zero normal included). Both faces count alike; neither the length nor
// the sign of the normal changes the result.
double intersect_plane(Vector o, Vector u, Vector normal, Vector point);

// intersect_sphere or intersect_plane by kind; NO_HIT for every other kind.
double intersect_object(Vector o, Vector u, const FieldObject& object);

// For a sphere P - center, for a plane its normal as stored; not normalised.
// Any other kind gives the zero vector (no ray ever meets one).
Vector surface_normal(Vector p, const FieldObject& object);

// U mirrored about N, with U's length. A zero N gives NaN components (the
// IEEE quotient 0 / 0), a direction in which nothing is met.
Vector reflect_direction(Vector u, Vector n);

// The first object met beyond MIN_HIT_DISTANCE, searched in index order;
// of equally near objects the lower index wins.
Hit nearest_hit(const TraceContext& context, Vector o, Vector u);
