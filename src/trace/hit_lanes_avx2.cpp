// The searches four objects at a time, for processors with AVX2.
//
// This file alone holds AVX instructions: each function here is compiled
// for AVX2 by its own target attribute and has internal linkage, so none of
// its code can stand in for a function of the same name elsewhere (as an
// inline function's copy could, under a target pragma), and nothing reaches
// it but the table at the end, which prepare_field hands out only when the
// processor has AVX2. The build's options stay those of every other file:
// no fused multiply-add (AVX2 does not bring FMA with it), no -march.
// The operations are those of the SSE2 searches in hit_lanes.cpp, lane for
// lane.
#include "trace/hit_kernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>

#define ISKAL_AVX2 __attribute__((target("avx2")))

namespace {

struct Ray4 {
    __m256d ox, oy, oz, ux, uy, uz;
};

ISKAL_AVX2 Ray4 ray4(Vector o, Vector u) {
    return {_mm256_set1_pd(o.x), _mm256_set1_pd(o.y), _mm256_set1_pd(o.z),
            _mm256_set1_pd(u.x), _mm256_set1_pd(u.y), _mm256_set1_pd(u.z)};
}

ISKAL_AVX2 inline __m256d dot4(__m256d ax, __m256d ay, __m256d az, __m256d bx, __m256d by,
                               __m256d bz) {
    return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(ax, bx), _mm256_mul_pd(ay, by)),
                         _mm256_mul_pd(az, bz));
}

ISKAL_AVX2 inline __m256d sphere_distance4(const HitObjects& h, int k, const Ray4& r,
                                           __m256d& miss) {
    const __m256d dx = _mm256_sub_pd(_mm256_load_pd(h.sphere_x + k), r.ox);
    const __m256d dy = _mm256_sub_pd(_mm256_load_pd(h.sphere_y + k), r.oy);
    const __m256d dz = _mm256_sub_pd(_mm256_load_pd(h.sphere_z + k), r.oz);
    const __m256d b = _mm256_mul_pd(_mm256_set1_pd(-2.0), dot4(dx, dy, dz, r.ux, r.uy, r.uz));
    const __m256d c = _mm256_sub_pd(dot4(dx, dy, dz, dx, dy, dz), _mm256_load_pd(h.sphere_r2 + k));
    const __m256d disc = _mm256_sub_pd(_mm256_mul_pd(b, b), _mm256_mul_pd(_mm256_set1_pd(4.0), c));
    const __m256d zero = _mm256_setzero_pd();
    miss = _mm256_or_pd(_mm256_cmp_pd(b, zero, _CMP_GT_OQ), _mm256_cmp_pd(disc, zero, _CMP_LT_OQ));
    // Most rays pass most spheres by: then the root is not needed.
    if (_mm256_movemask_pd(miss) == 0xF) return miss;
    const __m256d minus_b = _mm256_xor_pd(b, _mm256_set1_pd(-0.0));
    // x / 2 and x * 0.5 are the same double for every x.
    return _mm256_mul_pd(_mm256_sub_pd(minus_b, _mm256_sqrt_pd(disc)), _mm256_set1_pd(0.5));
}

// Whether no lane of the plane group can give a distance above
// MIN_HIT_DISTANCE: in every lane the numerator and the denominator have
// signs apart (the quotient is at most 0, or NaN) or one of them is NaN.
ISKAL_AVX2 inline bool planes_behind4(__m256d num, __m256d den) {
    return (_mm256_movemask_pd(_mm256_xor_pd(num, den)) |
            _mm256_movemask_pd(_mm256_cmp_pd(num, den, _CMP_UNORD_Q))) == 0xF;
}

// The distances of a plane group, or false when none can count
// (planes_behind4): then the division is not made.
ISKAL_AVX2 inline bool plane_distance4(const HitObjects& h, int k, const Ray4& r, __m256d& t,
                                       __m256d& miss) {
    const __m256d nx = _mm256_load_pd(h.plane_nx + k);
    const __m256d ny = _mm256_load_pd(h.plane_ny + k);
    const __m256d nz = _mm256_load_pd(h.plane_nz + k);
    const __m256d den = dot4(nx, ny, nz, r.ux, r.uy, r.uz);
    const __m256d px = _mm256_sub_pd(_mm256_load_pd(h.plane_px + k), r.ox);
    const __m256d py = _mm256_sub_pd(_mm256_load_pd(h.plane_py + k), r.oy);
    const __m256d pz = _mm256_sub_pd(_mm256_load_pd(h.plane_pz + k), r.oz);
    const __m256d num = dot4(px, py, pz, nx, ny, nz);
    if (planes_behind4(num, den)) return false;
    miss = _mm256_cmp_pd(den, _mm256_setzero_pd(), _CMP_EQ_OQ);
    t = _mm256_div_pd(num, den);
    return true;
}

struct Best4 {
    __m256d t, index;
};

ISKAL_AVX2 inline void keep_nearer4(Best4& best, __m256d t, __m256d miss, __m256d index) {
    const __m256d nearer =
        _mm256_or_pd(_mm256_cmp_pd(t, best.t, _CMP_LT_OQ),
                     _mm256_and_pd(_mm256_cmp_pd(t, best.t, _CMP_EQ_OQ),
                                   _mm256_cmp_pd(index, best.index, _CMP_LT_OQ)));
    const __m256d take = _mm256_andnot_pd(
        miss,
        _mm256_and_pd(_mm256_cmp_pd(t, _mm256_set1_pd(MIN_HIT_DISTANCE), _CMP_GT_OQ), nearer));
    best.t = _mm256_blendv_pd(best.t, t, take);
    best.index = _mm256_blendv_pd(best.index, index, take);
}

// keep_nearer4 for objects of higher indices than any the lanes hold, as
// the spheres come, each lane in index order: a tie never replaces.
ISKAL_AVX2 inline void keep_nearer4_in_order(Best4& best, __m256d t, __m256d miss, __m256d index) {
    const __m256d take = _mm256_andnot_pd(
        miss, _mm256_and_pd(_mm256_cmp_pd(t, _mm256_set1_pd(MIN_HIT_DISTANCE), _CMP_GT_OQ),
                            _mm256_cmp_pd(t, best.t, _CMP_LT_OQ)));
    best.t = _mm256_blendv_pd(best.t, t, take);
    best.index = _mm256_blendv_pd(best.index, index, take);
}

ISKAL_AVX2 Hit nearest_avx2(const HitObjects& h, Vector o, Vector u) {
    const Ray4 r = ray4(o, u);
    Best4 best = {_mm256_set1_pd(FAR_DISTANCE), _mm256_set1_pd(NO_OBJECT)};
    __m256d miss;
    for (int k = 0; k < h.spheres; k += 4) {
        const __m256d t = sphere_distance4(h, k, r, miss);
        keep_nearer4_in_order(best, t, miss, _mm256_load_pd(h.sphere_index + k));
    }
    for (int k = 0; k < h.planes; k += 4) {
        __m256d t;
        if (plane_distance4(h, k, r, t, miss)) {
            keep_nearer4(best, t, miss, _mm256_load_pd(h.plane_index + k));
        }
    }
    alignas(32) double t[4], index[4];
    _mm256_store_pd(t, best.t);
    _mm256_store_pd(index, best.index);
    Hit hit = {NO_OBJECT, FAR_DISTANCE};
    for (int lane = 0; lane < 4; ++lane) {
        const auto i = static_cast<int16_t>(index[lane]);
        if (i != NO_OBJECT &&
            (t[lane] < hit.distance || (t[lane] == hit.distance && i < hit.object))) {
            hit = {i, t[lane]};
        }
    }
    return hit;
}

ISKAL_AVX2 inline int blocking4(__m256d t, __m256d miss, __m256d index, __m256d distance,
                                __m256d light) {
    const __m256d before = _mm256_or_pd(_mm256_cmp_pd(t, distance, _CMP_LT_OQ),
                                        _mm256_and_pd(_mm256_cmp_pd(t, distance, _CMP_EQ_OQ),
                                                      _mm256_cmp_pd(index, light, _CMP_LT_OQ)));
    const __m256d valid = _mm256_andnot_pd(
        miss, _mm256_and_pd(_mm256_cmp_pd(t, _mm256_set1_pd(MIN_HIT_DISTANCE), _CMP_GT_OQ),
                            _mm256_cmp_pd(index, light, _CMP_NEQ_OQ)));
    return _mm256_movemask_pd(_mm256_and_pd(valid, before));
}

ISKAL_AVX2 void line_origin_avx2(const HitObjects& h, Vector p, LineOrigin& o) {
    o.o = p;
    const Ray4 r = ray4(p, p);
    for (int k = 0; k < h.spheres; k += 4) {
        const __m256d dx = _mm256_sub_pd(_mm256_load_pd(h.sphere_x + k), r.ox);
        const __m256d dy = _mm256_sub_pd(_mm256_load_pd(h.sphere_y + k), r.oy);
        const __m256d dz = _mm256_sub_pd(_mm256_load_pd(h.sphere_z + k), r.oz);
        _mm256_store_pd(o.sphere_dx + k, dx);
        _mm256_store_pd(o.sphere_dy + k, dy);
        _mm256_store_pd(o.sphere_dz + k, dz);
        _mm256_store_pd(o.sphere_c + k, _mm256_sub_pd(dot4(dx, dy, dz, dx, dy, dz),
                                                      _mm256_load_pd(h.sphere_r2 + k)));
    }
    for (int k = 0; k < h.planes; k += 4) {
        const __m256d px = _mm256_sub_pd(_mm256_load_pd(h.plane_px + k), r.ox);
        const __m256d py = _mm256_sub_pd(_mm256_load_pd(h.plane_py + k), r.oy);
        const __m256d pz = _mm256_sub_pd(_mm256_load_pd(h.plane_pz + k), r.oz);
        _mm256_store_pd(o.plane_num + k,
                        dot4(px, py, pz, _mm256_load_pd(h.plane_nx + k),
                             _mm256_load_pd(h.plane_ny + k), _mm256_load_pd(h.plane_nz + k)));
    }
}

ISKAL_AVX2 int16_t blocker_avx2(const HitObjects& h, const LineOrigin& o, Vector u, double distance,
                                int16_t light) {
    const __m256d ux = _mm256_set1_pd(u.x), uy = _mm256_set1_pd(u.y), uz = _mm256_set1_pd(u.z);
    const __m256d d = _mm256_set1_pd(distance);
    const __m256d l = _mm256_set1_pd(light);
    const __m256d zero = _mm256_setzero_pd();
    for (int k = 0; k < h.spheres; k += 4) {
        const __m256d du = dot4(_mm256_load_pd(o.sphere_dx + k), _mm256_load_pd(o.sphere_dy + k),
                                _mm256_load_pd(o.sphere_dz + k), ux, uy, uz);
        const __m256d b = _mm256_mul_pd(_mm256_set1_pd(-2.0), du);
        const __m256d disc =
            _mm256_sub_pd(_mm256_mul_pd(b, b),
                          _mm256_mul_pd(_mm256_set1_pd(4.0), _mm256_load_pd(o.sphere_c + k)));
        const __m256d miss =
            _mm256_or_pd(_mm256_cmp_pd(b, zero, _CMP_GT_OQ), _mm256_cmp_pd(disc, zero, _CMP_LT_OQ));
        if (_mm256_movemask_pd(miss) == 0xF) continue;
        const __m256d minus_b = _mm256_xor_pd(b, _mm256_set1_pd(-0.0));
        const __m256d t =
            _mm256_mul_pd(_mm256_sub_pd(minus_b, _mm256_sqrt_pd(disc)), _mm256_set1_pd(0.5));
        const int mask = blocking4(t, miss, _mm256_load_pd(h.sphere_index + k), d, l);
        if (mask != 0) {
            return static_cast<int16_t>(h.sphere_index[k + __builtin_ctz(unsigned(mask))]);
        }
    }
    for (int k = 0; k < h.planes; k += 4) {
        const __m256d den = dot4(_mm256_load_pd(h.plane_nx + k), _mm256_load_pd(h.plane_ny + k),
                                 _mm256_load_pd(h.plane_nz + k), ux, uy, uz);
        const __m256d num = _mm256_load_pd(o.plane_num + k);
        if (planes_behind4(num, den)) continue;
        const __m256d miss = _mm256_cmp_pd(den, zero, _CMP_EQ_OQ);
        const __m256d t = _mm256_div_pd(num, den);
        const int mask = blocking4(t, miss, _mm256_load_pd(h.plane_index + k), d, l);
        if (mask != 0) {
            return static_cast<int16_t>(h.plane_index[k + __builtin_ctz(unsigned(mask))]);
        }
    }
    return NO_OBJECT;
}

ISKAL_AVX2 void light_rays_avx2(const LightLanes& lights, Vector p, LightRays& rays) {
    const __m256d px = _mm256_set1_pd(p.x), py = _mm256_set1_pd(p.y), pz = _mm256_set1_pd(p.z);
    const __m256d zero = _mm256_setzero_pd();
    uint32_t met = 0;
    for (int k = 0; k < lights.count; k += 4) {
        const __m256d dx = _mm256_sub_pd(_mm256_load_pd(lights.x + k), px);
        const __m256d dy = _mm256_sub_pd(_mm256_load_pd(lights.y + k), py);
        const __m256d dz = _mm256_sub_pd(_mm256_load_pd(lights.z + k), pz);
        const __m256d dd = dot4(dx, dy, dz, dx, dy, dz);
        const __m256d len = _mm256_sqrt_pd(dd);
        const __m256d lx = _mm256_div_pd(dx, len);
        const __m256d ly = _mm256_div_pd(dy, len);
        const __m256d lz = _mm256_div_pd(dz, len);
        _mm256_store_pd(rays.x + k, lx);
        _mm256_store_pd(rays.y + k, ly);
        _mm256_store_pd(rays.z + k, lz);
        const __m256d b = _mm256_mul_pd(_mm256_set1_pd(-2.0), dot4(dx, dy, dz, lx, ly, lz));
        const __m256d c = _mm256_sub_pd(dd, _mm256_load_pd(lights.r2 + k));
        const __m256d disc =
            _mm256_sub_pd(_mm256_mul_pd(b, b), _mm256_mul_pd(_mm256_set1_pd(4.0), c));
        const __m256d minus_b = _mm256_xor_pd(b, _mm256_set1_pd(-0.0));
        const __m256d t =
            _mm256_mul_pd(_mm256_sub_pd(minus_b, _mm256_sqrt_pd(disc)), _mm256_set1_pd(0.5));
        _mm256_store_pd(rays.t + k, t);
        const __m256d miss =
            _mm256_or_pd(_mm256_cmp_pd(b, zero, _CMP_GT_OQ), _mm256_cmp_pd(disc, zero, _CMP_LT_OQ));
        const __m256d in_range =
            _mm256_and_pd(_mm256_cmp_pd(t, _mm256_set1_pd(MIN_HIT_DISTANCE), _CMP_GT_OQ),
                          _mm256_cmp_pd(t, _mm256_set1_pd(FAR_DISTANCE), _CMP_LT_OQ));
        met |= static_cast<uint32_t>(_mm256_movemask_pd(_mm256_andnot_pd(miss, in_range))) << k;
    }
    rays.met = met & ((1u << lights.count) - 1);
}

}  // namespace

const HitKernels HIT_KERNELS_AVX2 = {nearest_avx2, blocker_avx2, line_origin_avx2, light_rays_avx2};

#endif
