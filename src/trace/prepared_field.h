// A field made ready for the many rays of a frame, and the ways its
// searches can be made.
//
// What depends only on the field is worked out once: the spheres and the
// planes as arrays of their coordinates (so that one instruction tests two
// or four objects), each radius squared, the list of light sources. Every
// search on a prepared field gives exactly the hit of nearest_hit, and every
// light gathered exactly that of gather_light, to the last bit: each lane
// makes the scalar operations in the scalar order (no fused multiply-add),
// and masks stand in for the branches.
#pragma once

#include <cstdint>

#include "field/field.h"
#include "trace/geometry.h"

// How the objects are searched.
enum TracePath : int16_t {
    TRACE_PLAIN = 0,   // the definition: nearest_hit and gather_light, nothing prepared
    TRACE_SCALAR = 1,  // prepared, one object at a time
    TRACE_SSE2 = 2,    // prepared, two objects at a time (every x86-64 processor)
    TRACE_AVX2 = 3,    // prepared, four objects at a time, where the processor has AVX2
};

// The fastest path this processor offers, or the one a test forced.
TracePath trace_path();
// "plain", "scalar", "SSE2" or "AVX2".
const char* trace_path_name(TracePath path);
// For tests: makes trace_path() answer path (or the fastest path below it
// that this processor has) until the next call, and gives back what it
// answered before. Not a setting of any program.
TracePath trace_path_force(TracePath path);

// Objects in lanes: a multiple of four entries for each kind, in index
// order, the slots after the last object filled with objects that no ray
// meets (spheres of radius squared -infinity, planes of NaN coordinates).
inline constexpr int LANES_MAX = 24;  // FIELD_CAPACITY rounded up to four

struct alignas(32) HitObjects {
    double sphere_x[LANES_MAX];  // center
    double sphere_y[LANES_MAX];
    double sphere_z[LANES_MAX];
    double sphere_r2[LANES_MAX];     // radius x radius
    double sphere_index[LANES_MAX];  // the object's index in the field
    double plane_nx[LANES_MAX];      // normal, as stored
    double plane_ny[LANES_MAX];
    double plane_nz[LANES_MAX];
    double plane_px[LANES_MAX];  // point
    double plane_py[LANES_MAX];
    double plane_pz[LANES_MAX];
    double plane_index[LANES_MAX];
    int32_t spheres;  // spheres in the lanes, the rest padding
    int32_t planes;
    // Where each object of the field lies: its sphere lane, LANES_MAX plus
    // its plane lane, or -1 for an object of no other kind.
    int16_t lane_of[FIELD_CAPACITY];
};

// The light sources in lanes, in index order, padded with spheres that no
// ray meets.
struct alignas(32) LightLanes {
    double x[LANES_MAX];  // center
    double y[LANES_MAX];
    double z[LANES_MAX];
    double r2[LANES_MAX];  // radius x radius
    int32_t count;
};

// The lines from one point toward every light: for light k its direction
// (center - p, normalised as vector_normalize does) and the distance t at
// which the line meets the light's surface (intersect_sphere's). Bit k of
// `met` is set when that distance is one that nearest_hit could report:
// above MIN_HIT_DISTANCE and below FAR_DISTANCE.
struct alignas(32) LightRays {
    double x[LANES_MAX];
    double y[LANES_MAX];
    double z[LANES_MAX];
    double t[LANES_MAX];
    uint32_t met;
};

// What the object tests along lines from one point take from the point
// alone, whatever the line's direction: for sphere k center - p and
// c = (center - p) . (center - p) - radius^2, for plane k (point - p) .
// normal, each as intersect_sphere and intersect_plane compute them.
struct alignas(32) LineOrigin {
    double sphere_dx[LANES_MAX];
    double sphere_dy[LANES_MAX];
    double sphere_dz[LANES_MAX];
    double sphere_c[LANES_MAX];
    double plane_num[LANES_MAX];
    Vector o;  // the point
};

// One search over the objects in lanes, in one instruction set.
struct HitKernels {
    // nearest_hit along the ray (o, u).
    Hit (*nearest)(const HitObjects& objects, Vector o, Vector u);
    // An object other than `light` that keeps nearest_hit along (o, u) from
    // reporting `light` met at `distance`, or NO_OBJECT when none does (see
    // gather_light_prepared for the condition).
    int16_t (*blocker)(const HitObjects& objects, const LineOrigin& o, Vector u, double distance,
                       int16_t light);
    // The line origin o of the blocker searches from p.
    void (*line_origin)(const HitObjects& objects, Vector p, LineOrigin& o);
    // The lines from p toward every light.
    void (*light_rays)(const LightLanes& lights, Vector p, LightRays& rays);
};

// A luminous sphere: an object that lights others.
struct LightSource {
    int16_t object;  // its index in the field
    Vector center;
    double radius_squared;
    Rgb luminance;
};

struct PreparedField {
    HitObjects objects;
    LightLanes light_lanes;              // the lights' spheres, as lights[]
    LightSource lights[FIELD_CAPACITY];  // in index order
    int16_t light_count;
    const HitKernels* kernels;  // nullptr: the plain definition
};

// What one thread remembers between its traces of one prepared field: for
// each light, the object that last stood between a point and it, tried
// first next time. Shadows of neighbouring pixels are mostly cast by the
// same object.
struct TraceScratch {
    int16_t last_blocker[FIELD_CAPACITY];  // NO_OBJECT when none
};

// The first object_count objects of slots made ready for path (or the
// fastest path below it that this processor has). A count beyond
// FIELD_CAPACITY, or TRACE_PLAIN, leaves the searches to the plain
// definition.
PreparedField prepare_field(const FieldObject* slots, int16_t object_count, TracePath path);

// A fresh scratch: nothing remembered.
TraceScratch trace_scratch();
