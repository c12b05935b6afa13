// The scalar and SSE2 searches over the objects in lanes.
//
// Every search makes, for each object, the operations of intersect_sphere
// or intersect_plane in their order; a lane whose branch would have
// returned NO_HIT is masked off instead, which is the same since NO_HIT is
// never a valid distance. Of equally near objects the lower index wins: the
// lanes keep the least (distance, index) pair, because spheres and planes
// are searched apart and a lane does not meet its objects in index order.
#include <cmath>
#include <cstdint>

#include "trace/hit_kernels.h"
#include "trace/prepared_field.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

// Whether (t, index) comes before (best, best_index): nearer, or as near
// and of a lower index. best_index is NO_OBJECT only with FAR_DISTANCE, and
// no valid distance reaches that.
bool precedes(double t, int16_t index, double best, int16_t best_index) {
    // A NaN distance fails both comparisons, so it never comes before anything.
    return t < best || (t == best && index < best_index);
}

// Blocks light (met at distance) in the sense of gather_light_prepared.
bool blocks(double t, int16_t index, double distance, int16_t light) {
    // Passing the light as best_index makes ties follow the index order: an object exactly as far
    // as the light blocks it only if its own index is lower.
    return index != light && t > MIN_HIT_DISTANCE && precedes(t, index, distance, light);
}

// intersect_sphere with the radius squared given; NO_HIT where it says so.
double sphere_distance(const HitObjects& h, int k, Vector o, Vector u) {
    const double dx = h.sphere_x[k] - o.x;
    const double dy = h.sphere_y[k] - o.y;
    const double dz = h.sphere_z[k] - o.z;
    const double b = -2.0 * (dx * u.x + dy * u.y + dz * u.z);
    // A NaN passes this test and the next one and leaves as a NaN distance, as it does from
    // intersect_sphere; the callers' comparison with MIN_HIT_DISTANCE then refuses it.
    if (b > 0.0) return NO_HIT;
    // The squares are summed x, y, z before the radius is taken off, as in dot(d, d) - radius *
    // radius. Floating-point sums depend on their grouping, so another one could change the last
    // bit and with it a tie.
    const double c = (dx * dx + dy * dy + dz * dz) - h.sphere_r2[k];
    const double disc = b * b - 4.0 * c;
    if (disc < 0.0) return NO_HIT;
    return (-b - std::sqrt(disc)) / 2.0;
}

// intersect_plane read from the lane arrays, with the products and sums in the order of dot. A
// zero normal makes den 0 and so misses.
double plane_distance(const HitObjects& h, int k, Vector o, Vector u) {
    const double den = h.plane_nx[k] * u.x + h.plane_ny[k] * u.y + h.plane_nz[k] * u.z;
    if (den == 0.0) return NO_HIT;
    return ((h.plane_px[k] - o.x) * h.plane_nx[k] + (h.plane_py[k] - o.y) * h.plane_ny[k] +
            (h.plane_pz[k] - o.z) * h.plane_nz[k]) /
           den;
}

// Spheres come before planes whatever their indexes, so precedes has to settle ties. A sphere of
// index 1 and a plane of index 0, both at 8: the sphere is kept first, then the plane replaces it
// because 0 < 1.
Hit nearest_scalar(const HitObjects& h, Vector o, Vector u) {
    Hit best = {NO_OBJECT, FAR_DISTANCE};
    auto consider = [&](double t, double index) {
        // Indexes are kept as doubles so that they can share the lanes with distances; a double
        // holds every int16_t exactly, so the cast back loses nothing.
        const auto i = static_cast<int16_t>(index);
        if (t > MIN_HIT_DISTANCE && precedes(t, i, best.distance, best.object)) best = {i, t};
    };
    for (int k = 0; k < h.spheres; ++k) consider(sphere_distance(h, k, o, u), h.sphere_index[k]);
    for (int k = 0; k < h.planes; ++k) consider(plane_distance(h, k, o, u), h.plane_index[k]);
    return best;
}

// Works out the terms that depend on the point and the object but not on a direction: the offsets
// and c for a sphere, the numerator for a plane. The blocker search then reuses them for every
// direction from P. They must be filled again when the point or the objects change.
void line_origin_scalar(const HitObjects& h, Vector p, LineOrigin& o) {
    o.o = p;
    for (int k = 0; k < h.spheres; ++k) {
        const double dx = h.sphere_x[k] - p.x;
        const double dy = h.sphere_y[k] - p.y;
        const double dz = h.sphere_z[k] - p.z;
        o.sphere_dx[k] = dx;
        o.sphere_dy[k] = dy;
        o.sphere_dz[k] = dz;
        o.sphere_c[k] = (dx * dx + dy * dy + dz * dz) - h.sphere_r2[k];
    }
    for (int k = 0; k < h.planes; ++k) {
        o.plane_num[k] = (h.plane_px[k] - p.x) * h.plane_nx[k] +
                         (h.plane_py[k] - p.y) * h.plane_ny[k] +
                         (h.plane_pz[k] - p.z) * h.plane_nz[k];
    }
}

// Returns the first blocker in lane order, not the nearest, since one is enough to block the
// light. The origin must have been filled from the same objects. For a light of index 2 at
// distance 18, a sphere of index 0 met at 8 ends the search.
int16_t blocker_scalar(const HitObjects& h, const LineOrigin& o, Vector u, double distance,
                       int16_t light) {
    for (int k = 0; k < h.spheres; ++k) {
        const auto i = static_cast<int16_t>(h.sphere_index[k]);
        const double b =
            -2.0 * (o.sphere_dx[k] * u.x + o.sphere_dy[k] * u.y + o.sphere_dz[k] * u.z);
        // Skipping the object stands in for the NO_HIT return: -1 would be refused by blocks in
        // any case.
        if (b > 0.0) continue;
        const double disc = b * b - 4.0 * o.sphere_c[k];
        if (disc < 0.0) continue;
        if (blocks((-b - std::sqrt(disc)) / 2.0, i, distance, light)) return i;
    }
    for (int k = 0; k < h.planes; ++k) {
        const auto i = static_cast<int16_t>(h.plane_index[k]);
        const double den = h.plane_nx[k] * u.x + h.plane_ny[k] * u.y + h.plane_nz[k] * u.z;
        if (den == 0.0) continue;
        if (blocks(o.plane_num[k] / den, i, distance, light)) return i;
    }
    return NO_OBJECT;
}

// The operations of gather_light_prepared's line toward a light and of
// intersect_sphere along it, for light k.
void light_ray_scalar(const LightLanes& lights, int k, Vector p, LightRays& rays) {
    const double dx = lights.x[k] - p.x;
    const double dy = lights.y[k] - p.y;
    const double dz = lights.z[k] - p.z;
    // The squared length serves twice, for the unit direction and as dot(d, d) in c. Light 10
    // ahead with squared radius 4: dd = 100, len = 10, b = -20, disc = 400 - 384 = 16, t = 8. With
    // P at the light's center the direction is 0 / 0, every later value is NaN and the met bit
    // stays clear.
    const double dd = dx * dx + dy * dy + dz * dz;
    const double len = std::sqrt(dd);
    const double lx = dx / len;
    const double ly = dy / len;
    const double lz = dz / len;
    // Stored before the early returns, so the direction is written for a light that is missed as
    // well. The distance is not: read rays.t[k] only when bit k of met is set.
    rays.x[k] = lx;
    rays.y[k] = ly;
    rays.z[k] = lz;
    const double b = -2.0 * (dx * lx + dy * ly + dz * lz);
    if (b > 0.0) return;
    const double disc = b * b - 4.0 * (dd - lights.r2[k]);
    if (disc < 0.0) return;
    const double t = (-b - std::sqrt(disc)) / 2.0;
    rays.t[k] = t;
    // The upper bound matches nearest_hit, which starts from FAR_DISTANCE and takes only what is
    // nearer; an infinite distance is refused too.
    if (t > MIN_HIT_DISTANCE && t < FAR_DISTANCE) rays.met |= 1u << k;
}

void light_rays_scalar(const LightLanes& lights, Vector p, LightRays& rays) {
    // light_ray_scalar only sets bits, so the mask has to be cleared first.
    rays.met = 0;
    for (int k = 0; k < lights.count; ++k) light_ray_scalar(lights, k, p, rays);
}

#if defined(__x86_64__)

// Takes two lights at a time. The aligned loads and stores need 16-byte aligned arrays, with room
// for the count rounded up to even: 3 lights touch slots 0 to 3.
void light_rays_sse2(const LightLanes& lights, Vector p, LightRays& rays) {
    const __m128d px = _mm_set1_pd(p.x), py = _mm_set1_pd(p.y), pz = _mm_set1_pd(p.z);
    const __m128d zero = _mm_setzero_pd();
    uint32_t met = 0;
    for (int k = 0; k < lights.count; k += 2) {
        const __m128d dx = _mm_sub_pd(_mm_load_pd(lights.x + k), px);
        const __m128d dy = _mm_sub_pd(_mm_load_pd(lights.y + k), py);
        const __m128d dz = _mm_sub_pd(_mm_load_pd(lights.z + k), pz);
        const __m128d dd =
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz));
        const __m128d len = _mm_sqrt_pd(dd);
        const __m128d lx = _mm_div_pd(dx, len);
        const __m128d ly = _mm_div_pd(dy, len);
        const __m128d lz = _mm_div_pd(dz, len);
        _mm_store_pd(rays.x + k, lx);
        _mm_store_pd(rays.y + k, ly);
        _mm_store_pd(rays.z + k, lz);
        const __m128d dl =
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, lx), _mm_mul_pd(dy, ly)), _mm_mul_pd(dz, lz));
        const __m128d b = _mm_mul_pd(_mm_set1_pd(-2.0), dl);
        const __m128d c = _mm_sub_pd(dd, _mm_load_pd(lights.r2 + k));
        const __m128d disc = _mm_sub_pd(_mm_mul_pd(b, b), _mm_mul_pd(_mm_set1_pd(4.0), c));
        // Flips the sign bit alone. Subtracting from zero would turn b = 0 into +0 where the
        // scalar negation gives -0.
        const __m128d minus_b = _mm_xor_pd(b, _mm_set1_pd(-0.0));
        const __m128d t = _mm_mul_pd(_mm_sub_pd(minus_b, _mm_sqrt_pd(disc)), _mm_set1_pd(0.5));
        _mm_store_pd(rays.t + k, t);
        // There is no branch here, so the root of a negative disc has already become NaN in t; the
        // mask marks that lane as missed.
        const __m128d miss = _mm_or_pd(_mm_cmpgt_pd(b, zero), _mm_cmplt_pd(disc, zero));
        const __m128d in_range = _mm_and_pd(_mm_cmpgt_pd(t, _mm_set1_pd(MIN_HIT_DISTANCE)),
                                            _mm_cmplt_pd(t, _mm_set1_pd(FAR_DISTANCE)));
        // The two lane bits move up to the lights' own places: with k = 2, a hit in the upper lane
        // sets bit 3.
        met |= static_cast<uint32_t>(_mm_movemask_pd(_mm_andnot_pd(miss, in_range))) << k;
    }
    // Drops the bit of the slot past an odd count: for 3 lights the mask is binary 111 and bit 3
    // goes. The count must be below 32 for the shift to be defined.
    rays.met = met & ((1u << lights.count) - 1);
}

// Two lanes. -b is the sign flipped, exactly as the scalar negation.
struct Ray2 {
    // Each component is repeated in both lanes, so one ray is tried against two objects at once.
    __m128d ox, oy, oz, ux, uy, uz;
};

Ray2 ray2(Vector o, Vector u) {
    return {_mm_set1_pd(o.x), _mm_set1_pd(o.y), _mm_set1_pd(o.z),
            _mm_set1_pd(u.x), _mm_set1_pd(u.y), _mm_set1_pd(u.z)};
}

// Takes a where the mask is set and b elsewhere. Each mask lane must be all ones or all zeros, as
// the comparisons make it; anything else would mix the bits of both values.
__m128d select2(__m128d mask, __m128d a, __m128d b) {
    return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}

// The distances of spheres k and k + 1, and the mask of those whose
// branches would have answered NO_HIT.
__m128d sphere_distance2(const HitObjects& h, int k, const Ray2& r, __m128d& miss) {
    const __m128d dx = _mm_sub_pd(_mm_load_pd(h.sphere_x + k), r.ox);
    const __m128d dy = _mm_sub_pd(_mm_load_pd(h.sphere_y + k), r.oy);
    const __m128d dz = _mm_sub_pd(_mm_load_pd(h.sphere_z + k), r.oz);
    const __m128d du =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, r.ux), _mm_mul_pd(dy, r.uy)), _mm_mul_pd(dz, r.uz));
    const __m128d b = _mm_mul_pd(_mm_set1_pd(-2.0), du);
    const __m128d dd =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz));
    const __m128d c = _mm_sub_pd(dd, _mm_load_pd(h.sphere_r2 + k));
    const __m128d disc = _mm_sub_pd(_mm_mul_pd(b, b), _mm_mul_pd(_mm_set1_pd(4.0), c));
    const __m128d zero = _mm_setzero_pd();
    // When both lanes miss, the value returned is this mask and not a pair of distances, so the
    // result may be used only where miss is clear. A NaN fails both comparisons and is not marked
    // here; keep_nearer2 refuses it.
    miss = _mm_or_pd(_mm_cmpgt_pd(b, zero), _mm_cmplt_pd(disc, zero));
    // Most rays pass most spheres by: then the root is not needed.
    if (_mm_movemask_pd(miss) == 0x3) return miss;
    const __m128d minus_b = _mm_xor_pd(b, _mm_set1_pd(-0.0));
    // x / 2 and x * 0.5 are the same double for every x.
    return _mm_mul_pd(_mm_sub_pd(minus_b, _mm_sqrt_pd(disc)), _mm_set1_pd(0.5));
}

__m128d plane_distance2(const HitObjects& h, int k, const Ray2& r, __m128d& miss) {
    const __m128d nx = _mm_load_pd(h.plane_nx + k);
    const __m128d ny = _mm_load_pd(h.plane_ny + k);
    const __m128d nz = _mm_load_pd(h.plane_nz + k);
    const __m128d den =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(nx, r.ux), _mm_mul_pd(ny, r.uy)), _mm_mul_pd(nz, r.uz));
    const __m128d px = _mm_sub_pd(_mm_load_pd(h.plane_px + k), r.ox);
    const __m128d py = _mm_sub_pd(_mm_load_pd(h.plane_py + k), r.oy);
    const __m128d pz = _mm_sub_pd(_mm_load_pd(h.plane_pz + k), r.oz);
    const __m128d num =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(px, nx), _mm_mul_pd(py, ny)), _mm_mul_pd(pz, nz));
    // Equality with zero also holds for -0, as in the scalar test. The division below is made in
    // every lane, and the infinity or NaN it gives for a zero den is covered by this mask.
    miss = _mm_cmpeq_pd(den, _mm_setzero_pd());
    return _mm_div_pd(num, den);
}

// The lanes' least (distance, index) pairs.
struct Best2 {
    // The index is a double so that one comparison mask can select both members.
    __m128d t, index;
};

// Updates each lane on its own, with distance and index under the same mask so that they stay a
// pair. A lane holding (8, 3) takes (8, 1), since the distances are equal and 1 < 3, but not (8,
// 5).
void keep_nearer2(Best2& best, __m128d t, __m128d miss, __m128d index) {
    const __m128d nearer =
        _mm_or_pd(_mm_cmplt_pd(t, best.t),
                  _mm_and_pd(_mm_cmpeq_pd(t, best.t), _mm_cmplt_pd(index, best.index)));
    const __m128d take =
        _mm_andnot_pd(miss, _mm_and_pd(_mm_cmpgt_pd(t, _mm_set1_pd(MIN_HIT_DISTANCE)), nearer));
    best.t = select2(take, t, best.t);
    best.index = select2(take, index, best.index);
}

Hit nearest_sse2(const HitObjects& h, Vector o, Vector u) {
    const Ray2 r = ray2(o, u);
    // NO_OBJECT is -1, and no object's index is below it, so a distance of exactly FAR_DISTANCE
    // loses the tie and is not taken.
    Best2 best = {_mm_set1_pd(FAR_DISTANCE), _mm_set1_pd(NO_OBJECT)};
    __m128d miss;
    // An odd count makes the last pair read one slot past it: 5 spheres read slots 4 and 5. No
    // mask drops that lane here, so the slot must hold something that cannot change the answer,
    // such as an object that is never met.
    for (int k = 0; k < h.spheres; k += 2) {
        const __m128d t = sphere_distance2(h, k, r, miss);
        keep_nearer2(best, t, miss, _mm_load_pd(h.sphere_index + k));
    }
    for (int k = 0; k < h.planes; k += 2) {
        const __m128d t = plane_distance2(h, k, r, miss);
        keep_nearer2(best, t, miss, _mm_load_pd(h.plane_index + k));
    }
    alignas(16) double t[2], index[2];
    _mm_store_pd(t, best.t);
    _mm_store_pd(index, best.index);
    // The two lanes have not been compared with each other yet, so the same rule is applied once
    // more: (8, 4) in one and (8, 1) in the other give index 1. A lane that took nothing still
    // holds NO_OBJECT.
    Hit hit = {NO_OBJECT, FAR_DISTANCE};
    for (int lane = 0; lane < 2; ++lane) {
        const auto i = static_cast<int16_t>(index[lane]);
        if (i != NO_OBJECT && precedes(t[lane], i, hit.distance, hit.object)) hit = {i, t[lane]};
    }
    return hit;
}

// The lanes that block the light, as a bit mask.
int blocking2(__m128d t, __m128d miss, __m128d index, __m128d distance, __m128d light) {
    const __m128d before =
        _mm_or_pd(_mm_cmplt_pd(t, distance),
                  _mm_and_pd(_mm_cmpeq_pd(t, distance), _mm_cmplt_pd(index, light)));
    const __m128d valid = _mm_andnot_pd(
        miss,
        _mm_and_pd(_mm_cmpgt_pd(t, _mm_set1_pd(MIN_HIT_DISTANCE)), _mm_cmpneq_pd(index, light)));
    return _mm_movemask_pd(_mm_and_pd(valid, before));
}

// The mask must not be 0, for which __builtin_ctz is undefined; the callers check that first. The
// lowest set bit is the lower slot, so a mask of 3 picks the object that the scalar search would
// have returned.
int16_t lane_object(const double* index, int mask) {
    return static_cast<int16_t>(index[__builtin_ctz(static_cast<unsigned>(mask))]);
}

// Writes whole pairs, so an odd count also fills the slot after the last object. blocker_sse2
// reads that slot, and the arrays must be aligned and have room for it.
void line_origin_sse2(const HitObjects& h, Vector p, LineOrigin& o) {
    o.o = p;
    // Only the origin half is used; the second argument merely fills the direction.
    const Ray2 r = ray2(p, p);
    for (int k = 0; k < h.spheres; k += 2) {
        const __m128d dx = _mm_sub_pd(_mm_load_pd(h.sphere_x + k), r.ox);
        const __m128d dy = _mm_sub_pd(_mm_load_pd(h.sphere_y + k), r.oy);
        const __m128d dz = _mm_sub_pd(_mm_load_pd(h.sphere_z + k), r.oz);
        const __m128d dd =
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz));
        _mm_store_pd(o.sphere_dx + k, dx);
        _mm_store_pd(o.sphere_dy + k, dy);
        _mm_store_pd(o.sphere_dz + k, dz);
        _mm_store_pd(o.sphere_c + k, _mm_sub_pd(dd, _mm_load_pd(h.sphere_r2 + k)));
    }
    for (int k = 0; k < h.planes; k += 2) {
        const __m128d px = _mm_sub_pd(_mm_load_pd(h.plane_px + k), r.ox);
        const __m128d py = _mm_sub_pd(_mm_load_pd(h.plane_py + k), r.oy);
        const __m128d pz = _mm_sub_pd(_mm_load_pd(h.plane_pz + k), r.oz);
        const __m128d num = _mm_add_pd(_mm_add_pd(_mm_mul_pd(px, _mm_load_pd(h.plane_nx + k)),
                                                  _mm_mul_pd(py, _mm_load_pd(h.plane_ny + k))),
                                       _mm_mul_pd(pz, _mm_load_pd(h.plane_nz + k)));
        _mm_store_pd(o.plane_num + k, num);
    }
}

int16_t blocker_sse2(const HitObjects& h, const LineOrigin& o, Vector u, double distance,
                     int16_t light) {
    const __m128d ux = _mm_set1_pd(u.x), uy = _mm_set1_pd(u.y), uz = _mm_set1_pd(u.z);
    const __m128d d = _mm_set1_pd(distance);
    // The light's index becomes a double to be compared with the lanes' indexes, exactly for every
    // int16_t.
    const __m128d l = _mm_set1_pd(light);
    const __m128d zero = _mm_setzero_pd();
    for (int k = 0; k < h.spheres; k += 2) {
        const __m128d du = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_load_pd(o.sphere_dx + k), ux),
                                                 _mm_mul_pd(_mm_load_pd(o.sphere_dy + k), uy)),
                                      _mm_mul_pd(_mm_load_pd(o.sphere_dz + k), uz));
        const __m128d b = _mm_mul_pd(_mm_set1_pd(-2.0), du);
        const __m128d disc =
            _mm_sub_pd(_mm_mul_pd(b, b), _mm_mul_pd(_mm_set1_pd(4.0), _mm_load_pd(o.sphere_c + k)));
        const __m128d miss = _mm_or_pd(_mm_cmpgt_pd(b, zero), _mm_cmplt_pd(disc, zero));
        // With both lanes missed the square root is spared. With one missed it is taken for both,
        // and blocking2 drops the other lane through the mask.
        if (_mm_movemask_pd(miss) == 0x3) continue;
        const __m128d minus_b = _mm_xor_pd(b, _mm_set1_pd(-0.0));
        const __m128d t = _mm_mul_pd(_mm_sub_pd(minus_b, _mm_sqrt_pd(disc)), _mm_set1_pd(0.5));
        const int mask = blocking2(t, miss, _mm_load_pd(h.sphere_index + k), d, l);
        if (mask != 0) return lane_object(h.sphere_index + k, mask);
    }
    for (int k = 0; k < h.planes; k += 2) {
        const __m128d den = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_load_pd(h.plane_nx + k), ux),
                                                  _mm_mul_pd(_mm_load_pd(h.plane_ny + k), uy)),
                                       _mm_mul_pd(_mm_load_pd(h.plane_nz + k), uz));
        const __m128d miss = _mm_cmpeq_pd(den, zero);
        // A zero den gives infinity or NaN here, which the mask keeps from counting.
        const __m128d t = _mm_div_pd(_mm_load_pd(o.plane_num + k), den);
        const int mask = blocking2(t, miss, _mm_load_pd(h.plane_index + k), d, l);
        if (mask != 0) return lane_object(h.plane_index + k, mask);
    }
    return NO_OBJECT;
}

#endif

}  // namespace

// The entries are matched to the members of HitKernels by position. Those of one table belong
// together: line_origin_scalar fills exactly as many slots as there are objects, while
// blocker_sse2 reads in pairs and would meet an unfilled slot after an odd count.
const HitKernels HIT_KERNELS_SCALAR = {nearest_scalar, blocker_scalar, line_origin_scalar,
                                       light_rays_scalar};
#if defined(__x86_64__)
const HitKernels HIT_KERNELS_SSE2 = {nearest_sse2, blocker_sse2, line_origin_sse2, light_rays_sse2};
#endif
